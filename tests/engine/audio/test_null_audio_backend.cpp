// With no device installed, AudioEngine plays on the null device: nothing sounds, but the game's
// sound calls behave as on a device that finishes every sound at once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

const std::string kBeep = CRUMBVALE_SOURCE_DIR "/tests/backend/fixtures/beep.wav";

class NullAudioDevice : public ::testing::Test {
protected:
    void SetUp() override {
        AudioEngine::setBackend(nullptr);
        setLogSink([this](LogPriority, const std::string& tag, const std::string& text) {
            logLines.push_back(tag + ": " + text);
        });
    }
    void TearDown() override {
        setLogSink(nullptr);
        AudioEngine::end();
    }
    std::vector<std::string> logLines;
};

TEST_F(NullAudioDevice, SoundsEndAtTheNextUpdateAndLoopsRunUntilTheyStop) {
    const int once = AudioEngine::play2d(kBeep);
    const int loop = AudioEngine::play2d(kBeep, true);
    ASSERT_NE(once, AudioEngine::INVALID_AUDIO_ID);
    ASSERT_NE(loop, AudioEngine::INVALID_AUDIO_ID);
    std::vector<int> ended;
    AudioEngine::setFinishCallback(once, [&](int id, const std::string&) { ended.push_back(id); });
    AudioEngine::setFinishCallback(loop, [&](int id, const std::string&) { ended.push_back(id); });
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 2);

    AudioEngine::update();
    EXPECT_EQ(ended, std::vector<int>{once});
    EXPECT_EQ(AudioEngine::getState(loop), AudioState::PLAYING);

    AudioEngine::setLoop(loop, false);
    AudioEngine::update();
    EXPECT_EQ(ended, (std::vector<int>{once, loop}));
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);

    // Ended sounds give their places back: a long game never runs out of voices.
    for (int i = 0; i < 2 * AudioEngine::DEFAULT_MAX_INSTANCES; ++i) {
        ASSERT_NE(AudioEngine::play2d(kBeep), AudioEngine::INVALID_AUDIO_ID) << "sound " << i;
        AudioEngine::update();
    }
    EXPECT_TRUE(logLines.empty()) << logLines.front();
}

TEST_F(NullAudioDevice, AMissingFileIsStillRefusedWithALogLine) {
    EXPECT_EQ(AudioEngine::play2d("sound/no-such-sound.mp3"), AudioEngine::INVALID_AUDIO_ID);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("sound/no-such-sound.mp3"), std::string::npos) << logLines[0];
}

}  // namespace
}  // namespace engine
