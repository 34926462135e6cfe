#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/renderer/RenderDevice.h"

namespace engine::backend {

// The GL ES 2.0 device. Create it once the context is current; it also runs on a desktop GL
// context (shaders get the qualifiers defined away), which some software drivers give instead.
class GLDevice : public RenderDevice {
public:
    using DrawableSizeFn = std::function<void(int* width, int* height)>;
    // `drawableSize` tells the size of the default framebuffer in pixels.
    explicit GLDevice(DrawableSizeFn drawableSize);
    ~GLDevice() override;

    void setViewport(int x, int y, int width, int height) override;
    void clear(const Color4F& color, bool depth, bool stencil) override;
    void setScissor(bool enabled, int x, int y, int width, int height) override;
    bool bindRenderTarget(Texture2D* target) override;
    void draw(const Material& material, const Mat4& projection, const Vertex* vertices,
              size_t vertexCount, const uint16_t* indices, size_t indexCount) override;
    std::unique_ptr<Image> readPixels(int x, int y, int width, int height) override;
    void finish() override;
    void releaseTexture(Texture2D* texture) override;
    void releaseProgram(Program* program) override;
    void getDrawableSize(int* width, int* height) const override;

    bool isGLES() const { return gles_; }

private:
    bool prepareTexture(Texture2D* texture);
    bool prepareProgram(Program* program);
    void bindTexture(uint32_t id);

    DrawableSizeFn drawableSize_;
    bool gles_ = true;
    uint32_t vertexBuffer_ = 0;
    uint32_t indexBuffer_ = 0;

    // Cached state, so unchanged state costs no GL call.
    uint32_t currentProgram_ = 0;
    uint32_t currentTexture_ = 0;
    int blendEnabled_ = -1;
    uint32_t blendSrc_ = 0xffffffff;
    uint32_t blendDst_ = 0xffffffff;

    std::unordered_set<Texture2D*> textures_;
    struct ProgramInfo {
        int projection = -1;
        int texture = -1;
        std::unordered_map<std::string, int> uniforms;
    };
    std::unordered_map<Program*, ProgramInfo> programs_;
};

}  // namespace engine::backend
