/*
 * Records draw commands, sorts them by z and turns them into as few device draw calls as their
 * order allows. The add functions copy vertices into shared arrays and append a Command to the
 * open queue; render then runs queue 0 and, from within it, the group queues. Neighbouring
 * commands with an equal material gather in one batch, which flushBatch hands to the device.
 * Whatever changes the projection, scissor, target or viewport on the device must flush first,
 * since a batch is drawn with the state in force at that moment.
 */
#include "engine/renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/renderer/ProgramCache.h"
#include "engine/renderer/RenderDevice.h"
#include "engine/renderer/Texture2D.h"

namespace engine {
namespace {

constexpr const char* TAG = "Renderer";
// Indices are 16-bit, so one draw call holds at most this many vertices.
constexpr size_t MAX_BATCH_VERTICES = 65536;

// Column-major affine transform: m[12] to m[14] hold the translation, so a pure shift by 10 in x
// takes x = 2 to 12. The w row is not computed. Colour and texture coordinates pass through.
inline void transformVertex(const Mat4& t, const Vertex& in, Vertex* out) {
    const float* m = t.m;
    out->x = m[0] * in.x + m[4] * in.y + m[8] * in.z + m[12];
    out->y = m[1] * in.x + m[5] * in.y + m[9] * in.z + m[13];
    out->z = m[2] * in.x + m[6] * in.y + m[10] * in.z + m[14];
    out->color = in.color;
    out->u = in.u;
    out->v = in.v;
}

// Whether a quad lies wholly beyond one edge of the clip volume: it would change no pixel. A
// vertex behind the eye (w <= 0) keeps the quad, as the planes do not bound it there.
bool isOutsideClip(const Mat4& projection, const Vertex* v) {
    const float* m = projection.m;
    // Each flag stays true only while all corners seen so far lie beyond that edge. With w = 1,
    // corners at x = -1.5 and -1.2 keep left true, while one at -1 clears it. A quad that misses
    // the target diagonally, with no single edge separating it, is kept; that costs a little work
    // but loses nothing.
    bool left = true, right = true, below = true, above = true;
    for (int i = 0; i < 4; ++i) {
        const float x = m[0] * v[i].x + m[4] * v[i].y + m[8] * v[i].z + m[12];
        const float y = m[1] * v[i].x + m[5] * v[i].y + m[9] * v[i].z + m[13];
        const float w = m[3] * v[i].x + m[7] * v[i].y + m[11] * v[i].z + m[15];
        if (w <= 0) {
            return false;
        }
        left = left && x < -w;
        right = right && x > w;
        below = below && y < -w;
        above = above && y > w;
    }
    return left || right || below || above;
}

// Whether a quad drawn by a program that multiplies the vertex colour in shows nothing under
// its blend: with premultiplied colour only black of alpha 0 adds nothing, with the blends that
// scale by source alpha any colour of alpha 0 does.
bool isClearUnderBlend(const BlendFunc& blend, const Vertex* v) {
    if (blend == BlendFunc::ALPHA_PREMULTIPLIED) {
        // White with alpha 0 still adds light under this blend, so all four channels are tested.
        for (int i = 0; i < 4; ++i) {
            const Color4B& c = v[i].color;
            if (c.r != 0 || c.g != 0 || c.b != 0 || c.a != 0) {
                return false;
            }
        }
        return true;
    }
    if (blend == BlendFunc::ALPHA_NON_PREMULTIPLIED || blend == BlendFunc::ADDITIVE) {
        for (int i = 0; i < 4; ++i) {
            if (v[i].color.a != 0) {
                return false;
            }
        }
        return true;
    }
    // For other blends nothing is known about what alpha 0 does, so the quad stays.
    return false;
}

}  // namespace

// One recorded step. Vertices and indices are stored as offsets into vertices_ and indices_, not
// as pointers, because those arrays grow while commands are added.
struct Renderer::Command {
    enum class Kind : uint8_t { TRIANGLES, QUADS, CUSTOM, GROUP };
    Kind kind;
    float z;
    Material material;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t firstIndex = 0;  // TRIANGLES only
    uint32_t indexCount = 0;
    uint32_t payload = 0;  // CUSTOM: index into the queue's functions; GROUP: queue index
};

// The commands of the root or of one group, sorted on their own. functions is indexed by payload,
// so it keeps its order when the commands are sorted.
struct Renderer::Queue {
    std::vector<Command> commands;
    std::vector<std::function<void(Renderer&)>> functions;
    void clear() {
        commands.clear();
        functions.clear();
    }
};

// One level of the target stack: the target it binds, together with the projection, viewport and
// scissors of the level below.
struct Renderer::TargetState {
    Texture2D* target;  // bound while this entry is on top
    Mat4 projection;
    int viewport[4];
    std::vector<PixelRect> scissors;
};

Renderer::Renderer() : Renderer(nullptr) {}

Renderer::Renderer(std::unique_ptr<RenderDevice> device) : device_(std::move(device)) {
    // Queue 0 is the root and stays at the bottom of queueStack_.
    queues_.push_back(std::make_unique<Queue>());
    queueStack_.push_back(0);
}

Renderer::~Renderer() = default;

void Renderer::setDevice(std::unique_ptr<RenderDevice> device) {
    if (inFrame_) {
        ENGINE_LOGW(TAG, "device changed inside a frame; the frame is dropped");
        // Commands recorded so far are discarded, so none of them reaches the new device.
        resetQueues();
        inFrame_ = false;
    }
    device_ = std::move(device);
}

void Renderer::setViewport(int x, int y, int width, int height) {
    viewport_[0] = x;
    viewport_[1] = y;
    viewport_[2] = width;
    viewport_[3] = height;
    if (device_ && targets_.empty()) {
        // The pending batch belongs to the old viewport, so it is drawn before the device hears of
        // the new one.
        flushBatch();
        device_->setViewport(x, y, width, height);
    }
}

void Renderer::getViewport(int* x, int* y, int* width, int* height) const {
    *x = viewport_[0];
    *y = viewport_[1];
    *width = viewport_[2];
    *height = viewport_[3];
}

Renderer::Queue& Renderer::currentQueue() {
    return *queues_[queueStack_.back()];
}

// Empties the queues but keeps the Queue objects for the next frame. The vertex and index arrays
// go with them, as the commands' offsets point into them.
void Renderer::resetQueues() {
    for (size_t i = 0; i < queuesUsed_; ++i) {
        queues_[i]->clear();
    }
    queuesUsed_ = 1;
    queueStack_.assign(1, 0);
    vertices_.clear();
    indices_.clear();
}

void Renderer::beginFrame(const Mat4& projection) {
    if (inFrame_) {
        ENGINE_LOGW(TAG, "beginFrame twice; the earlier frame is dropped");
    }
    resetQueues();
    inFrame_ = true;
    counting_ = RenderStats();
    frameProjection_ = projection;
    projection_ = projection;
    scissors_.clear();
    targets_.clear();
    if (device_) {
        // With no usable viewport set, the whole drawable is used.
        if (viewport_[2] <= 0 || viewport_[3] <= 0) {
            int w = 0, h = 0;
            device_->getDrawableSize(&w, &h);
            viewport_[0] = viewport_[1] = 0;
            viewport_[2] = w;
            viewport_[3] = h;
        }
        device_->bindRenderTarget(nullptr);
        device_->setScissor(false, 0, 0, 0, 0);
        // Clear the whole drawable, borders included, then draw into the viewport.
        int w = 0, h = 0;
        device_->getDrawableSize(&w, &h);
        device_->setViewport(0, 0, w, h);
        device_->clear(clearColor_, true, true);
        device_->setViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    }
}

void Renderer::endFrame() {
    if (!inFrame_) {
        ENGINE_LOGW(TAG, "endFrame without beginFrame");
        return;
    }
    // render runs while inFrame_ is still set, so it leaves publishing the statistics to the line
    // below.
    render();
    inFrame_ = false;
    stats_ = counting_;
    if (!frameGrabs_.empty()) {
        // Moved out first, so a callback that asks for another grab is served by the next frame
        // instead of changing the list being walked.
        auto grabs = std::move(frameGrabs_);
        frameGrabs_.clear();
        int w = 0, h = 0;
        if (device_) {
            device_->getDrawableSize(&w, &h);
        }
        // Read after render has popped all targets, so these are the pixels of the default
        // framebuffer.
        std::unique_ptr<Image> image = device_ ? device_->readPixels(0, 0, w, h) : nullptr;
        if (image) {
            for (auto& fn : grabs) {
                fn(*image);
            }
        } else {
            ENGINE_LOGW(TAG, "frame grab without a device: nothing to read");
        }
    }
}

// Runs everything recorded so far and empties the queues. It can run several times in a frame; the
// counts then add up until endFrame.
void Renderer::render() {
    if (queueStack_.size() > 1) {
        ENGINE_LOGE(TAG, "render() with %zu open groups; closing them", queueStack_.size() - 1);
        queueStack_.assign(1, 0);
    }
    ProgramCache& programs = ProgramCache::getInstance();
    // Looked up on each run, as the cache may have been reset or a program replaced. appendQuads
    // compares against these to know whether vertex alpha decides what is visible.
    tintedPrograms_[0] = programs.getProgram(ProgramCache::POSITION_TEXTURE_COLOR);
    tintedPrograms_[1] = programs.getProgram(ProgramCache::POSITION_COLOR);
    tintedPrograms_[2] = programs.getProgram(ProgramCache::GRAY);
    runQueue(0);
    flushBatch();
    // Targets go before scissors: popping a target brings back the scissors saved with it, which
    // the second loop then clears.
    while (!targets_.empty()) {
        ENGINE_LOGE(TAG, "render target left pushed at the end of the queue; popping it");
        popRenderTarget();
    }
    while (!scissors_.empty()) {
        popScissor();
    }
    // Outside a frame no endFrame will publish the counts, so it is done here.
    if (!inFrame_) {
        stats_ = counting_;
        counting_ = RenderStats();
    }
    resetQueues();
}

// ---- commands ----

void Renderer::addQuads(float globalZOrder, const Material& material, const Quad* quads,
                        size_t count, const Mat4& transform) {
    if (count == 0) {
        return;
    }
    Material m = material;
    // The default is filled in now, so that commands naming the standard program and commands
    // leaving it null compare equal and can share a batch.
    if (m.program == nullptr) {
        m.program = ProgramCache::getInstance().getProgram(
            m.texture ? ProgramCache::POSITION_TEXTURE_COLOR : ProgramCache::POSITION_COLOR);
    }
    Command c{Command::Kind::QUADS, globalZOrder, m};
    c.firstVertex = uint32_t(vertices_.size());
    c.vertexCount = uint32_t(count * 4);
    // Vertices are transformed while recording, so quads with different transforms can still land
    // in one draw call.
    vertices_.resize(vertices_.size() + count * 4);
    Vertex* out = vertices_.data() + c.firstVertex;
    if (transform.isIdentity()) {
        // Reads the quads as one run of vertices, four for each quad starting at tl.
        std::copy_n(&quads[0].tl, count * 4, out);
    } else {
        const Vertex* in = &quads[0].tl;
        for (size_t i = 0; i < count * 4; ++i) {
            transformVertex(transform, in[i], out + i);
        }
    }
    currentQueue().commands.push_back(c);
    counting_.commands++;
}

void Renderer::addTriangles(float globalZOrder, const Material& material, const Vertex* vertices,
                            size_t vertexCount, const uint16_t* indices, size_t indexCount,
                            const Mat4& transform) {
    if (vertexCount == 0 || indexCount == 0) {
        return;
    }
    if (vertexCount > MAX_BATCH_VERTICES) {
        ENGINE_LOGE(TAG, "triangles command with %zu vertices dropped (limit %zu)", vertexCount,
                    MAX_BATCH_VERTICES);
        return;
    }
    // Checked here because runQueue adds a base to each index: with 4 vertices and a base of 100,
    // index 5 would become 105 and pick up a vertex of some other command.
    for (size_t i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount) {
            ENGINE_LOGE(TAG, "triangles command with index %u of %zu vertices dropped",
                        unsigned(indices[i]), vertexCount);
            return;
        }
    }
    Material m = material;
    if (m.program == nullptr) {
        m.program = ProgramCache::getInstance().getProgram(
            m.texture ? ProgramCache::POSITION_TEXTURE_COLOR : ProgramCache::POSITION_COLOR);
    }
    Command c{Command::Kind::TRIANGLES, globalZOrder, m};
    c.firstVertex = uint32_t(vertices_.size());
    c.vertexCount = uint32_t(vertexCount);
    c.firstIndex = uint32_t(indices_.size());
    c.indexCount = uint32_t(indexCount);
    vertices_.resize(vertices_.size() + vertexCount);
    for (size_t i = 0; i < vertexCount; ++i) {
        transformVertex(transform, vertices[i], &vertices_[c.firstVertex + i]);
    }
    // Stored relative to the command's own vertices; runQueue shifts them once the position in the
    // batch is known.
    indices_.insert(indices_.end(), indices, indices + indexCount);
    currentQueue().commands.push_back(c);
    counting_.commands++;
}

void Renderer::addCustom(float globalZOrder, std::function<void(Renderer&)> fn) {
    Queue& q = currentQueue();
    Command c{Command::Kind::CUSTOM, globalZOrder, Material()};
    // The index is taken before the push, so it names the function added next.
    c.payload = uint32_t(q.functions.size());
    q.functions.push_back(std::move(fn));
    q.commands.push_back(c);
    counting_.commands++;
}

// Opens a group: what is added until popGroup goes into its own queue, sorted within itself, and
// the whole group takes one place in the parent's order. Queues left from earlier frames are
// reused.
void Renderer::pushGroup(float globalZOrder) {
    if (queuesUsed_ == queues_.size()) {
        queues_.push_back(std::make_unique<Queue>());
    }
    size_t index = queuesUsed_++;
    Command c{Command::Kind::GROUP, globalZOrder, Material()};
    c.payload = uint32_t(index);
    // Must come before the new queue goes on the stack; otherwise the group would contain itself
    // and runQueue would never end.
    currentQueue().commands.push_back(c);
    queueStack_.push_back(index);
}

void Renderer::popGroup() {
    // The root queue is never popped.
    if (queueStack_.size() <= 1) {
        ENGINE_LOGW(TAG, "popGroup without pushGroup");
        return;
    }
    queueStack_.pop_back();
}

// ---- running the queue ----

void Renderer::runQueue(size_t queueIndex) {
    Queue& q = *queues_[queueIndex];
    auto byZ = [](const Command& a, const Command& b) { return a.z < b.z; };
    if (!std::is_sorted(q.commands.begin(), q.commands.end(), byZ)) {
        // Stable, so commands with equal z keep the order they were added in. The check above
        // spares the sort when the order is already right.
        std::stable_sort(q.commands.begin(), q.commands.end(), byZ);
    }
    // Commands may be appended while running (a custom command drawing more); index, not iterate.
    for (size_t i = 0; i < q.commands.size(); ++i) {
        // A copy, since running a command may grow the vector and move its elements. Commands
        // appended during the run come after the sorted ones whatever their z.
        const Command c = q.commands[i];
        switch (c.kind) {
            case Command::Kind::QUADS:
                appendQuads(c);
                break;
            case Command::Kind::TRIANGLES: {
                // A batch of exactly 65536 vertices is allowed, as its last index, 65535, still
                // fits 16 bits.
                if (c.material != batchMaterial_ ||
                    batchVertices_.size() + c.vertexCount > MAX_BATCH_VERTICES) {
                    flushBatch();
                    batchMaterial_ = c.material;
                }
                uint16_t base = uint16_t(batchVertices_.size());
                const Vertex* v = vertices_.data() + c.firstVertex;
                batchVertices_.insert(batchVertices_.end(), v, v + c.vertexCount);
                const uint16_t* idx = indices_.data() + c.firstIndex;
                for (uint32_t k = 0; k < c.indexCount; ++k) {
                    // With 100 vertices already in the batch, the command's index 2 becomes 102.
                    batchIndices_.push_back(uint16_t(base + idx[k]));
                }
                break;
            }
            case Command::Kind::CUSTOM: {
                // The function may draw or change state itself, so everything ordered before it
                // has to reach the device first.
                flushBatch();
                // Copy: the function may add commands and grow the vector.
                auto fn = q.functions[c.payload];
                fn(*this);
                break;
            }
            case Command::Kind::GROUP:
                // No flush around a group, so its first commands can join the batch that is
                // already open.
                runQueue(c.payload);
                break;
        }
    }
}

// Quads that would change no pixel (off the target, or clear under their blend) are left out
// before they can end the batch, so a hidden panel or a faded-out picture costs no draw call.
void Renderer::appendQuads(const Command& c) {
    const size_t quads = c.vertexCount / 4;
    counting_.quads += uint32_t(quads);
    // Only the standard programs are known to multiply the vertex colour in; another program might
    // show something at alpha 0, so its quads skip that test.
    const bool tinted = std::find(std::begin(tintedPrograms_), std::end(tintedPrograms_),
                                  c.material.program) != std::end(tintedPrograms_);
    const Vertex* v = vertices_.data() + c.firstVertex;
    for (size_t k = 0; k < quads; ++k, v += 4) {
        if (isOutsideClip(projection_, v) || (tinted && isClearUnderBlend(c.material.blend, v))) {
            counting_.culledQuads++;
            continue;
        }
        // Tested for each quad, so a command too large for one batch is split: 65536 vertices hold
        // 16384 quads.
        if (c.material != batchMaterial_ || batchVertices_.size() + 4 > MAX_BATCH_VERTICES) {
            flushBatch();
            batchMaterial_ = c.material;
        }
        const uint16_t b = uint16_t(batchVertices_.size());
        batchVertices_.insert(batchVertices_.end(), v, v + 4);
        const uint16_t indices[6] = {
            b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 3), uint16_t(b + 2), uint16_t(b + 1)};
        batchIndices_.insert(batchIndices_.end(), indices, indices + 6);
    }
}

// Draws the gathered batch with the current projection and empties it; an empty batch costs no
// call. Statistics are counted even when there is no device or the program is broken.
void Renderer::flushBatch() {
    if (batchIndices_.empty()) {
        batchVertices_.clear();
        return;
    }
    counting_.drawCalls++;
    counting_.vertices += uint32_t(batchVertices_.size());
    if (device_ && batchMaterial_.program && !batchMaterial_.program->isBroken()) {
        device_->draw(batchMaterial_, projection_, batchVertices_.data(), batchVertices_.size(),
                      batchIndices_.data(), batchIndices_.size());
    }
    batchVertices_.clear();
    batchIndices_.clear();
}

// ---- render state ----

void Renderer::pushScissor(const Rect& worldRect) {
    // World -> clip space -> pixels of the current viewport.
    Vec3 a = projection_.transformPoint(Vec3(worldRect.getMinX(), worldRect.getMinY(), 0));
    Vec3 b = projection_.transformPoint(Vec3(worldRect.getMaxX(), worldRect.getMaxY(), 0));
    auto px = [this](float ndc) { return viewport_[0] + (ndc + 1) * 0.5f * viewport_[2]; };
    auto py = [this](float ndc) { return viewport_[1] + (ndc + 1) * 0.5f * viewport_[3]; };
    // Min and max are needed because a projection may flip an axis. With a viewport at x = 0 and
    // 800 wide, -0.5 maps to pixel 200 and 0.5 to 600.
    float x0 = px(std::min(a.x, b.x)), x1 = px(std::max(a.x, b.x));
    float y0 = py(std::min(a.y, b.y)), y1 = py(std::max(a.y, b.y));
    // Edges are rounded, not widths, so two rectangles that share an edge meet without a gap.
    int ix0 = int(std::lround(x0)), ix1 = int(std::lround(x1));
    int iy0 = int(std::lround(y0)), iy1 = int(std::lround(y1));
    pushScissorPixels(ix0, iy0, ix1 - ix0, iy1 - iy0);
}

void Renderer::pushScissorPixels(int x, int y, int width, int height) {
    flushBatch();
    PixelRect r{x, y, std::max(0, width), std::max(0, height)};
    if (!scissors_.empty()) {
        const PixelRect& o = scissors_.back();
        // Scissors nest, so the new one is cut to the one below: x from 50 to 150 inside 0 to 100
        // leaves 50 to 100. Rectangles that do not meet give size 0, which clips everything
        // instead of switching clipping off.
        int x0 = std::max(r.x, o.x), y0 = std::max(r.y, o.y);
        int x1 = std::min(r.x + r.width, o.x + o.width);
        int y1 = std::min(r.y + r.height, o.y + o.height);
        r = PixelRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    scissors_.push_back(r);
    applyScissor();
}

void Renderer::popScissor() {
    if (scissors_.empty()) {
        ENGINE_LOGW(TAG, "popScissor without pushScissor");
        return;
    }
    // The batch was gathered under the scissor that is about to go.
    flushBatch();
    scissors_.pop_back();
    applyScissor();
}

bool Renderer::getScissorPixels(int* x, int* y, int* width, int* height) const {
    if (scissors_.empty()) {
        return false;
    }
    const PixelRect& r = scissors_.back();
    *x = r.x;
    *y = r.y;
    *width = r.width;
    *height = r.height;
    return true;
}

// Brings the device in line with the top of the stack; an empty stack turns the test off.
void Renderer::applyScissor() {
    if (!device_) {
        return;
    }
    if (scissors_.empty()) {
        device_->setScissor(false, 0, 0, 0, 0);
    } else {
        const PixelRect& r = scissors_.back();
        device_->setScissor(true, r.x, r.y, r.width, r.height);
    }
}

void Renderer::pushRenderTarget(Texture2D* target, const Mat4& projection) {
    flushBatch();
    // The entry holds the target now bound and the state to return to when it is popped.
    targets_.push_back(TargetState{target,
                                   projection_,
                                   {viewport_[0], viewport_[1], viewport_[2], viewport_[3]},
                                   std::move(scissors_)});
    // A new target starts unclipped, as the outer scissors are in pixels of another target.
    scissors_.clear();
    projection_ = projection;
    viewport_[0] = viewport_[1] = 0;
    viewport_[2] = target ? target->getPixelsWide() : 0;
    viewport_[3] = target ? target->getPixelsHigh() : 0;
    if (device_) {
        device_->setScissor(false, 0, 0, 0, 0);
        if (!device_->bindRenderTarget(target)) {
            ENGINE_LOGW(TAG, "cannot draw into the render target");
        }
        device_->setViewport(0, 0, viewport_[2], viewport_[3]);
    }
}

void Renderer::popRenderTarget() {
    if (targets_.empty()) {
        ENGINE_LOGW(TAG, "popRenderTarget without pushRenderTarget");
        return;
    }
    // The pending batch still belongs to the target being left.
    flushBatch();
    TargetState saved = std::move(targets_.back());
    targets_.pop_back();
    projection_ = saved.projection;
    std::copy_n(saved.viewport, 4, viewport_);
    scissors_ = std::move(saved.scissors);
    if (device_) {
        // The entry now on top names the target to return to; with none left, null binds the
        // default framebuffer.
        Texture2D* previous = targets_.empty() ? nullptr : targets_.back().target;
        device_->bindRenderTarget(previous);
        device_->setViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        applyScissor();
    }
}

void Renderer::clear(const Color4F& color, bool depth, bool stencil) {
    // Pending draws come before the clear in order, so they must not land on top of it.
    flushBatch();
    if (device_) {
        // A clear ignores the scissor only when the scissor test is off.
        device_->clear(color, depth, stencil);
    }
}

void Renderer::setProjection(const Mat4& projection) {
    // Batched vertices are projected only when drawn, so they need the old matrix.
    flushBatch();
    projection_ = projection;
}

std::unique_ptr<Image> Renderer::readPixels(int x, int y, int width, int height) {
    if (!device_) {
        return nullptr;
    }
    // Draws the open batch only; commands still waiting in the queues do not show in the result.
    flushBatch();
    return device_->readPixels(x, y, width, height);
}

void Renderer::requestFrameGrab(std::function<void(const Image&)> fn) {
    // Called once from the next endFrame, with an image that is valid only during the call.
    // Without a device the request is dropped with a log line.
    frameGrabs_.push_back(std::move(fn));
}

}  // namespace engine
