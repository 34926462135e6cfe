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
#include <new>
#include <vector>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"

// PNG decoding: libpng's row reader, straight into the picture's own buffer, each row premultiplied
// while it is still in cache, so a load holds the picture and a few rows, not three full copies.
// Chosen by measurement on the game's pictures, each decoder writing into the final buffer
// (medians, premultiplied): the day atlas (2048 x 896 RGBA, unfiltered) takes 9 ms here, 9 ms
// with libspng and 17 ms with stb_image, which also peaked at twice the picture (14 MB against
// 7 MB). stb's own inflate is quicker on palettes, whose expansion is libpng's slow part, so
// palette rows are read as indices and expanded here through a premultiplied table: all 98
// shipped PNGs then take 74 ms, against 92 ms with stb and 100 ms with libspng.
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

// Deflate packs at most 1032 bytes into one, so a file smaller than its pixels / 1032 cannot hold
// the picture its header claims; it is refused before the buffer is sized for that claim.
constexpr uint64_t MAX_DEFLATE_RATIO = 1032;

// Colour times alpha for one row of RGBA, in place; gives the AND of the row's alphas.
unsigned premultiplyRow(uint8_t* p, size_t bytes) {
    unsigned opaque = 255;
    for (size_t i = 0; i < bytes; i += 4) {
        const unsigned a = p[i + 3];
        opaque &= a;
        if (a == 255) {
            continue;
        }
        // Clear texels are common in atlases (padding, corners): no multiply for them.
        if (a == 0) {
            p[i] = p[i + 1] = p[i + 2] = 0;
            continue;
        }
        p[i] = Image::multiplyByAlpha(p[i], a);
        p[i + 1] = Image::multiplyByAlpha(p[i + 1], a);
        p[i + 2] = Image::multiplyByAlpha(p[i + 2], a);
    }
    return opaque;
}

unsigned alphaOfRow(const uint8_t* p, size_t bytes) {
    unsigned opaque = 255;
    for (size_t i = 3; i < bytes; i += 4) {
        opaque &= p[i];
    }
    return opaque;
}

struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t at;
};

struct PngError {
    char message[160];
};

struct PngPicture {
    PixelBuffer* pixels;
    png_uint_32 width;
    png_uint_32 height;
    bool alphaChannel;  // the file has alpha (its own channel or a palette with transparency)
    unsigned opaque;    // AND of every alpha
    bool tooLarge;
};

void pngRead(png_structp png, png_bytep out, size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->at) {
        png_error(png, "file ends early");
    }
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

// libpng gives up through here; the jump lands in decodePng, above every C++ object.
void pngFail(png_structp png, png_const_charp message) {
    auto* err = static_cast<PngError*>(png_get_error_ptr(png));
    std::snprintf(err->message, sizeof err->message, "%s", message);
    png_longjmp(png, 1);
}

void pngSilence(png_structp, png_const_charp) {}

// Everything between the header and the last row; any error longjmps out of it, so it holds no
// object with a destructor.
bool readPngRows(png_structp png, png_infop info, bool premultiply, size_t fileSize,
                 PngPicture* out) {
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    out->width = w;
    out->height = h;
    if (w == 0 || h == 0 || w > png_uint_32(MAX_SIDE) || h > png_uint_32(MAX_SIDE)) {
        out->tooLarge = true;
        return false;
    }
    const uint64_t packed = (uint64_t(w) * png_get_channels(png, info) * uint64_t(depth) + 7) / 8;
    if (packed * h > uint64_t(fileSize) * MAX_DEFLATE_RATIO) {
        png_error(png, "file too short for its size");
    }
    const bool palette = colour == PNG_COLOR_TYPE_PALETTE;
    const bool keyed = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    out->alphaChannel = (colour & PNG_COLOR_MASK_ALPHA) != 0 || (palette && keyed);
    // A palette picture is read as one index a byte and expanded here through a table already
    // premultiplied; libpng's own expansion is the slow part of such a load.
    const bool table = palette && interlace == PNG_INTERLACE_NONE;
    if (table) {
        png_set_packing(png);
    } else {
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t stride = size_t(w) * 4;
    if (png_get_rowbytes(png, info) != (table ? size_t(w) : stride)) {
        png_error(png, "unexpected row layout");
    }
    uint8_t colours[256][4];
    if (table) {
        png_colorp entries = nullptr;
        int count = 0;
        png_bytep alphas = nullptr;
        int alphaCount = 0;
        png_get_PLTE(png, info, &entries, &count);
        if (keyed) {
            png_get_tRNS(png, info, &alphas, &alphaCount, nullptr);
        }
        // Indices past the palette read as opaque black, as libpng reads them.
        for (int i = 0; i < 256; ++i) {
            const bool known = i < count && entries != nullptr;
            const unsigned a = i < alphaCount && alphas != nullptr ? alphas[i] : 255;
            const unsigned rgb[3] = {known ? entries[i].red : 0u, known ? entries[i].green : 0u,
                                     known ? entries[i].blue : 0u};
            for (int k = 0; k < 3; ++k) {
                colours[i][k] = premultiply ? Image::multiplyByAlpha(rgb[k], a) : uint8_t(rgb[k]);
            }
            colours[i][3] = uint8_t(a);
        }
    }
    bool sized = true;
    try {
        out->pixels->resize(stride * h);
    } catch (const std::bad_alloc&) {
        sized = false;  // png_error jumps, so not from inside the handler
    }
    if (!sized) {
        png_error(png, "out of memory");
    }
    uint8_t* pixels = out->pixels->data();
    unsigned opaque = 255;
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < h; ++y) {
            uint8_t* row = pixels + size_t(y) * stride;
            if (table) {
                // The indices land in the row's last quarter; each pixel written is at or before
                // the next index still to be read.
                const uint8_t* index = row + stride - w;
                png_read_row(png, row + stride - w, nullptr);
                for (png_uint_32 x = 0; x < w; ++x) {
                    const uint8_t* c = colours[index[x]];
                    opaque &= c[3];
                    std::memcpy(row + size_t(x) * 4, c, 4);
                }
            } else {
                png_read_row(png, row, nullptr);
                if (passes == 1) {
                    opaque &= premultiply ? premultiplyRow(row, stride) : alphaOfRow(row, stride);
                }
            }
        }
    }
    if (passes > 1) {
        const size_t bytes = stride * h;
        opaque = premultiply ? premultiplyRow(pixels, bytes) : alphaOfRow(pixels, bytes);
    }
    png_read_end(png, nullptr);
    out->opaque = opaque;
    return true;
}

// Decodes a PNG into `out->pixels` as RGBA8; false with a message on error.
bool decodePng(const uint8_t* data, size_t size, bool premultiply, PngPicture* out, PngError* err) {
    std::snprintf(err->message, sizeof err->message, "%s", "cannot start the decoder");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, err, pngFail, pngSilence);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource source{data, size, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, pngRead);
    // Only the chunks the picture needs (header, palette, transparency, data) are read; text,
    // colour profiles and the rest are skipped unparsed, however long they claim to be.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_malloc_max(png, 1u << 20);
    // The chunk checksums are checked; the data's own checksum costs a pass over every byte
    // and guards nothing they do not.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    const bool ok = readPngRows(png, info, premultiply, size, out);
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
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
        PngPicture picture{&pixels_, 0, 0, false, 255, false};
        PngError err;
        if (!decodePng(data, size, premultiply, &picture, &err)) {
            if (picture.tooLarge) {
                ENGINE_LOGW(TAG, "PNG too large: %ux%u", unsigned(picture.width),
                            unsigned(picture.height));
            } else {
                ENGINE_LOGW(TAG, "broken PNG: %s", err.message);
            }
            *this = Image();
            return false;
        }
        width_ = int(picture.width);
        height_ = int(picture.height);
        hasAlpha_ = picture.alphaChannel || picture.opaque != 255;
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

Image::Format Image::formatForFile(const std::string& path) {
    const std::string ext = lowerExtension(path);
    if (ext == ".png") {
        return Format::PNG;
    }
    if (ext == ".jpg" || ext == ".jpeg") {
        return Format::JPEG;
    }
    return Format::UNKNOWN;
}

std::vector<uint8_t> Image::encode(Format format, bool unpremultiply) const {
    switch (format) {
        case Format::PNG:
            return encodePNG(unpremultiply);
        case Format::JPEG:
            return encodeJPEG(90, unpremultiply);
        case Format::UNKNOWN:
            break;
    }
    return {};
}

bool Image::saveToFile(const std::string& path, bool unpremultiply) const {
    if (isEmpty()) {
        ENGINE_LOGW(TAG, "not saving an empty picture to %s", path.c_str());
        return false;
    }
    const Format format = formatForFile(path);
    if (format == Format::UNKNOWN) {
        ENGINE_LOGW(TAG, "unknown picture extension in %s (use .png or .jpg)", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes = encode(format, unpremultiply);
    if (bytes.empty() || !writeFileAtomically(path, bytes)) {
        ENGINE_LOGW(TAG, "cannot write %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
