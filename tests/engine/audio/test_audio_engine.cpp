// AudioEngine's bookkeeping, over a backend that only writes down what it is asked.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"

namespace engine {
namespace {

// AudioEngine is used through static calls, so its state would outlive a test. The fixture gives
// each test a new recording backend and log capture, and ends the engine afterwards. Tests compare
// two views: what the engine reports for an id, and which calls or voices reached the backend.
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<RecordingAudioBackend>();
        // The raw pointer has to be taken before the move, which leaves the unique_ptr empty.
        fake = backend.get();
        AudioEngine::setBackend(std::move(backend));
        // The sink stores through this, so it must be removed before the fixture is destroyed. Tag
        // and text are joined to let tests compare whole lines such as "AudioEngine: cannot play
        // ...".
        setLogSink([this](LogPriority, const std::string& tag, const std::string& text) {
            logLines.push_back(tag + ": " + text);
        });
    }

    void TearDown() override {
        // The sink goes first, so anything logged while the engine shuts down no longer reaches
        // logLines.
        setLogSink(nullptr);
        AudioEngine::end();
    }

    // Returns a copy of the calls recorded since a mark. Take the mark from fake->calls().size()
    // on the same backend; an index past the end would be undefined behaviour.
    std::vector<std::string> callsAfter(size_t from) const {
        return std::vector<std::string>(fake->calls().begin() + from, fake->calls().end());
    }

    RecordingAudioBackend* fake = nullptr;  // owned by AudioEngine until end()
    std::vector<std::string> logLines;
};

TEST_F(AudioEngineTest, PlayOpensOnceLoadsOnceAndHandsOutFreshIds) {
    int first = AudioEngine::play2d("sound/put.mp3", false, 0.5f);
    int second = AudioEngine::play2d("sound/put.mp3", true, 1.0f);

    EXPECT_NE(first, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_NE(second, first);
    // Comparing the whole list proves the order and that nothing extra happened: the device opens
    // at the first play, the file loads once, and the second play adds only a start.
    EXPECT_EQ(fake->calls(),
              (std::vector<std::string>{
                  "open", "load sound/put.mp3",
                  "start " + std::to_string(first) + " sound/put.mp3 loop=0 gain=0.50",
                  "start " + std::to_string(second) + " sound/put.mp3 loop=1 gain=1.00"}));
    EXPECT_EQ(fake->reservedVoices(), AudioEngine::DEFAULT_MAX_INSTANCES);
    EXPECT_EQ(AudioEngine::getState(first), AudioState::PLAYING);
    EXPECT_TRUE(AudioEngine::isLoop(second));
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(first), 0.5f);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 2);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(AudioEngineTest, PauseAndResumeOnlyChangeWhatNeedsChanging) {
    int id = AudioEngine::play2d("a.wav");
    size_t mark = fake->calls().size();

    AudioEngine::pause(id);
    AudioEngine::pause(id);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::PAUSED);
    AudioEngine::resume(id);
    AudioEngine::resume(id);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::PLAYING);

    // Four requests, two backend calls: pausing a paused sound and resuming a playing one stop
    // inside the engine.
    EXPECT_EQ(callsAfter(mark), (std::vector<std::string>{"pause " + std::to_string(id),
                                                          "resume " + std::to_string(id)}));
}

TEST_F(AudioEngineTest, FinishCallbackRunsAtUpdateWithTheCallersPath) {
    int id = AudioEngine::play2d("sound/click.mp3");
    std::vector<std::string> heard;
    // The callback plays another sound while update is still delivering finishes, so the engine
    // must cope with its set of sounds changing during that work.
    AudioEngine::setFinishCallback(id, [&](int audioId, const std::string& path) {
        heard.push_back(std::to_string(audioId) + " " + path);
        // A callback may start the next sound at once.
        AudioEngine::play2d("sound/put.mp3");
    });

    fake->finish(id);
    EXPECT_TRUE(heard.empty()) << "callbacks wait for the main thread's update";
    AudioEngine::update();

    EXPECT_EQ(heard, std::vector<std::string>{std::to_string(id) + " sound/click.mp3"});
    // ERROR is also how a finished id reads, since the engine no longer knows it. The one sound
    // still counted below is put.mp3, started by the callback.
    EXPECT_EQ(AudioEngine::getState(id), AudioState::ERROR);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 1);
    // A second update must not deliver the same finish again.
    AudioEngine::update();
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(AudioEngineTest, TheDirectorsFrameDeliversFinishes) {
    int id = AudioEngine::play2d("sound/click.mp3");
    bool called = false;
    AudioEngine::setFinishCallback(id, [&](int, const std::string&) { called = true; });
    fake->finish(id);

    // Clearing the scene's timers between scenes must not unhook the audio.
    Director::getInstance()->reset();
    // The test makes no direct AudioEngine::update call, so the callback can only run if the
    // director's frame drives the audio.
    Director::getInstance()->mainLoop(1.0f / 60);
    EXPECT_TRUE(called);
}

TEST_F(AudioEngineTest, StoppedSoundNeverReportsFinished) {
    int id = AudioEngine::play2d("a.wav");
    bool called = false;
    AudioEngine::setFinishCallback(id, [&](int, const std::string&) { called = true; });

    // The device may already have queued the end when the stop comes.
    fake->finish(id);
    AudioEngine::stop(id);
    AudioEngine::update();

    EXPECT_FALSE(called);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::ERROR);
}

TEST_F(AudioEngineTest, AllButSomeSparesTheKeptIds) {
    int music = AudioEngine::play2d("music.mp3", true);
    int a = AudioEngine::play2d("a.wav");
    int b = AudioEngine::play2d("b.wav");

    AudioEngine::pauseAllExcept({music});
    EXPECT_EQ(AudioEngine::getState(music), AudioState::PLAYING);
    EXPECT_EQ(AudioEngine::getState(a), AudioState::PAUSED);
    EXPECT_EQ(AudioEngine::getState(b), AudioState::PAUSED);

    // Music is paused by hand first, because if it were still playing, sparing it and resuming it
    // would look the same.
    AudioEngine::pause(music);
    AudioEngine::resumeAllExcept({music});
    EXPECT_EQ(AudioEngine::getState(music), AudioState::PAUSED);
    EXPECT_EQ(AudioEngine::getState(a), AudioState::PLAYING);

    AudioEngine::stopAllExcept({music});
    EXPECT_EQ(AudioEngine::getState(music), AudioState::PAUSED);
    EXPECT_EQ(AudioEngine::getState(a), AudioState::ERROR);
    EXPECT_EQ(AudioEngine::getState(b), AudioState::ERROR);
    // Only the music voice is left in the backend: a paused sound keeps its voice, a stopped one
    // gives it up.
    EXPECT_EQ(fake->voices().size(), 1u);

    AudioEngine::resumeAll();
    EXPECT_EQ(AudioEngine::getState(music), AudioState::PLAYING);
    AudioEngine::stopAll();
    EXPECT_TRUE(fake->voices().empty());
}

TEST_F(AudioEngineTest, MasterEffectVolumeSparesOneIdAndMasterVolumeScalesAll) {
    int music = AudioEngine::play2d("music.mp3", true, 0.8f);
    int effect = AudioEngine::play2d("a.wav", false, 0.5f);
    // Reads the gain the backend was last given, as opposed to getVolume, which is the sound's own
    // volume. at() throws if the voice is gone, so a lost sound fails the test.
    auto gain = [&](int id) { return fake->voices().at(id).gain; };

    // The gain is the sound's own volume times the master volume, times the effect volume unless
    // the id is the spared one. Here music stays at 0.8 and effect drops to 0.5 * 0 = 0.
    AudioEngine::setMasterEffectVolume(0.0f, music);
    EXPECT_FLOAT_EQ(gain(music), 0.8f);
    EXPECT_FLOAT_EQ(gain(effect), 0.0f);

    // A sound started while effects are muted starts silent, and its own volume is kept.
    int later = AudioEngine::play2d("b.wav", false, 0.6f);
    EXPECT_FLOAT_EQ(gain(later), 0.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(later), 0.6f);

    // Raising the effect volume brings back sounds that were silent, because their own volumes
    // were kept: 0.5 * 0.5 = 0.25 and 0.6 * 0.5 = 0.3.
    AudioEngine::setMasterEffectVolume(0.5f, music);
    EXPECT_FLOAT_EQ(gain(effect), 0.25f);
    EXPECT_FLOAT_EQ(gain(later), 0.3f);
    EXPECT_FLOAT_EQ(gain(music), 0.8f);

    // The master volume spares nobody, so the music goes silent too.
    AudioEngine::setMasterVolume(0.0f);
    EXPECT_FLOAT_EQ(gain(music), 0.0f);
    EXPECT_FLOAT_EQ(gain(effect), 0.0f);
    AudioEngine::setMasterVolume(1.0f);
    EXPECT_FLOAT_EQ(gain(music), 0.8f);

    // Music that starts after the mute: spared once named, or at once when played as music.
    AudioEngine::stop(music);
    // Being spared belongs to an id, not to a file: the same music.mp3 gets a new id and is
    // treated as an effect, 1.0 * 0.5.
    int next = AudioEngine::play2d("music.mp3", true, 1.0f);
    EXPECT_FLOAT_EQ(gain(next), 0.5f);
    AudioEngine::setMasterEffectSparedId(next);
    EXPECT_FLOAT_EQ(gain(next), 1.0f);
    EXPECT_EQ(AudioEngine::getMasterEffectSparedId(), next);
    // The last argument plays the sound as music and makes it the spared id. There is only one
    // such place, so next loses it and falls back to 0.5.
    int asMusic = AudioEngine::play2d("music2.mp3", true, 1.0f, true);
    EXPECT_FLOAT_EQ(gain(asMusic), 1.0f);
    EXPECT_FLOAT_EQ(gain(next), 0.5f);
    EXPECT_EQ(AudioEngine::getMasterEffectSparedId(), asMusic);
    EXPECT_FLOAT_EQ(AudioEngine::getMasterEffectVolume(), 0.5f);
}

TEST_F(AudioEngineTest, VolumesAreClampedToTheUnitRange) {
    struct Case {
        float asked;
        float kept;
    };
    // NaN needs its own row: it compares false with both bounds, so a clamp built on < and > alone
    // would let it through to the backend.
    const Case cases[] = {{0.25f, 0.25f},
                          {-1.0f, 0.0f},
                          {3.0f, 1.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                          {std::numeric_limits<float>::infinity(), 1.0f}};
    int id = AudioEngine::play2d("a.wav");
    for (const Case& c : cases) {
        AudioEngine::setVolume(id, c.asked);
        EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), c.kept) << c.asked;
        // The backend gain equals the kept volume only because both master volumes are at their
        // default of 1 in this test.
        EXPECT_FLOAT_EQ(fake->voices().at(id).gain, c.kept) << c.asked;
    }
    // The starting volume takes a different path from setVolume and has to be clamped as well.
    int loud = AudioEngine::play2d("a.wav", false, 7.0f);
    EXPECT_FLOAT_EQ(fake->voices().at(loud).gain, 1.0f);
}

TEST_F(AudioEngineTest, UnknownIdsReadAsErrorAndChangeNothing) {
    // One real sound is playing, so a call that wrongly hit another voice would show up in the
    // recorded calls.
    AudioEngine::play2d("a.wav");
    size_t mark = fake->calls().size();
    for (int id : {AudioEngine::INVALID_AUDIO_ID, 12345}) {
        AudioEngine::pause(id);
        AudioEngine::resume(id);
        AudioEngine::stop(id);
        AudioEngine::setVolume(id, 0.5f);
        AudioEngine::setLoop(id, true);
        AudioEngine::setFinishCallback(id, [](int, const std::string&) {});
        EXPECT_EQ(AudioEngine::getState(id), AudioState::ERROR);
        EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.0f);
        EXPECT_FALSE(AudioEngine::isLoop(id));
        EXPECT_EQ(AudioEngine::getDuration(id), AudioEngine::TIME_UNKNOWN);
        EXPECT_EQ(AudioEngine::getCurrentTime(id), AudioEngine::TIME_UNKNOWN);
    }
    EXPECT_EQ(callsAfter(mark), std::vector<std::string>{});
}

TEST_F(AudioEngineTest, FileThatWillNotLoadGivesInvalidIdAndOneLogLinePerTry) {
    fake->failLoad("sound/missing.mp3", "file not found");

    EXPECT_EQ(AudioEngine::play2d("sound/missing.mp3"), AudioEngine::INVALID_AUDIO_ID);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines[0], "AudioEngine: cannot play sound/missing.mp3: file not found");
    EXPECT_EQ(AudioEngine::getState(AudioEngine::INVALID_AUDIO_ID), AudioState::ERROR);

    // Starts as true so that a false afterwards proves the callback ran. It is checked straight
    // after the call, so a failed preload must report before it returns.
    bool result = true;
    AudioEngine::preload("sound/missing.mp3", [&](bool ok) { result = ok; });
    EXPECT_FALSE(result);
    // A failed load is not remembered as an answer for later: the second try fails afresh and logs
    // its own line.
    EXPECT_EQ(logLines.size(), 2u);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);

    // Other files are unaffected.
    EXPECT_NE(AudioEngine::play2d("sound/put.mp3"), AudioEngine::INVALID_AUDIO_ID);
}

TEST_F(AudioEngineTest, NoDeviceIsLoggedOnceAndEveryPlayIsRefused) {
    fake->failOpen("no audio driver");

    // The first use finds that there is no device, and that result sticks. The plays and the
    // preload after it fail without a new open, a load or another log line, which the two full
    // comparisons below confirm.
    EXPECT_FALSE(AudioEngine::lazyInit());
    EXPECT_EQ(AudioEngine::play2d("a.wav"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::play2d("b.wav"), AudioEngine::INVALID_AUDIO_ID);
    bool result = true;
    AudioEngine::preload("a.wav", [&](bool ok) { result = ok; });
    EXPECT_FALSE(result);
    AudioEngine::update();

    EXPECT_EQ(logLines, std::vector<std::string>{"AudioEngine: no audio device, sound is off: "
                                                 "no audio driver"});
    EXPECT_EQ(fake->calls(), std::vector<std::string>{"open"});
}

TEST_F(AudioEngineTest, PreloadDecodesAheadSoPlayDoesNotLoadAgain) {
    bool result = false;
    AudioEngine::preload("sound/clean.mp3", [&](bool ok) { result = ok; });
    EXPECT_TRUE(result);
    AudioEngine::preload("sound/clean.mp3");
    AudioEngine::play2d("sound/clean.mp3");

    int loads = 0;
    for (const std::string& call : fake->calls()) {
        // rfind with position 0 can match only at the start, so this counts calls that begin with
        // "load " and not those that merely contain it.
        loads += call.rfind("load ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(loads, 1);
}

TEST_F(AudioEngineTest, UncacheStopsTheFilesSoundsAndFreesIt) {
    int a1 = AudioEngine::play2d("a.wav");
    int a2 = AudioEngine::play2d("a.wav", true);
    int b = AudioEngine::play2d("b.wav");

    AudioEngine::uncache("a.wav");
    EXPECT_EQ(AudioEngine::getState(a1), AudioState::ERROR);
    EXPECT_EQ(AudioEngine::getState(a2), AudioState::ERROR);
    EXPECT_EQ(AudioEngine::getState(b), AudioState::PLAYING);
    // b.wav must stay loaded and playing: uncache works by path, taking both sounds of a.wav,
    // looping or not, and no others.
    EXPECT_EQ(fake->loaded(), std::set<std::string>{"b.wav"});

    // Uncaching what is not loaded asks nothing of the backend.
    size_t mark = fake->calls().size();
    AudioEngine::uncache("a.wav");
    AudioEngine::uncache("never.wav");
    EXPECT_EQ(callsAfter(mark), std::vector<std::string>{});

    // Playing it again loads it again.
    EXPECT_NE(AudioEngine::play2d("a.wav"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(fake->loaded().count("a.wav"), 1u);

    AudioEngine::uncacheAll();
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    EXPECT_TRUE(fake->loaded().empty());
}

TEST_F(AudioEngineTest, MaxAudioInstanceRefusesTheExtraSound) {
    // A limit of 0 is refused and reported by the return value.
    EXPECT_FALSE(AudioEngine::setMaxAudioInstance(0));
    EXPECT_TRUE(AudioEngine::setMaxAudioInstance(2));
    int a = AudioEngine::play2d("a.wav");
    AudioEngine::play2d("a.wav");

    EXPECT_EQ(AudioEngine::play2d("a.wav"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(logLines.size(), 1u);

    // The slot opens up once update has processed the finish, so the play after it succeeds where
    // the third one was refused.
    fake->finish(a);
    AudioEngine::update();
    EXPECT_NE(AudioEngine::play2d("a.wav"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::getMaxAudioInstance(), 2);
}

TEST_F(AudioEngineTest, BackendOutOfVoicesGivesInvalidId) {
    // The engine's own limit is still the default here, so the refusal comes from the backend. The
    // engine must then give up the id it tried and not count it as playing.
    fake->setVoiceLimit(1);
    AudioEngine::play2d("a.wav");
    EXPECT_EQ(AudioEngine::play2d("a.wav"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 1);
    EXPECT_EQ(logLines.size(), 1u);
}

TEST_F(AudioEngineTest, LoopSwitchedOnAfterStartGoesRoundAgainInsteadOfFinishing) {
    int id = AudioEngine::play2d("a.wav");
    bool called = false;
    AudioEngine::setFinishCallback(id, [&](int, const std::string&) { called = true; });
    // The voice was started without looping, so the backend can still report an end. The engine's
    // loop flag decides what that end means when update handles it.
    AudioEngine::setLoop(id, true);

    fake->finish(id);
    AudioEngine::update();

    EXPECT_FALSE(called);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::PLAYING);
    // The sound goes on under the same id, so the caller's handle stays valid. ASSERT guards the
    // at() that follows.
    ASSERT_EQ(fake->voices().count(id), 1u);
    EXPECT_TRUE(fake->voices().at(id).loop);
}

TEST_F(AudioEngineTest, DurationAndTimeComeFromTheBackend) {
    fake->setDuration("a.wav", 1.5f);
    int id = AudioEngine::play2d("a.wav");
    fake->setPosition(id, 0.25f);
    EXPECT_FLOAT_EQ(AudioEngine::getDuration(id), 1.5f);
    EXPECT_FLOAT_EQ(AudioEngine::getCurrentTime(id), 0.25f);
    int other = AudioEngine::play2d("b.wav");
    // No duration was set for b.wav; the exact comparison is right because TIME_UNKNOWN is a
    // marker, not a measured time.
    EXPECT_EQ(AudioEngine::getDuration(other), AudioEngine::TIME_UNKNOWN);
}

TEST_F(AudioEngineTest, EndForgetsSettingsAndSoundsAndReopensOnNextUse) {
    // Each setting is moved off its default first, or the checks after end() would prove nothing.
    // The 3 is only an id to be forgotten; no sound needs to have it.
    AudioEngine::setMasterEffectVolume(0.0f, 3);
    AudioEngine::setMaxAudioInstance(4);
    int id = AudioEngine::play2d("a.wav");

    AudioEngine::end();
    EXPECT_EQ(AudioEngine::getState(id), AudioState::ERROR);
    EXPECT_FLOAT_EQ(AudioEngine::getMasterEffectVolume(), 1.0f);
    EXPECT_EQ(AudioEngine::getMasterEffectSparedId(), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::getMaxAudioInstance(), AudioEngine::DEFAULT_MAX_INSTANCES);

    // end() gave up the old backend, so fake must be pointed at a new one before it is used again.
    // The new backend's first recorded call is "open", which shows that the next play opens the
    // device by itself.
    auto backend = std::make_unique<RecordingAudioBackend>();
    fake = backend.get();
    AudioEngine::setBackend(std::move(backend));
    EXPECT_NE(AudioEngine::play2d("a.wav"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(fake->calls().front(), "open");
}

}  // namespace
}  // namespace engine
