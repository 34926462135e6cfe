// AudioEngine on the real SDL mixer, headless on SDL's dummy audio driver. The dummy device
// consumes sound in real time, so these tests wait (in short sleeps, bounded) for 60 ms beeps.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "backend/MixerAudioBackend.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"

namespace engine {
namespace {

const std::string kFixtures = CRUMBVALE_SOURCE_DIR "/tests/backend/fixtures/";
const std::string kBeepWav = kFixtures + "beep.wav";
const std::string kBeepMp3 = kFixtures + "beep.mp3";
constexpr float kBeepSeconds = 0.06f;

// A mono 16-bit tone of `seconds`, written once per test process into the temp folder.
std::string writeTone(float seconds) {
    const int rate = 22050;
    const uint32_t samples = static_cast<uint32_t>(seconds * rate);
    // The process id and the sample count in the name keep parallel runs and tones of different
    // lengths from overwriting each other.
    std::string path = ::testing::TempDir() + "crumbvale_tone_" + std::to_string(getpid()) + "_" +
                       std::to_string(samples) + ".wav";
    std::ofstream out(path, std::ios::binary);
    // WAV numbers are little-endian, so the low byte goes first: 22050 is 0x5622 and is written as
    // 22 56 00 00.
    auto put = [&out](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out.put(static_cast<char>((value >> (8 * i)) & 0xff));
        }
    };
    out.write("RIFF", 4);
    // The RIFF size leaves out the first eight bytes of the file: 36 bytes of remaining header
    // plus two per sample. A 0.4 s tone has 8820 samples, so this is 17676.
    put(36 + samples * 2, 4);
    out.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(rate, 4);
    // Bytes per second, then bytes per frame; both follow from one channel of two bytes and must
    // change with the format.
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    out.write("data", 4);
    put(samples * 2, 4);
    for (uint32_t i = 0; i < samples; ++i) {
        // A quiet sine of about 211 Hz, from 0.06 radians per sample at 22050 samples a second.
        put(static_cast<uint16_t>(static_cast<int16_t>(2000 * std::sin(i * 0.06))), 2);
    }
    // The stream closes as the function returns, so the file is complete before the caller plays
    // it.
    return path;
}

// Polls the engine until `done` holds or two seconds pass.
bool waitFor(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The condition is tested before the deadline, so one that became true during a late sleep
    // still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Finish callbacks are expected on this thread, so sleeping alone is not enough; the
        // engine has to be updated between checks.
        AudioEngine::update();
    }
    return true;
}

// Mixer channel volumes of the channels now playing, lowest first.
std::vector<int> playingChannelVolumes() {
    std::vector<int> volumes;
    // An argument of -1 asks for the number of channels without changing it; Mix_Volume below uses
    // -1 the same way.
    int channels = Mix_AllocateChannels(-1);
    for (int c = 0; c < channels; ++c) {
        if (Mix_Playing(c) != 0) {
            volumes.push_back(Mix_Volume(c, -1));
        }
    }
    // The tests do not fix which channel a sound gets, so sorting makes the lists comparable.
    std::sort(volumes.begin(), volumes.end());
    return volumes;
}

class MixerAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The final 0 keeps a driver already chosen in the environment. This has to precede
        // lazyInit, which opens the device.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        AudioEngine::setBackend(std::make_unique<backend::MixerAudioBackend>());
        setLogSink([this](LogPriority priority, const std::string& tag, const std::string& text) {
            if (priority >= LogPriority::Warn) {
                logLines.push_back(tag + ": " + text);
            }
        });
        // A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(AudioEngine::lazyInit()) << "the dummy audio device should always open";
    }

    void TearDown() override {
        AudioEngine::end();
        // Drops the search paths a test has added, so the next one starts without them.
        FileUtils::destroyInstance();
        // The sink captures this fixture and must be gone before the fixture is destroyed.
        setLogSink(nullptr);
    }

    std::vector<std::string> logLines;
};

TEST_F(MixerAudioTest, ShortSoundsPlayAndReportTheirEndOnTheMainThread) {
    for (const std::string& path : {kBeepWav, kBeepMp3}) {
        SCOPED_TRACE(path);
        int id = AudioEngine::play2d(path, false, 0.5f);
        ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
        EXPECT_EQ(AudioEngine::getState(id), AudioState::PLAYING);
        // Accepts 0.03 to 0.09 s, one tolerance for both file formats.
        EXPECT_NEAR(AudioEngine::getDuration(id), kBeepSeconds, 0.03f);

        std::thread::id heardOn;
        std::string heardPath;
        AudioEngine::setFinishCallback(id, [&](int, const std::string& p) {
            heardOn = std::this_thread::get_id();
            heardPath = p;
        });
        auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(waitFor([&] { return !heardPath.empty(); }));
        // The bound is below the 60 ms of the beep because the clock is read only after play2d has
        // started the sound.
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(40))
            << "the end came before the sound could have played";
        EXPECT_EQ(heardOn, std::this_thread::get_id());
        EXPECT_EQ(heardPath, path);
        // A sound that has ended is no longer known by its id, and ERROR is the answer for such
        // ids too, not just for failed plays.
        EXPECT_EQ(AudioEngine::getState(id), AudioState::ERROR);
    }
    EXPECT_TRUE(logLines.empty());
}

TEST_F(MixerAudioTest, PausedSoundDoesNotRunOutUntilResumed) {
    // Long enough that a busy machine cannot let it run out between play and pause.
    constexpr float kToneSeconds = 0.4f;
    const std::string tone = writeTone(kToneSeconds);
    int id = AudioEngine::play2d(tone);
    ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    bool finished = false;
    AudioEngine::setFinishCallback(id, [&](int, const std::string&) { finished = true; });
    AudioEngine::pause(id);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::PAUSED);

    // Longer than the whole sound.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    AudioEngine::update();
    EXPECT_FALSE(finished);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::PAUSED);
    // A position that kept counting through the pause would be at 0.5 s or more by now, past the
    // 0.4 s tone.
    EXPECT_LT(AudioEngine::getCurrentTime(id), kToneSeconds);

    AudioEngine::resume(id);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::PLAYING);
    EXPECT_TRUE(waitFor([&] { return finished; }));
    // The sound is released before its file is deleted.
    AudioEngine::uncacheAll();
    std::remove(tone.c_str());
}

TEST_F(MixerAudioTest, StopAllButTheMusicKeepsTheMusicPlaying) {
    int music = AudioEngine::play2d(kBeepMp3, true);
    int a = AudioEngine::play2d(kBeepWav, true);
    int b = AudioEngine::play2d(kBeepWav, true);
    int finishes = 0;
    for (int id : {music, a, b}) {
        AudioEngine::setFinishCallback(id, [&](int, const std::string&) { ++finishes; });
    }
    // With -1, Mix_Playing counts the busy channels, so the mixer itself is checked and not just
    // the engine's own record.
    EXPECT_EQ(Mix_Playing(-1), 3);

    AudioEngine::stopAllExcept({music});
    EXPECT_EQ(AudioEngine::getState(music), AudioState::PLAYING);
    EXPECT_EQ(AudioEngine::getState(a), AudioState::ERROR);
    EXPECT_EQ(AudioEngine::getState(b), AudioState::ERROR);
    EXPECT_EQ(Mix_Playing(-1), 1);

    // The music keeps looping past its length; stopped sounds never report an end.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // The sleep spans about two and a half passes of the beep, so a music that did not loop would
    // have ended by now.
    AudioEngine::update();
    EXPECT_EQ(AudioEngine::getState(music), AudioState::PLAYING);
    EXPECT_EQ(finishes, 0);

    AudioEngine::stop(music);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(MixerAudioTest, VolumesReachTheMixerChannels) {
    int music = AudioEngine::play2d(kBeepWav, true, 1.0f);
    int effect = AudioEngine::play2d(kBeepWav, true, 0.5f);
    // The mixer's scale ends at 128, so 0.5 becomes 64 and, further down, 0.25 becomes 32. Both
    // sounds loop, so they are still playing at each check.
    EXPECT_EQ(playingChannelVolumes(), (std::vector<int>{64, MIX_MAX_VOLUME}));

    AudioEngine::setVolume(effect, 0.25f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(effect), 0.25f);
    EXPECT_EQ(playingChannelVolumes(), (std::vector<int>{32, MIX_MAX_VOLUME}));

    // The second argument names the sound left out: the effect falls to 0 while the music stays at
    // full volume.
    AudioEngine::setMasterEffectVolume(0.0f, music);
    EXPECT_EQ(playingChannelVolumes(), (std::vector<int>{0, MIX_MAX_VOLUME}));
    AudioEngine::setMasterEffectVolume(1.0f, music);
    // The effect returns to 32 and not to 128, so its own volume of 0.25 has outlived the silence.
    EXPECT_EQ(playingChannelVolumes(), (std::vector<int>{32, MIX_MAX_VOLUME}));

    AudioEngine::setMasterVolume(0.0f);
    EXPECT_EQ(playingChannelVolumes(), (std::vector<int>{0, 0}));
}

TEST_F(MixerAudioTest, MissingAndBrokenFilesGiveInvalidIdAndOneLogLine) {
    for (const char* name : {"missing.wav", "broken.mp3", "truncated.wav"}) {
        SCOPED_TRACE(name);
        // Cleared for each file, so the count below belongs to this file alone.
        logLines.clear();
        std::string path = kFixtures + name;
        int id = AudioEngine::play2d(path);
        EXPECT_EQ(id, AudioEngine::INVALID_AUDIO_ID);
        EXPECT_EQ(AudioEngine::getState(id), AudioState::ERROR);
        ASSERT_EQ(logLines.size(), 1u);
        // rfind with position 0 tests for a prefix; the reason after the colon is left open, since
        // it differs with the file and the decoder.
        EXPECT_EQ(logLines[0].rfind("AudioEngine: cannot play " + path + ": ", 0), 0u)
            << logLines[0];
    }
    EXPECT_EQ(Mix_Playing(-1), 0);
    // A good file still plays after three failures.
    EXPECT_NE(AudioEngine::play2d(kBeepWav), AudioEngine::INVALID_AUDIO_ID);
}

TEST_F(MixerAudioTest, NamesAreFoundThroughTheSearchPaths) {
    // Not found without a search path. The same name works once the path is added, so the failure
    // must not be remembered.
    EXPECT_EQ(AudioEngine::play2d("beep.wav"), AudioEngine::INVALID_AUDIO_ID);
    FileUtils::getInstance()->addSearchPath(kFixtures);
    int id = AudioEngine::play2d("beep.wav");
    EXPECT_EQ(AudioEngine::getState(id), AudioState::PLAYING);
    std::string heard;
    AudioEngine::setFinishCallback(id, [&](int, const std::string& path) { heard = path; });
    EXPECT_TRUE(waitFor([&] { return !heard.empty(); }));
    // The callback gets the name as it was given to play2d, not the full path it was found under.
    EXPECT_EQ(heard, "beep.wav");
}

TEST_F(MixerAudioTest, UncacheStopsAndFreesThenPlaysAgain) {
    int id = AudioEngine::play2d(kBeepWav, true);
    // The sound loops and would not end by itself, so the silence below comes from uncache.
    AudioEngine::uncache(kBeepWav);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::ERROR);
    EXPECT_EQ(Mix_Playing(-1), 0);

    int again = AudioEngine::play2d(kBeepWav);
    EXPECT_EQ(AudioEngine::getState(again), AudioState::PLAYING);
    AudioEngine::uncacheAll();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(MixerAudioTest, LoopSwitchedOffEndsAfterTheCurrentPass) {
    int id = AudioEngine::play2d(kBeepWav, true);
    bool finished = false;
    AudioEngine::setFinishCallback(id, [&](int, const std::string&) { finished = true; });
    AudioEngine::setLoop(id, false);
    // If the switch were ignored, the loop would go on and the wait would give up after two
    // seconds.
    EXPECT_TRUE(waitFor([&] { return finished; }));
}

// Many voices end on the audio thread while the main thread starts and stops others: every
// sound that was not stopped reports its end exactly once, on the main thread.
TEST_F(MixerAudioTest, EndsCrossFromTheAudioThreadSafely) {
    constexpr int kRounds = 4;
    constexpr int kPerRound = 6;
    std::vector<int> heard;
    std::vector<int> expected;
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kPerRound; ++i) {
            int id = AudioEngine::play2d(i % 2 == 0 ? kBeepWav : kBeepMp3);
            ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
            // Stops i = 2 and i = 5, one WAV and one MP3. Four of six sounds are left in each
            // round, so 16 ends are expected from the 24 started.
            if (i % 3 == 2) {
                AudioEngine::stop(id);
                continue;
            }
            expected.push_back(id);
            AudioEngine::setFinishCallback(
                id, [&, main = std::this_thread::get_id()](int audioId, const std::string&) {
                    EXPECT_EQ(std::this_thread::get_id(), main);
                    heard.push_back(audioId);
                });
        }
        // Shorter than a beep, so sounds of one round are still playing when the next round
        // starts.
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        AudioEngine::update();
    }
    // At least, not exactly: a surplus end passes this wait and is then caught by the comparison
    // below.
    ASSERT_TRUE(waitFor([&] { return heard.size() >= expected.size(); }));
    std::sort(heard.begin(), heard.end());
    // Only heard is sorted, so this relies on play2d giving out rising ids. A missing, doubled or
    // stopped sound's id makes the lists differ.
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
}

}  // namespace
}  // namespace engine
