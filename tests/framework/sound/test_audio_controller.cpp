// The audio controller over a table of its own and a recording audio backend: play modes, delays,
// durations, blocking, preload counts, clearing and fades, on the controller's 0.1 s tick.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "SoundTestWorld.h"
#include "engine/audio/AudioEngine.h"
#include "qn/QNAudioControllerT.h"
#include "zt/ZTUtils.h"

namespace {

// The rows below are written as positional braces, so the field order here matters: in "T:delayed"
// the 0 is Duration and the 0.5 is Delay, and swapping the two fields would turn a late start into
// an early stop.
struct TestSoundRow {
    std::string Key;
    // One path, or several joined with ':' as in "T:order"; PlayMode then decides which of them a
    // play takes.
    std::string Files;
    std::string PlayMode;
    float Duration = 0;
    float Delay = 0;
    bool Loop = false;
    // Keys separated by commas. "T:blocked" names "T:timed,T:put", and either of them is enough to
    // refuse it.
    std::string BlockedBy;
    float Volume = 1;
};

// The table is built on the first call and then shared by the tests of this process. It is handed
// out by mutable reference, so a test that edits a row changes it for the tests after it.
std::map<std::string, TestSoundRow>& rows() {
    static std::map<std::string, TestSoundRow> table = [] {
        const TestSoundRow list[] = {
            {"T:put", "sound/put.mp3", "NoRepetitionRandom", 0, 0, false, "", 1.0f},
            {"T:shared", "sound/put.mp3", "NoRepetitionRandom", 0, 0, false, "", 0.5f},
            {"T:delayed", "sound/click.mp3", "", 0, 0.5f, false, "", 1.0f},
            {"T:timed", "sound/clean.mp3", "", 0.3f, 0, true, "", 1.0f},
            {"T:blocked", "sound/star.mp3", "", 0, 0, false, "T:timed,T:put", 1.0f},
            {"T:order", "sound/put.mp3:sound/click.mp3:sound/clean.mp3", "Order", 0, 0, false, "",
             1.0f},
            {"T:pair", "sound/put.mp3:sound/click.mp3", "NoRepetitionRandom", 0, 0, false, "",
             1.0f},
            {"T:random", "sound/put.mp3:sound/click.mp3:sound/clean.mp3", "Random", 0, 0, false, "",
             1.0f},
            {"T:missing", "sound/missing.mp3", "", 0, 0, false, "", 1.0f},
            {"T:loop", "sound/score.mp3", "", 0, 0, true, "", 0.8f},
        };
        std::map<std::string, TestSoundRow> made;
        for (const TestSoundRow& row : list) {
            // Assignment by key means a repeated Key in the list would silently keep the later
            // row.
            made[row.Key] = row;
        }
        return made;
    }();
    return table;
}

}  // namespace

// This has to stand outside the unnamed namespace, in the scope of the primary template, and
// before the controller is instantiated for TestSoundRow, or the compiler would already have
// settled on the general table.
template <>
struct QNSoundTable<TestSoundRow> {
    // Uses find rather than operator[], which would insert an empty row for an unknown key and
    // make that key look known. The pointer stays good because a std::map does not move its nodes
    // and nothing here erases one.
    static TestSoundRow* find(const std::string& key) {
        auto it = rows().find(key);
        return it == rows().end() ? nullptr : &it->second;
    }
};

namespace {

using engine::AudioEngine;
using Controller = QNAudioControllerT<TestSoundRow>;

class AudioControllerTest : public SoundTestWorld {
protected:
    // The base goes first so that the recording backend is installed and the sound state is reset
    // before the controller exists.
    void SetUp() override {
        SoundTestWorld::SetUp();
        controller = new Controller();
    }
    // The controller goes before the base shuts the audio engine down. The null check serves the
    // test that releases the controller itself.
    void TearDown() override {
        if (controller != nullptr) {
            controller->release();
        }
        SoundTestWorld::TearDown();
    }

    // The file of the backend's last start call, "" when the last call was something else.
    std::string lastStartedFile() const {
        if (fake->calls().empty()) {
            return "";
        }
        const std::string& call = fake->calls().back();
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        if (call.rfind("start ", 0) != 0) {
            return "";
        }
        // "start " takes six characters, so the search from 6 finds the space behind the id. In
        // "start 3 sound/put.mp3 loop=0 gain=1.00" that space is at 7, the path begins at 8 and
        // ends before the space at 21. A path containing a space would be cut short.
        const std::size_t from = call.find(' ', 6) + 1;
        return call.substr(from, call.find(' ', from) - from);
    }

    // Plays the key `times` times and lists the files started.
    std::vector<std::string> filesOf(const std::string& key, int times) {
        // Works for keys that start at once. A play that makes no backend call leaves the previous
        // call last, so an earlier start would be listed again.
        std::vector<std::string> files;
        for (int i = 0; i < times; ++i) {
            controller->play(key);
            files.push_back(lastStartedFile());
        }
        return files;
    }

    Controller* controller = nullptr;
};

TEST_F(AudioControllerTest, PlaysAKeyAtOnceWithItsRow) {
    EXPECT_EQ(controller->play("T:nothing"), -1);
    EXPECT_TRUE(fake->calls().empty()) << "an unknown key touches nothing";
    EXPECT_EQ(controller->findConParam("T:nothing"), nullptr);

    const int id = controller->play("T:loop");
    ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(fake->calls().back(),
              "start " + std::to_string(id) + " sound/score.mp3 loop=1 gain=0.80");
    const SoundConParam* param = controller->findConParam("T:loop");
    ASSERT_NE(param, nullptr);
    // Done means the tick has nothing left to do for this record, not that the sound is over: this
    // one is still looping.
    EXPECT_EQ(param->state, SoundConParam::Done);
    EXPECT_EQ(param->soundId, id);
    EXPECT_EQ(param->effectKey, "score");
    EXPECT_TRUE(controller->isTickScheduled());

    // Explicit values win over the row's.
    const int quiet = controller->play("T:loop", 0, 0, false, nullptr, 0.25f);
    // The row has a loop and a gain of 0.80; the logged loop=0 and 0.25 can only come from the
    // arguments.
    EXPECT_EQ(fake->calls().back(),
              "start " + std::to_string(quiet) + " sound/score.mp3 loop=0 gain=0.25");
    // Giving the values explicitly does not replace the row: an unknown key is still refused.
    EXPECT_EQ(controller->play("T:nothing", 0, 0, false, nullptr, 1.0f), -1);
}

// Taking 0.1f from 0.5f again and again is not exact in floating point, so the start may fall on
// the fifth tick or one later. The test accepts both.
TEST_F(AudioControllerTest, DelayedStartReturnsTheOldIdAndStartsAtTheFifthOrSixthTick) {
    EXPECT_EQ(controller->play("T:delayed"), -1) << "no earlier sound of the key";
    EXPECT_EQ(controller->findConParam("T:delayed")->state, SoundConParam::Waiting);
    int ticks = 0;
    // The limit of 10 ends the loop if the sound never starts, and the range check below then
    // fails instead of the test hanging.
    while (controller->findConParam("T:delayed")->state == SoundConParam::Waiting && ticks < 10) {
        controller->tick(0.1f);
        ++ticks;
    }
    EXPECT_GE(ticks, 5);
    EXPECT_LE(ticks, 6);
    const int first = controller->findConParam("T:delayed")->soundId;
    EXPECT_TRUE(ZTUtils::isEffectPlaying(first));
    EXPECT_EQ(controller->findConParam("T:delayed")->state, SoundConParam::Done);

    // Again, on the scheduler's tick this time: the call answers with the previous sound.
    EXPECT_EQ(controller->play("T:delayed"), first);
    // Three frames of 0.1 s are short of the 0.5 s delay, so the record must still hold the
    // previous id. The next five bring the total to 0.8 s, past the sixth tick.
    harness.advance(0.3f);
    EXPECT_EQ(controller->findConParam("T:delayed")->soundId, first) << "not yet";
    harness.advance(0.5f);
    const int second = controller->findConParam("T:delayed")->soundId;
    EXPECT_NE(second, first);
    EXPECT_TRUE(ZTUtils::isEffectPlaying(second));
}

// The row loops, so its 0.3 s Duration is what ends the sound. After two ticks 0.2 s have gone and
// it must still play; the stop is checked after the fourth, leaving one tick for rounding.
TEST_F(AudioControllerTest, TimedSoundStopsOnceItsDurationRunsOut) {
    const int id = controller->play("T:timed");
    ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(controller->findConParam("T:timed")->state, SoundConParam::Timed);
    controller->tick(0.1f);
    controller->tick(0.1f);
    EXPECT_TRUE(ZTUtils::isEffectPlaying(id));
    controller->tick(0.1f);
    controller->tick(0.1f);
    EXPECT_FALSE(ZTUtils::isEffectPlayingOrPaused(id));
    EXPECT_EQ(controller->findConParam("T:timed")->state, SoundConParam::Done);
}

// Twenty ticks make 2 s, four times the delay. The record must neither start nor lose any of its
// 0.5 s, so that a resumed wait goes on from where it stood.
TEST_F(AudioControllerTest, PausedRecordsAreLeftAloneByTheTick) {
    controller->play("T:delayed");
    SoundConParam* param = controller->findConParam("T:delayed");
    param->paused = true;
    for (int i = 0; i < 20; ++i) {
        controller->tick(0.1f);
    }
    EXPECT_EQ(param->state, SoundConParam::Waiting);
    EXPECT_FLOAT_EQ(param->delay, 0.5f);
}

TEST_F(AudioControllerTest, BlockedWhileABlockerIsTimedPlayingOrPaused) {
    controller->play("T:timed");
    EXPECT_EQ(controller->play("T:blocked"), -1) << "blocker in its timed state";
    // The refusal comes before a record is made, so asking for a blocked key leaves no trace to
    // stop or clear later.
    EXPECT_EQ(controller->findConParam("T:blocked"), nullptr) << "a refused key is left as it was";
    // Ends the first blocker, so that the refusals below can come only from "T:put", which has no
    // duration and blocks through its sound.
    controller->stop("T:timed");

    const int put = controller->play("T:put");
    EXPECT_EQ(controller->play("T:blocked"), -1) << "blocker still sounding";
    ZTUtils::pauseEffect(put);
    EXPECT_EQ(controller->play("T:blocked"), -1) << "blocker paused";
    ZTUtils::resumeEffect(put);
    // The engine has to hear of the end before the next play, which is why the helper runs an
    // engine update after finishing the voice.
    finishSound(put);
    const int star = controller->play("T:blocked");
    EXPECT_NE(star, AudioEngine::INVALID_AUDIO_ID) << "every blocker quiet";
    EXPECT_EQ(lastStartedFile(), "sound/star.mp3");
}

TEST_F(AudioControllerTest, PlayModesPickFilesInTurnOrNeverTwiceRunning) {
    // Five plays over three files show the wrap: the fourth play is back at the first file.
    EXPECT_EQ(filesOf("T:order", 5),
              (std::vector<std::string>{"sound/put.mp3", "sound/click.mp3", "sound/clean.mp3",
                                        "sound/put.mp3", "sound/click.mp3"}));

    // With two files and no repetition the plays must alternate. Which file comes first is left
    // open, so neighbours are compared rather than a fixed list.
    const std::vector<std::string> pair = filesOf("T:pair", 12);
    for (std::size_t i = 1; i < pair.size(); ++i) {
        EXPECT_NE(pair[i], pair[i - 1]) << "play " << i;
    }

    // A single file has no alternative, so here the no-repetition mode must repeat it rather than
    // find nothing to play.
    EXPECT_EQ(filesOf("T:put", 3), std::vector<std::string>(3, "sound/put.mp3"));

    const std::set<std::string> allowed = {"sound/put.mp3", "sound/click.mp3", "sound/clean.mp3"};
    // Plain "Random" may repeat a file, so the test checks only that the pick belongs to the row
    // and does not depend on the random sequence.
    for (const std::string& file : filesOf("T:random", 12)) {
        EXPECT_EQ(allowed.count(file), 1u) << file;
    }
}

TEST_F(AudioControllerTest, FilesAreRegisteredOnceAndCountedPerKey) {
    controller->preloadOne("T:put");
    controller->preloadOne("T:shared");
    controller->preloadOne("T:put");
    // Two keys share the file, and the second preload of "T:put" adds nothing: the count is of
    // keys, not of calls. The registry below holds the file once.
    EXPECT_EQ(controller->getPreloadCount("sound/put.mp3"), 2);
    EXPECT_EQ(ZTUtils::getEffectCount(), 1);
    EXPECT_EQ(controller->findConParam("T:put")->state, SoundConParam::Idle);

    // A missing file is not registered: its key plays nothing.
    EXPECT_EQ(controller->play("T:missing"), -1);
    EXPECT_EQ(logLines, std::vector<std::string>{
                            "ZTUtils: WARNING addEffect: Not found sound file: sound/missing.mp3"});
    EXPECT_EQ(controller->findConParam("T:missing")->soundId, -1);
}

TEST_F(AudioControllerTest, ClearAllExceptDropsWhatTheKeptKeysDoNotNeed) {
    controller->play("T:put");
    controller->play("T:order");
    controller->play("T:timed");
    // "T:order" brings in put, click and clean. The other two keys use files from that same set,
    // so three are registered.
    ASSERT_EQ(ZTUtils::getEffectCount(), 3);

    // The list ends with nullptr. A kept key without a record, such as "T:unknown", is harmless
    // and does not create one.
    controller->clearAllExcept("T:put", "T:unknown", nullptr);
    EXPECT_EQ(controller->getConParamCount(), 1u);
    EXPECT_NE(controller->findConParam("T:put"), nullptr);
    // put.mp3 also belonged to the dropped "T:order", but it stays because the kept key still
    // needs it.
    EXPECT_EQ(ZTUtils::getEffectCount(), 1);
    EXPECT_EQ(ZTUtils::getEffectFileNameByKey("put"), "sound/put.mp3");
    EXPECT_EQ(fake->loaded(), std::set<std::string>{"sound/put.mp3"});
    EXPECT_EQ(controller->getPreloadCount("sound/put.mp3"), 0) << "counts start over";

    // A dropped key loads again on its next play; "Order" starts again from the first file.
    controller->play("T:order");
    EXPECT_EQ(lastStartedFile(), "sound/put.mp3");
    controller->play("T:order");
    EXPECT_EQ(lastStartedFile(), "sound/click.mp3");

    controller->clearAllExcept(nullptr);
    EXPECT_EQ(controller->getConParamCount(), 0u);
    EXPECT_EQ(ZTUtils::getEffectCount(), 0);
    EXPECT_TRUE(fake->loaded().empty());
}

TEST_F(AudioControllerTest, FadeOfAKeyStopsItAndReportsTheEnd) {
    const int id = controller->play("T:loop");
    int done = 0;
    // The arguments after the key are the fade time, the target volume, the delay, whether to stop
    // at the end, and the callback. The callback holds `done` by reference, so the fade has to
    // finish or be dropped before the test returns.
    controller->setVolumeFadeTo("T:loop", 0.3f, 0.0f, 0.0f, true, [&] { ++done; });
    harness.advance(0.3f);  // a frame to arm the timer, one to read the start volume, one step
    EXPECT_LT(AudioEngine::getVolume(id), 0.8f);
    EXPECT_TRUE(ZTUtils::isEffectPlaying(id));
    harness.advance(0.5f);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(ZTUtils::isEffectPlayingOrPaused(id));
    EXPECT_EQ(controller->findConParam("T:loop")->state, SoundConParam::Done);

    // A key without a record fades nothing but still reports its end.
    controller->setVolumeFadeTo("T:never", 0.1f, 1.0f, 0.0f, false, [&] { ++done; });
    harness.advance(0.3f);
    EXPECT_EQ(done, 2);
}

TEST_F(AudioControllerTest, ADestroyedControllerLeavesNoFadeOrTickBehind) {
    controller->play("T:loop");
    controller->play("T:delayed");
    bool done = false;
    controller->setVolumeFadeTo("T:loop", 1.0f, 0.0f, 0.0f, true, [&] { done = true; });
    engine::Scheduler* scheduler = harness.director()->getScheduler();
    EXPECT_TRUE(scheduler->isScheduled(Controller::kTickKey, controller));
    // Taken after the fade is set up, so it includes the controller's tick and the fade's own
    // timer. The waiting "T:delayed" is counted down by the tick and adds no timer, hence exactly
    // two fewer after the release.
    const std::size_t timersBefore = scheduler->getTimerCount();
    Controller* gone = controller;
    controller->release();
    // Keeps TearDown from releasing the controller a second time.
    controller = nullptr;
    EXPECT_FALSE(scheduler->isScheduled(Controller::kTickKey, gone));
    EXPECT_EQ(scheduler->getTimerCount(), timersBefore - 2);
    // Two seconds outlast both the 1 s fade and the 0.5 s delay, so a leftover timer would have
    // shown itself.
    harness.advance(2.0f);
    EXPECT_FALSE(done);
}

TEST_F(AudioControllerTest, StopEndsTheKeysSoundAndStopAllEndsEveryRecord) {
    controller->stop("T:unknown");  // no record: nothing happens
    const int id = controller->play("T:loop");
    // Set by hand to show that stop clears it. The tick passes over paused records, so a flag left
    // behind would keep the record out of its reach.
    controller->findConParam("T:loop")->paused = true;
    controller->stop("T:loop");
    EXPECT_FALSE(ZTUtils::isEffectPlayingOrPaused(id));
    EXPECT_FALSE(controller->findConParam("T:loop")->paused);
    EXPECT_EQ(controller->findConParam("T:loop")->state, SoundConParam::Done);

    controller->play("T:delayed");
    controller->play("T:timed");
    // Music started through the controller falls under stopAll too, although it is held apart from
    // the keyed records.
    controller->playBackgroundMusic("T:put");
    controller->stopAll();
    EXPECT_EQ(controller->findConParam("T:delayed")->state, SoundConParam::Done);
    EXPECT_EQ(controller->findConParam("T:timed")->state, SoundConParam::Done);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    EXPECT_EQ(ZTUtils::getBackgroundMusicId(), AudioEngine::INVALID_AUDIO_ID);
    harness.advance(1.0f);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0) << "nothing waiting starts later";
}

TEST_F(AudioControllerTest, TickIsArmedAgainAfterADirectorReset) {
    controller->play("T:put");
    // The reset takes the scheduled tick away while the controller lives on, so a later play has
    // to check for the tick rather than trust that it was armed once.
    harness.reset();
    // A delayed key is used because it needs the tick to start; one that starts at once would pass
    // without it.
    controller->play("T:delayed");
    harness.advance(0.8f);
    EXPECT_EQ(controller->findConParam("T:delayed")->state, SoundConParam::Done);
    EXPECT_EQ(lastStartedFile(), "sound/click.mp3");
}

TEST_F(AudioControllerTest, BackgroundMusicByKeyTakesTheRowsVolume) {
    controller->playBackgroundMusic("BG:001");
    EXPECT_TRUE(fake->calls().empty()) << "a key the table lacks: no music";
    controller->playBackgroundMusic("T:loop");
    const int music = ZTUtils::getBackgroundMusicId();
    ASSERT_NE(music, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(fake->voices().at(music).path, "sound/score.mp3");
    EXPECT_TRUE(fake->voices().at(music).loop);
    EXPECT_FLOAT_EQ(fake->voices().at(music).gain, 0.8f);
    controller->playBackgroundMusic("T:put", 0.3f);
    // The id is asked for again because another file means a new sound, and the earlier id no
    // longer names the music.
    EXPECT_FLOAT_EQ(fake->voices().at(ZTUtils::getBackgroundMusicId()).gain, 0.3f);
}

// A text with n separators gives n + 1 pieces, so ":" gives two empty ones and an empty text gives
// one. The separator is matched whole: "||" does not split at the single '|' in "b|c". An empty
// separator leaves the text in one piece.
TEST_F(AudioControllerTest, SplitKeepsEmptyPiecesAndTheLastOne) {
    const struct {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a:b", ":", {"a", "b"}}, {"a::b", ":", {"a", "", "b"}}, {"a:", ":", {"a", ""}},
        {"", ":", {""}},          {":", ":", {"", ""}},          {"a||b|c", "||", {"a", "b|c"}},
        {"abc", "", {"abc"}},
    };
    for (const auto& c : cases) {
        // The vector starts with an entry to show that split appends and does not clear what the
        // caller already has.
        std::vector<std::string> out{"kept"};
        Controller::split(c.text, c.separator, out);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(out, expected) << '"' << c.text << '"';
    }
}

}  // namespace
