// A game played to its end: the game-over test after a drop, the board greying, the share
// picture and the wait for the end-of-game advertisement.

#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>

#include "ComplateDialog.h"
#include "PlayTestWorld.h"
#include "PuzzleCleanState.h"
#include "engine/data/BackgroundFileWriter.h"
#include "engine/data/UserDefault.h"
#include "engine/events/EventDispatcher.h"
#include "engine/image/Image.h"

namespace {

// Two holes in every row and column, no 3 x 3 space: a single block fits, clears nothing, and
// then the big square fits nowhere.
const std::vector<std::string> kAlmostOver = {"..XXXXXX", "X..XXXXX", "XX..XXXX", "XXX..XXX",
                                              "XXXX..XX", "XXXXX..X", "XXXXXX..", ".XXXXXX."};

class GameOver : public PlayWorld {
protected:
    explicit GameOver(bool withGL = false) : PlayWorld(withGL) {}

    void SetUp() override {
        PlayWorld::SetUp();
        completeTutorial();
    }

    void startAlmostOver() {
        start([&] {
            setBoard(kAlmostOver);
            putInTray("Shape001", 1);
            putInTray("Shape023", 2);
        });
        harness.advance(0.2f);
    }

    // The last move: the single block into the top-left hole.
    void playLastMove() { dragTo(trayPiece(1), CellCoord(0, 0)); }

    void hostHasAnInterstitial() {
        host->answers[host::code::kNetworkAvailable] = "Y";
        host->answers[host::code::kInterstitialReady] = "1";
    }

    void notify(int action) {
        ZTUtils::cppcallback(0, "", action);
        harness.advance(0.2f);
    }

    bool waitingForTheAdvertisement() const {
        return play->getActionByTag(GameState::kGameOverAdsTag) != nullptr;
    }

    bool grey(int x, int y) const {
        PuzzleSprite* block = MapHandle::getInstance()->getTiledOccupancyedBlockSprite(
            CellCoord(static_cast<float>(x), static_cast<float>(y)));
        return block != nullptr && block->isGrayEnabled();
    }

    std::string sharePicture() const { return environment.folder() + "share.png"; }

    static void waitForTheWriter() { engine::BackgroundFileWriter::getInstance()->flush(); }
};

// Keeps the file writer's worker busy until it goes, so nothing queued meanwhile is written. The
// producer shares the promises, so it may still be finishing its wait after this is gone.
class BusyWriter {
public:
    explicit BusyWriter(const std::string& path) : state_(std::make_shared<State>()) {
        std::future<void> started = state_->started.get_future();
        std::shared_future<void> done = state_->done.get_future().share();
        engine::BackgroundFileWriter::getInstance()->write(
            path, [state = state_, done]() -> std::optional<std::string> {
                state->started.set_value();
                done.wait();
                return std::string();
            });
        started.wait();
    }
    ~BusyWriter() { state_->done.set_value(); }

private:
    struct State {
        std::promise<void> started;
        std::promise<void> done;
    };
    std::shared_ptr<State> state_;
};

TEST_F(GameOver, TheBoardGreysColumnByColumnAndTheSharePictureIsWritten) {
    startAlmostOver();
    ASSERT_FALSE(PUtils::isGameCompleted());
    playLastMove();
    EXPECT_FALSE(play->isEnabled()) << "nothing can be played any more";
    EXPECT_EQ(play->getPuzzleVector().front()->getBlockType(), BlockType::Gray);
    EXPECT_TRUE(PUtils::isGameCompleted()) << "a finished game is not restored";
    waitForTheWriter();
    EXPECT_TRUE(std::filesystem::exists(sharePicture()));

    // Column x turns grey 0.5 s + 0.1 s x after the check, from the left.
    for (int x = 0; x < 8; ++x) {
        SCOPED_TRACE(x);
        harness.advance(x == 0 ? 0.53f : 0.1f);
        EXPECT_TRUE(grey(x, (x + 2) % 8));
        if (x < 7) {
            EXPECT_FALSE(grey(x + 1, (x + 3) % 8));
        }
    }
    EXPECT_TRUE(soundStarted("sound/death.mp3"));
}

// The share picture is encoded and written off the game-over frame: with the writer busy, the
// frame ends without the file, which lands once the writer gets to it.
TEST_F(GameOver, TheSharePictureIsWrittenOffTheFrame) {
    startAlmostOver();
    {
        BusyWriter busy(environment.folder() + "busy");
        playLastMove();
        ASSERT_TRUE(PUtils::isGameCompleted());
        EXPECT_FALSE(std::filesystem::exists(sharePicture()));
        EXPECT_TRUE(engine::BackgroundFileWriter::getInstance()->isPending(sharePicture()));
    }
    waitForTheWriter();
    EXPECT_TRUE(std::filesystem::exists(sharePicture()));
}

// The last drop's landing can ask for the game-over test more than once (the drop and its
// clear each do): the game ends once, without a second share picture, sound or greying.
TEST_F(GameOver, ASecondTestAfterTheEndStartsNoSecondEnd) {
    startAlmostOver();
    playLastMove();
    ASSERT_TRUE(PUtils::isGameCompleted());
    waitForTheWriter();
    std::filesystem::remove(sharePicture());
    const size_t actions = play->getNumberOfRunningActions();
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
        PuzzleCleanState::kCheckCanPutEvent);
    waitForTheWriter();
    EXPECT_FALSE(std::filesystem::exists(sharePicture()));
    EXPECT_EQ(play->getNumberOfRunningActions(), actions) << "no second wait for the dialog";
    harness.advance(2.5f);
    EXPECT_EQ(childrenOf<ComplateDialog>(), 1);
}

// Without an advertisement the game-over dialog is asked for right after the 2 s wait.
TEST_F(GameOver, WithoutAnAdvertisementTheDialogFollowsTheTwoSecondWait) {
    startAlmostOver();
    playLastMove();
    harness.advance(1.9f);
    EXPECT_FALSE(play->getIsGameOverShowCharBoost());
    EXPECT_EQ(childrenOf<ComplateDialog>(), 0);
    harness.advance(0.2f);
    EXPECT_TRUE(play->getIsGameOverShowCharBoost());
    EXPECT_EQ(childrenOf<ComplateDialog>(), 1);
    EXPECT_TRUE(play->getIsGameOver());
    EXPECT_TRUE(sent(host::code::kShowChartboost).empty());
}

// With one ready, the flow waits for it: a closed or failed end-of-game interstitial goes on to
// the dialog, one asked for on the return to the foreground does not.
TEST_F(GameOver, TheFlowGoesOnWhenItsOwnAdvertisementClosesOrFails) {
    const struct {
        int notification;
        int reason;
        bool goesOn;
    } cases[] = {
        {host::code::kInterstitialClosed, PBase::kAdsReasonGameOver, true},
        {host::code::kInterstitialFailed, PBase::kAdsReasonGameOver, true},
        {host::code::kInterstitialFailed, PBase::kAdsReasonResume, false},
        {host::code::kInterstitialClosed, PBase::kAdsReasonResume, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.notification) + " with reason " + std::to_string(c.reason));
        TearDown();
        SetUp();
        hostHasAnInterstitial();
        startAlmostOver();
        playLastMove();
        harness.advance(2.1f);
        ASSERT_EQ(sent(host::code::kShowChartboost).size(), 1u);
        EXPECT_EQ(MapHandle::getInstance()->getChartBoostType(), PBase::kAdsReasonGameOver);
        ASSERT_TRUE(waitingForTheAdvertisement());
        EXPECT_FALSE(play->getIsGameOverShowCharBoost());

        MapHandle::getInstance()->setChartBoostType(c.reason);
        notify(c.notification);
        EXPECT_EQ(play->getIsGameOverShowCharBoost(), c.goesOn);
        EXPECT_EQ(waitingForTheAdvertisement(), !c.goesOn);
        EXPECT_EQ(childrenOf<ComplateDialog>(), c.goesOn ? 1 : 0);
        // Without its advertisement's word the dialog comes 5 s after the request.
        harness.advance(5.0f);
        EXPECT_EQ(childrenOf<ComplateDialog>(), 1);
    }
}

// A saved game can come back where nothing in the tray fits (the app was stopped between the
// last drop's save and its game-over test): it ends on entry instead of waiting for ever.
TEST_F(GameOver, ARestoredGameWhereNothingFitsEndsOnEntry) {
    start([&] {
        setBoard(kAlmostOver);
        putInTray("Shape023", 2);
    });
    EXPECT_FALSE(play->isEnabled());
    EXPECT_TRUE(PUtils::isGameCompleted());
    EXPECT_EQ(play->getPuzzleVector().front()->getBlockType(), BlockType::Gray);
    harness.advance(2.2f);
    EXPECT_EQ(childrenOf<ComplateDialog>(), 1);
}

// The host may show an interstitial of its own before the game ever asked for one: its
// notifications must not end the running game.
TEST_F(GameOver, AStrayInterstitialNotificationInTheMiddleOfAGameChangesNothing) {
    startAlmostOver();
    ASSERT_EQ(MapHandle::getInstance()->getChartBoostType(), PBase::kAdsReasonGameOver);
    notify(host::code::kInterstitialClosed);
    notify(host::code::kInterstitialFailed);
    EXPECT_FALSE(play->getIsGameOverShowCharBoost());
    EXPECT_TRUE(play->isEnabled());
    EXPECT_FALSE(PUtils::isGameCompleted());
    EXPECT_EQ(play->getPuzzleVector().size(), 2u);
    EXPECT_EQ(childrenOf<ComplateDialog>(), 0);
}

class GameOverPicture : public GameOver {
protected:
    GameOverPicture() : GameOver(true) {}
};

// The picture the player shares: 768 x 400, the board on its background and the final score
// printed in the score colour at its place.
TEST_F(GameOverPicture, TheSharePictureShowsTheBoardAndTheFinalScore) {
    if (!gl->hasGL()) {
        GTEST_SKIP() << "no GL context on this machine";
    }
    startAlmostOver();
    play->addGameScore(4321, 0);
    playLastMove();
    waitForTheWriter();
    std::unique_ptr<engine::Image> picture = engine::Image::createFromFile(sharePicture());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getWidth(), 768);
    EXPECT_EQ(picture->getHeight(), 400);
    // Pixels of the score's colour around the score's place (585, 60 from the bottom-left).
    int scoreColoured = 0;
    const uint8_t* rgba = picture->getData();
    for (int y = 400 - 60 - 25; y < 400 - 60 + 25; ++y) {
        for (int x = 585 - 70; x < 585 + 70; ++x) {
            const uint8_t* p = rgba + (static_cast<size_t>(y) * 768 + x) * 4;
            scoreColoured +=
                std::abs(p[0] - 145) < 20 && std::abs(p[1] - 47) < 20 && std::abs(p[2] - 22) < 20
                    ? 1
                    : 0;
        }
    }
    EXPECT_GT(scoreColoured, 200);
}

}  // namespace
