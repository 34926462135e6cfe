#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "../play/PlayTestWorld.h"
#include "ComplateDialog.h"
#include "PuzzleCleanState.h"
#include "SettingDialog.h"
#include "engine/data/BackgroundFileWriter.h"
#include "zt/ZTButton.h"

// The real play scene in normal play, with the dialogs as the player reaches them: the pause
// button, and a last drop that leaves no room for the piece still in the tray.
class DialogWorld : public PlayWorld {
protected:
    // No two free cells side by side and no full line: one block still fits, a long piece never.
    static std::vector<std::string> noRoomBoard() {
        return {"X.X.X.X.", ".X.X.X.X", "X.X.X.X.", ".X.X.X.X",
                "X.X.X.X.", ".X.X.X.X", "X.X.X.X.", ".X.X.X.X"};
    }

    void SetUp() override {
        PlayWorld::SetUp();
        completeTutorial();
    }

    // Plays a game that ends on `finalScore` points: the one-block piece dropped by finger (one
    // point), then the long piece fits nowhere. A final score of 0 has no drop: the check the
    // game runs after every drop finds the tray stuck.
    void playToGameOver(int finalScore) {
        start([&] {
            setBoard(noRoomBoard());
            if (finalScore > 0) {
                putInTray("Shape001", 1);
            }
            putInTray("Shape017", 2);
        });
        harness.advance(0.2f);
        if (finalScore > 0) {
            play->setGameScoreNum(finalScore - 1);
            dragTo(trayPiece(1), CellCoord(1, 0));
        } else {
            harness.postCustomEvent(PuzzleCleanState::kCheckCanPutEvent);
        }
        ASSERT_TRUE(stepUntil([&] { return overDialog() != nullptr; }, 5.0f))
            << "no game-over dialog";
    }

    template <typename Dialog>
    Dialog* findDialog() const {
        if (play == nullptr) {
            return nullptr;
        }
        for (engine::Node* child : play->getChildren()) {
            if (auto* dialog = dynamic_cast<Dialog*>(child)) {
                return dialog;
            }
        }
        return nullptr;
    }
    ComplateDialog* overDialog() const { return findDialog<ComplateDialog>(); }
    SettingDialog* pauseDialog() const { return findDialog<SettingDialog>(); }

    // Frames until `done` holds (true) or `seconds` have passed (false).
    template <typename Done>
    bool stepUntil(Done done, float seconds) {
        const double end = harness.now() + seconds;
        while (!done()) {
            if (harness.now() > end) {
                return false;
            }
            harness.step();
        }
        return true;
    }

    static engine::Vec2 worldOf(engine::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }

    // A finger tap on a dialog element.
    void tapElement(FBModalDialog* dialog, const char* name) {
        engine::Node* node = dialog->getLayerJson()->getSubNode(name);
        ASSERT_NE(node, nullptr) << name;
        harness.tap(worldOf(node));
    }

    // The pause dialog through the pause button of the look on screen, zoomed in.
    SettingDialog* openPause() {
        ZTButton* pause = nullptr;
        for (ZTLayerJsonEx* layout : {play->getLayerJsonDay(), play->getLayerJsonNight()}) {
            ZTButton* button = layout != nullptr ? layout->getSubButton("pause") : nullptr;
            if (button != nullptr && ZTUtils::isVisibleInParent(button)) {
                pause = button;
            }
        }
        EXPECT_NE(pause, nullptr) << "no pause button on screen";
        if (pause == nullptr) {
            return nullptr;
        }
        harness.tap(worldOf(pause));
        harness.advance(0.7f);
        return pauseDialog();
    }

    // "Played game" goes out with every levelEnd report.
    int levelEndReports() const {
        return static_cast<int>(std::count_if(
            host->social.begin(), host->social.end(),
            [](const std::string& line) { return line.rfind("Played game ", 0) == 0; }));
    }

    bool savedGameOnDisk() const {
        engine::BackgroundFileWriter::getInstance()->flush();
        return PUtils::isSavedPListData();
    }
};
