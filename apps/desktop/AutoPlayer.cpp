/*
 * Plays the block puzzle through simulated touches, to soak, record or replay games, and checks
 * the board against its own model of the rules. runAutoPlay sets up seed, clock, view and data
 * folder, launches the app and calls run, which loops over tick. tick looks at the scene and then
 * waits, closes a panel, drops a piece or presses continue. dropPiece does the checking and adds
 * to the record that a later replay follows through replayAt_. These functions answer true to go
 * on and false to stop, with error_ set when the stop is a fault.
 */
#include "AutoPlayer.h"

#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <thread>

#include "AppDelegate.h"
#include "ComplateDialog.h"
#include "DesktopOptions.h"
#include "GameState.h"
#include "GuideLayer.h"
#include "MapHandle.h"
#include "P001.h"
#include "PUtils.h"
#include "PuzzleLayer.h"
#include "PuzzleSprite.h"
#include "RunTheme.h"
#include "ThemeLayer.h"
#include "backend/SdlView.h"
#include "backend/testing/GLHarness.h"
#include "backend/testing/Harness.h"
#include "backend/testing/TimedView.h"
#include "config/ZTLayerJsonEx.h"
#include "engine/base/Application.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/data/BackgroundFileWriter.h"
#include "engine/data/FileUtils.h"
#include "engine/renderer/RenderDevice.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "host/DesktopHost.h"
#include "zt/ZTButton.h"
#include "zt/ZTSprite.h"
#include "zt/ZTUtils.h"

using engine::Vec2;

namespace {

constexpr float kFrameTime = AutoPlayer::kFrameTime;
constexpr int kDragMoves = AutoPlayer::kDragMoves;
// After the finger lifts: the blocks land in a few frames.
constexpr int kLandFrames = 4;
// A new tray slides in; the bot waits for it as long as this, then plays anyway.
constexpr float kMostSettleSeconds = 2.0f;
// A person reads the final score before pressing continue.
constexpr float kReadScoreSeconds = 2.2f;
// Nothing to play and no game over for this long: the game has stalled.
constexpr float kStallSeconds = 60.0f;
// The finger grips a tray piece a little above the middle of its lower edge.
const Vec2 kGripOffset(0, 20);
// Close enough to the process start for launch figures: set while statics are made.
const auto kProcessStart = std::chrono::steady_clock::now();

double msSinceStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                     kProcessStart)
        .count();
}

// The frame size used when the options give no positive width or height.
constexpr int kAutoplayWidth = 540;
constexpr int kAutoplayHeight = 960;

// Searches direct children only and gives the first that matches. A null parent gives null, so
// callers may pass a running scene that does not exist yet.
template <typename T>
T* childOf(engine::Node* parent) {
    if (parent == nullptr) {
        return nullptr;
    }
    for (engine::Node* child : parent->getChildren()) {
        if (T* found = dynamic_cast<T*>(child)) {
            return found;
        }
    }
    return nullptr;
}

// The FNV-1a step: exclusive-or first, then multiply. The hash so far is passed in, so several
// texts can be chained and their order counts.
uint64_t fnv(uint64_t h, const std::string& text) {
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Resident and peak resident memory of this process in kilobytes (0 where /proc has no answer).
void readMemory(long* rssKb, long* peakKb) {
    *rssKb = 0;
    *peakKb = 0;
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) {
        return;
    }
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        // sscanf leaves its target alone when a line does not match, so both patterns can be tried
        // on every line and a value once found stays.
        std::sscanf(line, "VmRSS: %ld", rssKb);
        std::sscanf(line, "VmHWM: %ld", peakKb);
    }
    std::fclose(f);
}

std::string hex(uint64_t v) {
    // Sixteen digits and the terminator; leading zeros are kept so that states line up and compare
    // as text.
    char out[17];
    std::snprintf(out, sizeof out, "%016" PRIx64, v);
    return out;
}

}  // namespace

AutoPlayer::AutoPlayer(engine::testing::Harness& harness, Config config)
    : harness_(harness), config_(std::move(config)) {
    // Seed and clock go into the record, because a replay has to start from the same two values to
    // meet the same pieces.
    record_.seed = config_.seed;
    record_.clock = config_.clock;
}

P001* AutoPlayer::findPlayScene() {
    return childOf<P001>(engine::Director::getInstance()->getRunningScene());
}

// The position is relative to the piece's parent, so the parent does the conversion to world
// space.
Vec2 AutoPlayer::grabPoint(PuzzleLayer* piece) {
    return piece->getParent()->convertToWorldSpace(piece->getPosition()) + kGripOffset;
}

// A held piece hangs from the finger by the middle of its lower edge, at full board size.
Vec2 AutoPlayer::fingerFor(P001* play, const BotBoard::Cell& cell) {
    MapHandle* board = MapHandle::getInstance();
    // Touches are given in world coordinates, so the board's own scale is multiplied by the scale
    // of the layer.
    const float scale =
        board->getMapScale() * ZTUtils::getNodeToWorldScale(play->getLayerJsonDay()).y;
    // The way from the centre of the reference cell down to the lower edge: kReferenceCell whole
    // cells and half a cell. If kReferenceCell were 2, that would be two and a half cells, and the
    // finger goes that far below the target cell.
    const float half = PuzzleLayer::kReferenceCell * puzzle::kCellSize + puzzle::kCellSize / 2;
    return board->getCenterWorldPosFromTileCoordinate(CellCoord(float(cell.x), float(cell.y))) -
           Vec2(0, half * scale);
}

BotBoard AutoPlayer::readBoard() {
    BotBoard out;
    MapHandle* handle = MapHandle::getInstance();
    for (int y = 0; y < BotBoard::kSize; ++y) {
        for (int x = 0; x < BotBoard::kSize; ++x) {
            out.set(x, y, handle->getTileIsOccupancyed(CellCoord(float(x), float(y))));
        }
    }
    return out;
}

BotBoard::Shape AutoPlayer::shapeOf(PuzzleLayer* piece) {
    BotBoard::Shape shape;
    for (PuzzleSprite* block : piece->getBlocks()) {
        // Tile coordinates are floats; rounding keeps a 1.9999 from turning into cell 1.
        const CellCoord& c = block->getTileCoordinate();
        shape.push_back({int(std::lround(c.x)), int(std::lround(c.y))});
    }
    return shape;
}

// Condenses board, tray and score into one number, so a replay can be compared drop by drop.
// Whatever is added here changes the hashes, and records saved earlier would then no longer match.
// Without a play scene the board alone is hashed.
uint64_t AutoPlayer::stateHash(P001* play) {
    uint64_t h = 14695981039346656037ull;
    MapHandle* handle = MapHandle::getInstance();
    std::string cells;
    for (int y = 0; y < BotBoard::kSize; ++y) {
        for (int x = 0; x < BotBoard::kSize; ++x) {
            const CellCoord cell{float(x), float(y)};
            // The sprite test comes first, which keeps an occupied cell with a block sprite ("X")
            // apart from one that is occupied without a sprite ("#").
            cells += handle->getTiledOccupancyedBlockSprite(cell) != nullptr ? 'X'
                     : handle->getTileIsOccupancyed(cell)                    ? '#'
                                                                             : '.';
        }
    }
    h = fnv(h, cells);
    if (play != nullptr) {
        for (PuzzleLayer* piece : play->getPuzzleVector()) {
            // The semicolon marks where one piece ends, so two neighbouring pieces cannot run
            // together into the text of another tray.
            h = fnv(h, std::to_string(piece->getLayerIndex()) + piece->getShapeKey() + ";");
        }
        h = fnv(h, "score " + std::to_string(play->getGameScoreNum()));
    }
    return h;
}

// The player's frames all pass through here, so frames_ can serve as the clock for the stall and
// settle limits.
void AutoPlayer::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        harness_.step();
        ++frames_;
        if (config_.paced) {
            // The wait counts from the frame's start, not its end: a frame that took 6 ms sleeps
            // for about 10.7 ms more. A frame that overran does not sleep at all.
            std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
        }
    }
}

void AutoPlayer::advance(float seconds) {
    // Rounded to the nearest frame: if a frame is one sixtieth of a second, 0.6 s makes 36.
    step(int(std::lround(seconds / kFrameTime)));
}

void AutoPlayer::tap(const Vec2& point) {
    harness_.touchDown(0, point);
    // A frame passes between press and release, so the game handles them as separate moments.
    step();
    harness_.touchUp(0, point);
    step();
}

void AutoPlayer::drag(const Vec2& from, const Vec2& to) {
    harness_.touchDown(0, from);
    step();
    for (int i = 1; i <= kDragMoves; ++i) {
        // The last move has the factor 1, which puts the finger on the target a frame before it
        // lifts. With four moves the factors would be 0.25, 0.5, 0.75 and 1.
        harness_.touchMove(0, from + (to - from) * (float(i) / kDragMoves));
        step();
    }
    harness_.touchUp(0, to);
    step();
}

// Notes the fault and answers false, so callers can end with "return fail(...)". Game and drop are
// counted from 1: the ones in progress, not the last ones finished.
bool AutoPlayer::fail(const std::string& why) {
    error_ = "game " + std::to_string(games_.size() + 1) + ", drop " +
             std::to_string(current_.drops + 1) + ": " + why;
    return false;
}

// Steps are kept only for a record file: a soak of a thousand games would otherwise hold every
// move it made.
void AutoPlayer::remember(const GameRecord::Step& step) {
    // Set before the early return, because noteGameOver needs the last kind of step even when
    // nothing is recorded.
    lastStep_ = step.kind;
    if (config_.recordFile.empty()) {
        return;
    }
    record_.steps.push_back(step);
    // Saved after every step, so a process that is killed leaves its moves up to that point. A
    // failed write is reported and play goes on.
    if (!record_.save(config_.recordFile)) {
        std::fprintf(stderr, "crumbvale: could not write the record %s\n",
                     config_.recordFile.c_str());
    }
}

bool AutoPlayer::run() {
    // A replay goes to the record's end, which a kill may have cut in the middle of a game.
    const int games = config_.replay != nullptr ? config_.replay->countGames() : config_.games;
    // A replay runs on past its last full game while steps are left, until dropPiece sets done_.
    while (int(games_.size()) < games ||
           (config_.replay != nullptr && !done_ && replayAt_ < config_.replay->steps.size())) {
        if (config_.stopRequested && config_.stopRequested()) {
            std::printf("autoplay: stopped before the end\n");
            return true;
        }
        if (config_.maxDrops > 0 && totalDrops_ >= config_.maxDrops) {
            std::printf("autoplay: stopped after %d drops\n", totalDrops_);
            return true;
        }
        if (!tick()) {
            // A false from tick without an error is the end of a replay, which is a success.
            return error_.empty();
        }
        // Both a drop and a finished game move lastProgressFrame_ forward, so a long game does not
        // trip this as long as pieces keep landing.
        if (frames_ - lastProgressFrame_ > int(kStallSeconds / kFrameTime)) {
            P001* play = findPlayScene();
            return fail("stalled: no drop and no game over for a minute (" +
                        std::string(play == nullptr ? "no play scene" : "play scene") +
                        (play != nullptr && !play->isEnabled() ? ", disabled" : "") + ", tray " +
                        std::to_string(play != nullptr ? play->getPuzzleVector().size() : 0) +
                        ")\n" + readBoard().toString());
        }
    }
    return true;
}

// Describes the state the game comes up in without making a move: a finished game, a tutorial
// stage or a tray ready to play. The empty string means none of these appeared in time.
std::string AutoPlayer::probe() {
    // The step is in the loop's increment, so every continue below waits one frame and looks
    // again.
    for (int frame = 0; frame < int(kStallSeconds / kFrameTime); ++frame, step()) {
        P001* play = findPlayScene();
        if (play != nullptr && childOf<ComplateDialog>(play) != nullptr) {
            // A restored game where nothing fits ends on entry.
            return "over score " + std::to_string(play->getGameScoreNum()) + " cells " +
                   std::to_string(BotBoard::kSize * BotBoard::kSize - readBoard().freeCells()) +
                   " best " + std::to_string(PUtils::getGameMaxScore()) + " state " +
                   hex(stateHash(play));
        }
        if (play == nullptr || play->getState() == nullptr || !play->isEnabled()) {
            continue;
        }
        const int type = play->getState()->getGameStateType();
        if (type != GameState::kTypeNormal) {
            auto* piece = dynamic_cast<PuzzleLayer*>(
                play->getLayerJsonDay()->getChildByName(GameState::kNoviceBlockName));
            if (piece != nullptr && piece->isVisible()) {
                // Stages are numbered from 1 in the output: type 0 prints as "tutorial 1".
                return "tutorial " + std::to_string(type + 1);
            }
            continue;
        }
        const std::vector<PuzzleLayer*> tray = play->getPuzzleVector();
        // Waits until the pieces stand still, so the score and hash printed belong to a tray that
        // is complete.
        if (tray.empty() || !settled(tray)) {
            continue;
        }
        const BotBoard board = readBoard();
        return "play score " + std::to_string(play->getGameScoreNum()) + " cells " +
               std::to_string(BotBoard::kSize * BotBoard::kSize - board.freeCells()) + " best " +
               std::to_string(PUtils::getGameMaxScore()) + " state " + hex(stateHash(play));
    }
    return "";
}

// True when no piece has a running action. An empty list also counts as settled, so callers that
// need a tray test for that themselves.
bool AutoPlayer::settled(const std::vector<PuzzleLayer*>& pieces) const {
    for (PuzzleLayer* piece : pieces) {
        if (piece->getNumberOfRunningActions() > 0) {
            return false;
        }
    }
    return true;
}

// Makes one decision from what is on screen. The order of the tests matters: the theme panel and
// the game-over dialog lie over the play scene and must be dealt with before the tray is
// considered.
bool AutoPlayer::tick() {
    P001* play = findPlayScene();
    if (play == nullptr) {
        step();  // the splash
        return true;
    }
    if (!sawPlayScene_) {
        // The flag makes the launch figure print once, at the first tick that finds the play
        // scene.
        sawPlayScene_ = true;
        // Headless frames do not wait for the clock, so this is the launch without the splash's
        // fixed wait: loading, the splash's frames and the play scene's build.
        std::printf(
            "autoplay: the play scene's first frame %.0f ms after the program started "
            "(%.2f s of game time on the splash)\n",
            msSinceStart(), harness_.now());
    }
    // A first start greets the player with the theme panel: close it.
    ThemeLayer* panel = play->getGameThemeLayer();
    if (panel != nullptr && panel->isAtShownPosition() && panel->getBackButton() != nullptr) {
        tap(panel->getBackButton()->getPositionWorld() + Vec2(20, 0));
        // Gives the panel time to move away before the next look; if it is still at its shown
        // position, it is tapped again.
        advance(0.6f);
        return true;
    }
    if (ComplateDialog* dialog = childOf<ComplateDialog>(play)) {
        // Continue has already been pressed on this dialog; pressing again would count the same
        // game twice.
        if (dialog->isClosing()) {
            step();
            return true;
        }
        return pressContinue(play, dialog);
    }
    // With no dialog up the reading time starts afresh, so the next one is shown for its full
    // time.
    dialogSeenAt_ = -1;
    if (!play->isEnabled() || play->getState() == nullptr) {
        if (play->getState() != nullptr &&
            play->getState()->getGameStateType() == GameState::kTypeNormal) {
            // This can be reached on many frames in a row. noteGameOver changes lastStep_ and
            // moves past the Over step, so repeated calls add nothing.
            noteGameOver(play);
        }
        step();  // the game-over sequence, or a state change
        return true;
    }
    if (play->getState()->getGameStateType() != GameState::kTypeNormal) {
        auto* piece = dynamic_cast<PuzzleLayer*>(
            play->getLayerJsonDay()->getChildByName(GameState::kNoviceBlockName));
        if (piece == nullptr || !piece->isVisible() || !piece->isMoveAble() || !settled({piece})) {
            step();
            return true;
        }
        return playTutorialPiece(play, piece);
    }
    return playTray(play);
}

bool AutoPlayer::playTutorialPiece(P001* play, PuzzleLayer* piece) {
    BotBoard::Cell anchor{0, 0};
    int lines = 0;
    GuideLayer* guide = play->getState()->getGuideLayer();
    // In a replay the anchor and line count stay at zero here, because dropPiece takes the place
    // from the record.
    if (config_.replay == nullptr && guide != nullptr) {
        // The guide points at a place in the world; turned into a cell it becomes the anchor, so
        // the bot follows the tutorial instead of choosing for itself.
        const CellCoord target =
            MapHandle::getInstance()->getTileCoordinateFromWorldPos(guide->getTargetPosition());
        anchor = {int(std::lround(target.x)), int(std::lround(target.y))};
        BotBoard after = readBoard();
        lines = after.drop(shapeOf(piece), anchor);
    } else if (config_.replay == nullptr) {
        const BotBoard::Move move = readBoard().chooseMove({shapeOf(piece)});
        // In the tutorial this is a fault, unlike in playTray, where a piece that fits nowhere is
        // an ordinary end of the game.
        if (move.piece < 0) {
            return fail("the tutorial piece " + piece->getShapeKey() + " fits nowhere");
        }
        anchor = move.anchor;
        lines = move.lines;
    }
    return dropPiece(play, piece, anchor, lines, true);
}

bool AutoPlayer::playTray(P001* play) {
    const std::vector<PuzzleLayer*> tray = play->getPuzzleVector();
    if (tray.empty() || !settled(tray)) {
        // A tray still sliding in is played once it stands, or after a while anyway.
        if (unsettledSince_ < 0) {
            unsettledSince_ = frames_;
        }
        // An empty tray is waited for without a limit of its own, and the stall test in run ends
        // that wait. A tray that keeps moving is played after kMostSettleSeconds.
        if (tray.empty() || frames_ - unsettledSince_ < int(kMostSettleSeconds / kFrameTime)) {
            step();
            return true;
        }
    }
    unsettledSince_ = -1;
    if (config_.replay != nullptr) {
        // A null here means the record is used up; dropPiece then sets done_ and the run ends.
        const GameRecord::Step* next = nextReplayStep();
        if (next != nullptr && next->kind != GameRecord::Step::Drop &&
            next->kind != GameRecord::Step::Move) {
            step();  // the record says the game ends here: its game-over test is coming
            return true;
        }
        // No piece is chosen here: dropPiece finds it in the tray by the recorded slot.
        return dropPiece(play, nullptr, {0, 0}, 0, false);
    }
    std::vector<BotBoard::Shape> shapes;
    // Shapes are listed in tray order, so that move.piece can be used as an index into tray.
    for (PuzzleLayer* piece : tray) {
        shapes.push_back(shapeOf(piece));
    }
    const BotBoard::Move move = readBoard().chooseMove(shapes);
    if (move.piece < 0) {
        // Nothing fits: the game-over test must notice.
        step();
        return true;
    }
    return dropPiece(play, tray[size_t(move.piece)], move.anchor, move.lines, false);
}

// Makes one drop and proves it: settles piece and place, predicts the board, records the intent,
// drags, then compares the real board with the prediction and, in a replay, with the record. A
// false answer is a fault if error_ is set, otherwise the end of the replay.
bool AutoPlayer::dropPiece(P001* play, PuzzleLayer* piece, const BotBoard::Cell& chosen, int lines,
                           bool tutorial) {
    BotBoard::Cell anchor = chosen;
    const GameRecord::Step* expected = nullptr;
    bool trailing = false;
    if (config_.replay != nullptr) {
        if (replayAt_ >= config_.replay->steps.size()) {
            done_ = true;
            return false;
        }
        // The intent lines before each drop are for the kill test.
        while (replayAt_ + 1 < config_.replay->steps.size() &&
               config_.replay->steps[replayAt_].kind == GameRecord::Step::Move) {
            // Moves on to the drop that follows the intent. The bound keeps a Move that is the
            // very last step: for Move, Drop it stops at the Drop, for a lone Move it stays there.
            ++replayAt_;
        }
        expected = &config_.replay->steps[replayAt_];
        // A record cut short by a kill ends with the move being made: it is played, and the
        // state it gives printed, so a kill test can tell where the game may have got to.
        trailing = expected->kind == GameRecord::Step::Move;
        if (expected->kind != GameRecord::Step::Drop && !trailing) {
            return fail("the replay expects the game-over dialog, the game goes on");
        }
        // The tutorial has a single candidate, handed in by the caller, so its slot is just
        // checked. A tray piece is looked up by slot.
        if (tutorial) {
            if (piece->getLayerIndex() != expected->slot) {
                piece = nullptr;
            }
        } else {
            piece = nullptr;
            for (PuzzleLayer* p : play->getPuzzleVector()) {
                piece = p->getLayerIndex() == expected->slot ? p : piece;
            }
        }
        // Different pieces mean that the random sequence has parted from the recorded one, so
        // nothing after this point could match.
        if (piece == nullptr || piece->getShapeKey() != expected->shape) {
            return fail("the replay expects " + expected->shape + " in slot " +
                        std::to_string(expected->slot) + ", the tray differs");
        }
        anchor = {expected->x, expected->y};
        // In a replay the caller passed 0 lines; a trial drop on a copy of the board gives the
        // real number.
        BotBoard after = readBoard();
        lines = after.drop(shapeOf(piece), anchor);
    }
    BotBoard predicted = readBoard();
    const BotBoard::Shape shape = shapeOf(piece);
    // Checked before the drag, so a bad choice by the bot or the record is not blamed on the game
    // as a refused move.
    if (!predicted.fits(shape, anchor)) {
        return fail(piece->getShapeKey() + " does not fit at " + std::to_string(anchor.x) + "," +
                    std::to_string(anchor.y));
    }
    predicted.drop(shape, anchor);
    // Slot and shape are copied now, because they are needed for messages and the record after the
    // piece has left the tray.
    const int slot = piece->getLayerIndex();
    const std::string shapeKey = piece->getShapeKey();
    // Keeps the piece alive through the drag. The tests below compare its address and ask whether
    // it is visible; if it were freed, a piece of the next tray could get the same address and
    // look like a refused move.
    engine::RefPtr<PuzzleLayer> held(piece);
    // Written before the drag, so a kill between the game's save and the drop's own line still
    // shows which move the game may have taken.
    GameRecord::Step intent;
    intent.kind = GameRecord::Step::Move;
    intent.slot = slot;
    intent.shape = shapeKey;
    intent.x = anchor.x;
    intent.y = anchor.y;
    remember(intent);
    drag(grabPoint(piece), fingerFor(play, anchor));
    step(kLandFrames);
    // The move is taken when the piece has left the tray (a tutorial piece hides).
    bool taken = tutorial ? !piece->isVisible() : true;
    if (!tutorial) {
        for (PuzzleLayer* p : play->getPuzzleVector()) {
            // The move counts as taken when no piece in the tray is the one that was dragged.
            taken = taken && p != piece;
        }
    }
    if (!taken) {
        std::string tray;
        for (PuzzleLayer* p : play->getPuzzleVector()) {
            const Vec2 at = p->getParent()->convertToWorldSpace(p->getPosition());
            tray += " " + std::to_string(p->getLayerIndex()) + ":" + p->getShapeKey() + " at " +
                    std::to_string(int(at.x)) + "," + std::to_string(int(at.y)) +
                    (p->isMoveAble() ? "" : " (fixed)") + (p->isVisible() ? "" : " (hidden)");
        }
        return fail("the game refused " + shapeKey + " at " + std::to_string(anchor.x) + "," +
                    std::to_string(anchor.y) + ", a legal drop; the tray:" + tray +
                    "; the board:\n" + readBoard().toString());
    }
    // Let a new tray slide in before the state is read.
    for (int i = 0; i < int(kMostSettleSeconds / kFrameTime) && !settled(play->getPuzzleVector());
         ++i) {
        // Bounded by kMostSettleSeconds, so a tray that never comes to rest does not hang the run.
        step();
    }
    // The comparison is skipped for tutorial pieces and when the play scene has been replaced,
    // since the board read then need not be the one predicted.
    if (!tutorial && findPlayScene() == play) {
        const BotBoard real = readBoard();
        if (real != predicted) {
            return fail("after " + shapeKey + " at " + std::to_string(anchor.x) + "," +
                        std::to_string(anchor.y) + " the board holds\n" + real.toString() +
                        "where the rules give\n" + predicted.toString());
        }
    }
    ++current_.drops;
    ++totalDrops_;
    current_.lines += lines;
    // Restarts the count for the stall test in run.
    lastProgressFrame_ = frames_;
    GameRecord::Step s;
    s.slot = slot;
    s.shape = shapeKey;
    s.x = anchor.x;
    s.y = anchor.y;
    s.score = play->getGameScoreNum();
    s.hash = stateHash(play);
    if (trailing) {
        std::printf("replay: the move the record was cut short in gives score %d state %s\n",
                    s.score, hex(s.hash).c_str());
        if (!tutorial && !play->isEnabled()) {
            std::printf("replay: that move ends the game\n");
        }
        // A record cut short holds no outcome for this move, so there is nothing to compare. done_
        // together with an empty error_ ends the run as a success.
        done_ = true;
        return false;
    }
    if (expected != nullptr) {
        ++replayAt_;
        // The score is compared beside the hash, which already includes it, so that the message
        // can show both figures.
        if (s.hash != expected->hash || s.score != expected->score) {
            return fail("the replay went another way: score " + std::to_string(s.score) +
                        " (recorded " + std::to_string(expected->score) + "), state " +
                        hex(s.hash) + " (recorded " + hex(expected->hash) + ")");
        }
    }
    if (config_.verbose) {
        std::printf("  drop %d: %s in slot %d at %d,%d: %d lines, score %d, state %s\n",
                    current_.drops, shapeKey.c_str(), slot, anchor.x, anchor.y, lines, s.score,
                    hex(s.hash).c_str());
    }
    // Must come before noteGameOver, which writes an Over step only when the last step was a Drop.
    remember(s);
    if (!tutorial && !play->isEnabled()) {
        noteGameOver(play);
    }
    return true;
}

void AutoPlayer::noteGameOver(P001* play) {
    // From here on a kill may rightly bring a new game.
    if (lastStep_ == GameRecord::Step::Drop) {
        GameRecord::Step end;
        end.kind = GameRecord::Step::Over;
        end.score = play->getGameScoreNum();
        // Makes Over the last step, so a later call for the same game writes nothing more.
        remember(end);
    }
    if (config_.replay != nullptr && replayAt_ < config_.replay->steps.size() &&
        config_.replay->steps[replayAt_].kind == GameRecord::Step::Over) {
        // Passes the Over step, leaving replayAt_ at the Continue that pressContinue expects. A
        // game is laid down as its drops, then Over, then Continue.
        ++replayAt_;
    }
}

// Looks ahead without moving replayAt_. It skips intents by the same rule as dropPiece, so both
// agree on the next step, and gives null once the record is used up.
const GameRecord::Step* AutoPlayer::nextReplayStep() const {
    size_t at = replayAt_;
    while (at < config_.replay->steps.size() &&
           config_.replay->steps[at].kind == GameRecord::Step::Move &&
           at + 1 < config_.replay->steps.size()) {
        ++at;
    }
    return at < config_.replay->steps.size() ? &config_.replay->steps[at] : nullptr;
}

bool AutoPlayer::pressContinue(P001* play, ComplateDialog* dialog) {
    // A negative value means this dialog has just been seen; the reading time is counted in game
    // time from here.
    if (dialogSeenAt_ < 0) {
        dialogSeenAt_ = harness_.now();
    }
    if (harness_.now() - dialogSeenAt_ < kReadScoreSeconds) {
        step();
        return true;
    }
    ZTLayerJsonEx* layout = dialog->getLayerJson();
    ZTButton* button =
        layout != nullptr ? layout->getSubButton(ComplateDialog::kContinueElement) : nullptr;
    if (button == nullptr) {
        return fail("the game-over dialog has no continue button");
    }
    if (config_.replay != nullptr) {
        // Checked before the tap, so a game that ends earlier than the recorded one is reported
        // while its dialog is still up.
        if (replayAt_ >= config_.replay->steps.size() ||
            config_.replay->steps[replayAt_].kind != GameRecord::Step::Continue) {
            return fail("the game ended where the replay goes on");
        }
        ++replayAt_;
    }
    // Score and best are taken before the tap, while the finished game is still the one on screen.
    current_.score = play->getGameScoreNum();
    current_.best = PUtils::getGameMaxScore();
    tap(button->getPositionWorld());
    advance(0.2f);
    // The dialog is looked up again first and its pointer used only if it is still a child, since
    // the tap may have removed it.
    if (childOf<ComplateDialog>(play) == dialog && !dialog->isClosing()) {
        return fail("continue on the game-over dialog did nothing");
    }
    GameRecord::Step s;
    s.kind = GameRecord::Step::Continue;
    s.score = current_.score;
    remember(s);
    // run counts finished games by the size of this list, so a game enters it only after continue
    // has worked.
    games_.push_back(current_);
    if (gameListener_) {
        gameListener_(int(games_.size()), current_);
    }
    // Drops and lines start from zero for the next game.
    current_ = GameLine();
    dialogSeenAt_ = -1;
    lastProgressFrame_ = frames_;
    return true;
}

// ---- The program's side -----------------------------------------------------------------------

namespace {

// A window a person can watch; the renderer's device goes with it while its context is current.
class WindowView : public engine::View {
public:
    explicit WindowView(std::unique_ptr<engine::backend::SdlView> view) : view_(std::move(view)) {
        engine::Director::getInstance()->getRenderer()->setDevice(view_->createRenderDevice());
    }
    ~WindowView() override {
        // The context is made current before the device is released, as the device's resources
        // belong to it. view_ is destroyed after this body, so the context still exists here.
        view_->makeCurrent();
        engine::Director::getInstance()->getRenderer()->setDevice(nullptr);
    }
    engine::Size getFrameSize() const override { return view_->getFrameSize(); }
    void swapBuffers() override { view_->swapBuffers(); }
    bool pollEvents() override { return view_->pollEvents(); }
    bool isOpen() const override { return view_->isOpen(); }
    void end() override { view_->end(); }
    void makeCurrent() override { view_->makeCurrent(); }

private:
    std::unique_ptr<engine::backend::SdlView> view_;
};

// One CSV line a frame: its phases from the timed view, with what else happened in it (a scene
// switch, nodes made, the saved game written, the drops so far), so a slow frame names its cause.
class FrameLog {
public:
    explicit FrameLog(const std::string& file) : out_(std::fopen(file.c_str(), "w")) {
        if (out_ == nullptr) {
            std::fprintf(stderr, "crumbvale: --frame-log %s: cannot write the file\n",
                         file.c_str());
        }
    }
    ~FrameLog() {
        if (view_ != nullptr) {
            // The listener writes to out_, so it is removed before the file is closed. The view
            // must therefore still exist when the log is destroyed.
            view_->setFrameListener(nullptr);
        }
        if (out_ != nullptr) {
            std::fclose(out_);
        }
    }
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;
    bool isOpen() const { return out_ != nullptr; }

    // Writes the header line and then one line a frame. The listener refers to this log and to the
    // player, so both have to outlive it.
    void attach(engine::testing::TimedView* view, const AutoPlayer& player) {
        if (view == nullptr) {
            std::fprintf(stderr, "crumbvale: --frame-log: no GL view to time\n");
            return;
        }
        view_ = view;
        std::fprintf(out_, "frame,wall_ms");
        // The phase columns follow the order of the Phase values, and the listener writes f.ms in
        // that order too; a column added to the header needs its value at the same place below.
        for (int p = 0; p < engine::testing::TimedView::kPhases; ++p) {
            std::fprintf(
                out_, ",%s_ms",
                engine::testing::TimedView::phaseName(engine::testing::TimedView::Phase(p)));
        }
        std::fprintf(out_,
                     ",between_ms,cpu_ms,engine_cpu_ms,draw_calls,uploads,upload_ms,"
                     "target_binds,pixel_reads,scene_switch,nodes_made,save,drops\n");
        const std::string saved = PUtils::getSavedPListPath();
        view_->setFrameListener([this, &player, saved](const engine::testing::TimedView::Frame& f) {
            std::fprintf(out_, "%lld,%.3f", f.index, f.wallMs);
            for (double ms : f.ms) {
                std::fprintf(out_, ",%.3f", ms);
            }
            // A save is queued for the writer's thread; pending at the frame's end means queued
            // in this frame (or still under way from the one before).
            const bool saving = engine::BackgroundFileWriter::getInstance()->isPending(saved);
            std::fprintf(out_, ",%.3f,%.3f,%.3f,%u,%u,%.3f,%u,%u,%d,%lld,%d,%d\n", f.betweenMs,
                         f.cpuMs, f.engineCpuMs, f.drawCalls, f.uploads, f.uploadMs, f.targetBinds,
                         f.pixelReads, f.sceneSwitched ? 1 : 0, f.nodesMade, saving ? 1 : 0,
                         player.totalDrops());
        });
    }

private:
    std::FILE* out_;
    engine::testing::TimedView* view_ = nullptr;
};

std::string makeFreshFolder() {
    // mkdtemp replaces the six X in place, so it needs a buffer it can write to. The empty string
    // reports failure, and the trailing slash lets file names be appended directly.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "crumbvale-bot-XXXXXX").string();
    if (mkdtemp(&pattern[0]) == nullptr) {
        return "";
    }
    return pattern + "/";
}

}  // namespace

// Runs a whole autoplay session and gives the exit status: 2 when the replay or frame log cannot
// be opened, 1 for a fault, a stalled probe or no data folder, 0 otherwise.
int runAutoPlay(const DesktopOptions& options, std::function<bool()> stopRequested) {
    // The last argument 0 keeps a driver the user has already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    GameRecord replay;
    if (!options.replay.empty()) {
        std::string why;
        if (!replay.load(options.replay, &why)) {
            std::fprintf(stderr, "crumbvale: --replay %s: %s\n", options.replay.c_str(),
                         why.c_str());
            return 2;
        }
    }
    std::unique_ptr<FrameLog> frameLog;
    if (!options.frameLog.empty()) {
        frameLog = std::make_unique<FrameLog>(options.frameLog);
        if (!frameLog->isOpen()) {
            return 2;
        }
    }
    // Each run starts as a first start, unless a data folder is given.
    std::string folder = options.dataDir;
    // Remembers that this run makes the folder itself; a folder given by the user is not deleted
    // at the end.
    const bool fresh = folder.empty();
    if (fresh) {
        folder = makeFreshFolder();
        if (folder.empty()) {
            std::fprintf(stderr, "crumbvale: cannot make a data folder\n");
            return 1;
        }
        engine::FileUtils::getInstance()->setWritablePath(folder);
    }
    AutoPlayer::Config config;
    config.games = options.autoplay;
    // A record's seed comes before one given on the command line, since a replay with another seed
    // would meet other pieces. With neither, the current time is used.
    config.seed = !options.replay.empty() ? replay.seed
                  : options.seeded        ? options.seed
                                          : long(std::time(nullptr));
    config.paced = options.window || options.realtime;
    config.verbose = options.verbose;
    // Points at the local record, which is declared before the player and so outlives it.
    config.replay = options.replay.empty() ? nullptr : &replay;
    config.recordFile = options.record;
    config.maxDrops = options.drops;
    config.stopRequested = std::move(stopRequested);
    // Seeded before the app is launched, so every random choice of the game follows from the seed.
    ZTUtils::setRandomSeed(config.seed);
    auto runTheme = std::make_unique<RunTheme>(options.theme);

    engine::testing::Harness::Options o;
    const int width = options.width > 0 ? options.width : kAutoplayWidth;
    const int height = options.height > 0 ? options.height : kAutoplayHeight;
    o.frameSize = engine::Size(float(width), float(height));
    o.designSize = o.frameSize;
    o.frameInterval = kFrameTime;
    if (options.window) {
        o.makeView = [](const engine::Size& size) -> std::unique_ptr<engine::View> {
            engine::backend::SdlViewOptions v;
            v.width = int(size.width);
            v.height = int(size.height);
            v.title = "Crumbvale (autoplay)";
            v.vsync = false;
            auto view = engine::backend::SdlView::create(v);
            if (!view) {
                return nullptr;
            }
            return std::make_unique<WindowView>(std::move(view));
        };
    }
    // A frame log times the frames on an offscreen view of its own.
    engine::testing::TimedView* timed = nullptr;
    // In a window run timed stays null, and FrameLog::attach then reports that there is no view to
    // time.
    if (!options.window && !options.frameLog.empty()) {
        o.makeView = engine::testing::TimedView::maker(&timed);
    }
    std::unique_ptr<engine::testing::GLHarness> gl;
    std::unique_ptr<engine::testing::Harness> windowed;
    // Just one of the two harnesses is made; the reference below hides which, and is dead once
    // they are reset at the end.
    if (o.makeView) {
        windowed = std::make_unique<engine::testing::Harness>(o);
    } else {
        gl = std::make_unique<engine::testing::GLHarness>(o);
    }
    engine::testing::Harness& harness = gl ? gl->harness() : *windowed;

    const auto wallStart = std::chrono::steady_clock::now();
    // In milliseconds. A recorded clock of 0 counts as none, and the run then starts at the
    // present time.
    const int64_t clockStart = !options.replay.empty() && replay.clock != 0
                                   ? replay.clock
                                   : int64_t(std::time(nullptr)) * 1000;
    config.clock = clockStart;
    // Game time drives the clock: 1.5 s of frames moves it by 1500 ms however long they took to
    // compute. That keeps time-dependent play the same in a replay.
    ZTUtils::setMillisecondClock([&harness, clockStart] {
        return clockStart + int64_t(std::llround(harness.now() * 1000));
    });
    host::setHost(std::make_unique<host::DesktopHost>(host::DesktopHost::Settings(),
                                                      [](const std::string&) {}));
    int status = 0;
    AutoPlayer player(harness, config);
    if (frameLog) {
        frameLog->attach(timed, player);
    }
    {
        AppDelegate delegate;
        engine::Application& app = engine::Application::getInstance();
        app.setDelegate(&delegate);
        app.launch();
        // One frame is run before the player takes over, to time the first picture; it is not part
        // of player.frames().
        harness.step();
        std::printf("autoplay: the splash's first frame %.0f ms after the program started\n",
                    msSinceStart());
        std::fflush(stdout);
        std::printf("crumbvale: autoplay, seed %ld, %s, %dx%d, data in %s\n", config.seed,
                    options.replay.empty() ? (std::to_string(config.games) + " games").c_str()
                                           : ("replaying " + options.replay).c_str(),
                    width, height, folder.c_str());
        player.setGameListener([](int game, const AutoPlayer::GameLine& line) {
            long rss = 0;
            long peak = 0;
            readMemory(&rss, &peak);
            std::printf(
                "game %d: score %d, drops %d, lines %d, best %d (rss %.1f MB, peak %.1f MB, %zu "
                "nodes)\n",
                game, line.score, line.drops, line.lines, line.best, double(rss) / 1024,
                double(peak) / 1024, engine::Node::getLiveCount());
            std::fflush(stdout);
        });
        if (options.probe) {
            const std::string found = player.probe();
            std::printf("probe: %s\n", found.empty() ? "stalled" : found.c_str());
            status = found.empty() ? 1 : 0;
        } else if (!player.run()) {
            std::fprintf(stderr, "crumbvale: autoplay fault: %s\n", player.error().c_str());
            status = 1;
        }
        app.enterBackground();
        // The delegate is a local of this block, so the application must let go of it before the
        // block ends.
        app.setDelegate(nullptr);
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    long long score = 0;
    int best = 0;
    int lines = 0;
    // Score, best and lines cover finished games, while totalDrops also includes the drops of a
    // game that was still going on.
    for (const AutoPlayer::GameLine& g : player.games()) {
        score += g.score;
        best = std::max(best, g.best);
        lines += g.lines;
    }
    const size_t played = player.games().size();
    long rss = 0;
    long peak = 0;
    readMemory(&rss, &peak);
    std::printf("autoplay: memory at the end: rss %.1f MB, peak %.1f MB, %zu nodes\n",
                double(rss) / 1024, double(peak) / 1024, engine::Node::getLiveCount());
    // With no finished game the mean is printed as 0.0 instead of dividing by zero.
    std::printf(
        "autoplay: %zu games, %d drops, %d lines, mean score %.1f, best %d; %lld frames "
        "(%.1f s of game time) in %.2f s%s\n",
        played, player.totalDrops(), lines, played > 0 ? double(score) / double(played) : 0.0, best,
        player.frames(), harness.now(), wall,
        !options.replay.empty() && status == 0 ? "; the replay matched every drop" : "");
    // The order of this teardown matters. The frame log goes first because it detaches from a view
    // the harness owns, and the clock is unset before the harness because its function holds a
    // reference to it.
    frameLog.reset();
    runTheme.reset();
    ZTUtils::setMillisecondClock(nullptr);
    host::setHost(nullptr);
    gl.reset();
    windowed.reset();
    engine::AutoreleasePool::getInstance().clear();
    if (fresh) {
        // A folder that cannot be removed does not change the exit status.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    return status;
}
