#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/renderer/Vertex.h"

namespace engine {

class Image;
class Program;
class RenderDevice;
class Texture2D;

// What a batch of triangles is drawn with. Consecutive commands with equal materials (and the
// same render state) become one draw call.
struct Material {
    Texture2D* texture = nullptr;  // null draws untextured (the program must not sample)
    Program* program = nullptr;    // null picks the standard textured or coloured program
    BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;

    bool operator==(const Material& o) const {
        return texture == o.texture && program == o.program && blend == o.blend;
    }
    bool operator!=(const Material& o) const { return !(*this == o); }
};

// Counters of the last finished frame (or of the last render() outside a frame).
struct RenderStats {
    uint32_t drawCalls = 0;
    uint32_t quads = 0;        // triangle pairs added through addQuads, culled ones included
    uint32_t culledQuads = 0;  // of those, left out as they would change no pixel
    uint32_t vertices = 0;     // vertices sent to the device
    uint32_t commands = 0;     // commands queued
};

// Consumes a flat list of commands that drawables add while the scene is visited, sorts it by
// global z-order (stable, so scene order breaks ties), batches and draws it on a RenderDevice.
// Without a device it still queues, sorts and counts, then drops the work: node tests need no GL.
//
// Vertex positions are transformed on the CPU when a command is added, so quads from different
// nodes share one draw call; every program sees only the projection matrix.
class Renderer {
public:
    Renderer();
    explicit Renderer(std::unique_ptr<RenderDevice> device);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The device may be set or replaced at any time outside a frame; null detaches it.
    void setDevice(std::unique_ptr<RenderDevice> device);
    RenderDevice* getDevice() const { return device_.get(); }
    bool hasDevice() const { return device_ != nullptr; }

    // ---- frame (called by the director) ----
    // Clears the default framebuffer with the clear colour and starts queueing.
    void beginFrame(const Mat4& projection);
    // Sorts, batches and draws everything queued since beginFrame, then runs frame grabs.
    void endFrame();
    bool isInFrame() const { return inFrame_; }

    // Pixel rectangle of the default framebuffer that the projection maps to.
    void setViewport(int x, int y, int width, int height);
    void getViewport(int* x, int* y, int* width, int* height) const;
    void setClearColor(const Color4F& color) { clearColor_ = color; }
    const Color4F& getClearColor() const { return clearColor_; }
    const Mat4& getProjection() const { return projection_; }

    // ---- commands (called by drawables from draw) ----
    // Quads in node space; `transform` takes them to world space.
    void addQuads(float globalZOrder, const Material& material, const Quad* quads, size_t count,
                  const Mat4& transform);
    // Indexed triangles in node space; indices refer to `vertices` (at most 65536 of them).
    void addTriangles(float globalZOrder, const Material& material, const Vertex* vertices,
                      size_t vertexCount, const uint16_t* indices, size_t indexCount,
                      const Mat4& transform);
    // Runs `fn` at its place in the sorted queue, after the pending batch is drawn. It may change
    // render state through the methods below (scissor, render target, projection).
    void addCustom(float globalZOrder, std::function<void(Renderer&)> fn);

    // Commands added between pushGroup and popGroup form one group that sorts by its own z-orders
    // and is placed as a whole at `globalZOrder` in the enclosing queue (render textures use it).
    void pushGroup(float globalZOrder);
    void popGroup();

    // Draws everything queued so far now (outside a frame: render-texture work done off screen).
    void render();

    // ---- render state (valid while commands run, i.e. inside custom commands) ----
    // Scissor in world coordinates of the current projection; nested rectangles intersect.
    void pushScissor(const Rect& worldRect);
    void popScissor();
    // The same in pixels of the current target (origin bottom-left), for clip code that does its
    // own conversion. The rectangle is intersected with the enclosing scissor like pushScissor.
    void pushScissorPixels(int x, int y, int width, int height);
    bool isScissorEnabled() const { return !scissors_.empty(); }
    // The active scissor box in pixels; false when none is on.
    bool getScissorPixels(int* x, int* y, int* width, int* height) const;
    // Draw into `target` (a texture made with Texture2D::createRenderTarget) with its own
    // projection; the viewport becomes the whole texture.
    void pushRenderTarget(Texture2D* target, const Mat4& projection);
    void popRenderTarget();
    void clear(const Color4F& color, bool depth = true, bool stencil = true);
    void setProjection(const Mat4& projection);

    // ---- read back ----
    // Pixels of the current target (default framebuffer between frames), top row first. Null
    // without a device.
    std::unique_ptr<Image> readPixels(int x, int y, int width, int height);
    // Calls `fn` with the whole default framebuffer at the end of the next endFrame, before the
    // view swaps buffers.
    void requestFrameGrab(std::function<void(const Image&)> fn);

    const RenderStats& getStats() const { return stats_; }

private:
    struct Command;
    struct Queue;
    struct TargetState;

    Queue& currentQueue();
    void runQueue(size_t queueIndex);
    void appendQuads(const Command& c);
    void drawBatch(const Material& material, const Vertex* vertices, size_t vertexCount,
                   const uint16_t* indices, size_t indexCount);
    void flushBatch();
    void applyScissor();
    void resetQueues();

    std::unique_ptr<RenderDevice> device_;
    bool inFrame_ = false;
    Mat4 projection_;
    Mat4 frameProjection_;
    int viewport_[4] = {0, 0, 0, 0};
    Color4F clearColor_{0, 0, 0, 1};

    std::vector<std::unique_ptr<Queue>> queues_;  // 0 is the frame's queue; the rest are groups
    std::vector<size_t> queueStack_;
    size_t queuesUsed_ = 1;

    // vertex and index storage of all queued triangle commands of the frame
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;

    // batch being collected while the queue runs
    Material batchMaterial_;
    std::vector<Vertex> batchVertices_;
    std::vector<uint16_t> batchIndices_;

    struct PixelRect {
        int x, y, width, height;
    };
    std::vector<PixelRect> scissors_;  // already intersected with the enclosing ones
    std::vector<TargetState> targets_;
    std::vector<std::function<void(const Image&)>> frameGrabs_;

    RenderStats stats_;
    RenderStats counting_;
    // Programs whose output is the vertex colour times the texel (a clear colour draws nothing).
    const Program* tintedPrograms_[3] = {nullptr, nullptr, nullptr};
};

}  // namespace engine
