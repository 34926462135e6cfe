#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/image/Image.h"
#include "engine/renderer/RenderDevice.h"

namespace engine {

// An RGBA8 texture. It keeps its pixels in memory until a device has them, so it works with no GL
// context (node tests) and the device uploads it on first use or after a change. A texture read
// from a picture file drops its copy once uploaded and reads the file again when it is needed
// (a lost GL context, a change of a sub-rectangle); any other keeps its copy. Sizes are in pixels;
// one point is one pixel at the texture level (the design resolution scales the whole scene).
class Texture2D : public Ref {
public:
    // Autoreleased; null for an empty image.
    static Texture2D* createWithImage(const Image& image);
    // Takes the picture's pixels without a copy, leaving it empty.
    static Texture2D* createWithImage(Image&& image);
    static Texture2D* createWithData(const uint8_t* rgba, int width, int height,
                                     bool premultiplied);
    // A texture to draw into (render textures). Its pixels live only on the device; without a
    // device it keeps a transparent copy so that reading it back gives the right size.
    static Texture2D* createRenderTarget(int width, int height);
    ~Texture2D() override;

    bool initWithImage(const Image& image);
    bool initWithImage(Image&& image);
    bool initWithData(const uint8_t* rgba, int width, int height, bool premultiplied);
    // Replaces a sub-rectangle (rows top first); false when it does not fit.
    bool updateWithData(const uint8_t* rgba, int x, int y, int width, int height);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    Size getContentSizeInPixels() const { return getContentSize(); }
    bool hasPremultipliedAlpha() const { return premultiplied_; }
    // Every texel is known to be opaque (a picture without alpha or see-through texel), so it
    // can be drawn without blending.
    bool isOpaque() const { return opaque_; }
    bool isRenderTarget() const { return renderTarget_; }

    // Linear filtering (the default) or nearest, for pixel-exact art.
    void setAntiAliasTexParameters() { setLinearFilter(true); }
    void setAliasTexParameters() { setLinearFilter(false); }
    bool isLinearFilter() const { return linear_; }

    // Top row first, width x height x 4 bytes; read from the file again if the copy was dropped
    // (empty when that fails).
    const PixelBuffer& getPixels();
    // Whether the pixels are in memory now.
    bool hasPixelsInMemory() const { return !pixels_.empty(); }
    // The device has uploaded the pixels: the copy goes when the file can give it back.
    void didUpload();
    // Bumped by every change of pixels or parameters; the device re-uploads when it differs.
    uint32_t getVersion() const { return version_; }

    // The file it came from, when the texture cache loaded it (or the cache's key for a
    // picture made in memory).
    const std::string& getPath() const { return path_; }
    void setPath(const std::string& path) { path_ = path; }
    // Decodes these pixels again from their file (the texture cache sets it). Any later change
    // of the pixels forgets it.
    using PixelSource = std::function<bool(Image* out)>;
    void setPixelSource(PixelSource source);
    bool hasPixelSource() const { return bool(pixelSource_); }

    DeviceHandle& deviceHandle() { return handle_; }

private:
    friend class engine::Creator;
    Texture2D() = default;
    void setLinearFilter(bool linear);
    void releaseDeviceData();
    bool reloadPixels();

    int width_ = 0;
    int height_ = 0;
    bool premultiplied_ = false;
    bool opaque_ = false;
    bool renderTarget_ = false;
    bool linear_ = true;
    uint32_t version_ = 1;
    PixelBuffer pixels_;
    std::string path_;
    PixelSource pixelSource_;
    DeviceHandle handle_;
};

}  // namespace engine
