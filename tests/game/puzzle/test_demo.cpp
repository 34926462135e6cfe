/*
 * Plays the board demo as a user would, by dragging its dealt pieces, and checks how its score and
 * best score steer the next tray. The fixture builds the demo in a scene of its own with recorded
 * audio and lets a second pass before a test begins. MapHandle, the sound state and the audio
 * engine are shared by the whole process, so TearDown puts them back after the harness has let go
 * of the scene.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../GameTestEnvironment.h"
#include "Common.h"
#include "MapHandle.h"
#include "PUtils.h"
#include "PuzzleBoardDemo.h"
#include "PuzzleLayer.h"
#include "PuzzleSprite.h"
#include "backend/testing/Harness.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/scene/Scene.h"
#include "zt/ZTUtils.h"

namespace {

using engine::Vec2;

class PuzzleDemo : public ::testing::Test {
protected:
    void SetUp() override {
        environment.setUp();
        engine::AudioEngine::setBackend(std::make_unique<engine::RecordingAudioBackend>());
        ZTUtils::resetSoundForTesting();
        Common::sound->clearAllExcept(std::vector<std::string>{});
        // Seeded before the demo is created, so that draws from this generator repeat from run to
        // run.
        srand48(3);
        scene = engine::Scene::create();
        demo = PuzzleBoardDemo::create();
        ASSERT_NE(demo, nullptr);
        scene->addChild(demo);
        harness.runScene(scene);
        harness.advance(1.0f);
    }
    void TearDown() override {
        harness.reset();
        MapHandle::getInstance()->initProperties(nullptr, nullptr);
        Common::sound->clearAllExcept(std::vector<std::string>{});
        ZTUtils::resetSoundForTesting();
        engine::AudioEngine::end();
        environment.tearDown();
    }

    // Drags a tray piece by its reference block onto the first cell where it fits.
    void playPiece(PuzzleLayer* piece) {
        const CellCoord anchor = piece->getIsPutIntoScenePosition();
        // A failed assertion leaves just this helper; the calling test goes on.
        ASSERT_NE(anchor, puzzle::noCell());
        const Vec2 from = demo->getSlotPosition(piece->getLayerIndex()) + Vec2(0, 20);
        // A dragged piece stands above the finger, its block 217 points higher and half a point to
        // the left, so the finger has to end that much below and to the right of the cell's
        // centre.
        const Vec2 to = MapHandle::getInstance()->getCenterWorldPosFromTileCoordinate(anchor) -
                        Vec2(-0.5f, 217);
        harness.drag(from, to, 6);
        harness.step(4);
    }

    GameTestEnvironment environment;
    engine::testing::Harness harness;
    engine::Scene* scene = nullptr;
    PuzzleBoardDemo* demo = nullptr;
};

TEST_F(PuzzleDemo, ThreeDealtPiecesArePlayedAndANewTrayComes) {
    ASSERT_EQ(demo->getTray().size(), 3u);
    for (PuzzleLayer* piece : demo->getTray()) {
        EXPECT_TRUE(piece->isEnabled());
        EXPECT_EQ(piece->getPosition(), piece->getParent()->convertToNodeSpace(
                                            demo->getSlotPosition(piece->getLayerIndex())));
    }
    int blocks = 0;
    for (int played = 0; played < 3; ++played) {
        // Taking the front each time relies on a played piece leaving the tray.
        PuzzleLayer* piece = demo->getTray().front();
        blocks += static_cast<int>(piece->getBlocks().size());
        playPiece(piece);
        // A lower bound, since cleared lines score on top of the blocks laid.
        EXPECT_GE(demo->getScore(), blocks);
    }
    harness.advance(1.0f);
    EXPECT_EQ(demo->getTray().size(), 3u) << "a new tray after the third drop";
}

// Below the best score the tray comes from the normal rows 1 to 3, from it on from the harder
// rows 4 to 6; with no best score yet every game starts hard.
TEST_F(PuzzleDemo, TheDrawTurnsHarderOnceTheScoreReachesTheBest) {
    auto rowsOfLastTray = [&] {
        std::vector<int> rows;
        const auto& tray = demo->getTray();
        // A new deal is added behind the pieces still in the tray, so the latest one is the last
        // three; the tray must hold at least three.
        for (size_t i = tray.size() - 3; i < tray.size(); ++i) {
            rows.push_back(tray[i]->getBlockLevel());
        }
        return rows;
    };
    // Score and best are both 0 here, and 0 already reaches 0.
    EXPECT_EQ(rowsOfLastTray(), (std::vector<int>{4, 5, 6}));
    ASSERT_TRUE(PUtils::saveGameMaxScore(40));
    demo->dealTray();
    EXPECT_EQ(rowsOfLastTray(), (std::vector<int>{1, 2, 3}));
    demo->addGameScore(39, 0);
    demo->dealTray();
    EXPECT_EQ(rowsOfLastTray(), (std::vector<int>{1, 2, 3}));
    // This brings the score from 39 to exactly 40: equalling the best is enough.
    demo->addGameScore(1, 0);
    demo->dealTray();
    EXPECT_EQ(rowsOfLastTray(), (std::vector<int>{4, 5, 6}));
}

}  // namespace
