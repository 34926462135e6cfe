/*
 * Turns a run's seed, optional clock and list of steps into line-based text and back. Saving
 * writes that text to a neighbouring file and renames it over the target; loading checks the
 * file's size, reads it whole and hands it to the parser. The writer and the parser must agree on
 * each line's keyword and field order, so a change to one needs the same change in the other.
 */
#include "GameRecord.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {
constexpr const char* kHeader = "crumbvale-record 1";
// A record is a few kilobytes; anything much bigger is not one.
constexpr std::streamoff kMostBytes = 64 << 20;
}  // namespace

std::string GameRecord::toText() const {
    std::ostringstream out;
    out << kHeader << "\nseed " << seed << "\n";
    if (clock != 0) {
        out << "clock " << clock << "\n";
    }
    // Sixteen hex digits plus the terminating null.
    char hash[17];
    for (const Step& s : steps) {
        std::snprintf(hash, sizeof hash, "%016" PRIx64, s.hash);
        if (s.kind == Step::Continue) {
            out << "continue " << s.score << "\n";
        } else if (s.kind == Step::Move) {
            // Fields are split on whitespace when read back, so a shape name must be one non-empty
            // word; a space in it would shift the numbers after it.
            out << "move " << s.slot << " " << s.shape << " " << s.x << " " << s.y << "\n";
        } else if (s.kind == Step::Over) {
            out << "over " << s.score << "\n";
        } else {
            out << "drop " << s.slot << " " << s.shape << " " << s.x << " " << s.y << " " << s.score
                << " " << hash << "\n";
        }
    }
    return out.str();
}

bool GameRecord::parse(const std::string& text, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool seeded = false;
    // Parsing replaces the steps rather than adding to them. After a failure, the steps read
    // before the bad line remain.
    steps.clear();
    auto fail = [&](const std::string& why) {
        *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number in an error matches the line in the
        // file.
        ++number;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (number == 1) {
            if (line != kHeader) {
                return fail("not a crumbvale record");
            }
            continue;
        }
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "seed") {
            if (!(words >> seed)) {
                return fail("bad seed");
            }
            seeded = true;
        } else if (word == "clock") {
            long long ms = 0;
            if (!(words >> ms) || ms < 0) {
                return fail("bad clock");
            }
            clock = ms;
        } else if (word == "drop") {
            Step s;
            std::string hash;
            // Slots run 0 to 3 and cells 0 to 7 on both axes. "drop 2 Shape018 3 4 12
            // 9f3a0c1d2e4b5a60" passes with slot 2, cell (3, 4) and score 12; an x of 8 fails.
            if (!(words >> s.slot >> s.shape >> s.x >> s.y >> s.score >> hash) || s.slot < 0 ||
                s.slot > 3 || s.x < 0 || s.x > 7 || s.y < 0 || s.y > 7 || hash.size() != 16) {
                return fail("bad drop");
            }
            char* end = nullptr;
            s.hash = std::strtoull(hash.c_str(), &end, 16);
            // Conversion stops at the first character that is not a hex digit, so anything left
            // over rejects the line.
            if (end == nullptr || *end != '\0') {
                return fail("bad hash");
            }
            steps.push_back(s);
        } else if (word == "move") {
            Step s;
            s.kind = Step::Move;
            if (!(words >> s.slot >> s.shape >> s.x >> s.y) || s.slot < 0 || s.slot > 3 ||
                s.x < 0 || s.x > 7 || s.y < 0 || s.y > 7) {
                return fail("bad move");
            }
            steps.push_back(s);
        } else if (word == "continue" || word == "over") {
            Step s;
            s.kind = word == "over" ? Step::Over : Step::Continue;
            if (!(words >> s.score)) {
                return fail("bad continue");
            }
            steps.push_back(s);
        } else {
            return fail("unknown line: " + line);
        }
    }
    if (number == 0) {
        *error = "empty file";
        return false;
    }
    if (!seeded) {
        *error = "no seed";
        return false;
    }
    return true;
}

bool GameRecord::load(const std::string& file, std::string* error) {
    // Opened at the end so that the position gives the size in bytes.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
        *error = "cannot read " + file;
        return false;
    }
    const std::streamoff size = in.tellg();
    // A failed position query gives -1 and is refused here too, before any buffer is allocated.
    if (size < 0 || size > kMostBytes) {
        *error = file + " is too big for a record";
        return false;
    }
    in.seekg(0);
    std::string text(size_t(size), '\0');
    in.read(&text[0], size);
    return parse(text, error);
}

bool GameRecord::save(const std::string& file) const {
    const std::string temporary = file + ".tmp";
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            return false;
        }
        out << toText();
        out.flush();
        // Flushing first brings buffered write errors to light, so a failed write returns before
        // the existing record is replaced.
        if (!out) {
            return false;
        }
    }
    return std::rename(temporary.c_str(), file.c_str()) == 0;
}

int GameRecord::countGames() const {
    int games = 0;
    for (const Step& s : steps) {
        // Counts presses of continue: a record without one gives 0.
        games += s.kind == Step::Continue ? 1 : 0;
    }
    return games;
}
