#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Color.h"

namespace engine {

// Memory for pixels. A picture-sized buffer gets a mapping of its own: freed, it goes back to the
// system at once whichever thread made it (the allocator's heaps keep what they are given, and
// the loader's heap would hold a decoded look after it was let go), and its whole 2 MB stretches
// ask for huge pages, so filling it takes a few page faults instead of one per 4 KB.
void* allocatePixelBytes(size_t bytes);
void releasePixelBytes(void* pointer, size_t bytes) noexcept;

// Leaves new bytes unset, so a buffer about to be overwritten by a decoder is not cleared first.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    T* allocate(size_t n) { return static_cast<T*>(allocatePixelBytes(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { releasePixelBytes(p, n * sizeof(T)); }
};

using PixelBuffer = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

// An RGBA8 picture in memory, top row first. Loads PNG and JPEG (by content, not by name) and
// saves PNG or JPEG (by the file's extension).
class Image {
public:
    enum class Format { UNKNOWN, PNG, JPEG };

    Image() = default;
    Image(int width, int height, const Color4B& fill = Color4B::TRANSPARENT);

    // Whether PNG loads multiply colour by alpha. On by default; a caller that wants straight
    // colour turns it off around one load. Loads that pass `premultiply` ignore it.
    static void setPremultiplyOnLoad(bool on);
    static bool isPremultiplyOnLoad();

    // Replaces the picture; false (with one log line, the image left empty) for unreadable data.
    bool initWithImageFile(const std::string& path);
    bool initWithImageFile(const std::string& path, bool premultiply);
    bool initWithImageData(const uint8_t* data, size_t size);
    bool initWithImageData(const uint8_t* data, size_t size, bool premultiply);
    bool initWithRawData(const uint8_t* rgba, int width, int height, bool premultiplied = false);
    static std::unique_ptr<Image> createFromFile(const std::string& path);  // null on failure

    static Format detectFormat(const uint8_t* data, size_t size);

    // ".png" or ".jpg"/".jpeg" (any case). JPEG drops alpha (over black unless `unpremultiply`
    // restores straight colour first). Writes atomically through a temporary file.
    bool saveToFile(const std::string& path, bool unpremultiply = false) const;
    // What saveToFile writes for the path's extension: PNG, JPEG or UNKNOWN.
    static Format formatForFile(const std::string& path);
    // PNG or JPEG (quality 90) as saveToFile writes it; empty for UNKNOWN or a failed encode.
    std::vector<uint8_t> encode(Format format, bool unpremultiply = false) const;
    std::vector<uint8_t> encodePNG(bool unpremultiply = false) const;
    std::vector<uint8_t> encodeJPEG(int quality = 90, bool unpremultiply = false) const;

    bool isEmpty() const { return width_ == 0 || height_ == 0; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const uint8_t* getData() const { return pixels_.data(); }
    uint8_t* getData() { return pixels_.data(); }
    size_t getDataLen() const { return pixels_.size(); }
    // Hands the pixels over without a copy; the picture is empty afterwards.
    PixelBuffer releasePixels();
    bool hasAlpha() const { return hasAlpha_; }
    bool hasPremultipliedAlpha() const { return premultiplied_; }
    void setPremultipliedAlpha(bool premultiplied) { premultiplied_ = premultiplied; }

    // c * a / 255 rounded to nearest, in integers with no division.
    static uint8_t multiplyByAlpha(unsigned c, unsigned a) {
        unsigned t = c * a + 128;
        return uint8_t((t + (t >> 8)) >> 8);
    }

    // Multiplies colour by alpha once; no-op when already premultiplied.
    void premultiplyAlpha();
    void unpremultiplyAlpha();
    void flipVertical();

    // Out-of-range reads give transparent black; out-of-range writes are ignored.
    Color4B getPixel(int x, int y) const;
    void setPixel(int x, int y, const Color4B& c);

private:
    int width_ = 0;
    int height_ = 0;
    bool hasAlpha_ = true;
    bool premultiplied_ = false;
    PixelBuffer pixels_;
};

// Turns premultiplied loading off for the loads made while it lives when `premultiplied` is
// false, and back on when it goes; with true it does nothing.
class StraightAlphaScope {
public:
    explicit StraightAlphaScope(bool premultiplied) : active_(!premultiplied) {
        if (active_) {
            Image::setPremultiplyOnLoad(false);
        }
    }
    ~StraightAlphaScope() {
        if (active_) {
            Image::setPremultiplyOnLoad(true);
        }
    }
    StraightAlphaScope(const StraightAlphaScope&) = delete;
    StraightAlphaScope& operator=(const StraightAlphaScope&) = delete;

private:
    bool active_;
};

}  // namespace engine
