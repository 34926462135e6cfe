/*
 * Keeps the board as 64 flags, row after row, and finds a move by trying each legal drop on a
 * copy. The bounds rule sits in taken and set, so fits, countFits and drop need no range checks of
 * their own. chooseMove builds on all of these and looks one drop ahead; it leaves the board as it
 * was, so the caller applies the chosen move with drop.
 */
#include "BotBoard.h"

#include <tuple>

bool BotBoard::taken(int x, int y) const {
    // Off the board counts as taken, as the game's own board does.
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) {
        return true;
    }
    return cells_[size_t(y * kSize + x)];
}

void BotBoard::set(int x, int y, bool on) {
    if (x >= 0 && y >= 0 && x < kSize && y < kSize) {
        cells_[size_t(y * kSize + x)] = on;
    }
}

bool BotBoard::fits(const Shape& shape, Cell anchor) const {
    for (const Cell& c : shape) {
        if (taken(anchor.x + c.x, anchor.y + c.y)) {
            return false;
        }
    }
    // An empty shape gets through the loop unopposed, so it is refused here; otherwise it would
    // fit all 64 cells, and an empty tray entry could be chosen as a move.
    return !shape.empty();
}

int BotBoard::countFits(const Shape& shape) const {
    int n = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            n += fits(shape, {x, y}) ? 1 : 0;
        }
    }
    return n;
}

// Doesn't ask whether the shape fits: blocks off the board are ignored and taken cells stay taken,
// so callers check fits first.
int BotBoard::drop(const Shape& shape, Cell anchor) {
    for (const Cell& c : shape) {
        set(anchor.x + c.x, anchor.y + c.y, true);
    }
    std::array<bool, kSize> fullRow{};
    std::array<bool, kSize> fullColumn{};
    int lines = 0;
    for (int i = 0; i < kSize; ++i) {
        bool row = true;
        bool column = true;
        for (int j = 0; j < kSize; ++j) {
            row = row && taken(j, i);
            column = column && taken(i, j);
        }
        fullRow[size_t(i)] = row;
        fullColumn[size_t(i)] = column;
        lines += (row ? 1 : 0) + (column ? 1 : 0);
    }
    // Clearing waits until all lines are known, because a row and a column can share a cell. A
    // drop that completes row 3 and column 5 returns 2 and frees 15 cells; clearing the row at
    // once would leave the column looking incomplete.
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (fullRow[size_t(y)] || fullColumn[size_t(x)]) {
                set(x, y, false);
            }
        }
    }
    return lines;
}

int BotBoard::freeCells() const {
    int n = 0;
    for (bool on : cells_) {
        n += on ? 0 : 1;
    }
    return n;
}

BotBoard::Move BotBoard::chooseMove(const std::vector<Shape>& tray) const {
    Move best;
    // lines, pieces of the rest of the tray that still fit, their places, free cells
    std::tuple<int, int, int, int> bestRank{-1, -1, -1, -1};
    for (size_t p = 0; p < tray.size(); ++p) {
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                if (!fits(tray[p], {x, y})) {
                    continue;
                }
                BotBoard after = *this;
                const int lines = after.drop(tray[p], {x, y});
                int piecesFitting = 0;
                int places = 0;
                for (size_t q = 0; q < tray.size(); ++q) {
                    if (q == p) {
                        continue;
                    }
                    const int n = after.countFits(tray[q]);
                    piecesFitting += n > 0 ? 1 : 0;
                    places += n;
                }
                // Tuples compare from left to right, so a later number matters only when the
                // earlier ones tie. With equal lines, two remaining pieces with one place each (2,
                // 2) beat one piece with 30 places (1, 30).
                const std::tuple<int, int, int, int> rank{lines, piecesFitting, places,
                                                          after.freeCells()};
                // Strictly greater, so the first of equal moves stays and the choice is
                // repeatable.
                if (rank > bestRank) {
                    bestRank = rank;
                    best.piece = int(p);
                    best.anchor = {x, y};
                    best.lines = lines;
                }
            }
        }
    }
    return best;
}

std::string BotBoard::toString() const {
    std::string out;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            out += taken(x, y) ? 'X' : '.';
        }
        out += '\n';
    }
    return out;
}
