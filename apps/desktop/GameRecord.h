#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A played run as a small text file: the seed, then for each drop the move about to be made
// and, once made, one line (the tray slot, the shape
// it held, the anchor cell, the score and a hash of the board, tray and score once the drop has
// settled), a line when that drop ended the game, and one line a press of continue. The same seed
// and moves give the same run, so a replay checks every hash.
//
//   crumbvale-record 1
//   seed 42
//   clock 1798200000000
//   move 2 Shape018 3 4
//   drop 2 Shape018 3 4 12 9f3a0c1d2e4b5a60
//   over 1234
//   continue 1234
class GameRecord {
public:
    struct Step {
        enum Kind { Drop, Over, Continue, Move } kind = Drop;
        int slot = 0;
        std::string shape;
        int x = 0;
        int y = 0;
        int score = 0;
        uint64_t hash = 0;
    };

    long seed = 0;
    // The wall clock the run's game time started from (ms): a replay keeps it, so nothing that
    // reads the date can make it go another way. 0 = not recorded.
    int64_t clock = 0;
    std::vector<Step> steps;

    // False, with the reason (and the line) in `error`, for a file that is not a record.
    bool load(const std::string& file, std::string* error);
    // Written to a temporary file and renamed, so a kill never leaves half a record.
    bool save(const std::string& file) const;
    std::string toText() const;
    bool parse(const std::string& text, std::string* error);

    int countGames() const;
};
