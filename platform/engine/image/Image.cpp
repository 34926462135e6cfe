#include "engine/image/Image.h"

#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <cstdio>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"

// PNG decoding: stb_image, PNG only, measured about twice as fast as libpng on the game's own
// pictures. Its code stays private to this file.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace engine {
namespace {

constexpr const char* TAG = "Image";
// Refuse pictures bigger than this on either side: a broken header must not allocate gigabytes.
constexpr int MAX_SIDE = 16384;

std::atomic<bool> premultiplyOnLoad{true};

std::string lowerExtension(const std::string& path) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return "";
    }
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// Two kinds of chunk the decoder mishandles. An empty data chunk carries nothing, but the decoder
// copies zero bytes from it into a buffer it has not made yet (a null pointer). A chunk cut off by
// the file's end still has its whole length read, and the decoder sizes its buffer for that
// length (up to gigabytes) before it reads as far as the file goes.
bool needsTidying(const uint8_t* data, size_t size) {
    size_t at = 8;  // after the signature
    while (at + 8 <= size) {
        const uint32_t length = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 |
                                uint32_t(data[at + 2]) << 8 | uint32_t(data[at + 3]);
        if (length == 0 && std::memcmp(data + at + 4, "IDAT", 4) == 0) {
            return true;
        }
        if (length > size - at - 8) {
            return true;
        }
        at += 12 + size_t(length);
    }
    return false;
}

// The same picture without its empty data chunks, and a cut-off chunk's length cut to the bytes
// the file holds: the decoder then reads what it would have read, into a buffer of that size.
std::vector<uint8_t> tidied(const uint8_t* data, size_t size) {
    std::vector<uint8_t> kept(data, data + 8);
    size_t at = 8;
    while (at + 8 <= size) {
        const uint32_t length = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 |
                                uint32_t(data[at + 2]) << 8 | uint32_t(data[at + 3]);
        if (length > size - at - 8) {
            const uint32_t held = uint32_t(size - at - 8);
            if (held == 0 && std::memcmp(data + at + 4, "IDAT", 4) == 0) {
                return kept;  // cut to an empty data chunk
            }
            const uint8_t cut[4] = {uint8_t(held >> 24), uint8_t(held >> 16), uint8_t(held >> 8),
                                    uint8_t(held)};
            kept.insert(kept.end(), cut, cut + 4);
            kept.insert(kept.end(), data + at + 4, data + size);
            return kept;
        }
        const size_t end = std::min(size, at + 12 + size_t(length));
        if (length != 0 || std::memcmp(data + at + 4, "IDAT", 4) != 0) {
            kept.insert(kept.end(), data + at, data + end);
        }
        at = end;
    }
    kept.insert(kept.end(), data + std::min(at, size), data + size);
    return kept;
}

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

void jpegSilence(j_common_ptr, int) {}

// Straight copy of the pixels, alpha restored to straight colour when asked.
std::vector<uint8_t> straightPixels(const uint8_t* pixels, size_t size, bool unpremultiply) {
    std::vector<uint8_t> out(pixels, pixels + size);
    if (unpremultiply) {
        for (size_t i = 0; i + 3 < out.size(); i += 4) {
            unsigned a = out[i + 3];
            if (a != 0 && a != 255) {
                for (int k = 0; k < 3; ++k) {
                    out[i + k] = uint8_t(std::min(255u, (out[i + k] * 255u + a / 2) / a));
                }
            }
        }
    }
    return out;
}

// Decodes into `out` (RGBA); false on error with a message.
template <typename Pixels>
bool decodeJpeg(const uint8_t* data, size_t size, Pixels* out, int* width, int* height,
                std::string* error) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegSilence;
    std::vector<uint8_t> row;
    // Objects with destructors are declared above the jump target so longjmp skips none.
    if (setjmp(err.jump)) {
        *error = err.message;
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (int(info.output_width) > MAX_SIDE || int(info.output_height) > MAX_SIDE) {
        *error = "picture too large";
        jpeg_destroy_decompress(&info);
        return false;
    }
    *width = int(info.output_width);
    *height = int(info.output_height);
    out->resize(size_t(*width) * size_t(*height) * 4);
    row.resize(size_t(*width) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        size_t y = info.output_scanline;
        jpeg_read_scanlines(&info, rows, 1);
        uint8_t* dst = out->data() + y * size_t(*width) * 4;
        for (int x = 0; x < *width; ++x) {
            dst[x * 4 + 0] = row[x * 3 + 0];
            dst[x * 4 + 1] = row[x * 3 + 1];
            dst[x * 4 + 2] = row[x * 3 + 2];
            dst[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string temporary = path + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

void Image::setPremultiplyOnLoad(bool on) {
    premultiplyOnLoad = on;
}
bool Image::isPremultiplyOnLoad() {
    return premultiplyOnLoad;
}

Image::Image(int width, int height, const Color4B& fill) {
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) {
        return;
    }
    width_ = width;
    height_ = height;
    pixels_.resize(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = fill.r;
        pixels_[i + 1] = fill.g;
        pixels_[i + 2] = fill.b;
        pixels_[i + 3] = fill.a;
    }
}

std::unique_ptr<Image> Image::createFromFile(const std::string& path) {
    auto image = std::make_unique<Image>();
    if (!image->initWithImageFile(path)) {
        return nullptr;
    }
    return image;
}

bool Image::initWithImageFile(const std::string& path) {
    return initWithImageFile(path, premultiplyOnLoad);
}

bool Image::initWithImageFile(const std::string& path, bool premultiply) {
    // Over the size limit the read is refused with a line of its own.
    Data bytes;
    if (!FileUtils::readFileAtPath(path, FileUtils::kMaxImageFileBytes, bytes)) {
        ENGINE_LOGW(TAG, "cannot open %s", path.c_str());
        *this = Image();
        return false;
    }
    if (!initWithImageData(bytes.data(), bytes.size(), premultiply)) {
        ENGINE_LOGW(TAG, "cannot decode %s", path.c_str());
        return false;
    }
    return true;
}

bool Image::initWithImageData(const uint8_t* data, size_t size) {
    return initWithImageData(data, size, premultiplyOnLoad);
}

Image::Format Image::detectFormat(const uint8_t* data, size_t size) {
    static const uint8_t PNG_MAGIC[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (data != nullptr && size >= 8 && std::memcmp(data, PNG_MAGIC, 8) == 0) {
        return Format::PNG;
    }
    if (data != nullptr && size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) {
        return Format::JPEG;
    }
    return Format::UNKNOWN;
}

bool Image::initWithImageData(const uint8_t* data, size_t size, bool premultiply) {
    *this = Image();
    Format format = detectFormat(data, size);
    if (format == Format::PNG) {
        if (size > size_t(INT32_MAX)) {
            ENGINE_LOGW(TAG, "PNG too large: %zu bytes", size);
            return false;
        }
        std::vector<uint8_t> cleaned;
        if (needsTidying(data, size)) {
            cleaned = tidied(data, size);
            data = cleaned.data();
            size = cleaned.size();
        }
        int w = 0, h = 0, channels = 0;
        if (!stbi_info_from_memory(data, int(size), &w, &h, &channels)) {
            ENGINE_LOGW(TAG, "broken PNG: %s", stbi_failure_reason());
            return false;
        }
        if (w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE) {
            ENGINE_LOGW(TAG, "PNG too large: %dx%d", w, h);
            return false;
        }
        std::unique_ptr<stbi_uc, void (*)(void*)> decoded(
            stbi_load_from_memory(data, int(size), &w, &h, &channels, 4), stbi_image_free);
        if (decoded == nullptr) {
            ENGINE_LOGW(TAG, "broken PNG: %s", stbi_failure_reason());
            return false;
        }
        width_ = w;
        height_ = h;
        const size_t bytes = size_t(w) * size_t(h) * 4;
        pixels_.resize(bytes);
        // One pass: copied, premultiplied if asked, and seen whether any texel is see-through.
        const uint8_t* src = decoded.get();
        uint8_t* dst = pixels_.data();
        unsigned opaque = 255;
        if (premultiply) {
            for (size_t i = 0; i < bytes; i += 4) {
                const unsigned a = src[i + 3];
                opaque &= a;
                if (a == 255) {
                    std::memcpy(dst + i, src + i, 4);
                } else {
                    dst[i] = multiplyByAlpha(src[i], a);
                    dst[i + 1] = multiplyByAlpha(src[i + 1], a);
                    dst[i + 2] = multiplyByAlpha(src[i + 2], a);
                    dst[i + 3] = uint8_t(a);
                }
            }
        } else {
            std::memcpy(dst, src, bytes);
            for (size_t i = 3; i < bytes; i += 4) {
                opaque &= src[i];
            }
        }
        hasAlpha_ = channels == 2 || channels == 4 || opaque != 255;
        premultiplied_ = premultiply;
        return true;
    }
    if (format == Format::JPEG) {
        std::string error;
        if (!decodeJpeg(data, size, &pixels_, &width_, &height_, &error)) {
            ENGINE_LOGW(TAG, "broken JPEG: %s", error.c_str());
            *this = Image();
            return false;
        }
        hasAlpha_ = false;
        premultiplied_ = premultiply;  // opaque: both forms are the same bytes
        return true;
    }
    ENGINE_LOGW(TAG, "unknown picture format (%zu bytes)", size);
    return false;
}

bool Image::initWithRawData(const uint8_t* rgba, int width, int height, bool premultiplied) {
    if (rgba == nullptr || width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) {
        *this = Image();
        return false;
    }
    width_ = width;
    height_ = height;
    pixels_.assign(rgba, rgba + size_t(width) * size_t(height) * 4);
    hasAlpha_ = true;
    premultiplied_ = premultiplied;
    return true;
}

PixelBuffer Image::releasePixels() {
    PixelBuffer out = std::move(pixels_);
    *this = Image();
    return out;
}

void Image::premultiplyAlpha() {
    if (premultiplied_) {
        return;
    }
    for (size_t i = 0; i + 3 < pixels_.size(); i += 4) {
        unsigned a = pixels_[i + 3];
        if (a != 255) {
            for (int k = 0; k < 3; ++k) {
                pixels_[i + k] = multiplyByAlpha(pixels_[i + k], a);
            }
        }
    }
    premultiplied_ = true;
}

void Image::unpremultiplyAlpha() {
    if (!premultiplied_) {
        return;
    }
    std::vector<uint8_t> straight = straightPixels(pixels_.data(), pixels_.size(), true);
    pixels_.assign(straight.begin(), straight.end());
    premultiplied_ = false;
}

void Image::flipVertical() {
    size_t stride = size_t(width_) * 4;
    for (int y = 0; y < height_ / 2; ++y) {
        std::swap_ranges(pixels_.begin() + y * stride, pixels_.begin() + (y + 1) * stride,
                         pixels_.begin() + (height_ - 1 - y) * stride);
    }
}

Color4B Image::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return Color4B::TRANSPARENT;
    }
    const uint8_t* p = pixels_.data() + (size_t(y) * width_ + x) * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
}

void Image::setPixel(int x, int y, const Color4B& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    uint8_t* p = pixels_.data() + (size_t(y) * width_ + x) * 4;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

std::vector<uint8_t> Image::encodePNG(bool unpremultiply) const {
    if (isEmpty()) {
        return {};
    }
    std::vector<uint8_t> pixels =
        straightPixels(pixels_.data(), pixels_.size(), unpremultiply && premultiplied_);
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(width_);
    png.height = png_uint_32(height_);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(png, size, 0, pixels.data(), 0, nullptr)) {
        ENGINE_LOGW(TAG, "PNG encoding failed: %s", png.message);
        return {};
    }
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr)) {
        ENGINE_LOGW(TAG, "PNG encoding failed: %s", png.message);
        return {};
    }
    out.resize(size);
    return out;
}

std::vector<uint8_t> Image::encodeJPEG(int quality, bool unpremultiply) const {
    if (isEmpty()) {
        return {};
    }
    std::vector<uint8_t> pixels =
        straightPixels(pixels_.data(), pixels_.size(), unpremultiply && premultiplied_);
    jpeg_compress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegSilence;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> row(size_t(width_) * 3);
    std::vector<uint8_t> out;
    if (setjmp(err.jump)) {
        ENGINE_LOGW(TAG, "JPEG encoding failed: %s", err.message);
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width_);
    info.image_height = JDIMENSION(height_);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const uint8_t* src = pixels.data() + size_t(info.next_scanline) * width_ * 4;
        for (int x = 0; x < width_; ++x) {
            row[x * 3 + 0] = src[x * 4 + 0];
            row[x * 3 + 1] = src[x * 4 + 1];
            row[x * 3 + 2] = src[x * 4 + 2];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    out.assign(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

bool Image::saveToFile(const std::string& path, bool unpremultiply) const {
    if (isEmpty()) {
        ENGINE_LOGW(TAG, "not saving an empty picture to %s", path.c_str());
        return false;
    }
    std::string ext = lowerExtension(path);
    std::vector<uint8_t> bytes;
    if (ext == ".png") {
        bytes = encodePNG(unpremultiply);
    } else if (ext == ".jpg" || ext == ".jpeg") {
        bytes = encodeJPEG(90, unpremultiply);
    } else {
        ENGINE_LOGW(TAG, "unknown picture extension in %s (use .png or .jpg)", path.c_str());
        return false;
    }
    if (bytes.empty() || !writeFileAtomically(path, bytes)) {
        ENGINE_LOGW(TAG, "cannot write %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
