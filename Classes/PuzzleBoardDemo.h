#pragma once

#include <string>
#include <vector>

#include "PuzzlePlayHost.h"
#include "engine/scene/Node.h"

namespace engine {
class EventListenerCustom;
class Label;
}  // namespace engine
class PuzzleLayer;
class TiledGrid;
class TiledMap;

// The board with a tray of three dealt pieces and a running score, for the desktop program
// until the play scene exists: pieces can be dragged, previewed, dropped, cleared and scored.
// When no piece fits the board empties and a new tray comes. Laid out on a 768 x 1363 stage.
class PuzzleBoardDemo : public engine::Node, public PuzzlePlayHost {
public:
    static constexpr float kStageWidth = 768;
    static constexpr float kStageHeight = 1363;

    static PuzzleBoardDemo* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void addGameScore(int points, float delay) override;
    void doEventNoviceCompletedCallBack() override {}
    int getGameScoreNum() override { return score_; }
    void setGameScoreNum(int score) override { score_ = score; }
    bool getIsNewRecord() override { return false; }
    void setIsNewRecord(bool) override {}
    int getBlockInitTime() override { return dealt_ / 3; }
    void setBlockInitTime(int times) override { dealt_ = 3 * times; }
    std::vector<PuzzleLayer*> getPuzzleVector() override { return tray_; }
    // The demo starts afresh every time: nothing to restore, no hint, one plain label.
    void initPuzzleLayerFromPList(const std::string&, int, int) override {}
    void resetOnlyOnePuzzleCanPutIntoSceneTips() override {}
    void setScoreLabelGameScoreNum() override {}

    int getScore() const { return score_; }
    const std::vector<PuzzleLayer*>& getTray() const { return tray_; }
    TiledMap* getBoardMap() const { return map_; }
    // World position of tray slot 1, 2 or 3.
    engine::Vec2 getSlotPosition(int slot) const;
    void dealTray();

private:
    void onTrayQuestion();
    void startOver();

    engine::Node* day_ = nullptr;
    TiledMap* map_ = nullptr;
    TiledGrid* grid_ = nullptr;
    engine::Label* scoreLabel_ = nullptr;
    std::vector<PuzzleLayer*> tray_;  // children of the day layer, not retained
    engine::EventListenerCustom* checkListener_ = nullptr;
    int score_ = 0;
    int dealt_ = 0;
};
