#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../BoardRows.h"
#include "../GameTestAudio.h"
#include "../GameTestEnvironment.h"
#include "Common.h"
#include "MapHandle.h"
#include "PUtils.h"
#include "PuzzleLayer.h"
#include "PuzzlePlayHost.h"
#include "PuzzleSprite.h"
#include "TiledGrid.h"
#include "TiledMap.h"
#include "backend/testing/Harness.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "zt/ZTUtils.h"

// The least play scene a piece and the saved game need: it takes the points and the tutorial
// report, keeps the score, record flag and tray counter, records what it is asked to restore, and
// holds the day layout in which the board and the pieces live.
class TestPlayScene : public engine::Node, public PuzzlePlayHost {
public:
    static TestPlayScene* create() {
        auto* scene = new TestPlayScene();
        scene->init();
        scene->autorelease();
        return scene;
    }
    void addGameScore(int points, float delay) override {
        scores.push_back(points);
        delays.push_back(delay);
    }
    void doEventNoviceCompletedCallBack() override { ++noviceReports; }
    int getGameScoreNum() override { return gameScore; }
    void setGameScoreNum(int score) override { gameScore = score; }
    bool getIsNewRecord() override { return isNewRecord; }
    void setIsNewRecord(bool on) override { isNewRecord = on; }
    int getBlockInitTime() override { return blockInitTime; }
    void setBlockInitTime(int times) override { blockInitTime = times; }
    std::vector<PuzzleLayer*> getPuzzleVector() override { return tray; }
    void initPuzzleLayerFromPList(const std::string& record, int color, int slot) override {
        restored.push_back({record, color, slot});
    }
    void resetOnlyOnePuzzleCanPutIntoSceneTips() override { ++hintRefreshes; }
    void setScoreLabelGameScoreNum() override { labelScores.push_back(gameScore); }

    int total() const {
        int sum = 0;
        for (int s : scores) {
            sum += s;
        }
        return sum;
    }

    struct Restored {
        std::string record;
        int color;
        int slot;
        bool operator==(const Restored& o) const {
            return record == o.record && color == o.color && slot == o.slot;
        }
    };

    std::vector<int> scores;
    std::vector<float> delays;
    int noviceReports = 0;
    int gameScore = 0;
    bool isNewRecord = false;
    int blockInitTime = 0;
    std::vector<PuzzleLayer*> tray;  // not retained: the test keeps the pieces in the scene
    std::vector<Restored> restored;
    int hintRefreshes = 0;
    std::vector<int> labelScores;  // the score each label refresh showed
};

// A world per test: resources, a fresh store, a recording audio backend, a harness at 60 frames
// per second and the real board map at scale 1 in a minimal play scene. Boards are written as
// eight strings, row 0 first: "." free, "X" a block (or "1".."6" a block of that colour), "#" a
// cell that is occupied without a block (as tutorial boards have).
class PuzzleWorld : public ::testing::Test {
protected:
    static constexpr float kBoardX = 36;
    static constexpr float kBoardY = 300;

    void SetUp() override {
        environment.setUp();
        audio = startGameTestAudio();
        PUtils::setGameTheme(GameTheme::Day);

        scene = engine::Scene::create();
        play = TestPlayScene::create();
        day = engine::Node::create();
        scene->addChild(play);
        play->addChild(day);
        map = TiledMap::create("game/tmx/game_day.tmx");
        ASSERT_NE(map, nullptr);
        map->setPosition(kBoardX, kBoardY);
        day->addChild(map);
        grid = TiledGrid::create(map);
        ASSERT_NE(grid, nullptr);
        day->addChild(grid);
        MapHandle::getInstance()->initProperties(map, grid);
        MapHandle::getInstance()->setSaveDataHandler(
            [this](const std::vector<PuzzleSprite*>& leaveOut) {
                saves.push_back(leaveOut.size());
            });
        checkListener =
            engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
                "checkCanPutBlockLayer",
                [this](engine::EventCustom*) { checks.push_back(harness.now()); });
        harness.runScene(scene);
    }

    void TearDown() override {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(checkListener);
        harness.reset();
        MapHandle::getInstance()->initProperties(nullptr, nullptr);
        MapHandle::getInstance()->setSaveDataHandler(nullptr);
        endGameTestAudio();
        environment.tearDown();
    }

    engine::Vec2 centreOf(const CellCoord& cell) const {
        return MapHandle::getInstance()->getCenterWorldPosFromTileCoordinate(cell);
    }

    void setBoard(const std::vector<std::string>& rows) { placeBoardRows(rows, day); }

    std::vector<std::string> board() const { return boardRows(); }

    // A tray piece in slot 1, at 45 % scale below the board, movable as the play scene makes it.
    PuzzleLayer* addPiece(const std::string& shape, ItemColor colour = 2) {
        PuzzleLayer* piece = PuzzleLayer::create(shape, 1, "Level001", 1, 1, colour);
        EXPECT_NE(piece, nullptr);
        if (piece == nullptr) {
            return nullptr;
        }
        piece->setPosition(engine::Vec2(200, 80));
        day->addChild(piece, 10);
        piece->setMoveAble(true);
        piece->setMoveEffect(false);
        piece->setClickEffect(false);
        piece->saveCurrentProperties();
        return piece;
    }

    // Puts the picked-up piece where its reference cell lies over `cell` (without a touch).
    void holdOver(PuzzleLayer* piece, const CellCoord& cell) {
        piece->setScale(MapHandle::getInstance()->getMapScale());
        PuzzleSprite* block = piece->getBlocks().front();
        const engine::Vec2 wanted = centreOf(cell + block->getTileCoordinate());
        const engine::Vec2 now = block->getParent()->convertToWorldSpace(block->getPosition());
        piece->setPosition(piece->getPosition() + (wanted - now));
    }

    // Releases the piece over `cell` and lets the blocks land.
    void dropAt(PuzzleLayer* piece, const CellCoord& cell) {
        holdOver(piece, cell);
        piece->doEventTouchEnded(piece, nullptr);
        harness.step(4);
    }

    // Sound files started since the backend was made ("sound/put.mp3 gain=0.50").
    std::vector<std::string> soundsStarted() const {
        std::vector<std::string> out;
        for (const std::string& call : audio->calls()) {
            if (call.rfind("start ", 0) == 0) {
                out.push_back(call.substr(call.find(' ', 6) + 1));
            }
        }
        return out;
    }

    bool soundStarted(const std::string& file) const {
        for (const std::string& s : soundsStarted()) {
            if (s.find(file) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    GameTestEnvironment environment;
    engine::testing::Harness harness;
    engine::RecordingAudioBackend* audio = nullptr;  // owned by the audio engine
    engine::Scene* scene = nullptr;
    TestPlayScene* play = nullptr;
    engine::Node* day = nullptr;
    TiledMap* map = nullptr;
    TiledGrid* grid = nullptr;
    engine::EventListenerCustom* checkListener = nullptr;
    std::vector<size_t> saves;   // blocks left out of each save
    std::vector<double> checks;  // when "checkCanPutBlockLayer" came
};
