// The game-over dialog on the real play scene: the count-up, the record, the report, the saved
// game and the buttons.
#include <ostream>
#include <string>
#include <vector>

#include "DialogTestWorld.h"
#include "engine/data/UserDefault.h"
#include "engine/drawables/ParticleSystem.h"

namespace {

// A value that stays for several frames counts once, so the list tells the order of the changes
// and not their length.
struct CountCase {
    int score;
    std::vector<std::string> shown;  // every value "score" takes, in order
};

// GoogleTest finds this function by the argument's type and uses it to name the case in a failure;
// without it the struct would appear as raw bytes.
void PrintTo(const CountCase& c, std::ostream* os) {
    *os << "final score " << c.score;
}

// What the player sees: the last step and the exact score land in the same frame, so a last
// step short of the score is overwritten at once.
std::vector<std::string> countOf(int step, int steps, int last) {
    std::vector<std::string> shown{"0"};
    // For 1234, 20 steps of 61 end at 1220, which the exact score replaces in the same frame: 19
    // steps are seen, up to 1159, and then 1234. For 7, the seventh step is the score itself, so
    // all seven are seen.
    const int seen = steps * step == last ? steps : steps - 1;
    for (int i = 1; i <= seen; ++i) {
        shown.push_back(std::to_string(i * step));
    }
    // Keeps the score from being listed twice when the last step already equals it.
    if (shown.back() != std::to_string(last)) {
        shown.push_back(std::to_string(last));
    }
    return shown;
}

class GameOverCount : public DialogWorld, public ::testing::WithParamInterface<CountCase> {};

// Reads the label once a frame and notes each change with its time, so both the values and the
// pace of the count are checked.
TEST_P(GameOverCount, ScoreCountsUpInAtMostTwentyStepsThenShowsTheExactScore) {
    const CountCase& c = GetParam();
    playToGameOver(c.score);
    ComplateDialog* dialog = overDialog();
    std::vector<std::string> shown;
    double lastChange = harness.now();
    const double appeared = harness.now();
    // The frames have to outlast the longest count, 0.3 + 20 * 0.08 = 1.9 s, or the list would
    // stop short.
    for (int frame = 0; frame < 180; ++frame) {
        // Read before the step, so the value the dialog appears with is the first entry.
        const std::string now = label(dialog->getLayerJson(), "score");
        if (shown.empty() || shown.back() != now) {
            shown.push_back(now);
            lastChange = harness.now();
        }
        harness.step();
    }
    EXPECT_EQ(shown, c.shown);
    const int steps = ComplateDialog::getCountSteps(c.score);
    // A score of 0 never changes the label, so there is no last change to time.
    if (c.score > 0) {
        EXPECT_NEAR(lastChange - appeared, 0.3 + 0.08 * steps, 0.03) << "0.3 s, then 0.08 s a step";
    }
    // The count must end by itself: an action left running could go on writing to the label.
    EXPECT_EQ(dialog->getActionByTag(ComplateDialog::kCountUpActionTag), nullptr);
    EXPECT_EQ(label(dialog->getLayerJson(), "best"), std::to_string(PUtils::getGameMaxScore()));
}

// The three cases are a score below twenty, which counts in ones, one that 20 steps do not divide
// evenly (1234 / 20 gives 61, rest 14), and zero, which has nothing to count.
INSTANTIATE_TEST_SUITE_P(FinalScores, GameOverCount,
                         ::testing::Values(CountCase{.score = 7, .shown = countOf(1, 7, 7)},
                                           CountCase{.score = 1234, .shown = countOf(61, 20, 1234)},
                                           CountCase{.score = 0, .shown = {"0"}}));

struct RecordCase {
    int best;  // the game ends on 41
    bool record;
};

void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << "best " << c.best << (c.record ? ", a record" : ", no record");
}

class GameOverRecord : public DialogWorld, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(GameOverRecord, OnlyAScoreAboveTheBestIsCelebrated) {
    const RecordCase& c = GetParam();
    // Stored before the game is played, because the end of the game compares the score with it and
    // may replace it.
    PUtils::saveGameMaxScore(c.best);
    playToGameOver(41);
    ComplateDialog* dialog = overDialog();
    ZTLayerJsonEx* layout = dialog->getLayerJson();
    harness.advance(0.1f);
    EXPECT_EQ(play->getIsNewRecord(), c.record);
    EXPECT_EQ(soundStarted("sound/score.mp3"), c.record);
    const std::string particles = PUtils::getParticleFilePathFromName("newRecord.plist");
    // The particle node is named after its file path, so looking for that name tells whether the
    // effect was started.
    EXPECT_EQ(layout->getChildByName(particles) != nullptr, c.record);
    EXPECT_EQ(layout->getSubNode("newrecord")->isVisible(), c.record);
    // Both cases end on 41: a best of 40 is replaced and an equal one stays.
    EXPECT_EQ(label(layout, "best"), "41");
}

// Equalling the best is not a record: 41 against 41 has to stay without sound, particles and
// banner.
INSTANTIATE_TEST_SUITE_P(Best, GameOverRecord,
                         ::testing::Values(RecordCase{.best = 40, .record = true},
                                           RecordCase{.best = 41, .record = false}));

using GameOverDialog = DialogWorld;

TEST_F(GameOverDialog, TheFinishedGameIsGoneOnceTheDialogShows) {
    playToGameOver(12);
    // The helper first waits for the background writer, so a save still in its queue would be
    // found too.
    EXPECT_FALSE(savedGameOnDisk());
    harness.advance(1.0f);
    EXPECT_FALSE(savedGameOnDisk()) << "no late save brings it back";

    // The player kills the app and starts it again: a new game, not the finished one.
    engine::UserDefault::destroyInstance();
    PUtils::setGameCompleted(false);  // even were the flag lost, the file is gone
    // No board is set up here, so what appears is what the game itself loads or creates.
    start();
    harness.advance(0.5f);
    EXPECT_EQ(board(), std::vector<std::string>(8, "........"));
    EXPECT_EQ(play->getGameScoreNum(), 0);
    EXPECT_EQ(overDialog(), nullptr);
}

// A new game has to start exactly once, even on a double tap, and the old one must not be reported
// again when its dialog closes.
TEST_F(GameOverDialog, ContinueStartsOneNewGameWithoutASecondReport) {
    playToGameOver(12);
    ComplateDialog* dialog = overDialog();
    harness.advance(0.7f);
    EXPECT_EQ(levelEndReports(), 1);
    EXPECT_TRUE(play->getIsGameOver());
    EXPECT_EQ(ComplateDialog::showDialog(play), nullptr) << "one game-over dialog at a time";
    // Taken while the dialog is up, so the finished game is already counted and the difference
    // shows only what the button starts.
    const int games = PUtils::getGameTimeNumber();

    tapElement(dialog, "continue");
    tapElement(dialog, "continue");  // a double tap
    // Leaves time for the closing animation. The dialog is removed by the end of it, so the
    // pointer is not used below.
    harness.advance(1.0f);
    EXPECT_EQ(overDialog(), nullptr) << "closed and removed";
    EXPECT_EQ(PUtils::getGameTimeNumber(), games + 1) << "one new game";
    EXPECT_EQ(levelEndReports(), 1) << "the finished game was reported once";
    EXPECT_FALSE(play->getIsGameOver());
    EXPECT_EQ(play->getGameScoreNum(), 0);
    EXPECT_EQ(board(), std::vector<std::string>(8, "........"));
    EXPECT_EQ(play->getPuzzleVector().size(), 3u);
}

TEST_F(GameOverDialog, LikeOpensTheStoreAndShareSendsTheWrittenPicture) {
    playToGameOver(12);
    ComplateDialog* dialog = overDialog();
    harness.advance(0.7f);
    // The end of the game has already sent messages of its own; clearing them lets the counts
    // below start at zero.
    host->sent.clear();
    host->social.clear();

    tapElement(dialog, "like");
    EXPECT_EQ(sent(host::code::kOpenUrl).size(), 1u) << "the store page";
    EXPECT_NE(std::find(host->social.begin(), host->social.end(), "Click review "),
              host->social.end());

    tapElement(dialog, "share");
    const std::vector<std::string> shares = sent(host::code::kSharePhoto);
    ASSERT_EQ(shares.size(), 1u);
    const std::string written = engine::FileUtils::getInstance()->getWritablePath() + "share.png";
    // The picture may or may not have been written during this run, so the expected path follows
    // the same choice as the dialog: the written file first, then the packaged one.
    const bool hasWritten = engine::FileUtils::getInstance()->isFileExist(written);
    const std::string picture =
        hasWritten ? written : engine::FileUtils::getInstance()->fullPathForFilename("share.png");
    EXPECT_NE(shares[0].find("|" + picture + "|Beat my score!"), std::string::npos) << shares[0];

    // Without the written picture, the packaged one goes.
    engine::FileUtils::getInstance()->removeFile(written);
    tapElement(dialog, "share");
    const std::string packaged = engine::FileUtils::getInstance()->fullPathForFilename("share.png");
    // The earlier share is still in the list, so only the last entry belongs to this tap.
    EXPECT_NE(sent(host::code::kSharePhoto).back().find("|" + packaged + "|"), std::string::npos);

    const size_t before = host->sent.size();
    tapElement(dialog, "rank");
    EXPECT_EQ(host->sent.size(), before) << "rank only plays its sound";
    EXPECT_TRUE(dialog->isShown());
}

}  // namespace
