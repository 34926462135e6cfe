// Sprite-sheet property lists into sprite frames, and sprites drawn from them: rotated frames come
// out upright, trimmed frames sit at their offset inside the untrimmed size, flips mirror,
// colour and opacity tint. Drawn on the offscreen GL context where pixels matter.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "backend/testing/PixelTest.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/drawables/Sprite.h"
#include "engine/image/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::PixelTestOn;

const Color4B RED(255, 0, 0, 255), YELLOW(255, 255, 0, 255), GREEN(0, 255, 0, 255),
    BLUE(0, 0, 255, 255), WHITE(255, 255, 255, 255), BLACK(0, 0, 0, 255);

// The sheet's picture, 6 x 4 texels, top row first:
//   r b . . r .      plain.png: 2 x 2 at (0,0): red, blue over white, white
//   w w . . y .      turned.png: a 2 x 1 picture "red yellow" stored turned clockwise at (4,0)
//   g g . . . .      trim.png: 2 x 2 green at (0,2), trimmed from 4 x 4, offset (1,-1)
//   g g . . . .
void writeSheetPicture(const std::string& path) {
    // Row 0 is the top row, as in the drawing above; the pixel checks later in the file count y
    // from the bottom.
    Image picture(6, 4);
    picture.setPixel(0, 0, RED);
    picture.setPixel(1, 0, BLUE);
    picture.setPixel(0, 1, WHITE);
    picture.setPixel(1, 1, WHITE);
    // Turned clockwise, the left texel ends up on top, so red lies over yellow in a column one
    // wide and two high. The sheets still give this frame's size as 2 x 1, its size before the
    // turn.
    picture.setPixel(4, 0, RED);
    picture.setPixel(4, 1, YELLOW);
    for (int y = 2; y < 4; ++y) {
        for (int x = 0; x < 2; ++x) {
            picture.setPixel(x, y, GREEN);
        }
    }
    // In a helper, ASSERT_TRUE records the failure and returns from the helper only, and it needs
    // a void return type. The caller goes on.
    ASSERT_TRUE(picture.saveToFile(path));
}

// Joins name and body into the XML without escaping, so a name must not contain characters such as
// & or <, and body must be well-formed XML already.
std::string frameEntry(const std::string& name, const std::string& body) {
    return "<key>" + name + "</key><dict>" + body + "</dict>";
}

// An empty texture leaves the textureFileName key out altogether instead of writing an empty
// string, which is how the format 0 sheet gets its picture from the plist's own name.
std::string sheetText(int format, const std::string& frames, const std::string& texture) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>frames</key><dict>" +
           frames + "</dict><key>metadata</key><dict><key>format</key><integer>" +
           std::to_string(format) + "</integer>" +
           (texture.empty() ? std::string()
                            : "<key>textureFileName</key><string>" + texture + "</string>") +
           "</dict></dict></plist>\n";
}

// Works on real files in a temporary directory and on process-wide objects: the file search path,
// the frame and texture caches, and the log sink. Whatever SetUp changes there, TearDown has to
// put back, or it would leak into the next test.
class SpriteFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's files.
        // Tests within one process use the same name in turn, which works because TearDown deletes
        // the directory.
        dir = fs::path(::testing::TempDir()) / ("sprite_frames_" + std::to_string(getpid()));
        fs::create_directories(dir / "sheets");
        writeSheetPicture((dir / "sheets" / "atlas.png").string());
        // Lets tests name files relative to the directory, such as "sheets/format2.plist".
        FileUtils::getInstance()->addSearchPath(dir.string());
        // The sink holds a pointer to this fixture and must be removed before the fixture is
        // destroyed. Only warnings and worse are kept, so ordinary log lines do not upset the
        // checks for an empty list.
        setLogSink([this](LogPriority priority, const std::string& tag, const std::string& text) {
            if (priority >= LogPriority::Warn) {
                warnings.push_back(tag + ": " + text);
            }
        });
    }
    void TearDown() override {
        // Frames refer to textures, so the frames go first, then the texture cache, then the
        // pooled objects. The sink is cleared only after that, so a warning logged during this
        // clean-up still reaches a living fixture.
        SpriteFrameCache::getInstance().removeSpriteFrames();
        TextureCache::getInstance().removeAllTextures();
        AutoreleasePool::getInstance().clear();
        setLogSink(nullptr);
        FileUtils::destroyInstance();
        fs::remove_all(dir);
    }

    void write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and can be loaded straight away.
        std::ofstream((dir / name).string()) << text;
    }

    // Format 2 (frame, offset, rotated, sourceSize), the texture named in the metadata.
    void writeFormat2Sheet() {
        // The frames match the picture drawn above. The turned frame's rectangle {{4,0},{2,1}}
        // stands for the texels (4,0) and (4,1), because width and height are given unturned.
        write("sheets/format2.plist",
              sheetText(2,
                        frameEntry("plain.png",
                                   "<key>frame</key><string>{{0,0},{2,2}}</string>"
                                   "<key>offset</key><string>{0,0}</string>"
                                   "<key>rotated</key><false/>"
                                   "<key>sourceSize</key><string>{2,2}</string>") +
                            frameEntry("turned.png",
                                       "<key>frame</key><string>{{4,0},{2,1}}</string>"
                                       "<key>offset</key><string>{0,0}</string>"
                                       "<key>rotated</key><true/>"
                                       "<key>sourceSize</key><string>{2,1}</string>") +
                            frameEntry("trim.png",
                                       "<key>frame</key><string>{{0,2},{2,2}}</string>"
                                       "<key>offset</key><string>{1,-1}</string>"
                                       "<key>rotated</key><false/>"
                                       "<key>sourceSize</key><string>{4,4}</string>"),
                        "atlas.png"));
    }

    fs::path dir;
    // One "tag: text" entry for each message of level Warn or above.
    std::vector<std::string> warnings;
};

TEST_F(SpriteFramesTest, SheetsOfEveryFormatGiveFramesWithRectOffsetRotationAndSourceSize) {
    writeFormat2Sheet();
    // Format 0: numbers one by one; no metadata texture, so the plist's own name with .png.
    fs::copy_file(dir / "sheets" / "atlas.png", dir / "sheets" / "format0.png");
    // The height of -4 is intended: the frame must come out with an original size of 4 x 4, so the
    // sign is dropped. Otherwise zero.png carries the same values as trim.png in format 2, spelled
    // as separate numbers.
    write("sheets/format0.plist",
          sheetText(0,
                    frameEntry("zero.png",
                               "<key>x</key><real>0</real><key>y</key><real>2</real>"
                               "<key>width</key><real>2</real><key>height</key><real>2</real>"
                               "<key>offsetX</key><real>1</real><key>offsetY</key><real>-1</real>"
                               "<key>originalWidth</key><integer>4</integer>"
                               "<key>originalHeight</key><integer>-4</integer>"),
                    ""));
    // Format 3: texture rectangle, sprite size and aliases.
    write("sheets/format3.plist",
          sheetText(3,
                    frameEntry("three.png",
                               "<key>textureRect</key><string>{{4,0},{2,1}}</string>"
                               "<key>spriteSize</key><string>{2,1}</string>"
                               "<key>spriteOffset</key><string>{0,0}</string>"
                               "<key>textureRotated</key><true/>"
                               "<key>spriteSourceSize</key><string>{2,1}</string>"
                               "<key>aliases</key><array><string>again.png</string></array>"),
                    "atlas.png"));

    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheets/format2.plist"));
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheets/format0.plist"));
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheets/format3.plist"));
    EXPECT_TRUE(cache.isSpriteFramesWithFileLoaded("sheets/format2.plist"));

    // The values a frame should have whatever format it came from. The alias again.png expects the
    // same as three.png, the frame that lists it.
    struct Case {
        const char* name;
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size source;
    };
    const Case cases[] = {
        {"plain.png", Rect(0, 0, 2, 2), false, Vec2(0, 0), Size(2, 2)},
        {"turned.png", Rect(4, 0, 2, 1), true, Vec2(0, 0), Size(2, 1)},
        {"trim.png", Rect(0, 2, 2, 2), false, Vec2(1, -1), Size(4, 4)},
        {"zero.png", Rect(0, 2, 2, 2), false, Vec2(1, -1), Size(4, 4)},
        {"three.png", Rect(4, 0, 2, 1), true, Vec2(0, 0), Size(2, 1)},
        {"again.png", Rect(4, 0, 2, 1), true, Vec2(0, 0), Size(2, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteFrame* frame = cache.getSpriteFrameByName(c.name);
        // The frame is used in every check below, so a missing one ends the test.
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getRect().origin, c.rect.origin);
        EXPECT_EQ(frame->getRect().size, c.rect.size);
        EXPECT_EQ(frame->isRotated(), c.rotated);
        EXPECT_EQ(frame->getOffset(), c.offset);
        EXPECT_EQ(frame->getOriginalSize(), c.source);
        ASSERT_NE(frame->getTexture(), nullptr);
        // The sheet picture is 6 texels wide, so this shows that each format found it, through the
        // metadata or through the plist's own name.
        EXPECT_EQ(frame->getTexture()->getPixelsWide(), 6);
    }
    // Neither the negative height nor the missing texture name counts as a problem worth a
    // warning.
    EXPECT_TRUE(warnings.empty()) << ::testing::PrintToString(warnings);

    // Removal goes by sheet: plain.png leaves with format 2, while zero.png came from format 0 and
    // stays. The sheet must also stop counting as loaded.
    cache.removeSpriteFramesFromFile("sheets/format2.plist");
    EXPECT_FALSE(cache.hasSpriteFrame("plain.png"));
    EXPECT_TRUE(cache.hasSpriteFrame("zero.png"));
    EXPECT_FALSE(cache.isSpriteFramesWithFileLoaded("sheets/format2.plist"));
}

TEST_F(SpriteFramesTest, BrokenSheetsLoadNothingWithALogLine) {
    // The text breaks off inside a key, so it can't be read as a property list at all.
    write("sheets/garbled.plist", "<plist><dict><key>frames</key><dict><key>a");
    write("sheets/nopicture.plist", sheetText(2, "", "missing.png"));
    write("sheets/badformat.plist",
          sheetText(7, frameEntry("x.png", "<key>frame</key><string>{{0,0},{1,1}}</string>"),
                    "atlas.png"));
    // The frame is 0 wide and 2 high. The sheet itself is well formed and its picture exists, so
    // only the frame's size is at fault.
    write("sheets/empty.plist",
          sheetText(2, frameEntry("flat.png", "<key>frame</key><string>{{0,0},{0,2}}</string>"),
                    "atlas.png"));
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    EXPECT_FALSE(cache.addSpriteFramesWithFile("sheets/garbled.plist"));
    EXPECT_FALSE(cache.addSpriteFramesWithFile("sheets/nopicture.plist"));
    EXPECT_FALSE(cache.addSpriteFramesWithFile("sheets/absent.plist"));
    // What these two calls return is left open; the count of 0 below shows that neither adds a
    // frame.
    cache.addSpriteFramesWithFile("sheets/badformat.plist");
    cache.addSpriteFramesWithFile("sheets/empty.plist");
    EXPECT_EQ(cache.getSpriteFrameCount(), 0u);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("x.png"), nullptr);
    // Five sheets were tried and each should be logged. The bound is a minimum because one load
    // may log more than one line.
    EXPECT_GE(warnings.size(), 5u) << ::testing::PrintToString(warnings);
}

// A picture atlas: its frames are named by the picture files they stand for.
class PictureAtlasTest : public SpriteFramesTest {
protected:
    void SetUp() override {
        // Must come first: it sets dir and creates the directory that the lines below write into.
        SpriteFramesTest::SetUp();
        fs::create_directories(dir / "pics");
        Image plain(2, 2, WHITE);
        ASSERT_TRUE(plain.saveToFile((dir / "pics" / "plain.png").string()));
        ASSERT_TRUE(plain.saveToFile((dir / "pics" / "outside.png").string()));
    }

    // The source size of 2 x 2 equals that of the picture files, so a sprite has the same content
    // size whether it shows the frame or the file.
    std::string frame(const std::string& name, const std::string& rect) {
        return frameEntry(name, "<key>frame</key><string>" + rect +
                                    "</string><key>offset</key><string>{0,0}</string>"
                                    "<key>rotated</key><false/>"
                                    "<key>sourceSize</key><string>{2,2}</string>");
    }

    // The file a sprite made from `file` shows, and the part of it.
    static std::string shown(Sprite* sprite) {
        // Gives the file name without its directory, so "plain.png" means the picture file was
        // used and "atlas.png" means the atlas was. A missing sprite or texture gives "(nothing)",
        // which turns into a failed comparison and not a crash.
        return sprite == nullptr || sprite->getTexture() == nullptr
                   ? "(nothing)"
                   : fs::path(sprite->getTexture()->getPath()).filename().string();
    }
};

TEST_F(PictureAtlasTest, FramesStandInForTheirFilesAndTheFilesStayTheFallback) {
    // The second frame starts at (5,3) and ends at (7,5), past the 6 x 4 picture on both axes. It
    // must be dropped without taking the valid first frame with it.
    write("sheets/pictures.plist", sheetText(2,
                                             frame("pics/plain.png", "{{0,0},{2,2}}") +
                                                 frame("pics/outside.png", "{{5,3},{2,2}}"),
                                             "atlas.png"));
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    // Shows the file before the atlas is added. Its picture has thus been loaded once already, and
    // the atlas must take over all the same.
    EXPECT_EQ(shown(Sprite::create("pics/plain.png")), "plain.png");

    ASSERT_TRUE(cache.addPictureAtlas("sheets/pictures.plist"));
    EXPECT_EQ(cache.getPictureFrameCount(), 1u);
    // A frame reaching past the texture's edge is left out, with a log line: its file is used.
    EXPECT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
    EXPECT_EQ(shown(Sprite::create("pics/outside.png")), "outside.png");
    // Picture frames are found by file name only, not as ordinary named frames.
    EXPECT_FALSE(cache.hasSpriteFrame("pics/plain.png"));

    Sprite* sprite = Sprite::create("pics/plain.png");
    EXPECT_EQ(shown(sprite), "atlas.png");
    EXPECT_EQ(sprite->getTextureRect().size, Size(2, 2));
    // The size of the original picture, so a layout does not shift when the atlas takes the file's
    // place.
    EXPECT_EQ(sprite->getContentSize(), Size(2, 2));
    EXPECT_TRUE(sprite->getTexture()->hasPremultipliedAlpha());
    // By name later, as layouts swap pictures.
    Sprite* swapped = Sprite::create("pics/outside.png");
    // The sprite starts out on its file and is then given a name that the atlas covers, so
    // setTexture has to go through the same lookup as create.
    swapped->setTexture(std::string("pics/plain.png"));
    EXPECT_TRUE(swapped->isFrameDisplayed(cache.getPictureFrame("pics/plain.png")));
    {
        // Straight colour is the file's: the atlas is premultiplied.
        StraightAlphaScope straight(false);
        // The scope object ends with this block, so the lookups after it find the atlas again.
        EXPECT_EQ(shown(Sprite::create("pics/plain.png")), "plain.png");
    }

    cache.removeUnusedSpriteFrames();  // low memory keeps what sprites find by file name
    EXPECT_EQ(shown(Sprite::create("pics/plain.png")), "atlas.png");
    // Takes the picture frames away, after which the name leads to the file once more.
    cache.removePictureAtlas("sheets/pictures.plist");
    EXPECT_EQ(cache.getPictureFrameCount(), 0u);
    EXPECT_EQ(shown(Sprite::create("pics/plain.png")), "plain.png");
}

TEST_F(PictureAtlasTest, ABrokenAtlasLeavesEveryPictureToItsFile) {
    write("sheets/garbled.plist", "<plist><dict><key>frames</key><dict><key>pics/plain.png");
    write("sheets/nopicture.plist",
          sheetText(2, frame("pics/plain.png", "{{0,0},{2,2}}"), "missing.png"));
    // The frame starts at x -1, past the left edge. It is the only one in its sheet, so with it
    // dropped nothing is left and the whole atlas counts as failed.
    write("sheets/outside.plist",
          sheetText(2, frame("pics/plain.png", "{{-1,0},{2,2}}"), "atlas.png"));
    // The texture path is taken relative to the plist's own directory, so this leads from sheets
    // to pics/broken.png.
    write("sheets/notapicture.plist",
          sheetText(2, frame("pics/plain.png", "{{0,0},{2,2}}"), "../pics/broken.png"));
    // Starts with the PNG signature but has no valid data after it: the file is found, and
    // decoding it is what fails.
    write("pics/broken.png", "\x89PNG\r\n\x1a\n not really");
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    for (const char* plist :
         {"sheets/garbled.plist", "sheets/nopicture.plist", "sheets/outside.plist",
          "sheets/notapicture.plist", "sheets/absent.plist"}) {
        SCOPED_TRACE(plist);
        // Emptied for each sheet so that every failure has to log a warning of its own.
        warnings.clear();
        EXPECT_FALSE(cache.addPictureAtlas(plist));
        EXPECT_FALSE(warnings.empty());
        EXPECT_EQ(cache.getPictureFrameCount(), 0u);
        EXPECT_EQ(shown(Sprite::create("pics/plain.png")), "plain.png");
    }
}

// Puts the offscreen GL context on top of the sheet files. Frame and design size are both 64 x 64,
// so sprite positions can be read as pixel coordinates.
class SpriteDrawingTest : public PixelTestOn<SpriteFramesTest> {
protected:
    // Scaled texels land a little off on some drivers.
    static constexpr int kTolerance = 4;

    SpriteDrawingTest()
        : PixelTestOn({.frameSize = {64, 64},
                       .designSize = {64, 64},
                       .policy = ResolutionPolicy::EXACT_FIT}) {}

    void SetUp() override {
        PixelTestOn::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before anything touches the sheet or its texture.
        if (IsSkipped()) {
            return;
        }
        writeFormat2Sheet();
        ASSERT_TRUE(
            SpriteFrameCache::getInstance().addSpriteFramesWithFile("sheets/format2.plist"));
        // The frames of this sheet share one texture, so setting it through plain.png covers the
        // others too. Nearest sampling keeps the texels sharp at 8 times their size; smooth
        // filtering would blend neighbouring colours into the pixels being checked.
        SpriteFrameCache::getInstance()
            .getSpriteFrameByName("plain.png")
            ->getTexture()
            ->setAliasTexParameters();
    }

    // A sprite of the frame, 8 screen pixels a texel, centred at `at`.
    Sprite* add(const char* frame, Vec2 at) {
        Sprite* s = Sprite::createWithSpriteFrameName(frame);
        // An ASSERT can't be used in a function that returns a value, so a missing frame is
        // recorded here and returned as null, and callers must check before using the sprite.
        EXPECT_NE(s, nullptr);
        if (s != nullptr) {
            s->setScale(8);
            s->setPosition(at);
            scene->addChild(s);
        }
        return s;
    }
};

TEST_F(SpriteDrawingTest, RotatedFramesComeOutUprightAndTrimmedOnesAtTheirOffset) {
    Sprite* turned = add("turned.png", Vec2(16, 48));  // 16 x 8 on screen
    Sprite* trim = add("trim.png", Vec2(40, 24));      // 32 x 32, green bottom-right quarter
    ASSERT_NE(turned, nullptr);
    ASSERT_NE(trim, nullptr);
    // Content sizes are in unscaled points, after turning back and before trimming, so the scale
    // of 8 does not show up here.
    EXPECT_EQ(turned->getContentSize(), Size(2, 1));
    EXPECT_EQ(trim->getContentSize(), Size(4, 4));
    std::unique_ptr<Image> image = gl->grabFrame();
    ASSERT_NE(image, nullptr);
    // The sprite covers x 8..24 and y 44..52, red up to x 16 and yellow from there.
    expectPixel(*image, 12, 48, RED, kTolerance);  // left half
    expectPixel(*image, 20, 48, YELLOW, kTolerance);
    // The untrimmed box covers x 24..56 and y 8..40. The offset (1,-1) moves the green centre by 8
    // pixels right and down to (48,16), so green fills x 40..56 and y 8..24.
    expectPixel(*image, 48, 16, GREEN, kTolerance);  // bottom-right quarter of the untrimmed box
    expectPixel(*image, 32, 32, BLACK, kTolerance);  // top-left quarter: trimmed away
    // Bottom-left quarter. With the offset ignored, green would fill x 32..48 and y 16..32 and
    // show up here.
    expectPixel(*image, 32, 16, BLACK, kTolerance);
}

TEST_F(SpriteDrawingTest, FlipsMirrorAndColourAndOpacityTint) {
    Sprite* plain = add("plain.png", Vec2(12, 48));
    Sprite* flippedX = add("plain.png", Vec2(36, 48));
    Sprite* flippedY = add("plain.png", Vec2(12, 20));
    Sprite* tinted = add("plain.png", Vec2(36, 20));
    // All four are dereferenced below, so one missing sprite ends the test.
    ASSERT_TRUE(plain && flippedX && flippedY && tinted);
    flippedX->setFlippedX(true);
    flippedY->setFlippedY(true);
    tinted->setColor(Color3B(255, 0, 0));
    tinted->setOpacity(128);
    std::unique_ptr<Image> image = gl->grabFrame();
    ASSERT_NE(image, nullptr);
    // Each sprite is 16 x 16: red top-left, blue top-right, white below.
    expectPixel(*image, 8, 52, RED, kTolerance);
    expectPixel(*image, 16, 52, BLUE, kTolerance);
    expectPixel(*image, 12, 44, WHITE, kTolerance);
    // Mirrored left to right, so blue and red have changed places compared with the plain sprite.
    expectPixel(*image, 32, 52, BLUE, kTolerance);
    expectPixel(*image, 40, 52, RED, kTolerance);
    // Mirrored top to bottom: this sprite spans y 12..28, with white now in the upper half and red
    // and blue in the lower.
    expectPixel(*image, 12, 24, WHITE, kTolerance);
    expectPixel(*image, 8, 16, RED, kTolerance);
    expectPixel(*image, 16, 16, BLUE, kTolerance);
    // Red tint at half opacity over black: white becomes half red, blue becomes black.
    expectPixel(*image, 36, 16, Color4B(128, 0, 0, 255), kTolerance);
    // The sprite's blue texel has no red in it, so the red tint multiplies it down to nothing.
    expectPixel(*image, 40, 24, BLACK, kTolerance);
}

}  // namespace
}  // namespace engine
