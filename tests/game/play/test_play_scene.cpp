// The play scene in normal play: the tray, drops and the score, the one-move hint, a new game.

#include <algorithm>
#include <set>

#include "PlayTestWorld.h"
#include "SettingDialog.h"
#include "engine/data/UserDefault.h"
#include "zt/ZTButton.h"

namespace {

using engine::Vec2;

// Drives the real play scene with the tutorial completed before start(), so it opens in normal
// play. A test either calls start() plain and gets a dealt tray, or passes a callback that lays
// its own board and pieces, which the scene then keeps instead of dealing. Input comes as
// simulated touches or as direct calls such as addGameScore() and resetGame(). Labels, slides,
// sounds and pop-ups follow over later frames, so the harness has to be advanced before they are
// checked, while score and tray can be read at once.
class PlayScene : public PlayWorld {
protected:
    void SetUp() override {
        PlayWorld::SetUp();
        completeTutorial();
    }

    // Children of the day layout drawn at the score pop-ups' z.
    int popUps() const {
        int n = 0;
        for (engine::Node* child : day()->getChildren()) {
            // Pop-ups are recognised by z order alone, among direct children. Anything else placed
            // in the day layout at that z would be counted too, and pop-ups nested deeper would be
            // missed.
            n += child->getLocalZOrder() == PuzzleLayer::kScoreLabelZOrder ? 1 : 0;
        }
        return n;
    }
};

TEST_F(PlayScene, TheFirstTraySlidesInFromTheRightIntoItsThreeSlots) {
    start();
    EXPECT_EQ(PUtils::getGameTimeNumber(), 1) << "the first deal starts a game";
    // A copy of the piece pointers: the loop after the slide looks at the same three pieces, so
    // nothing may remove one in between.
    std::vector<PuzzleLayer*> tray = play->getPuzzleVector();
    ASSERT_EQ(tray.size(), 3u);
    const float right = play->getVisibleRect().getMaxX();
    // Which row fills which slot is shuffled, so the rows are compared without order; a multiset
    // still shows a row dealt twice.
    std::multiset<int> rows;
    for (PuzzleLayer* piece : tray) {
        SCOPED_TRACE(piece->getLayerIndex());
        EXPECT_GT(piece->getPositionWorld().x, right) << "off screen until it slides in";
        EXPECT_FALSE(piece->isEnabled());
        rows.insert(piece->getBlockLevel());
    }
    // No best score yet: the score has reached it, so the harder rows 4, 5 and 6 are asked.
    EXPECT_EQ(rows, (std::multiset<int>{4, 5, 6}));
    // Counts the deals of the running game; the first tray makes it 1.
    EXPECT_EQ(play->getBlockInitTime(), 1);

    // 1.1 s in all. By then the pieces must rest in their slots and accept touches.
    harness.advance(0.3f + 0.2f + 0.5f + 0.1f);
    for (PuzzleLayer* piece : tray) {
        SCOPED_TRACE(piece->getLayerIndex());
        const Vec2 slot = play->getPointFromIndex(piece->getLayerIndex());
        EXPECT_NEAR(piece->getPositionWorld().x, slot.x, 0.01);
        EXPECT_NEAR(piece->getPositionWorld().y, slot.y, 0.01);
        EXPECT_TRUE(piece->isEnabled());
    }
    // Slots are numbered from 1, left to right.
    EXPECT_LT(play->getPointFromIndex(1).x, play->getPointFromIndex(2).x);
    EXPECT_LT(play->getPointFromIndex(2).x, play->getPointFromIndex(3).x);
}

// Two lines and five blocks: 5 + 5 x 2 x 3 = 35. The cleared blocks go, the labels end on 35,
// and the pop-up of the line points leaves the scene when its animation is over.
TEST_F(PlayScene, ADropThatClearsTwoLinesScoresAndLeavesNoPopUpBehind) {
    start([&] {
        // Row 3 lacks columns 0 to 4 and column 0 lacks just its cell in row 3. Five blocks across
        // that gap complete both lines at once, sharing cell (0, 3), and no other block is left on
        // the board.
        setBoard({"X.......",  //
                  "X.......",  //
                  "X.......",  //
                  ".....XXX",  //
                  "X.......",  //
                  "X.......",  //
                  "X.......",  //
                  "X......."});
        putInTray("Shape017", 2);
        // A second piece stays behind after the drop, so the tray doesn't run empty and no new
        // deal disturbs the count of 1 below.
        putInTray("Shape001", 1);
    });
    harness.advance(0.2f);
    ASSERT_EQ(play->getPuzzleVector().size(), 2u) << "a restored tray is not dealt again";
    dragTo(trayPiece(2), CellCoord(2, 3));
    EXPECT_EQ(play->getGameScoreNum(), 35);
    EXPECT_TRUE(play->getIsNewRecord());
    EXPECT_EQ(PUtils::getGameMaxScore(), 35) << "the best score is written during the game";
    EXPECT_EQ(play->getPuzzleVector().size(), 1u);
    EXPECT_GE(popUps(), 1);

    // Long enough for the clearing, the counting label and the pop-up to finish. The score itself
    // is 35 right after the drop, but the labels reach it later.
    harness.advance(2.5f);
    EXPECT_EQ(board(), (std::vector<std::string>(8, "........")));
    EXPECT_EQ(label(day(), "score"), "35");
    EXPECT_EQ(label(play->getLayerJsonNight(), "score"), "35");
    EXPECT_EQ(popUps(), 0) << "a faded score pop-up is removed";
}

TEST_F(PlayScene, ThirtyFivePointsCountUpInTwentyStepsThenShowThirtyFive) {
    start([&] { putInTray("Shape001", 1); });
    std::vector<std::string> shown;
    play->addGameScore(35, 0);
    // Frames are stepped singly so that no label text is missed. A text is stored just when it
    // differs from the last one, which makes the result independent of how many frames a number
    // stays.
    for (int frame = 0; frame < 120; ++frame) {
        harness.step();
        const std::string now = label(day(), "score");
        if (shown.empty() || shown.back() != now) {
            shown.push_back(now);
        }
    }
    // 22 texts in all: the starting 0, then 1 to 20 one by one, then a jump from 20 straight to
    // 35.
    std::vector<std::string> expected{"0"};
    for (int i = 1; i <= 20; ++i) {
        expected.push_back(std::to_string(i));
    }
    expected.push_back("35");
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(label(play->getLayerJsonNight(), "score"), "35");
}

TEST_F(PlayScene, EmptyingTheTrayDealsTheNextAtOnceWithItsSoundAQuarterSecondLater) {
    start([&] { putInTray("Shape001", 1); });
    harness.advance(0.2f);
    // Four deals are twelve pieces, so the deal caused by the next drop is the fifth and brings
    // pieces 13 to 15.
    play->setBlockInitTime(4);
    dragTo(trayPiece(1), CellCoord(0, 0));
    std::vector<PuzzleLayer*> tray = play->getPuzzleVector();
    ASSERT_EQ(tray.size(), 3u);
    std::multiset<int> rows;
    for (PuzzleLayer* piece : tray) {
        rows.insert(piece->getBlockLevel());
    }
    // Pieces 13, 14 and 15 come from rows 1, 2 and 3 again (hard: 4, 5, 6).
    EXPECT_EQ(rows, (std::multiset<int>{4, 5, 6}));
    EXPECT_EQ(play->getBlockInitTime(), 5);
    // The two checks, 0.15 s and 0.3 s after the drop, bracket the quarter second: silent at the
    // first, started by the second.
    harness.advance(0.15f);
    EXPECT_FALSE(soundStarted("sound/New.mp3"));
    harness.advance(0.15f);
    EXPECT_TRUE(soundStarted("sound/New.mp3"));
}

// Two pieces that fit nowhere and one that fits in exactly one place: the board shows that place.
TEST_F(PlayScene, TheOnlyMoveLeftIsShownUntilAPieceIsPickedUpAndAgainAfterARefusedDrop) {
    start([&] {
        setBoard({"XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX",  //
                  "XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXX."});
        putInTray("Shape001", 1);
        putInTray("Shape023", 2);
        putInTray("Shape018", 3);
        // Called last, because the hint depends on both the board and the whole tray.
        play->resetOnlyOnePuzzleCanPutIntoSceneTips();
    });
    harness.advance(0.2f);
    PuzzleSprite* background = play->getMapBackground();
    ASSERT_EQ(background->getChildrenCount(), 1u);
    const engine::Node* marker = background->getChildren().front();
    // The marker's position is relative to the background, so it is converted before it is
    // compared with the centre of the one free cell, (7, 7).
    const Vec2 at = background->convertToWorldSpace(marker->getPosition());
    EXPECT_NEAR(at.x, centreOf(CellCoord(7, 7)).x, 0.01);
    EXPECT_NEAR(at.y, centreOf(CellCoord(7, 7)).y, 0.01);

    // This piece fits nowhere on the board, so letting it go over (3, 3) is sure to be refused.
    PuzzleLayer* big = trayPiece(2);
    harness.touchDown(0, grabPoint(big));
    harness.step();
    EXPECT_EQ(background->getChildrenCount(), 0u) << "picking up a piece hides the hint";
    harness.touchMove(0, fingerFor(CellCoord(3, 3)));
    harness.step();
    harness.touchUp(0, fingerFor(CellCoord(3, 3)));
    harness.advance(0.5f);
    EXPECT_EQ(background->getChildrenCount(), 1u) << "a refused drop shows it again";
}

TEST_F(PlayScene, AnAbandonedGameIsReportedAndANewOneStartsOnAnEmptyBoard) {
    start([&] {
        setBoard({"XX......"});
        putInTray("Shape001", 1);
    });
    harness.advance(0.2f);
    play->addGameScore(12, 0);
    engine::UserDefault::getInstance()->setIntegerForKey("totalGame", 5);
    // With the rating already marked as shown, the new game asks for the advertisement instead;
    // the next test covers the other case.
    PUtils::setFirstRateShown();
    // Drops what the start of the scene sent, so that the counts below belong to resetGame()
    // alone.
    host->sent.clear();
    host->social.clear();

    play->resetGame(true);
    EXPECT_EQ(MapHandle::getInstance()->getChartBoostType(), PBase::kAdsReasonNewGame);
    EXPECT_EQ(sent(host::code::kShowChartboost).size(), 1u);
    EXPECT_TRUE(sent(host::code::kRating).empty());
    // The report carries the number of the game given up, 5; the counter then moves on to 6 for
    // the new one.
    EXPECT_NE(std::find(host->social.begin(), host->social.end(), "Played game number||5"),
              host->social.end());
    EXPECT_EQ(PUtils::getGameTimeNumber(), 6);
    EXPECT_EQ(play->getGameScoreNum(), 0);
    EXPECT_FALSE(play->getIsNewRecord());
    EXPECT_EQ(board(), (std::vector<std::string>(8, "........")));
    EXPECT_EQ(play->getPuzzleVector().size(), 3u);
    EXPECT_EQ(play->getBlockInitTime(), 1);
    EXPECT_EQ(label(day(), "score"), "0");
}

TEST_F(PlayScene, TheFourthGameStartedInTheSceneAsksForTheRatingOnceAndNoAdvertisement) {
    start([&] { putInTray("Shape001", 1); });
    // resetGame() raises the count from 3 to 4, which is the game that asks for the rating.
    engine::UserDefault::getInstance()->setIntegerForKey("totalGame", 3);
    host->sent.clear();
    play->resetGame(true);
    EXPECT_EQ(sent(host::code::kRating).size(), 1u);
    EXPECT_TRUE(sent(host::code::kShowChartboost).empty());
    play->resetGame(false);
    // The list was not cleared between the two resets, so a size of 1 means the second one added
    // nothing.
    EXPECT_EQ(sent(host::code::kRating).size(), 1u) << "once per installation";
}

// Below the best score the tray comes from rows 1 to 3, from it on from the harder rows 4 to 6;
// which row fills which slot is drawn anew for every tray.
TEST_F(PlayScene, TheDrawTurnsHarderOnceTheScoreReachesTheBestAndTheSlotsAreShuffled) {
    // Saved before start(), since the first tray is already drawn by comparing the score with the
    // best.
    ASSERT_TRUE(PUtils::saveGameMaxScore(40));
    start();
    auto rows = [&] {
        std::vector<int> bySlot(3);
        for (PuzzleLayer* piece : play->getPuzzleVector()) {
            // Layer indices start at 1, vector positions at 0.
            bySlot[static_cast<size_t>(piece->getLayerIndex() - 1)] = piece->getBlockLevel();
        }
        return bySlot;
    };
    auto sorted = [](std::vector<int> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(rows()), (std::vector<int>{1, 2, 3}));
    // 39 is one point below the best of 40, the last score that still gets the easier rows.
    play->addGameScore(39, 0);
    std::set<std::vector<int>> orders;
    // Three rows can be ordered in 3! = 6 ways. If the draws are even and independent, twelve
    // deals all alike have a chance of (1/6)^11, so more than one order is expected.
    for (int deal = 0; deal < 12; ++deal) {
        play->initThreePuzzleLayer(0, false);
        EXPECT_EQ(sorted(rows()), (std::vector<int>{1, 2, 3}));
        orders.insert(rows());
    }
    EXPECT_GT(orders.size(), 1u) << "the slots are shuffled";
    // Now 39 + 1 = 40. Equalling the best is enough, but the rows change with the next deal, not
    // in the tray already there.
    play->addGameScore(1, 0);
    play->initThreePuzzleLayer(0, false);
    EXPECT_EQ(sorted(rows()), (std::vector<int>{4, 5, 6}));
}

// The pause button opens the pause dialog in normal play (and stage 3); in stages 1 and 2,
// which only teach the drop, it does nothing.
TEST_F(PlayScene, ThePauseButtonOpensThePauseDialogOutsideTheFirstTwoStages) {
    const struct {
        int completedStages;
        int dialogs;
    } cases[] = {{3, 1}, {2, 1}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.completedStages);
        // Each case needs a fresh world with its own tutorial progress. The base SetUp() is called
        // on purpose: the one of this fixture would complete the whole tutorial. The last world is
        // taken down by the test framework.
        TearDown();
        PlayWorld::SetUp();
        for (int stage = 1; stage <= c.completedStages; ++stage) {
            PUtils::setNoviceCompleted(stage);
        }
        start();
        harness.advance(0.1f);
        harness.tap(day()->getSubButton("pause")->getPositionWorld());
        harness.advance(0.3f);
        EXPECT_EQ(childrenOf<SettingDialog>(), c.dialogs);
        // A button that does nothing must also stay silent.
        EXPECT_EQ(soundStarted("sound/button.mp3"), c.dialogs == 1);
    }
}

// The score milestones are checked after every score increase and logged once each.
TEST_F(PlayScene, PassingAScoreMilestoneLogsItOnce) {
    start([&] { putInTray("Shape001", 1); });
    host->social.clear();
    // 999 is just short of the milestone, 1001 passes it and logs, and 1003 must not log it again.
    play->addGameScore(999, 0);
    EXPECT_TRUE(host->social.empty());
    play->addGameScore(2, 0);
    play->addGameScore(2, 0);
    EXPECT_EQ(host->social, std::vector<std::string>{"Scored 1000 points "});
}

}  // namespace
