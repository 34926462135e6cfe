#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/renderer/Vertex.h"

namespace engine {

class Image;
class Program;
class RenderDevice;
class Texture2D;
struct Material;

// What a device keeps in a texture or program it has uploaded or compiled. Only the owning
// device reads or writes it.
struct DeviceHandle {
    RenderDevice* device = nullptr;
    uint32_t id = 0;       // texture or program name
    uint32_t extra = 0;    // framebuffer of a render target
    uint32_t extra2 = 0;   // depth-stencil buffer of a render target
    uint32_t version = 0;  // content version last uploaded
};

// The machine side of the renderer: one implementation per graphics API (the backend's GLDevice
// is the GL ES 2 one). It assumes its context is current on the calling thread.
class RenderDevice {
public:
    virtual ~RenderDevice() = default;

    virtual void setViewport(int x, int y, int width, int height) = 0;
    virtual void clear(const Color4F& color, bool depth, bool stencil) = 0;
    // Pixel rectangle of the current target, origin bottom-left.
    virtual void setScissor(bool enabled, int x, int y, int width, int height) = 0;
    // Null binds the default framebuffer. False when the target cannot be drawn into.
    virtual bool bindRenderTarget(Texture2D* target) = 0;
    // One draw call. The renderer resolves a null program to a standard one before calling.
    virtual void draw(const Material& material, const Mat4& projection, const Vertex* vertices,
                      size_t vertexCount, const uint16_t* indices, size_t indexCount) = 0;
    // Pixels of the bound target, origin bottom-left in GL terms; returned top row first.
    virtual std::unique_ptr<Image> readPixels(int x, int y, int width, int height) = 0;
    virtual void finish() = 0;

    // Resource handles live in the texture and program; they tell their device when they go.
    virtual void releaseTexture(Texture2D* texture) = 0;
    virtual void releaseProgram(Program* program) = 0;
    // Size of the default framebuffer in pixels.
    virtual void getDrawableSize(int* width, int* height) const = 0;
};

}  // namespace engine
