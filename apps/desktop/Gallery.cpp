/*
 * Plays the whole game without a person and writes one half-size PNG for each of eleven screens.
 * The entry function at the end sets up a temporary data folder, a fixed seed and clock, a harness
 * and a host, launches the app, and hands control to a class that owns the bot. The bot plays
 * until its stop test sees a greeting panel or a screen still to be pictured; then the class takes
 * the picture with its own touches and lets the bot carry on. Flags for the screens already
 * written steer both the stop test and the end of the loop. Set-up must come before launch, and
 * the clock, host and delegate are taken away before the objects they use are destroyed.
 */
#include "Gallery.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "AutoPlayer.h"
#include "ComplateDialog.h"
#include "DesktopOptions.h"
#include "GameState.h"
#include "MapHandle.h"
#include "P001.h"
#include "PUtils.h"
#include "PuzzleLayer.h"
#include "PuzzleSprite.h"
#include "SettingDialog.h"
#include "ThemeLayer.h"
#include "backend/testing/GLHarness.h"
#include "backend/testing/Harness.h"
#include "config/ZTLayerJsonEx.h"
#include "engine/base/Application.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"
#include "engine/data/FileUtils.h"
#include "engine/image/Image.h"
#include "host/DesktopHost.h"
#include "zt/ZTButton.h"
#include "zt/ZTSprite.h"
#include "zt/ZTUtils.h"

using engine::Vec2;

namespace {

// Shared with the bot, since both step the same harness. It is also the harness's frame interval,
// so dividing a wait in seconds by it gives a number of steps.
constexpr float kFrameTime = AutoPlayer::kFrameTime;
// Its first game shows the one-move hint, which a good player seldom meets.
constexpr long kDefaultSeed = 10;
// A fixed wall clock: the same pictures on every run.
constexpr int64_t kClockStart = 1798200000000;
// The play picture waits for a board with this many blocks on it.
constexpr int kPlayBlocks = 14;
// Stored before the game after a record: a player with a best the bot does not reach.
constexpr int kSeasonedBest = 2500;
// Games played without reaching every screen before the gallery gives up.
constexpr int kMostGames = 8;
constexpr int kDragMoves = AutoPlayer::kDragMoves;
// Waits before a picture: the tutorial finger in mid-loop, a dialog zoomed in, the theme panel
// up, a held piece grown to board size, the flash of a clear half grown, the game-over
// count-up done.
constexpr float kGuideWait = 1.2f;
constexpr float kDialogWait = 0.7f;
constexpr float kPanelWait = 0.8f;
constexpr float kHoldWait = 0.3f;
constexpr float kMidClearWait = 0.25f;
constexpr float kHintWait = 0.3f;
constexpr float kScoreWait = 2.6f;
// How far off its cells (in cells, up and right) the held piece hangs: under half a cell, so
// the preview stays on the cells it will land on.
constexpr float kHeldOffCell = 0.3f;
// The theme panel's back arrow takes a tap a little right of its middle.
const Vec2 kBackTapOffset(20, 0);

// In the order a new player meets them.
enum Screen {
    // The three tutorial values must start here and stay consecutive, because due() adds the game
    // state type to this one. kNone equals the count, so it must not be used as an index into
    // taken_ or kScreenNames.
    kTutorial1,
    kTutorial2,
    kTutorial3,
    kPlay,
    kPause,
    kThemes,
    kHeld,
    kClear,
    kHint,
    kOverRecord,
    kOver,
    kScreenCount,
    kNone = kScreenCount
};
// Indexed by Screen, so the order must match the enum. The names end up in the picture file names
// and in the error messages.
const char* const kScreenNames[kScreenCount] = {"tutorial1", "tutorial2",   "tutorial3", "play",
                                                "pause",     "themes",      "held",      "clear",
                                                "hint",      "over-record", "over"};

// Looks at direct children only, not deeper, and returns the first one of type T or a null
// pointer.
template <typename T>
T* childOf(engine::Node* parent) {
    for (engine::Node* child : parent->getChildren()) {
        if (T* found = dynamic_cast<T*>(child)) {
            return found;
        }
    }
    return nullptr;
}

// A node's position is given in its parent's space, so it is the parent that converts it. The node
// must have a parent.
Vec2 worldOf(engine::Node* node) {
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

// True for an empty list, which is why due() tests for an empty tray separately.
bool settled(const std::vector<PuzzleLayer*>& pieces) {
    for (PuzzleLayer* piece : pieces) {
        if (piece->getNumberOfRunningActions() > 0) {
            return false;
        }
    }
    return true;
}

// Keeps the tray's order, one shape for each piece, so that the piece index in a chosen move can
// be used directly on the tray.
std::vector<BotBoard::Shape> shapesOf(const std::vector<PuzzleLayer*>& tray) {
    std::vector<BotBoard::Shape> shapes;
    for (PuzzleLayer* piece : tray) {
        shapes.push_back(AutoPlayer::shapeOf(piece));
    }
    return shapes;
}

// Each pixel the mean of a 2 x 2 block; a screen has no see-through pixels.
bool saveHalfSize(const engine::Image& frame, const std::string& file) {
    // Integer division drops the last column or row of an odd size: 1081 pixels across give 540.
    // The stride below still has to use the full width, or every row after the first would be read
    // from the wrong place.
    const int width = frame.getWidth() / 2;
    const int height = frame.getHeight() / 2;
    const size_t stride = size_t(frame.getWidth()) * 4;
    const uint8_t* in = frame.getData();
    std::vector<uint8_t> out(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = in + size_t(2 * y) * stride + size_t(2 * x) * 4;
            uint8_t* q = &out[(size_t(y) * size_t(width) + size_t(x)) * 4];
            for (int c = 0; c < 3; ++c) {
                // Adding 2 before dividing by 4 rounds to the nearest value: 10, 11, 11 and 11 sum
                // to 43, and 45 / 4 gives 11, where 43 / 4 would give 10.
                q[c] = uint8_t((p[c] + p[c + 4] + p[stride + c] + p[stride + c + 4] + 2) / 4);
            }
            q[3] = 255;
        }
    }
    engine::Image half;
    return half.initWithRawData(out.data(), width, height) && half.saveToFile(file);
}

// The bot plays; whenever the scene stands at a screen without a picture yet, the bot stops
// and the gallery takes it (and the screens that open from it) with a player's touches.
class Gallery {
public:
    Gallery(engine::testing::GLHarness& gl, long seed, std::string prefix,
            std::function<bool()> stopRequested)
        : gl_(gl),
          harness_(gl.harness()),
          prefix_(std::move(prefix)),
          stopRequested_(std::move(stopRequested)),
          bot_(harness_, botConfig(seed)) {
        bot_.setGameListener([](int game, const AutoPlayer::GameLine& line) {
            std::printf("gallery: game %d: score %d, best %d\n", game, line.score, line.best);
        });
    }

    // Each call to the bot's run() picks up from where the scene stands. It comes back true both
    // when the stop test fired and when its games are used up, so the loop works out which by
    // asking the same questions again.
    bool run() {
        while (written_ < kScreenCount) {
            if (!bot_.run()) {
                return fail("the bot: " + bot_.error());
            }
            if (stopRequested_ && stopRequested_()) {
                return fail("interrupted");
            }
            // The greeting is dealt with before due(), because due() names no screen while the
            // theme panel is up.
            if (greeted()) {
                if (!closeGreeting()) {
                    return false;
                }
                continue;
            }
            const Screen screen = due();
            // Nobody interrupted, no greeting is up and no screen is due, so the bot stopped
            // because it had played all its games.
            if (screen == kNone) {
                return fail("after " + std::to_string(bot_.games().size()) +
                            " games, no picture of " + missing());
            }
            if (!shoot(screen)) {
                return false;
            }
        }
        return true;
    }

    const std::string& error() const { return error_; }
    int written() const { return written_; }

private:
    AutoPlayer::Config botConfig(long seed) {
        AutoPlayer::Config config;
        config.games = kMostGames;
        config.seed = seed;
        config.clock = kClockStart;
        // Captures this, so the Gallery must stay in place while the bot runs. Because due() skips
        // screens already taken, the bot is not stopped twice for the same one.
        config.stopRequested = [this] {
            return (stopRequested_ && stopRequested_()) || greeted() || due() != kNone;
        };
        return config;
    }

    // A first start greets the player with the theme panel over the tutorial.
    bool greeted() const {
        P001* play = AutoPlayer::findPlayScene();
        ThemeLayer* panel = play != nullptr ? play->getGameThemeLayer() : nullptr;
        return panel != nullptr && play->getState() != nullptr &&
               play->getState()->getGameStateType() != GameState::kTypeNormal &&
               !panel->isAtHiddenPosition();
    }

    // As a player does: wait for the panel to stand, then its back arrow.
    bool closeGreeting() {
        ThemeLayer* panel = AutoPlayer::findPlayScene()->getGameThemeLayer();
        // Steps at most kPanelWait seconds and leaves early once the panel stands. The check after
        // the loop tells an arrival from a timeout.
        for (int i = 0; i < int(kPanelWait / kFrameTime) && !panel->isAtShownPosition(); ++i) {
            harness_.step();
        }
        if (!panel->isAtShownPosition() || panel->getBackButton() == nullptr) {
            return fail("the theme panel that greets a first start did not come up");
        }
        return closePanel(panel);
    }

    // Used both for the greeting and after the theme picture. Success means the panel is fully
    // hidden again, which due() requires before it names a tutorial or play screen.
    bool closePanel(ThemeLayer* panel) {
        harness_.tap(panel->getBackButton()->getPositionWorld() + kBackTapOffset);
        harness_.advance(kPanelWait);
        return panel->isAtHiddenPosition() || fail("the theme panel's back arrow left it up");
    }

    // The screen the scene stands at now that has no picture yet.
    Screen due() const {
        P001* play = AutoPlayer::findPlayScene();
        if (play == nullptr || play->getState() == nullptr) {
            return kNone;
        }
        // A game-over dialog settles the answer whatever else is on the scene. Once its picture is
        // taken, or while it is closing, the result is kNone and the bot can move on to the next
        // game.
        if (ComplateDialog* dialog = childOf<ComplateDialog>(play)) {
            const Screen over = play->getIsNewRecord() ? kOverRecord : kOver;
            return !dialog->isClosing() && !taken_[over] ? over : kNone;
        }
        ThemeLayer* panel = play->getGameThemeLayer();
        // While the scene is disabled or the theme panel is in view, a picture would catch a
        // transition.
        if (!play->isEnabled() || (panel != nullptr && !panel->isAtHiddenPosition())) {
            return kNone;
        }
        GameState* state = play->getState();
        const int type = state->getGameStateType();
        if (type != GameState::kTypeNormal) {
            auto* piece = dynamic_cast<PuzzleLayer*>(
                play->getLayerJsonDay()->getChildByName(GameState::kNoviceBlockName));
            // The first two stages point the way with a guide.
            const bool guided =
                type == GameState::kTypeNoviceThree || state->getGuideLayer() != nullptr;
            // Type 0 gives kTutorial1, type 1 gives kTutorial2 and type 2 gives kTutorial3. The
            // normal type has been ruled out by the test above.
            const Screen stage = Screen(kTutorial1 + type);
            const bool ready = piece != nullptr && piece->isVisible() && piece->isMoveAble() &&
                               settled({piece}) && guided;
            return ready && !taken_[stage] ? stage : kNone;
        }
        const std::vector<PuzzleLayer*> tray = play->getPuzzleVector();
        // Waits until the pieces have stopped moving and the score has finished counting, so the
        // picture shows a board at rest.
        if (tray.empty() || !settled(tray) ||
            play->getActionByTag(P001::kScoreCountUpTag) != nullptr) {
            return kNone;
        }
        // The hint's markers are the only children of the board's background.
        PuzzleSprite* boardBack = play->getMapBackground();
        if (boardBack != nullptr && boardBack->getChildrenCount() > 0) {
            // With the markers showing, no other screen is due, so they do not turn up in the play
            // or held pictures.
            return taken_[kHint] ? kNone : kHint;
        }
        const BotBoard board = AutoPlayer::readBoard();
        if (!taken_[kPlay]) {
            // Occupied cells are all cells less the free ones. With 13 blocks the bot plays on;
            // with 14 the picture is due. Until it is taken, the held piece is not considered
            // either.
            const int blocks = BotBoard::kSize * BotBoard::kSize - board.freeCells();
            return blocks >= kPlayBlocks ? kPlay : kNone;
        }
        // Only a move that completes at least one line will do, since the same drag also has to
        // produce the clear picture.
        if (!taken_[kHeld] && board.chooseMove(shapesOf(tray)).lines > 0) {
            return kHeld;
        }
        return kNone;
    }

    bool shoot(Screen screen) {
        P001* play = AutoPlayer::findPlayScene();
        switch (screen) {
            case kTutorial1:
            case kTutorial2:
            case kTutorial3:
                harness_.advance(kGuideWait);
                return save(screen);
            case kPlay:
                return save(kPlay) && shootPauseAndThemes(play);
            case kHeld:
                return shootHeldAndClear(play);
            case kHint:
                harness_.advance(kHintWait);
                return save(kHint);
            case kOverRecord:
            case kOver:
                harness_.advance(kScoreWait);
                if (!save(screen)) {
                    return false;
                }
                if (screen == kOverRecord) {
                    // Raises the stored best so that a later game can end without a new record,
                    // which the kOver picture needs.
                    PUtils::saveGameMaxScore(kSeasonedBest);
                }
                return true;
            default:
                // due() never returns kPause, kThemes or kClear, as they are taken on the way from
                // kPlay and kHeld. kNone is filtered out in run(), so the name lookup stays within
                // the array.
                return fail(std::string("no way to ") + kScreenNames[screen]);
        }
    }

    // The pause button of the look on screen, then the dialog's theme button, then back.
    bool shootPauseAndThemes(P001* play) {
        // The day and night looks have separate layouts, each with its own pause button, so the
        // tap has to aim at the one in use.
        const bool day = PUtils::getGameTheme() == int(GameTheme::Day);
        ZTLayerJsonEx* layout = day ? play->getLayerJsonDay() : play->getLayerJsonNight();
        ZTButton* pause = layout != nullptr ? layout->getSubButton("pause") : nullptr;
        if (pause == nullptr) {
            return fail("the play scene has no pause button");
        }
        harness_.tap(worldOf(pause));
        harness_.advance(kDialogWait);
        SettingDialog* dialog = childOf<SettingDialog>(play);
        if (dialog == nullptr || dialog->getLayerJson() == nullptr) {
            return fail("the pause button opened no pause dialog");
        }
        if (!save(kPause)) {
            return false;
        }
        engine::Node* themes = dialog->getLayerJson()->getSubNode(SettingDialog::kThemeElement);
        if (themes == nullptr) {
            return fail("the pause dialog has no theme button");
        }
        harness_.tap(worldOf(themes));
        harness_.advance(kPanelWait);
        ThemeLayer* panel = play->getGameThemeLayer();
        if (panel == nullptr || !panel->isAtShownPosition() || panel->getBackButton() == nullptr) {
            return fail("the theme button brought up no theme panel");
        }
        if (!save(kThemes)) {
            return false;
        }
        return closePanel(panel);
    }

    // The bot's clearing move made by hand: held over its cells, then let go.
    bool shootHeldAndClear(P001* play) {
        const std::vector<PuzzleLayer*> tray = play->getPuzzleVector();
        // No frame has run since due() looked at the board and tray, so this chooses from the same
        // position that was found to clear a line.
        const BotBoard::Move move = AutoPlayer::readBoard().chooseMove(shapesOf(tray));
        PuzzleLayer* piece = tray[size_t(move.piece)];
        // Keeps the piece alive after the game lets go of it. Its address is compared with the
        // tray below, and a freed address could be reused by a new piece.
        const engine::RefPtr<PuzzleLayer> keep(piece);
        const Vec2 from = AutoPlayer::grabPoint(piece);
        const Vec2 to = AutoPlayer::fingerFor(play, move.anchor);
        // Held a little off its cells, so the preview shows beneath it.
        MapHandle* board = MapHandle::getInstance();
        // The distance between two neighbouring cell centres gives the cell size in world units.
        // If it were 80, the piece would hang 24 to the right of and 24 above its target.
        const float cell = board->getCenterWorldPosFromTileCoordinate(CellCoord(1, 0)).x -
                           board->getCenterWorldPosFromTileCoordinate(CellCoord(0, 0)).x;
        const Vec2 held = to + Vec2(kHeldOffCell, kHeldOffCell) * cell;
        harness_.touchDown(0, from);
        harness_.step();
        for (int i = 1; i <= kDragMoves; ++i) {
            // The fraction runs from 1 / kDragMoves to exactly 1, so the last move ends on the
            // held point.
            harness_.touchMove(0, from + (held - from) * (float(i) / kDragMoves));
            harness_.step();
        }
        harness_.advance(kHoldWait);
        if (!save(kHeld)) {
            return false;
        }
        // The finger goes to the exact spot and a frame passes before it lifts, so the drop is
        // made from there and not from the offset position.
        harness_.touchMove(0, to);
        harness_.step();
        harness_.touchUp(0, to);
        harness_.advance(kMidClearWait);
        // An accepted piece leaves the tray, so finding it still there means the drop was turned
        // down.
        for (PuzzleLayer* left : play->getPuzzleVector()) {
            if (left == piece) {
                return fail("the game refused the bot's clearing move");
            }
        }
        return save(kClear);
    }

    bool save(Screen screen) {
        std::unique_ptr<engine::Image> frame = gl_.grabFrame();
        const std::string file = prefix_ + kScreenNames[screen] + ".png";
        if (frame == nullptr || !saveHalfSize(*frame, file)) {
            return fail("could not write " + file);
        }
        // Marked only after the file is written. Each screen is saved once, so written_ reaches
        // kScreenCount exactly when no flag is left unset.
        taken_[screen] = true;
        ++written_;
        std::printf("gallery: %s\n", file.c_str());
        std::fflush(stdout);
        return true;
    }

    std::string missing() const {
        std::string names;
        for (int i = 0; i < kScreenCount; ++i) {
            // Puts a comma before every name but the first: with two screens left the result is
            // "hint, over".
            names += taken_[i] ? "" : std::string(names.empty() ? "" : ", ") + kScreenNames[i];
        }
        return names;
    }

    // Always returns false, so a caller can record the reason and return in one statement.
    bool fail(const std::string& why) {
        error_ = why;
        return false;
    }

    engine::testing::GLHarness& gl_;
    // Must be declared before bot_, which is built from it: members are initialised in the order
    // of declaration.
    engine::testing::Harness& harness_;
    std::string prefix_;
    std::function<bool()> stopRequested_;
    AutoPlayer bot_;
    bool taken_[kScreenCount] = {};
    int written_ = 0;
    std::string error_;
};

// Both sides must match a named screen. An unlisted size such as 700 x 900 becomes "700x900".
std::string sizeName(int width, int height) {
    for (const NamedScreen& screen : desktopNamedScreens()) {
        if (screen.width == width && screen.height == height) {
            return screen.name;
        }
    }
    return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

int runGallery(const DesktopOptions& options, std::function<bool()> stopRequested) {
    // The final 0 leaves a driver already set in the environment as it is.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::error_code failed;
    std::filesystem::create_directories(options.gallery, failed);
    std::string data =
        (std::filesystem::temp_directory_path() / "crumbvale-gallery-XXXXXX").string();
    // mkdtemp replaces the six X characters inside the string itself, so data holds the real path
    // from here on.
    if (failed || mkdtemp(&data[0]) == nullptr) {
        std::fprintf(stderr, "crumbvale: cannot make the folder %s or a data folder\n",
                     options.gallery.c_str());
        return 1;
    }
    // A first start: the tutorial comes first.
    engine::FileUtils::getInstance()->setWritablePath(data + "/");
    const long seed = options.seeded ? options.seed : kDefaultSeed;
    ZTUtils::setRandomSeed(seed);
    const std::string look = options.theme.empty() ? "day" : options.theme;
    PUtils::setGameTheme(look == "night" ? GameTheme::Night : GameTheme::Day);

    // Each side falls back on its own: a width of 720 with no height gives 720 x 1920.
    const int width = options.width > 0 ? options.width : DEFAULT_FRAME_WIDTH;
    const int height = options.height > 0 ? options.height : DEFAULT_FRAME_HEIGHT;
    engine::testing::Harness::Options o;
    o.frameSize = engine::Size(float(width), float(height));
    o.designSize = o.frameSize;
    o.frameInterval = kFrameTime;
    int status = 0;
    {
        engine::testing::GLHarness gl(o);
        engine::testing::Harness& harness = gl.harness();
        // The game's time follows the harness, not the real clock: half a second in, it reads
        // kClockStart + 500. The lambda refers to the harness, so it must be removed before this
        // block ends.
        ZTUtils::setMillisecondClock(
            [&harness] { return kClockStart + int64_t(std::llround(harness.now() * 1000)); });
        host::setHost(std::make_unique<host::DesktopHost>(host::DesktopHost::Settings(),
                                                          [](const std::string&) {}));
        const std::string prefix =
            (std::filesystem::path(options.gallery) / (sizeName(width, height) + "-" + look + "-"))
                .string();
        Gallery gallery(gl, seed, prefix, std::move(stopRequested));
        AppDelegate delegate;
        engine::Application& app = engine::Application::getInstance();
        app.setDelegate(&delegate);
        app.launch();
        harness.step();
        if (!gl.hasGL()) {
            std::fprintf(stderr, "crumbvale: the gallery needs GL, and none could be made\n");
            status = 1;
        } else if (!gallery.run()) {
            std::fprintf(stderr, "crumbvale: gallery: %s\n", gallery.error().c_str());
            status = 1;
        }
        std::printf("gallery: %d of %d screens at %dx%d in the %s look, seed %ld\n",
                    gallery.written(), int(kScreenCount), width, height, look.c_str(), seed);
        // The app goes to the background while its delegate is still attached, after a failed run
        // as well. Then the delegate, clock and host are detached, as the first two point at
        // objects local to this block.
        app.enterBackground();
        app.setDelegate(nullptr);
        ZTUtils::setMillisecondClock(nullptr);
        host::setHost(nullptr);
    }
    // Runs once the harness is gone and before the data folder is removed. The removal's error
    // code is ignored, so it does not change the exit status.
    engine::AutoreleasePool::getInstance().clear();
    std::filesystem::remove_all(data, failed);
    return status;
}
