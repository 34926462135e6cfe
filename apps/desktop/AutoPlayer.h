#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "BotBoard.h"
#include "GameRecord.h"

struct DesktopOptions;
class ComplateDialog;
class P001;
class PuzzleLayer;

namespace engine {
struct Vec2;
namespace testing {
class Harness;
}
}  // namespace engine

// A player made of code: it plays whole games of the running app, from the tutorial on, with the
// same touches a person makes (pick a piece up, drag it, let go) on the real scene, closes the
// theme panel that greets a first start and presses continue on the game-over dialog. It picks
// its moves with BotBoard, or takes them from a record, and checks after each drop that the
// board holds what the rules say it should.
class AutoPlayer {
public:
    // One frame of game time, and the finger moves a drag takes from a piece to its cell: the
    // pace of the bot's touches, which the gallery's touches share.
    static constexpr float kFrameTime = 1.0f / 60;
    static constexpr int kDragMoves = 8;

    struct Config {
        int games = 1;
        long seed = 0;
        int64_t clock = 0;  // written to the record
        // Real-time frames (for a window a person watches) instead of as fast as possible.
        bool paced = false;
        bool verbose = false;
        // Moves to play instead of choosing them; the run stops when they run out.
        const GameRecord* replay = nullptr;
        // Written after every drop and continue ("" = none).
        std::string recordFile;
        // The run stops after this many drops in all (0: when the games are done).
        int maxDrops = 0;
        // Asked every frame: true ends the run where it stands (Ctrl+C, a polite kill).
        std::function<bool()> stopRequested;
    };

    struct GameLine {
        int score = 0;
        int drops = 0;
        int lines = 0;
        int best = 0;
    };

    AutoPlayer(engine::testing::Harness& harness, Config config);

    // Plays until the games are done; false on a fault (a stall, a refused legal move, a board
    // that differs from the rules, a replay that went another way), with the reason in error().
    bool run();

    // Waits for the play scene to stand with a game to play and describes it: "tutorial N",
    // or "play" with the score, the number of taken cells and the state hash. "" on a stall.
    std::string probe();

    const std::string& error() const { return error_; }
    // The moves so far; kept only when the run writes a record file.
    const GameRecord& record() const { return record_; }
    const std::vector<GameLine>& games() const { return games_; }
    // One line a game as it ends.
    void setGameListener(std::function<void(int game, const GameLine&)> fn) {
        gameListener_ = std::move(fn);
    }
    long long frames() const { return frames_; }
    int totalDrops() const { return totalDrops_; }

    // The play scene under the running scene, if it is up.
    static P001* findPlayScene();
    // FNV-1a of the board's cells, the tray's slots and shapes, and the score.
    static uint64_t stateHash(P001* play);
    // What the scene's board holds now.
    static BotBoard readBoard();
    static BotBoard::Shape shapeOf(PuzzleLayer* piece);
    // Where a finger picks a tray piece up, and where it lets go so that the piece's reference
    // block lands on `cell`.
    static engine::Vec2 grabPoint(PuzzleLayer* piece);
    static engine::Vec2 fingerFor(P001* play, const BotBoard::Cell& cell);

private:
    void step(int frames = 1);
    void advance(float seconds);
    void tap(const engine::Vec2& point);
    void drag(const engine::Vec2& from, const engine::Vec2& to);
    bool fail(const std::string& why);

    // One look at the scene and at most one action; false to stop (fault or done).
    bool tick();
    bool playTutorialPiece(P001* play, PuzzleLayer* piece);
    bool playTray(P001* play);
    bool dropPiece(P001* play, PuzzleLayer* piece, const BotBoard::Cell& anchor, int lines,
                   bool tutorial);
    bool pressContinue(P001* play, ComplateDialog* dialog);
    bool settled(const std::vector<PuzzleLayer*>& pieces) const;
    void noteGameOver(P001* play);
    // The replay's next drop, over or continue (a trailing move stands for itself).
    const GameRecord::Step* nextReplayStep() const;
    void remember(const GameRecord::Step& step);

    engine::testing::Harness& harness_;
    Config config_;
    GameRecord record_;
    GameRecord::Step::Kind lastStep_ = GameRecord::Step::Continue;
    size_t replayAt_ = 0;
    std::vector<GameLine> games_;
    GameLine current_;
    std::function<void(int, const GameLine&)> gameListener_;
    std::string error_;
    long long frames_ = 0;
    long long lastProgressFrame_ = 0;
    long long unsettledSince_ = -1;
    double dialogSeenAt_ = -1;
    int totalDrops_ = 0;
    bool done_ = false;
    bool sawPlayScene_ = false;
};

// `crumbvale --autoplay N` and `--replay FILE`: the whole app on the harness, headless or in a
// window, in a fresh data folder unless one is given. The exit status.
// `stopRequested` is asked every frame; true ends the run after the background sequence.
int runAutoPlay(const DesktopOptions& options, std::function<bool()> stopRequested = nullptr);
