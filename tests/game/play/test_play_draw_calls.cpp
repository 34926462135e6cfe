// What one frame of play costs the GL driver, counted by the renderer on the real play scene:
// blocks on the board, a full tray, then a piece held over the board with its hint shadows, in
// both looks and after a switch of the look. The pictures drawn together come from the look's
// atlas, so the whole frame takes a handful of draw calls.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PlayTestWorld.h"
#include "ThemeItem.h"
#include "ThemeLayer.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/events/EventDispatcher.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "zt/ZTScrollItem.h"
#include "zt/ZTSprite.h"
#include "zt/ZTVScrollLayer.h"

namespace {

constexpr uint32_t kMaxDrawCalls = 6;
constexpr int kSettleFrames = 90;  // the scene's entry and the tray's arrival
constexpr int kDayRow = 0;         // rows of the theme panel
constexpr int kNightRow = 1;

const std::vector<std::string> kBoard = {
    "1234.56.", "2.345...", "..12..34", "5.......", "........", "61......", "2..34...", "456.1234",
};

struct LookCase {
    const char* name;
    GameTheme look;
};

void PrintTo(const LookCase& c, std::ostream* os) {
    *os << c.name;
}

// Shown sprites that show the placeholder instead of their picture (the theme panel parked out
// of view holds none).
void collectPlaceholders(engine::Node* node, std::vector<std::string>* out) {
    auto* panel = dynamic_cast<ThemeLayer*>(node);
    if (!node->isVisible() || (panel != nullptr && panel->isAtHiddenPosition())) {
        return;
    }
    auto* sprite = dynamic_cast<ZTSprite*>(node);
    if (sprite != nullptr && sprite->getTexture() != nullptr &&
        sprite->getTexture()->getPath().find(ZTSprite::kPlaceholderFile) != std::string::npos) {
        out->push_back(sprite->getName() + " " + sprite->getSpriteFileName());
    }
    for (engine::Node* child : node->getChildren()) {
        collectPlaceholders(child, out);
    }
}

class PlayDrawCalls : public PlayWorld, public ::testing::WithParamInterface<LookCase> {
protected:
    PlayDrawCalls() : PlayWorld(true) {}

    void SetUp() override {
        PlayWorld::SetUp();
        if (!gl->hasGL()) {
            GTEST_SKIP() << "no GL context on this machine";
        }
        completeTutorial();
        PUtils::setGameTheme(GetParam().look);
    }

    const engine::RenderStats& lastFrame() const { return gl->renderer()->getStats(); }

    // Board cells whose hint shows the held piece's own picture, as its blocks do.
    int hintsShowing(PuzzleLayer* piece) const {
        engine::RefPtr<engine::SpriteFrame> picture = piece->getBlocks().front()->getSpriteFrame();
        int hints = 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const PuzzleSprite* cell = MapHandle::getInstance()->getTiledMapSpriteFromCoord(
                    CellCoord(static_cast<float>(x), static_cast<float>(y)));
                hints += cell != nullptr && cell->isVisible() && cell->isFrameDisplayed(picture);
            }
        }
        return hints;
    }

    static bool isDay() { return PUtils::getGameTheme() == static_cast<int>(GameTheme::Day); }

    // Textures of a look's folder the cache still holds, one line each.
    static std::vector<std::string> cachedPicturesOf(bool dayLook) {
        const std::string folder = dayLook ? "/game/icon_day/" : "/game/icon_night/";
        std::vector<std::string> found;
        std::istringstream info(engine::TextureCache::getInstance().getCachedTextureInfo());
        for (std::string line; std::getline(info, line);) {
            if (line.find(folder) != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }

    // Picks the other look on the theme panel, as a tap on its row does.
    void switchTheLook() {
        ThemeLayer* panel = play->getGameThemeLayer();
        const int row = isDay() ? kNightRow : kDayRow;
        auto* item =
            dynamic_cast<ThemeItem*>(panel->getItemScroll()->getItem(row)->getContentNode());
        ASSERT_NE(item, nullptr);
        panel->pickItem(item);
        harness.step(kSettleFrames);
    }

    void expectACheapFrame(const char* when) {
        SCOPED_TRACE(when);
        std::vector<std::string> placeholders;
        collectPlaceholders(scene, &placeholders);
        EXPECT_EQ(placeholders, std::vector<std::string>());
        EXPECT_LE(lastFrame().drawCalls, kMaxDrawCalls);
        EXPECT_GT(lastFrame().quads - lastFrame().culledQuads, 40u) << "the board really drew";
    }

    // Holds the first tray piece over the middle of the board, where its hints show.
    // Holds the first tray piece over the board, at the first cell (row by row) where it would
    // fit, so that its hints show; the finger keeps moving a little.
    void holdAPiece() {
        PuzzleLayer* piece = play->getPuzzleVector().front();
        harness.touchDown(0, grabPoint(piece));
        harness.step(2);
        for (int cell = 0; cell < 64; ++cell) {
            const CellCoord at(static_cast<float>(cell % 8), static_cast<float>(cell / 8));
            harness.touchMove(0, fingerFor(at));
            harness.step(1);
            if (piece->isPushIntoScene()) {
                harness.touchMove(0, fingerFor(at) + engine::Vec2(2, 0));
                harness.step(1);
                return;
            }
        }
        ADD_FAILURE() << "the held piece fits nowhere";
    }
};

TEST_P(PlayDrawCalls, AFrameInPlayTakesAtMostSixDrawCalls) {
    start();
    setBoard(kBoard);
    harness.step(kSettleFrames);
    ASSERT_EQ(play->getPuzzleVector().size(), 3u);
    expectACheapFrame("a full tray");
    holdAPiece();
    expectACheapFrame("a piece held over the board");
    PuzzleLayer* held = play->getPuzzleVector().front();
    EXPECT_EQ(hintsShowing(held), static_cast<int>(held->getBlocks().size()));
}

// Only the look in use keeps its pictures: the hidden layout's go at once, and after a switch the
// old look's go once nothing shows them, while the new look draws from its atlas.
TEST_P(PlayDrawCalls, OnlyTheLookInUseKeepsItsPicturesAndASwitchStaysCheap) {
    start();
    setBoard(kBoard);
    harness.step(kSettleFrames);
    EXPECT_EQ(cachedPicturesOf(!isDay()), std::vector<std::string>());
    EXPECT_FALSE(cachedPicturesOf(isDay()).empty());

    switchTheLook();
    EXPECT_EQ(cachedPicturesOf(!isDay()), std::vector<std::string>());
    expectACheapFrame("after a switch");
    switchTheLook();
    EXPECT_EQ(cachedPicturesOf(!isDay()), std::vector<std::string>());
    expectACheapFrame("after switching back");
    holdAPiece();
    expectACheapFrame("a piece held after switching back");
}

// A damaged atlas (here one in front of the shipped one) costs draw calls, not pictures: every
// picture then comes from its own file, and a log line says why.
TEST_P(PlayDrawCalls, ABrokenAtlasLeavesEveryPictureToItsOwnFile) {
    const std::string front = environment.folder() + "front/";
    const std::string atlas = PUtils::getThemeAtlasFile(PUtils::getGameTheme());
    std::filesystem::create_directories(std::filesystem::path(front + atlas).parent_path());
    std::ofstream(front + atlas) << "<plist><dict><key>frames</key><dict><key>game/icon";
    engine::FileUtils::getInstance()->addSearchPath(front, true);
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();  // atlases of earlier tests
    std::vector<std::string> warnings;
    engine::setLogSink(
        [&warnings](engine::LogPriority priority, const std::string&, const std::string& text) {
            if (priority >= engine::LogPriority::Warn) {
                warnings.push_back(text);
            }
        });

    start();
    setBoard(kBoard);
    harness.step(kSettleFrames);
    holdAPiece();
    engine::setLogSink(nullptr);
    EXPECT_EQ(engine::SpriteFrameCache::getInstance().getPictureFrameCount(), 0u);
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [&atlas](const std::string& w) {
        return w.find(atlas) != std::string::npos;
    })) << ::testing::PrintToString(warnings);
    std::vector<std::string> placeholders;
    collectPlaceholders(scene, &placeholders);
    EXPECT_EQ(placeholders, std::vector<std::string>());
    EXPECT_GT(lastFrame().drawCalls, kMaxDrawCalls) << "one texture a picture";
    EXPECT_GT(lastFrame().quads - lastFrame().culledQuads, 40u);
}

INSTANTIATE_TEST_SUITE_P(BothLooks, PlayDrawCalls,
                         ::testing::Values(LookCase{"day", GameTheme::Day},
                                           LookCase{"night", GameTheme::Night}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
