#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The bot's picture of the 8 x 8 board: which cells are taken, where a shape fits, what a drop
// clears, and the move it would make with a tray. Plain data, so the choice is the same on every
// machine and can be checked against the real board after the drop.
class BotBoard {
public:
    static constexpr int kSize = 8;

    struct Cell {
        int x;
        int y;
    };
    // A shape: its block offsets from the piece's reference cell.
    using Shape = std::vector<Cell>;

    struct Move {
        int piece = -1;  // index into the tray given to chooseMove; -1: nothing fits
        Cell anchor{0, 0};
        int lines = 0;
    };

    bool taken(int x, int y) const;
    void set(int x, int y, bool on);
    bool fits(const Shape& shape, Cell anchor) const;
    int countFits(const Shape& shape) const;
    // Puts the shape down and clears full rows and columns; the number of lines cleared.
    int drop(const Shape& shape, Cell anchor);
    int freeCells() const;

    // The drop that clears most lines, then leaves the rest of the tray the most places to go,
    // then keeps most cells free; the first such in tray, row, column order.
    Move chooseMove(const std::vector<Shape>& tray) const;

    // Eight rows, row 0 first: "." free, "X" taken.
    std::string toString() const;
    bool operator==(const BotBoard& other) const { return cells_ == other.cells_; }
    bool operator!=(const BotBoard& other) const { return !(*this == other); }

private:
    std::array<bool, kSize * kSize> cells_{};
};
