// The sound layer of ZTUtils over a recording audio backend: the effect registry, background
// music, the two persisted mute switches and volume fades on simulated time.

#include <string>
#include <vector>

#include "SoundTestWorld.h"
#include "engine/audio/AudioEngine.h"
#include "engine/data/UserDefault.h"
#include "zt/ZTUtils.h"
#include "zt/ZTUtilsTimer.h"

namespace {

using engine::AudioEngine;
using engine::AudioState;

using ZTUtilsSoundTest = SoundTestWorld;

// Only the last dot after the last slash starts an extension: "put.x.mp3" keeps "put.x", and the
// dot in "folder.d/click" belongs to the folder. A path ending in a slash gives an empty key.
TEST_F(ZTUtilsSoundTest, EffectKeysAreFileNamesWithoutFolderAndExtension) {
    const struct {
        const char* path;
        const char* key;
    } cases[] = {
        {"sound/put.mp3", "put"},
        {"put.mp3", "put"},
        {"sound/put", "put"},
        {"a.b/sound/put.x.mp3", "put.x"},
        {"folder.d/click", "click"},
        {"", ""},
        {"sound/", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZTUtils::getEffectKeyByFileName(c.path), c.key) << c.path;
    }
}

TEST_F(ZTUtilsSoundTest, RegistryPreloadsExistingFilesAndLogsMissingOnes) {
    ZTUtils::addEffect("sound/put.mp3");
    ZTUtils::addEffect("sound/put.mp3");  // a second entry under the same key
    ZTUtils::addEffectOnce("sound/put.mp3");
    ZTUtils::addEffectOnce("sound/click.mp3");
    ZTUtils::addEffect("sound/missing.mp3");

    // addEffect adds an entry each time and addEffectOnce skips a path already there, so the list
    // is put, put, click. The missing file takes no place in it.
    EXPECT_EQ(ZTUtils::getEffectCount(), 3);
    // With two entries under one key the lookup answers with the first, which is why click is at 2
    // and not at 1.
    EXPECT_EQ(ZTUtils::getEffectIndexByKey("put"), 0);
    EXPECT_EQ(ZTUtils::getEffectIndexByKey("click"), 2);
    EXPECT_EQ(ZTUtils::getEffectIndexByKey("missing"), -1);
    EXPECT_EQ(ZTUtils::getEffectFileNameByKey("click"), "sound/click.mp3");
    EXPECT_EQ(ZTUtils::getEffectFileNameByKey("missing"), "");
    EXPECT_EQ(fake->loaded().count("sound/put.mp3"), 1u);
    EXPECT_EQ(fake->loaded().count("sound/click.mp3"), 1u);
    EXPECT_EQ(logLines, std::vector<std::string>{
                            "ZTUtils: WARNING addEffect: Not found sound file: sound/missing.mp3"});

    // A key that never registered plays nothing.
    EXPECT_EQ(ZTUtils::playEffect("missing"), AudioEngine::INVALID_AUDIO_ID);
    // The valid indexes are 0 to 2, so this is one past the end and the next call is one before
    // the start.
    EXPECT_EQ(ZTUtils::playEffectForceByIndex(3), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(ZTUtils::playEffectForceByIndex(-1), AudioEngine::INVALID_AUDIO_ID);
    const int id = ZTUtils::playEffect("click", false, 0.5f);
    EXPECT_TRUE(ZTUtils::isEffectPlaying(id));
    EXPECT_EQ(fake->calls().back(),
              "start " + std::to_string(id) + " sound/click.mp3 loop=0 gain=0.50");
}

TEST_F(ZTUtilsSoundTest, AFileThatDoesNotDecodeIsLeftOutWithOneLogLine) {
    // Has to be set before the file is added, because loading happens during addEffect.
    fake->failLoad("sound/put.mp3", "not an mp3");
    ZTUtils::addEffect("sound/put.mp3");
    EXPECT_EQ(ZTUtils::getEffectIndexByKey("put"), -1);
    EXPECT_EQ(logLines.size(), 1u);
    // The log line must carry the backend's own reason, not just say that the file was left out.
    EXPECT_NE(logLines.at(0).find("not an mp3"), std::string::npos) << logLines.at(0);
    EXPECT_EQ(ZTUtils::playEffect("put"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(ZTUtils::playEffect("put"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(logLines.size(), 1u) << "playing it again says nothing more";
}

TEST_F(ZTUtilsSoundTest, ClearingKeepsOnlyTheNamedFilesWithTheirKeys) {
    ZTUtils::addEffect("sound/put.mp3");
    ZTUtils::addEffect("sound/click.mp3");
    ZTUtils::addEffect("sound/put.mp3");
    ZTUtils::addEffect("sound/clean.mp3");
    // Started before the clearing so that the test can see a dropped file take its running sound
    // with it.
    const int clicking = ZTUtils::playEffect("click");

    // The files to keep are named by path, not by effect key, and the list ends with nullptr. Both
    // entries of put.mp3 stay, so with clean.mp3 three of the four remain.
    ZTUtils::clearAllEffectExcept("sound/clean.mp3", "sound/put.mp3", nullptr);
    EXPECT_EQ(ZTUtils::getEffectCount(), 3);
    EXPECT_EQ(ZTUtils::getEffectIndexByKey("click"), -1);
    EXPECT_EQ(ZTUtils::getEffectFileNameByKey("put"), "sound/put.mp3");
    EXPECT_EQ(ZTUtils::getEffectFileNameByKey("clean"), "sound/clean.mp3");
    EXPECT_EQ(fake->loaded().count("sound/click.mp3"), 0u) << "uncached";
    EXPECT_FALSE(ZTUtils::isEffectPlayingOrPaused(clicking)) << "its sound stopped";

    ZTUtils::clearAllEffectExcept(nullptr);
    EXPECT_EQ(ZTUtils::getEffectCount(), 0);
    EXPECT_TRUE(fake->loaded().empty());
}

TEST_F(ZTUtilsSoundTest, MutingEffectsSilencesAtOnceButSparesTheMusic) {
    ZTUtils::addEffect("sound/put.mp3");
    const int music = ZTUtils::playBackgroundMusic("sound/clean.mp3", 0.5f);
    const int effect = ZTUtils::playEffect("put");
    ASSERT_NE(effect, AudioEngine::INVALID_AUDIO_ID);

    // Effects are silenced through the master effect volume, with the music left out of it. The
    // voices go on at gain 0, which is why unmuting can bring the same sound back.
    ZTUtils::setIsEffectMute(true);
    EXPECT_FLOAT_EQ(fake->voices().at(effect).gain, 0.0f);
    EXPECT_FLOAT_EQ(fake->voices().at(music).gain, 0.5f);
    // A sound started while muted is silent from its first sample.
    const int muted = ZTUtils::playEffect("put");
    EXPECT_FLOAT_EQ(fake->voices().at(muted).gain, 0.0f);

    ZTUtils::setIsEffectMute(false);
    // The sound returns to its own volume of 1.0 without being started again.
    EXPECT_FLOAT_EQ(fake->voices().at(effect).gain, 1.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getMasterEffectVolume(), 1.0f);
}

TEST_F(ZTUtilsSoundTest, MuteSwitchesPersistAndAreReadOnce) {
    // A fresh settings store has neither switch, and a missing value reads as not muted.
    EXPECT_FALSE(ZTUtils::getIsBGMusicMute());
    EXPECT_FALSE(ZTUtils::getIsEffectMute());
    ZTUtils::setIsBGMusicMute(true);
    ZTUtils::setIsEffectMute(true);

    // Flushed at once: a new launch reads them back.
    relaunch();
    engine::UserDefault* store = engine::UserDefault::getInstance();
    // The default of -1 tells a value that was never written from a stored 0.
    EXPECT_EQ(store->getIntegerForKey("isBGMusicMute", -1), 1);
    EXPECT_EQ(store->getIntegerForKey("isEffectMute", -1), 1);
    EXPECT_TRUE(ZTUtils::getIsBGMusicMute());
    EXPECT_TRUE(ZTUtils::getIsEffectMute());

    // After the first read the cached value answers, whatever the store says later.
    store->setIntegerForKey("isEffectMute", 0);
    EXPECT_TRUE(ZTUtils::getIsEffectMute());
    // Only a value of 1 mutes.
    relaunch();
    // Written before the first getter call after the relaunch, since that call is the one that
    // reads the store.
    engine::UserDefault::getInstance()->setIntegerForKey("isBGMusicMute", 7);
    EXPECT_FALSE(ZTUtils::getIsBGMusicMute());
}

TEST_F(ZTUtilsSoundTest, MusicRestartsOnlyForAnotherPathAndHonoursItsMute) {
    const int first = ZTUtils::playBackgroundMusic("sound/clean.mp3", 0.7f);
    ASSERT_NE(first, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_TRUE(AudioEngine::isLoop(first));
    // The size of the call list is the mark; whatever the backend is asked to do after it shows up
    // in callsSince.
    const std::size_t mark = fake->calls().size();
    // Same path, so the running id comes back and the backend is not called at all. The new volume
    // of 0.2 is therefore not applied either.
    EXPECT_EQ(ZTUtils::playBackgroundMusic("sound/clean.mp3", 0.2f), first);
    EXPECT_TRUE(callsSince(mark).empty()) << "the same music is not restarted";
    ZTUtils::pauseBackgroundMusic();
    EXPECT_EQ(ZTUtils::playBackgroundMusic("sound/clean.mp3", 0.2f), first) << "nor when paused";
    ZTUtils::resumeBackgroundMusic();

    ZTUtils::setIsBGMusicMute(true);
    EXPECT_FLOAT_EQ(fake->voices().at(first).gain, 0.0f);
    ZTUtils::setBackgroundMusicVolume(0.4f);  // remembered, not heard
    EXPECT_FLOAT_EQ(fake->voices().at(first).gain, 0.0f);
    // Another path replaces the music even while it is muted. Its volume of 0.6 is remembered
    // although it starts at gain 0, and the unmute below restores that value, not the 0.4 set for
    // the music before it.
    const int second = ZTUtils::playBackgroundMusic("sound/star.mp3", 0.6f);
    EXPECT_NE(second, first);
    // ERROR is what the engine answers for an id it no longer has, so here it stands for a stopped
    // sound.
    EXPECT_EQ(AudioEngine::getState(first), AudioState::ERROR) << "the old music stopped";
    EXPECT_FLOAT_EQ(fake->voices().at(second).gain, 0.0f) << "muted music starts silent";
    ZTUtils::setIsBGMusicMute(false);
    EXPECT_FLOAT_EQ(fake->voices().at(second).gain, 0.6f);

    // Stopping all effects leaves the music; stopping the music forgets it.
    ZTUtils::addEffect("sound/put.mp3");
    const int effect = ZTUtils::playEffect("put");
    ZTUtils::stopAllEffect();
    EXPECT_FALSE(ZTUtils::isEffectPlayingOrPaused(effect));
    // The check takes an engine id, so it works for music as well as for effects.
    EXPECT_TRUE(ZTUtils::isEffectPlaying(second));
    ZTUtils::stopBackgroundMusic();
    EXPECT_EQ(ZTUtils::getBackgroundMusicId(), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(ZTUtils::getCurrentBackgroundMusic(), "");
    EXPECT_FALSE(ZTUtils::isBackgroundMusicPlaying());
    // The path has been forgotten along with the id. If it were still held, the same-path rule
    // would hand back the old, stopped sound.
    EXPECT_NE(ZTUtils::playBackgroundMusic("sound/star.mp3", 0.6f), second) << "starts afresh";
}

TEST_F(ZTUtilsSoundTest, PauseAndResumeForTheBackgroundTouchEverySound) {
    ZTUtils::addEffect("sound/put.mp3");
    const int music = ZTUtils::playBackgroundMusic("sound/clean.mp3", 0.5f);
    const int effect = ZTUtils::playEffect("put");

    // The effect-only pause leaves the music running, while the pair further down covers both
    // kinds.
    ZTUtils::pauseAllEffect();
    EXPECT_TRUE(ZTUtils::isEffectPaused(effect));
    EXPECT_TRUE(ZTUtils::isEffectPlaying(music));
    // Brings the effect back first, so that the next pause begins with both sounds playing.
    ZTUtils::resumeAllEffect();
    ZTUtils::pauseSound3x();
    EXPECT_TRUE(ZTUtils::isEffectPaused(effect));
    EXPECT_TRUE(ZTUtils::isEffectPaused(music));
    EXPECT_TRUE(ZTUtils::isEffectPlayingOrPaused(music));
    ZTUtils::resumeSound();
    EXPECT_TRUE(ZTUtils::isEffectPlaying(effect));
    EXPECT_TRUE(ZTUtils::isEffectPlaying(music));

    // resumeGameSound puts back what an interruption turned down, unless muted.
    AudioEngine::setVolume(music, 0.0f);
    // The second argument is the sound to leave out, here the music, whose own volume was already
    // set to 0 above.
    AudioEngine::setMasterEffectVolume(0.0f, music);
    ZTUtils::resumeGameSound();
    EXPECT_FLOAT_EQ(fake->voices().at(music).gain, 0.5f);
    EXPECT_FLOAT_EQ(fake->voices().at(effect).gain, 1.0f);
    ZTUtils::setIsEffectMute(true);
    // Putting the volumes back must respect the switch, so with effects muted the gain stays at 0
    // instead of returning to 1.
    ZTUtils::resumeGameSound();
    EXPECT_FLOAT_EQ(fake->voices().at(effect).gain, 0.0f);
}

TEST_F(ZTUtilsSoundTest, FadesRunOnSimulatedTimeAfterTheirDelay) {
    ZTUtils::addEffect("sound/put.mp3");
    const int id = ZTUtils::playEffect("put", true, 1.0f);
    int doneCalls = 0;
    const std::string key =
        ZTUtils::setEffectVolumeFadeTo(id, 1.0f, 0.0f, 0.5f, true, [&] { ++doneCalls; });
    // The key is how a caller can break the fade later. Numbers are given out in order, and the
    // call after this one takes number 2 even though -1 names no sound.
    EXPECT_EQ(key, "_effectTimer1");
    EXPECT_EQ(ZTUtils::stopEffectFadeOut(-1, 0.0f), "_effectTimer2") << "numbered on";

    harness.advance(0.5f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 1.0f) << "still waiting for its delay";
    // At 1.2 s the delay has used 0.5 s, leaving 0.7 s of a 1 s fade, or a volume of 0.3 without
    // any lag. The timer gets going about a frame late, so 0.4 is expected, with roughly one 0.1
    // step allowed either way.
    harness.advance(0.7f);
    EXPECT_NEAR(AudioEngine::getVolume(id), 0.4f, 0.11f);
    EXPECT_EQ(doneCalls, 0);
    // The total of 1.8 s is past the 1.5 s of delay and fade, with room for the late start.
    harness.advance(0.6f);
    EXPECT_EQ(doneCalls, 1);
    EXPECT_FALSE(ZTUtils::isEffectPlayingOrPaused(id)) << "stopped at the end";
    // A timer that outlived its fade would call back again during this second.
    harness.advance(1.0f);
    EXPECT_EQ(doneCalls, 1) << "a fade ends once";
}

TEST_F(ZTUtilsSoundTest, BrokenFadeLeavesTheVolumeWhereItWas) {
    ZTUtils::addEffect("sound/put.mp3");
    const int id = ZTUtils::playEffect("put", true, 0.2f);
    bool done = false;
    const std::string key =
        ZTUtils::setEffectVolumeFadeTo(id, 1.0f, 1.0f, 0.0f, false, [&] { done = true; });
    harness.advance(0.5f);
    // Half of the way from 0.2 to 1.0 is 0.6. The wide bounds only establish that the fade has
    // begun and not ended, so that breaking it means something.
    const float midway = AudioEngine::getVolume(id);
    EXPECT_GT(midway, 0.3f);
    EXPECT_LT(midway, 0.9f);
    ZTUtils::breakEffectVolumeFade(key);
    // Far longer than the fade had left. The volume must be exactly the one read before, and the
    // callback stays silent because a broken fade does not count as finished.
    harness.advance(2.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), midway);
    EXPECT_FALSE(done);
    EXPECT_TRUE(ZTUtils::isEffectPlaying(id));
}

TEST_F(ZTUtilsSoundTest, MusicFadeKeepsItsVolumeAndNeverUnmutes) {
    const int music = ZTUtils::playBackgroundMusic("sound/clean.mp3", 1.0f);
    // The fade is given an ordinary sound id. When that id is the music's, the target also becomes
    // the remembered music volume.
    ZTUtils::setEffectVolumeFadeTo(music, 0.2f, 0.3f, 0.0f, false);
    harness.advance(0.5f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(music), 0.3f);
    EXPECT_FLOAT_EQ(ZTUtils::getBackgroundMusicVolume(), 0.3f) << "later unmutes restore 0.3";

    ZTUtils::setIsBGMusicMute(true);
    ZTUtils::setEffectVolumeFadeTo(music, 0.2f, 0.9f, 0.0f, false);
    harness.advance(0.5f);
    // The fade ran to its end with the gain held at 0, while the remembered volume moved to 0.9.
    // The unmute below then uses 0.9, not the 0.3 from before.
    EXPECT_FLOAT_EQ(fake->voices().at(music).gain, 0.0f) << "still muted";
    ZTUtils::setIsBGMusicMute(false);
    EXPECT_FLOAT_EQ(fake->voices().at(music).gain, 0.9f);

    // Fading the music out with a stop forgets it as stopBackgroundMusic does.
    ZTUtils::stopEffectFadeOut(music, 0.1f);
    // Longer than the 0.1 s fade by several frames, so the stop at its end has happened.
    harness.advance(0.5f);
    EXPECT_EQ(ZTUtils::getBackgroundMusicId(), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::getState(music), AudioState::ERROR);
}

// A full-screen advertisement (or the host's own pause) silences every sound; afterwards each
// kind comes back unless its own switch is off, whatever the other switch says.
TEST_F(ZTUtilsSoundTest, AfterAFullScreenAdEachKindOfSoundComesBackUnlessItIsMuted) {
    struct Case {
        const char* name;
        bool musicMuted;
        bool effectsMuted;
        int pause;   // host action that silences
        int resume;  // host action that brings the sound back
    };
    const Case cases[] = {
        {"ad, nothing muted", false, false, 119, 120},
        {"ad, effects muted", false, true, 119, 120},
        {"ad, music muted", true, false, 119, 120},
        {"ad, both muted", true, true, 119, 120},
        {"host pause, effects muted, resume 76", false, true, 94, 76},
        {"host pause, effects muted, resume 95", false, true, 94, 95},
    };
    // Called once for the whole table; the rows reset just the sound state between them.
    ZTUtils::start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the cached switches and sounds of the previous row. The settings store is not
        // renewed here, so both switches are written explicitly, including the ones that are off.
        ZTUtils::resetSoundForTesting();
        ZTUtils::setIsBGMusicMute(c.musicMuted);
        ZTUtils::setIsEffectMute(c.effectsMuted);
        ZTUtils::addEffect("sound/put.mp3");
        const int music = ZTUtils::playBackgroundMusic("sound/clean.mp3", 0.5f);
        // Has to give a real id even in the rows with effects muted, because the gain of that
        // voice is what the test reads.
        const int effect = ZTUtils::playEffectForce("put", true);
        ASSERT_NE(effect, AudioEngine::INVALID_AUDIO_ID);

        ZTUtils::cppcallback(0, "3", c.pause);
        // The host action is given one frame to take effect before the gains are read.
        harness.step();
        // The voices are still there to be looked up, so the silence comes from their gain and not
        // from stopping them.
        EXPECT_FLOAT_EQ(fake->voices().at(music).gain, 0.0f);
        EXPECT_FLOAT_EQ(fake->voices().at(effect).gain, 0.0f);

        ZTUtils::cppcallback(0, "3", c.resume);
        harness.step();
        // Each kind follows its own switch: with only the effects muted the music returns to 0.5
        // and the effect stays at 0, and with only the music muted it is the other way round.
        EXPECT_FLOAT_EQ(fake->voices().at(music).gain, c.musicMuted ? 0.0f : 0.5f);
        EXPECT_FLOAT_EQ(fake->voices().at(effect).gain, c.effectsMuted ? 0.0f : 1.0f);
        // Ends this row's sounds so that the next one looks at voices of its own.
        ZTUtils::stopBackgroundMusic();
        ZTUtils::stopAllEffect();
    }
    // The fixture's TearDown resets only the sound part of ZTUtils. What start and the host
    // callbacks set up is undone here, along with the timer singleton, so that it does not reach
    // later tests.
    ZTUtils::resetForTesting();
    ZTUtils::resetBridgeForTesting();
    ZTUtilsTimer::destroyInstance();
}

}  // namespace
