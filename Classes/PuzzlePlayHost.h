#pragma once

// What a piece hands to the play scene it lives in. The play scene (its day layout holds the
// pieces) implements it; a piece looks for it among its ancestors.
class PuzzlePlayHost {
public:
    virtual ~PuzzlePlayHost() = default;
    // Points of a drop or a clear; the score label counts up after `delay` seconds.
    virtual void addGameScore(int points, float delay) = 0;
    // A tutorial piece has been dropped (with or without a clear).
    virtual void doEventNoviceCompletedCallBack() = 0;
};
