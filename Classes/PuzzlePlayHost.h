#pragma once

#include <string>
#include <vector>

class PuzzleLayer;

// What the pieces and the saved game hand to the play scene they live in. The play scene (its
// day layout holds the board and the pieces) implements it; a piece looks for it among its
// ancestors, the saved game as the board map's parent's parent.
class PuzzlePlayHost {
public:
    virtual ~PuzzlePlayHost() = default;
    // Points of a drop or a clear; the score label counts up after `delay` seconds.
    virtual void addGameScore(int points, float delay) = 0;
    // A tutorial piece has been dropped (with or without a clear).
    virtual void doEventNoviceCompletedCallBack() = 0;

    virtual int getGameScoreNum() = 0;
    virtual void setGameScoreNum(int score) = 0;
    virtual bool getIsNewRecord() = 0;
    virtual void setIsNewRecord(bool on) = 0;
    // Trays dealt in this game; the level rows of the next tray follow from it.
    virtual int getBlockInitTime() = 0;
    virtual void setBlockInitTime(int times) = 0;
    // The tray, in tray order.
    virtual std::vector<PuzzleLayer*> getPuzzleVector() = 0;
    // Re-creates a stored piece ("shape,blockLevel,levelKey,libId,layerIndex") in a tray slot.
    virtual void initPuzzleLayerFromPList(const std::string& record, int color, int slot) = 0;
    // Refreshes the one-move hint.
    virtual void resetOnlyOnePuzzleCanPutIntoSceneTips() = 0;
    // Writes the game score into both score labels at once.
    virtual void setScoreLabelGameScoreNum() = 0;
};
