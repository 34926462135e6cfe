/*
 * Holds one texture's pixel copy and decides when that copy may be dropped and how it comes back.
 * The init methods and updateWithData change the pixels and raise version_, which tells the device
 * to upload again. After an upload, didUpload frees the copy if a pixel source is set, and
 * reloadPixels fills it again on demand. New pixels clear the source, so a caller that loaded them
 * from a file has to set it after the init, not before.
 */
#include "engine/renderer/Texture2D.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/base/Log.h"
#include "engine/image/Image.h"

namespace engine {
namespace {

constexpr const char* TAG = "Texture2D";
// Largest side accepted; at 16384 x 16384 x 4 bytes such a texture takes 1 GiB.
constexpr int MAX_SIDE = 16384;

}  // namespace

Texture2D* Texture2D::createWithImage(const Image& image) {
    // The lambda picks the overload: a bare pointer to initWithImage would be ambiguous, whereas
    // initWithData has one form and is passed directly.
    return engine::create<Texture2D>([&](Texture2D& t) { return t.initWithImage(image); });
}

Texture2D* Texture2D::createWithImage(Image&& image) {
    return engine::create<Texture2D>(
        [&](Texture2D& t) { return t.initWithImage(std::move(image)); });
}

Texture2D* Texture2D::createWithData(const uint8_t* rgba, int width, int height,
                                     bool premultiplied) {
    return engine::create<Texture2D>(&Texture2D::initWithData, rgba, width, height, premultiplied);
}

Texture2D* Texture2D::createRenderTarget(int width, int height) {
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) {
        ENGINE_LOGW(TAG, "bad render target size %dx%d", width, height);
        return nullptr;
    }
    // No init method runs here: pixels_ stays empty, and renderTarget_ keeps getPixels from trying
    // to reload it.
    auto* texture = engine::create<Texture2D>();
    texture->width_ = width;
    texture->height_ = height;
    texture->premultiplied_ = true;
    texture->renderTarget_ = true;
    return texture;
}

Texture2D::~Texture2D() {
    releaseDeviceData();
}

void Texture2D::releaseDeviceData() {
    if (handle_.device != nullptr) {
        handle_.device->releaseTexture(this);
    }
    handle_ = DeviceHandle();
}

bool Texture2D::initWithImage(const Image& image) {
    if (image.isEmpty()) {
        ENGINE_LOGW(TAG, "texture from an empty picture");
        return false;
    }
    if (!initWithData(image.getData(), image.getWidth(), image.getHeight(),
                      image.hasPremultipliedAlpha())) {
        return false;
    }
    // Must follow initWithData, which resets opaque_ to false because raw bytes come without that
    // knowledge.
    opaque_ = !image.hasAlpha();
    return true;
}

bool Texture2D::initWithImage(Image&& image) {
    if (image.isEmpty()) {
        ENGINE_LOGW(TAG, "texture from an empty picture");
        return false;
    }
    const int width = image.getWidth(), height = image.getHeight();
    if (width > MAX_SIDE || height > MAX_SIDE) {
        ENGINE_LOGW(TAG, "bad texture data %dx%d", width, height);
        return false;
    }
    width_ = width;
    height_ = height;
    premultiplied_ = image.hasPremultipliedAlpha();
    opaque_ = !image.hasAlpha();
    renderTarget_ = false;
    pixels_ = image.releasePixels();
    pixelSource_ = nullptr;
    if (handle_.extra != 0) {
        releaseDeviceData();  // was a render target: its framebuffer goes
    }
    ++version_;
    return true;
}

bool Texture2D::initWithData(const uint8_t* rgba, int width, int height, bool premultiplied) {
    if (rgba == nullptr || width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) {
        ENGINE_LOGW(TAG, "bad texture data %dx%d", width, height);
        return false;
    }
    width_ = width;
    height_ = height;
    premultiplied_ = premultiplied;
    opaque_ = false;  // not known
    renderTarget_ = false;
    pixels_.assign(rgba, rgba + size_t(width) * size_t(height) * 4);
    pixelSource_ = nullptr;
    if (handle_.extra != 0) {
        releaseDeviceData();  // was a render target: its framebuffer goes
    }
    ++version_;
    return true;
}

bool Texture2D::updateWithData(const uint8_t* rgba, int x, int y, int width, int height) {
    if (rgba == nullptr || renderTarget_ || x < 0 || y < 0 || width <= 0 || height <= 0 ||
        x + width > width_ || y + height > height_) {
        return false;
    }
    // Only some rows are overwritten, so a dropped copy has to be read back first, while
    // pixelSource_ is still set.
    if (pixels_.empty() && !reloadPixels()) {
        return false;
    }
    pixelSource_ = nullptr;  // no longer what the file holds
    opaque_ = false;
    for (int row = 0; row < height; ++row) {
        // Byte offset of the target row: in a texture 100 wide, x = 10 and y = 5 put row 0 at (5 *
        // 100 + 10) * 4 = 2040.
        std::memcpy(pixels_.data() + (size_t(y + row) * width_ + x) * 4,
                    rgba + size_t(row) * width * 4, size_t(width) * 4);
    }
    ++version_;
    return true;
}

void Texture2D::setPixelSource(PixelSource source) {
    pixelSource_ = std::move(source);
}

const PixelBuffer& Texture2D::getPixels() {
    if (pixels_.empty() && !renderTarget_) {
        reloadPixels();
    }
    return pixels_;
}

void Texture2D::didUpload() {
    if (pixelSource_ && !renderTarget_) {
        // The swap hands the storage to a temporary that is destroyed at once.
        PixelBuffer().swap(pixels_);
    }
}

bool Texture2D::reloadPixels() {
    if (!pixelSource_) {
        return false;
    }
    Image image;
    // The file may have changed since the first load; a picture of another size would not match
    // width_ and height_, from which row offsets are computed.
    if (!pixelSource_(&image) || image.getWidth() != width_ || image.getHeight() != height_) {
        ENGINE_LOGW(TAG, "%s cannot be read again for its texture", path_.c_str());
        return false;
    }
    pixels_ = image.releasePixels();
    return true;
}

void Texture2D::setLinearFilter(bool linear) {
    if (linear_ != linear) {
        linear_ = linear;
        ++version_;
    }
}

}  // namespace engine
