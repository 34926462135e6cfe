// The command queue without a GL device: ordering, batching, groups and scissor bookkeeping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/renderer/Program.h"
#include "engine/renderer/ProgramCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"

namespace engine {
namespace {

// Maps world points 0 to 64 on both axes onto the whole viewport, so a quad lying wholly outside
// 0..64 is off screen. The culling cases and the two pixels per point of the scissor test both
// rest on this 64.
Mat4 ortho64() {
    return Mat4::orthographic(0, 64, 0, 64, -1, 1);
}

// White: a clear quad would be left out as drawing nothing.
Quad unitQuad() {
    // Only the ones are written. The bottom-left corner and the remaining coordinates keep Quad's
    // defaults, which the tests take to be zero.
    Quad q;
    q.tl.y = q.tr.y = 1;
    q.tr.x = q.br.x = 1;
    q.tl.color = q.bl.color = q.tr.color = q.br.color = Color4B::WHITE;
    return q;
}

// Each call makes a new texture with the same single white pixel, so two results differ in
// identity but not in content. A batch that should break between them has to break on the texture
// object itself. The RefPtr holds a reference for as long as the test needs the texture.
RefPtr<Texture2D> makeTexture() {
    uint8_t pixels[4] = {255, 255, 255, 255};
    return RefPtr<Texture2D>(Texture2D::createWithData(pixels, 1, 1, true));
}

// GoogleTest builds a new fixture for each test, so renderer and order start fresh there. Between
// frames of one test nothing clears order.
class RendererQueueTest : public ::testing::Test {
protected:
    // Runs after the test body's locals are gone but before the fixture's members are destroyed,
    // so pooled objects are released while the renderer still exists.
    void TearDown() override { AutoreleasePool::getInstance().clear(); }

    // Records the order in which custom commands run.
    void mark(float z, const std::string& name) {
        // The command runs later, when the queue is drawn, so name is captured by value: the
        // caller's string may be a temporary that is gone by then. Capturing this works because
        // the fixture outlives the frame.
        renderer.addCustom(z, [this, name](Renderer&) { order.push_back(name); });
    }

    Renderer renderer;
    std::vector<std::string> order;
};

TEST_F(RendererQueueTest, SortsByGlobalZThenKeepsSceneOrder) {
    renderer.beginFrame(ortho64());
    mark(0, "a");
    mark(-1, "under");
    mark(0, "b");
    mark(5, "top");
    mark(0, "c");
    mark(-1, "under2");
    renderer.endFrame();
    // Z -1 gives under and under2, z 0 gives a, b, c, and z 5 gives top. Commands of equal z must
    // keep the order they were added in, which an unstable sort could lose.
    EXPECT_EQ(order, (std::vector<std::string>{"under", "under2", "a", "b", "c", "top"}));
}

TEST_F(RendererQueueTest, GroupSortsInsideAndTakesItsPlaceAsAWhole) {
    renderer.beginFrame(ortho64());
    mark(1, "after");
    // The group as a whole counts as z 0 among its neighbours at 1 and -1. The 10 and -10 inside
    // are compared only with each other; compared globally, group-low would come ahead of "before"
    // and group-high behind "after".
    renderer.pushGroup(0);
    mark(10, "group-high");
    mark(-10, "group-low");
    renderer.popGroup();
    mark(-1, "before");
    renderer.endFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"before", "group-low", "group-high", "after"}));
}

TEST_F(RendererQueueTest, BatchesConsecutiveQuadsWithTheSameMaterial) {
    RefPtr<Texture2D> a = makeTexture();
    RefPtr<Texture2D> b = makeTexture();
    Quad q = unitQuad();
    const BlendFunc additive = BlendFunc::ADDITIVE;
    Program* gray = ProgramCache::getInstance().getProgram(ProgramCache::GRAY);

    struct Case {
        const char* name;
        std::vector<Material> materials;
        // The number of runs of equal neighbouring materials: a b a makes three runs although only
        // two textures are in use.
        uint32_t drawCalls;
    };
    const std::vector<Case> cases = {
        {"one texture", {{a, nullptr}, {a, nullptr}, {a, nullptr}}, 1},
        {"alternating textures", {{a, nullptr}, {b, nullptr}, {a, nullptr}}, 3},
        {"texture runs", {{a, nullptr}, {a, nullptr}, {b, nullptr}, {b, nullptr}}, 2},
        {"blend change", {{a, nullptr}, {a, nullptr, additive}, {a, nullptr}}, 3},
        {"program change", {{a, nullptr}, {a, gray}, {a, gray}}, 2},
        // A null program means the standard one, so it batches with it spelled out.
        {"default program",
         {{a, nullptr},
          {a, ProgramCache::getInstance().getProgram(ProgramCache::POSITION_TEXTURE_COLOR)}},
         1},
        {"untextured", {{nullptr, nullptr}, {nullptr, nullptr}, {a, nullptr}}, 2},
    };
    for (const Case& c : cases) {
        // The same renderer serves all cases, so the expected numbers hold only if the statistics
        // start again with each frame.
        renderer.beginFrame(ortho64());
        for (const Material& m : c.materials) {
            // All quads share z and transform and lie well inside the 64 x 64 world, so only the
            // material can split a batch.
            renderer.addQuads(0, m, &q, 1, Mat4::translation(3, 4));
        }
        renderer.endFrame();
        EXPECT_EQ(renderer.getStats().drawCalls, c.drawCalls) << c.name;
        EXPECT_EQ(renderer.getStats().quads, c.materials.size()) << c.name;
    }
}

// A quad that changes no pixel between two of one texture neither draws nor splits their batch:
// a panel parked off screen or a picture faded to nothing costs nothing.
TEST_F(RendererQueueTest, QuadsThatChangeNoPixelAreLeftOutOfTheBatch) {
    RefPtr<Texture2D> a = makeTexture();
    RefPtr<Texture2D> b = makeTexture();
    const Color4B clear(0, 0, 0, 0);
    const Color4B tintedClear(255, 200, 0, 0);  // adds light under premultiplied blending
    Program* gray = ProgramCache::getInstance().getProgram(ProgramCache::GRAY);
    // This fragment shader writes opaque white whatever the vertex colour is, so a clear quad
    // drawn with it still changes pixels. Transparency may be used to drop a quad only where the
    // program is known to respect the colour.
    RefPtr<Program> custom = Program::createWithSources(
        "attribute vec4 a_position; void main() { gl_Position = a_position; }",
        "void main() { gl_FragColor = vec4(1.0); }");
    struct Case {
        const char* name;
        Vec2 at;  // of the unit quad in a 64 x 64 world
        Color4B color;
        Material material;
        bool drawn;
    };
    // The quad is one unit wide: at x -0.5 it spans -0.5 to 0.5 and half of it shows, at 64.5 it
    // starts past the edge. For the colours the blend function decides. Premultiplied blending
    // adds the source colour as it is, so alpha 0 with red 255 still adds light, while blending
    // that first multiplies by alpha adds nothing. With blending off the quad overwrites what is
    // there, so even a clear one counts.
    const std::vector<Case> cases = {
        {"on screen", {30, 30}, Color4B::WHITE, {b, nullptr}, true},
        {"straddling the edge", {-0.5f, 30}, Color4B::WHITE, {b, nullptr}, true},
        {"below the screen", {30, -5}, Color4B::WHITE, {b, nullptr}, false},
        {"right of the screen", {64.5f, 30}, Color4B::WHITE, {b, nullptr}, false},
        {"above the screen", {30, 70}, Color4B::WHITE, {b, nullptr}, false},
        {"clear, premultiplied", {30, 30}, clear, {b, nullptr}, false},
        {"alpha 0 but tinted, premultiplied", {30, 30}, tintedClear, {b, nullptr}, true},
        {"alpha 0, straight colour",
         {30, 30},
         tintedClear,
         {b, nullptr, BlendFunc::ALPHA_NON_PREMULTIPLIED},
         false},
        {"alpha 0, additive", {30, 30}, tintedClear, {b, nullptr, BlendFunc::ADDITIVE}, false},
        {"clear, blending off", {30, 30}, clear, {b, nullptr, BlendFunc::DISABLE}, true},
        {"clear, grey program", {30, 30}, clear, {b, gray}, false},
        {"clear, a program of its own", {30, 30}, clear, {b, custom}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quad middle = unitQuad();
        // All four corners get the colour, since one visible corner would be enough to make the
        // quad show.
        for (Vertex* v : {&middle.bl, &middle.br, &middle.tl, &middle.tr}) {
            v->color = c.color;
        }
        const Quad q = unitQuad();
        renderer.beginFrame(ortho64());
        renderer.addQuads(0, {a, nullptr}, &q, 1, Mat4::translation(3, 4));
        // Sits between two quads of texture a at the same z. If it is drawn it forces three calls;
        // if it is left out the outer two join into one.
        renderer.addQuads(0, c.material, &middle, 1, Mat4::translation(c.at.x, c.at.y));
        renderer.addQuads(0, {a, nullptr}, &q, 1, Mat4::translation(5, 4));
        renderer.endFrame();
        EXPECT_EQ(renderer.getStats().drawCalls, c.drawn ? 3u : 1u);
        // Quads counts what was added, including those left out, so it is 3 either way. Vertices
        // counts only what is drawn: 3 x 4 = 12, or 2 x 4 = 8.
        EXPECT_EQ(renderer.getStats().quads, 3u);
        EXPECT_EQ(renderer.getStats().culledQuads, c.drawn ? 0u : 1u);
        EXPECT_EQ(renderer.getStats().vertices, c.drawn ? 12u : 8u);
    }
}

TEST_F(RendererQueueTest, ZOrderInterleavingBreaksBatchesAsDrawnNotAsAdded) {
    RefPtr<Texture2D> a = makeTexture();
    RefPtr<Texture2D> b = makeTexture();
    Quad q = unitQuad();
    renderer.beginFrame(ortho64());
    // Added a b a b, drawn a a b b after sorting by z.
    renderer.addQuads(0, {a, nullptr}, &q, 1, Mat4::IDENTITY);
    renderer.addQuads(1, {b, nullptr}, &q, 1, Mat4::IDENTITY);
    renderer.addQuads(0, {a, nullptr}, &q, 1, Mat4::IDENTITY);
    renderer.addQuads(1, {b, nullptr}, &q, 1, Mat4::IDENTITY);
    renderer.endFrame();
    // Merging in the order added would give four calls, as no two neighbours share a texture
    // there.
    EXPECT_EQ(renderer.getStats().drawCalls, 2u);
}

TEST_F(RendererQueueTest, CustomCommandEndsTheBatch) {
    RefPtr<Texture2D> a = makeTexture();
    Quad q = unitQuad();
    renderer.beginFrame(ortho64());
    renderer.addQuads(0, {a, nullptr}, &q, 1, Mat4::IDENTITY);
    // A custom command may draw or change state itself, so the quads after it can't be moved into
    // the batch before it, even with the same z and material.
    mark(0, "between");
    renderer.addQuads(0, {a, nullptr}, &q, 1, Mat4::IDENTITY);
    renderer.endFrame();
    EXPECT_EQ(renderer.getStats().drawCalls, 2u);
}

TEST_F(RendererQueueTest, SplitsBatchesAtTheSixteenBitIndexLimit) {
    RefPtr<Texture2D> a = makeTexture();
    std::vector<Quad> quads(20000, unitQuad());  // 80000 vertices
    renderer.beginFrame(ortho64());
    for (const Quad& q : quads) {
        // Added one at a time, so the limit has to be kept while small commands are being joined,
        // not just inside one large command.
        renderer.addQuads(0, {a, nullptr}, &q, 1, Mat4::IDENTITY);
    }
    renderer.endFrame();
    // A 16-bit index reaches 65536 vertices, which is 16384 quads. 20000 quads therefore need at
    // least two batches, for instance 16384 and 3616, and the vertex total shows that none is lost
    // at the split.
    EXPECT_EQ(renderer.getStats().drawCalls, 2u);
    EXPECT_EQ(renderer.getStats().vertices, 80000u);
}

TEST_F(RendererQueueTest, RejectsTrianglesWithIndicesOutOfRange) {
    Vertex v[3];
    // Three vertices allow indices 0 to 2, so the 3 is one too far. One bad index drops the whole
    // command; the second frame, with the same vertices and valid indices, shows that nothing else
    // kept it from drawing.
    const uint16_t bad[3] = {0, 1, 3};
    const uint16_t good[3] = {0, 1, 2};
    renderer.beginFrame(ortho64());
    renderer.addTriangles(0, {}, v, 3, bad, 3, Mat4::IDENTITY);
    renderer.endFrame();
    EXPECT_EQ(renderer.getStats().drawCalls, 0u);
    renderer.beginFrame(ortho64());
    renderer.addTriangles(0, {}, v, 3, good, 3, Mat4::IDENTITY);
    renderer.endFrame();
    EXPECT_EQ(renderer.getStats().drawCalls, 1u);
}

TEST_F(RendererQueueTest, NestedScissorsIntersectInPixels) {
    // A 128x128 viewport showing 64x64 world points: 2 pixels per point.
    renderer.setViewport(0, 0, 128, 128);
    std::vector<std::vector<int>> seen;
    // Stores the current scissor as the queue runs, or an empty vector when getScissorPixels
    // reports none. It refers to seen directly, which works because the commands have run by the
    // time endFrame returns.
    auto record = [&seen](Renderer& r) {
        int x = -1, y = -1, w = -1, h = -1;
        if (r.getScissorPixels(&x, &y, &w, &h)) {
            seen.push_back({x, y, w, h});
        } else {
            seen.push_back({});
        }
    };
    renderer.beginFrame(ortho64());
    // The pushes and pops are custom commands so that they take effect in queue order, between the
    // recordings. All have z 0 and so run as added.
    renderer.addCustom(0, [](Renderer& r) { r.pushScissor(Rect(10, 10, 30, 30)); });
    renderer.addCustom(0, record);
    renderer.addCustom(0, [](Renderer& r) { r.pushScissor(Rect(20, 0, 40, 20)); });
    renderer.addCustom(0, record);
    renderer.addCustom(0, [](Renderer& r) { r.pushScissor(Rect(50, 50, 5, 5)); });  // disjoint
    renderer.addCustom(0, record);
    renderer.addCustom(0, [](Renderer& r) { r.popScissor(); });
    renderer.addCustom(0, [](Renderer& r) { r.popScissor(); });
    renderer.addCustom(0, record);
    renderer.addCustom(0, [](Renderer& r) { r.popScissor(); });
    renderer.addCustom(0, record);
    renderer.endFrame();
    ASSERT_EQ(seen.size(), 5u);
    // Points 10..40 on both axes become pixel 20 with size 60. The second rectangle covers x
    // 20..60 and y 0..20, which leaves x 20..40 and y 10..20, or {40, 20, 40, 20} in pixels.
    EXPECT_EQ(seen[0], (std::vector<int>{20, 20, 60, 60}));
    EXPECT_EQ(seen[1], (std::vector<int>{40, 20, 40, 20}));
    // Only the area is checked: where an empty intersection is placed does not matter. The two
    // pops after it must bring back the first rectangle exactly, not a recomputed or narrowed one.
    EXPECT_EQ(seen[2][2] * seen[2][3], 0);  // nothing left to draw
    EXPECT_EQ(seen[3], (std::vector<int>{20, 20, 60, 60}));
    EXPECT_TRUE(seen[4].empty());
}

TEST_F(RendererQueueTest, UnbalancedStateIsRepairedAtTheEndOfTheFrame) {
    renderer.beginFrame(ortho64());
    renderer.addCustom(0, [](Renderer& r) { r.pushScissor(Rect(0, 0, 8, 8)); });
    renderer.pushGroup(0);  // never popped
    renderer.endFrame();
    EXPECT_FALSE(renderer.isScissorEnabled());
    // The next frame starts clean.
    renderer.beginFrame(ortho64());
    mark(0, "next");
    renderer.endFrame();
    // The first frame records no name, so one entry means that "next" ran exactly once and was not
    // caught in the group left open before.
    EXPECT_EQ(order, std::vector<std::string>{"next"});
}

}  // namespace
}  // namespace engine
