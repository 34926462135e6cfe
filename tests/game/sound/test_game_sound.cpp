// The game's sounds: every key of the sound table has its file, and the files play on the real
// mixer (SDL's dummy audio driver, headless).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../GameTestEnvironment.h"
#include "Common.h"
#include "backend/MixerAudioBackend.h"
#include "backend/testing/Harness.h"
#include "config/SoundTemplate.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "zt/ZTUtils.h"

namespace {

using engine::AudioEngine;

// Gives each test a freshly reset sound controller and a captured log. The tests install the audio
// backend themselves, because some need a recording fake and others the real mixer. Teardown drops
// the sound state before it ends the engine.
class GameSound : public ::testing::Test {
protected:
    void SetUp() override {
        environment_.setUp();
        Common::resetSoundForTesting();
        // The sink keeps warnings and worse from any tag, and lines of every priority from
        // ZTUtils, so a test that expects no log lines also fails on a mere notice from there.
        engine::setLogSink(
            [this](engine::LogPriority priority, const std::string& tag, const std::string& text) {
                if (priority >= engine::LogPriority::Warn || tag == "ZTUtils") {
                    logLines.push_back(tag + ": " + text);
                }
            });
    }
    void TearDown() override {
        // The sink captures this fixture, so it goes first; what the rest of the teardown logs is
        // not recorded.
        engine::setLogSink(nullptr);
        Common::resetSoundForTesting();
        AudioEngine::end();
        environment_.tearDown();
    }

    // One row can name several files separated by colons. The same vector is handed to split for
    // every row, and a file named twice would not be filtered out here.
    static std::vector<std::string> tableFiles() {
        std::vector<std::string> files;
        for (SoundTemplate* row : ConfigDataTemplate<SoundTemplate>::Lis("Common")) {
            GameAudioController::split(row->Files, ":", files);
        }
        return files;
    }

    GameTestEnvironment environment_;
    engine::testing::Harness harness;
    std::vector<std::string> logLines;
};

TEST_F(GameSound, CommonEffectsPreloadEveryFileOfTheTableOnce) {
    auto backend = std::make_unique<engine::RecordingAudioBackend>();
    // The plain pointer is taken before the move gives the backend to the engine, so it may be
    // used only while that backend stays installed.
    engine::RecordingAudioBackend* fake = backend.get();
    AudioEngine::setBackend(std::move(backend));

    Common::loadCommonEffect();
    const std::vector<std::string> files = tableFiles();
    ASSERT_EQ(files.size(), 10u);
    // A set drops duplicates, so the comparison below shows which files were loaded, while the two
    // counts of 10 pin down how many.
    EXPECT_EQ(ZTUtils::getEffectCount(), 10);
    EXPECT_EQ(fake->loaded(), std::set<std::string>(files.begin(), files.end()));
    // The message operand is evaluated only when the check fails, and then the vector has a first
    // element.
    EXPECT_TRUE(logLines.empty()) << logLines.front();

    // Playing by key starts the key's file at its row's volume.
    const int id = Common::sound->play("Common:New");
    ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(fake->voices().at(id).path, "sound/New.mp3");
    EXPECT_FLOAT_EQ(fake->voices().at(id).gain, 0.8f);
    EXPECT_EQ(Common::sound->play("BG:001"), -1) << "not a key of the table";
    Common::sound->playBackgroundMusic("BG:001", -1);
    EXPECT_EQ(ZTUtils::getBackgroundMusicId(), AudioEngine::INVALID_AUDIO_ID) << "no music";
}

TEST_F(GameSound, AfterASoundResetAKeyPlaysAgainOnAFreshBackend) {
    // What one test leaves behind: a played key, a fade under way and the tick.
    AudioEngine::setBackend(std::make_unique<engine::RecordingAudioBackend>());
    ASSERT_NE(Common::sound->play("Common:put"), AudioEngine::INVALID_AUDIO_ID);
    // The fade starts the controller's tick and leaves a parameter entry behind. Ending the engine
    // next takes the voice away but not this state, which is what the reset has to clear.
    Common::sound->setVolumeFadeTo("Common:put", 1.0f, 0.0f, 0.0f, true);
    AudioEngine::end();

    Common::resetSoundForTesting();
    EXPECT_EQ(Common::sound->getConParamCount(), 0u);
    EXPECT_FALSE(Common::sound->isTickScheduled());
    auto backend = std::make_unique<engine::RecordingAudioBackend>();
    engine::RecordingAudioBackend* fake = backend.get();
    AudioEngine::setBackend(std::move(backend));
    const int id = Common::sound->play("Common:put");
    ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID) << "the key's file is registered again";
    EXPECT_EQ(fake->voices().at(id).path, "sound/put.mp3");
    // A count of 1 shows that the play after the reset registered the file anew and that nothing
    // was carried over from the first play.
    EXPECT_EQ(Common::sound->getPreloadCount("sound/put.mp3"), 1);
    // Running the director's clock for 1.5 s gives a leftover fade time to act on the key before
    // the voice is checked.
    harness.advance(1.5f);
    EXPECT_TRUE(ZTUtils::isEffectPlayingOrPaused(id)) << "the old fade was dropped";
}

TEST_F(GameSound, EveryFileDecodesOnTheRealMixerAndSuitsItsUse) {
    // The last argument 0 keeps a driver already chosen in the environment. The variable must be
    // set before lazyInit opens the device.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    AudioEngine::setBackend(std::make_unique<engine::backend::MixerAudioBackend>());
    ASSERT_TRUE(AudioEngine::lazyInit()) << "the dummy audio device should always open";

    // Longest sensible length of each sound: taps are short, the count-up runs about 2 s.
    const struct {
        const char* file;
        float maxSeconds;
    } sounds[] = {
        {"sound/click.mp3", 0.4f},   {"sound/put.mp3", 0.6f},    {"sound/button.mp3", 0.4f},
        {"sound/back.mp3", 0.8f},    {"sound/clean.mp3", 1.6f},  {"sound/score.mp3", 3.0f},
        {"sound/refresh.mp3", 1.6f}, {"sound/New.mp3", 1.2f},    {"sound/death.mp3", 3.0f},
        {"sound/star.mp3", 3.0f},    {"sound/notifi.mp3", 2.0f},
    };
    std::vector<std::string> named = tableFiles();
    // The notification sound is not in the sound table, so it is added by hand: 10 table files and
    // this one match the 11 rows above.
    named.push_back("sound/notifi.mp3");
    std::set<std::string> checked;
    for (const auto& sound : sounds) {
        checked.insert(sound.file);
        // Played once at volume 0, because a duration can only be asked of a voice that has an id.
        // The voice is stopped in the same round so that voices do not pile up.
        const int id = AudioEngine::play2d(sound.file, false, 0.0f);
        ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID) << sound.file;
        const float seconds = AudioEngine::getDuration(id);
        EXPECT_GT(seconds, 0.05f) << sound.file;
        EXPECT_LT(seconds, sound.maxSeconds) << sound.file;
        AudioEngine::stop(id);
    }
    // The comparison works both ways: a file added to the table needs a row with a length limit
    // above, and a row whose file is no longer named must go.
    EXPECT_EQ(checked, std::set<std::string>(named.begin(), named.end()))
        << "every file the game names, and only those";
    EXPECT_TRUE(logLines.empty()) << logLines.front();
}

TEST_F(GameSound, AKeyPlaysAndStopsThroughTheControllerOnTheRealMixer) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    AudioEngine::setBackend(std::make_unique<engine::backend::MixerAudioBackend>());
    ASSERT_TRUE(AudioEngine::lazyInit());

    const int id = Common::sound->play("Common:star");
    ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_TRUE(ZTUtils::isEffectPlaying(id));
    // The result dialog fades the count-up in; the fade runs on the director's clock.
    AudioEngine::setVolume(id, 0.0f);
    // The volume was set to 0 just before, so reaching exactly 1.0 after half a second proves that
    // the fade ran and ended on its target.
    Common::sound->setVolumeFadeTo("Common:star", 0.2f, 1.0f, 0.0f, false);
    harness.advance(0.5f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 1.0f);
    // Stopping by key must end the very voice whose id play returned, so both that id and the
    // engine's total are checked.
    Common::sound->stop("Common:star");
    EXPECT_FALSE(ZTUtils::isEffectPlayingOrPaused(id));
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
}

}  // namespace
