/*
 * Fills an emitter configuration from a particle plist and decodes the picture such a file may
 * embed. Values are read through helpers that replace missing or null entries with defaults, and a
 * map is rejected only when its particle count is not positive. The texture strings are merely
 * stored while reading; decodeImageData is a separate step that turns the text into bytes,
 * inflates them if they are gzip and hands them to Image.
 */
#include "engine/drawables/ParticleSystemConfig.h"

#include <zlib.h>

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/image/Image.h"

namespace engine {

namespace {

constexpr const char* kTag = "ParticleSystem";
// Embedded textures are small; this bounds what a hostile file can make us allocate.
constexpr size_t kMaxInflatedBytes = 64u * 1024u * 1024u;
constexpr float kDefaultLifespan = 1.0f;  // seconds, for plists that leave it out
// The game's effects use a few dozen; the pool is reserved up front, so a hostile count is held.
constexpr int kMaxParticles = 100000;

float readFloat(const ValueMap& map, const char* key, float fallback) {
    auto it = map.find(key);
    return it == map.end() || it->second.isNull() ? fallback : it->second.asFloat();
}

// Whole numbers of the file (counts, kinds, GL enums); NaN gives the fallback and values out of
// [low, high] are held to it, since a float outside the int range has no int value.
int readInt(const ValueMap& map, const char* key, int fallback, int low, int high) {
    float value = readFloat(map, key, static_cast<float>(fallback));
    if (!(value == value)) {
        return fallback;
    }
    // The range is checked while the value is still a float, because the cast below is undefined
    // for values that do not fit an int. Fractions inside the range are cut toward zero, so 2.9
    // gives 2.
    if (value <= static_cast<float>(low)) {
        return low;
    }
    if (value >= static_cast<float>(high)) {
        return high;
    }
    return static_cast<int>(value);
}

// Channels are looked up as prefix plus "Red", "Green" and so on, and each falls back on its own,
// so a file may give just some of them.
Color4F readColor(const ValueMap& map, const std::string& prefix, const Color4F& fallback) {
    return Color4F(readFloat(map, (prefix + "Red").c_str(), fallback.r),
                   readFloat(map, (prefix + "Green").c_str(), fallback.g),
                   readFloat(map, (prefix + "Blue").c_str(), fallback.b),
                   readFloat(map, (prefix + "Alpha").c_str(), fallback.a));
}

// Accepts the standard and the URL-safe alphabet. Decoding ends at the first padding sign, and
// leftover bits that do not fill a byte are dropped.
std::vector<uint8_t> decodeBase64(const std::string& text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+' || c == '-')
            return 62;
        if (c == '/' || c == '_')
            return 63;
        return -1;
    };
    std::vector<uint8_t> out;
    out.reserve(text.size() * 3 / 4);
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=') {
            break;
        }
        const int v = value(c);
        if (v < 0) {
            continue;  // line breaks and spaces inside the plist string
        }
        bits = (bits << 6) | static_cast<uint32_t>(v);
        count += 6;
        // Each character adds 6 bits, and a byte leaves from the top as soon as 8 are waiting. For
        // "TW" (19, 22) there are 12 bits with value 1238; shifting out the lower 4 gives 77, the
        // letter M, and those 4 stay for the next byte.
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<uint8_t>((bits >> count) & 0xFF));
        }
    }
    return out;
}

// Looks only at the two bytes that open every gzip stream; anything shorter counts as not gzip.
bool isGzip(const std::vector<uint8_t>& data) {
    return data.size() >= 2 && data[0] == 0x1F && data[1] == 0x8B;
}

// On failure out may hold a partial result, so callers must go by the return value.
bool inflateGzip(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {  // +32: accept gzip or zlib headers
        return false;
    }
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(in.size());
    out.clear();
    uint8_t chunk[16384];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof(chunk);
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) {
            break;
        }
        out.insert(out.end(), chunk, chunk + (sizeof(chunk) - stream.avail_out));
        // Checked after each chunk, so the output can pass the limit by at most one chunk before
        // inflation is given up.
        if (out.size() > kMaxInflatedBytes) {
            result = Z_MEM_ERROR;
            break;
        }
        // Input used up with room left in the chunk means that nothing more can come. A full chunk
        // proves nothing, as zlib may still hold output, so the loop then goes round again.
        if (stream.avail_in == 0 && result == Z_OK && stream.avail_out != 0) {
            result = Z_DATA_ERROR;  // truncated
        }
    }
    // Every way out of the loop passes here, so zlib's state is released after errors too.
    inflateEnd(&stream);
    return result == Z_STREAM_END;
}

}  // namespace

bool ParticleSystemConfig::initWithValueMap(const ValueMap& map, const std::string& source) {
    *this = ParticleSystemConfig();
    // The upper bound is one above the limit so that too large a request can still be told from an
    // exact one: 100000 passes silently, while 250000 is read as 100001, logged and then held to
    // 100000.
    maxParticles = readInt(map, "maxParticles", 0, 0, kMaxParticles + 1);
    if (maxParticles > kMaxParticles) {
        ENGINE_LOGW(kTag, "particle plist asks for more than %d particles; %d are kept",
                    kMaxParticles, kMaxParticles);
        maxParticles = kMaxParticles;
    }
    duration = readFloat(map, "duration", -1);
    // The bounds lie one step outside the two known kinds, so a wild value is held to -1 or 2 and
    // falls to gravity rather than being mistaken for 1.
    emitterMode =
        readInt(map, "emitterType", 0, -1, 2) == 1 ? EmitterMode::RADIUS : EmitterMode::GRAVITY;
    angle = readFloat(map, "angle", 0);
    angleVariance = readFloat(map, "angleVariance", 0);
    life = readFloat(map, "particleLifespan", kDefaultLifespan);
    lifeVariance = readFloat(map, "particleLifespanVariance", 0);
    startColor = readColor(map, "startColor", Color4F(1, 1, 1, 1));
    startColorVariance = readColor(map, "startColorVariance", Color4F());
    endColor = readColor(map, "finishColor", Color4F(1, 1, 1, 1));
    endColorVariance = readColor(map, "finishColorVariance", Color4F());
    startSize = readFloat(map, "startParticleSize", 0);
    startSizeVariance = readFloat(map, "startParticleSizeVariance", 0);
    endSize = readFloat(map, "finishParticleSize", -1);
    endSizeVariance = readFloat(map, "finishParticleSizeVariance", 0);
    startSpin = readFloat(map, "rotationStart", 0);
    startSpinVariance = readFloat(map, "rotationStartVariance", 0);
    endSpin = readFloat(map, "rotationEnd", 0);
    endSpinVariance = readFloat(map, "rotationEndVariance", 0);
    sourcePosition =
        Vec2(readFloat(map, "sourcePositionx", 0), readFloat(map, "sourcePositiony", 0));
    sourcePositionVariance = Vec2(readFloat(map, "sourcePositionVariancex", 0),
                                  readFloat(map, "sourcePositionVariancey", 0));

    gravity = Vec2(readFloat(map, "gravityx", 0), readFloat(map, "gravityy", 0));
    speed = readFloat(map, "speed", 0);
    speedVariance = readFloat(map, "speedVariance", 0);
    radialAccel = readFloat(map, "radialAcceleration", 0);
    radialAccelVariance = readFloat(map, "radialAccelVariance", 0);
    tangentialAccel = readFloat(map, "tangentialAcceleration", 0);
    tangentialAccelVariance = readFloat(map, "tangentialAccelVariance", 0);
    rotationIsDir = readFloat(map, "rotationIsDir", 0) != 0;

    // The file's maximum radius is the start and its minimum the end, so with usual values
    // particles spiral inwards.
    startRadius = readFloat(map, "maxRadius", 0);
    startRadiusVariance = readFloat(map, "maxRadiusVariance", 0);
    endRadius = readFloat(map, "minRadius", 0);
    endRadiusVariance = readFloat(map, "minRadiusVariance", 0);
    rotatePerSecond = readFloat(map, "rotatePerSecond", 0);
    rotatePerSecondVariance = readFloat(map, "rotatePerSecondVariance", 0);

    // With a lower bound of 0 the casts to unsigned cannot wrap.
    blend.src = static_cast<uint32_t>(
        readInt(map, "blendFuncSource", static_cast<int>(blend::SRC_ALPHA), 0, 0xFFFF));
    blend.dst = static_cast<uint32_t>(readInt(
        map, "blendFuncDestination", static_cast<int>(blend::ONE_MINUS_SRC_ALPHA), 0, 0xFFFF));
    // Reduced to a bare sign, since ParticleSystem multiplies each particle's y offset by it;
    // another magnitude would stretch the effect.
    yCoordFlipped = readFloat(map, "yCoordFlipped", 1) < 0 ? -1.0f : 1.0f;

    // A missing key gives an empty string, which the texture lookup treats as no file or no
    // embedded picture.
    auto text = [&map](const char* key) {
        auto it = map.find(key);
        return it == map.end() ? std::string() : it->second.asString();
    };
    textureFileName = text("textureFileName");
    textureImageData = text("textureImageData");

    if (maxParticles <= 0) {
        auto given = map.find("maxParticles");
        // The raw text is logged because a count that is not a number would otherwise look the
        // same as a plain 0.
        const std::string value =
            given == map.end() ? "missing" : "\"" + given->second.asString() + "\"";
        ENGINE_LOGW(kTag, "%s: maxParticles is %s, not a positive count: no particles",
                    source.c_str(), value.c_str());
        return false;
    }
    auto rate = map.find("emissionRate");
    // Without a positive rate, one is derived that replaces the whole pool once per lifespan: 50
    // particles living 2 seconds give 25 per second. The small floor keeps a zero or negative
    // lifespan from dividing by zero or turning the rate negative.
    emissionRate = rate != map.end() && !rate->second.isNull() && rate->second.asFloat() > 0
                       ? rate->second.asFloat()
                       : static_cast<float>(maxParticles) / std::max(life, 1e-3f);
    return true;
}

// Compression is optional: bytes without the gzip mark go to the image reader as they are.
bool ParticleSystemConfig::decodeImageData(const std::string& base64, Image& out) {
    std::vector<uint8_t> bytes = decodeBase64(base64);
    if (isGzip(bytes)) {
        std::vector<uint8_t> inflated;
        if (!inflateGzip(bytes, inflated)) {
            ENGINE_LOGE(kTag, "embedded particle texture is not valid gzip");
            return false;
        }
        bytes.swap(inflated);
    }
    if (bytes.empty() || !out.initWithImageData(bytes.data(), bytes.size())) {
        ENGINE_LOGE(kTag, "embedded particle texture is not a readable image");
        return false;
    }
    return true;
}

}  // namespace engine
