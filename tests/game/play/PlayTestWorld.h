#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../framework/bridge/RecordingHost.h"
#include "../BoardRows.h"
#include "../GameTestAudio.h"
#include "../GameTestEnvironment.h"
#include "Common.h"
#include "GameState.h"
#include "MapHandle.h"
#include "P001.h"
#include "PUtils.h"
#include "PuzzleLayer.h"
#include "PuzzleSprite.h"
#include "TiledMap.h"
#include "backend/testing/GLHarness.h"
#include "backend/testing/Harness.h"
#include "config/ZTLayerJsonEx.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/drawables/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "host/HostCodes.h"
#include "sorvane/SorvaneHelper.h"
#include "zt/ZTUtils.h"

// The play scene as the player meets it, headless: a fresh store and writable folder, a host
// that writes down what it is asked, a recording audio backend, the game's random source seeded.
// Boards are eight strings, row 0 first: "." free, "X" a block (or "1".."6" of that colour).
class PlayWorld : public ::testing::Test {
protected:
    // With GL the frames really draw (the share picture, screenshots).
    explicit PlayWorld(bool withGL = false)
        : gl(withGL ? std::make_unique<engine::testing::GLHarness>() : nullptr),
          plain(withGL ? nullptr : std::make_unique<engine::testing::Harness>()),
          harness(gl ? gl->harness() : *plain) {}

    void SetUp() override {
        environment.setUp();
        audio = startGameTestAudio();
        host = RecordingHost::install();
        ZTUtils::resetBridgeForTesting();
        ZTUtils::resetForTesting();
        ZTUtils::start();
        SorvaneHelper::configure({});
        MapHandle::getInstance()->setChartBoostType(PBase::kAdsReasonGameOver);
        ZTUtils::setRandomSeed(7);
        PUtils::setGameTheme(GameTheme::Day);
    }

    void TearDown() override {
        harness.reset();
        MapHandle::getInstance()->initProperties(nullptr, nullptr);
        MapHandle::getInstance()->setChartBoostType(PBase::kAdsReasonGameOver);
        endGameTestAudio();
        host::setHost(nullptr);
        ZTUtils::resetBridgeForTesting();
        ZTUtils::resetForTesting();
        environment.tearDown();
    }

    // Every tutorial stage done: the scene starts in normal play.
    static void completeTutorial() {
        for (int stage = 1; stage <= 3; ++stage) {
            PUtils::setNoviceCompleted(stage);
        }
    }

    // Builds the play scene; `before` runs between its build and its entry (a board, a tray).
    void start(const std::function<void()>& before = nullptr) {
        scene = engine::Scene::create();
        play = P001::createSceneNode(nullptr);
        ASSERT_NE(play, nullptr);
        scene->addChild(play);
        if (before) {
            before();
        }
        harness.runScene(scene);
    }

    ZTLayerJsonEx* day() const { return play->getLayerJsonDay(); }

    engine::Vec2 centreOf(const CellCoord& cell) const {
        return MapHandle::getInstance()->getCenterWorldPosFromTileCoordinate(cell);
    }

    void setBoard(const std::vector<std::string>& rows) { placeBoardRows(rows, day()); }

    std::vector<std::string> board() const { return boardRows(); }

    // A known piece in a tray slot, as a restored game puts it there.
    void putInTray(const std::string& shape, int slot, ItemColor colour = 2) {
        play->initPuzzleLayerFromPList(shape + ",1,Level001,1," + std::to_string(slot), colour,
                                       slot);
    }

    PuzzleLayer* trayPiece(int slot) const {
        for (PuzzleLayer* piece : play->getPuzzleVector()) {
            if (piece->getLayerIndex() == slot) {
                return piece;
            }
        }
        return nullptr;
    }

    // Where the finger lifts a tray piece: a little above the middle of its lower edge.
    engine::Vec2 grabPoint(PuzzleLayer* piece) const {
        return piece->getParent()->convertToWorldSpace(piece->getPosition()) + engine::Vec2(0, 20);
    }

    // The finger point that puts the held piece's reference block over `cell` (the piece hangs
    // from the finger by the middle of its lower edge, at full board size).
    engine::Vec2 fingerFor(const CellCoord& cell) const {
        const float scale =
            MapHandle::getInstance()->getMapScale() * ZTUtils::getNodeToWorldScale(day()).y;
        const float half = PuzzleLayer::kReferenceCell * puzzle::kCellSize + puzzle::kCellSize / 2;
        return centreOf(cell) - engine::Vec2(0, half * scale);
    }

    // Drags a piece with the finger onto `cell` and lets the blocks land.
    void dragTo(PuzzleLayer* piece, const CellCoord& cell) {
        harness.drag(grabPoint(piece), fingerFor(cell), 8);
        harness.step(4);
    }

    std::string label(ZTLayerJsonEx* layout, const char* name) const {
        engine::Label* l = layout != nullptr ? layout->getSubLabel(name) : nullptr;
        return l != nullptr ? l->getString() : std::string("(none)");
    }

    // Sound files started since the backend was made, with the frame time they started at.
    bool soundStarted(const std::string& file) const {
        for (const std::string& call : audio->calls()) {
            if (call.rfind("start ", 0) == 0 && call.find(file) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Children of the play scene of a kind (dialogs sit there).
    template <typename T>
    int childrenOf() const {
        int n = 0;
        for (engine::Node* child : play->getChildren()) {
            n += dynamic_cast<T*>(child) != nullptr ? 1 : 0;
        }
        return n;
    }

    // Host actions sent with this code.
    std::vector<std::string> sent(int code) const { return host->sentWithCode(code); }

    std::unique_ptr<engine::testing::GLHarness> gl;
    std::unique_ptr<engine::testing::Harness> plain;
    engine::testing::Harness& harness;
    GameTestEnvironment environment;
    engine::RecordingAudioBackend* audio = nullptr;  // owned by the audio engine
    std::shared_ptr<RecordingHost::Log> host;
    engine::Scene* scene = nullptr;
    P001* play = nullptr;
};
