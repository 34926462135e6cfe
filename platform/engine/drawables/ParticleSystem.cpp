/*
 * Turns a particle configuration into a node that steps a simulation and draws each particle as a
 * rotated quad. Loading goes from file to value map to config, and every route ends in
 * initWithConfig, which builds the simulation and settles the blend. On each update the simulation
 * is told the emitter's position in the space chosen by positionType_, and buildQuads converts
 * back from that same space, so emitterPosition and buildQuads must change together.
 */
#include "engine/drawables/ParticleSystem.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/data/FileUtils.h"
#include "engine/image/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {

namespace {

constexpr const char* kTag = "ParticleSystem";
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// Keeps the trailing slash so that a file name can be appended directly: "fx/fire.plist" gives
// "fx/", and a bare name gives an empty string.
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string fullPathOf(const std::string& file) {
    return FileUtils::getInstance()->fullPathForFilename(file);
}

bool fileExists(const std::string& file) {
    return !file.empty() && FileUtils::getInstance()->isFileExist(file);
}

ValueMap readValueMap(const std::string& path) {
    return FileUtils::getInstance()->getValueMapFromFile(path);
}

// Clamps before scaling, so bright or negative variance results cannot wrap around in the byte:
// 1.2 gives 255 and 0.5 gives 128.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255.0f));
}

// The plist's own texture file (next to the plist, then on the search paths), else the picture
// embedded in it.
Texture2D* loadTexture(const ParticleSystemConfig& config, const std::string& folder,
                       const std::string& plistFile) {
    if (!config.textureFileName.empty()) {
        const std::string candidates[] = {folder + config.textureFileName, config.textureFileName};
        for (const std::string& candidate : candidates) {
            if (fileExists(candidate)) {
                // A file that exists but does not load is not final: the next candidate is tried,
                // then the embedded picture.
                if (Texture2D* texture = TextureCache::getInstance().addImage(candidate)) {
                    return texture;
                }
            }
        }
    }
    if (!config.textureImageData.empty()) {
        // The embedded picture has no path of its own, so a cache key is built for it. A plist
        // "fx/fire.plist" without a texture name gives "fx/fire.plist#texture", and later systems
        // from that plist reuse the texture instead of decoding again.
        const std::string key =
            (plistFile.empty() ? folder : plistFile) + "#" +
            (config.textureFileName.empty() ? "texture" : config.textureFileName);
        if (Texture2D* cached = TextureCache::getInstance().getTextureForKey(key)) {
            return cached;
        }
        Image image;
        if (ParticleSystemConfig::decodeImageData(config.textureImageData, image)) {
            // Premultiplying twice would darken translucent pixels, so pictures that already are
            // premultiplied are left as they are.
            if (!image.hasPremultipliedAlpha() && Image::isPremultiplyOnLoad()) {
                image.premultiplyAlpha();
            }
            return TextureCache::getInstance().addImage(image, key);
        }
    }
    ENGINE_LOGW(kTag, "particles of %s have no texture (\"%s\"); drawn as squares",
                plistFile.empty() ? "a value map" : plistFile.c_str(),
                config.textureFileName.c_str());
    return nullptr;
}

}  // namespace

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::setDefaultSeed(uint32_t seed) {
    Random::seed(static_cast<long>(seed));
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    return engine::create<ParticleSystem>(&ParticleSystem::initWithFile, plistFile);
}

ParticleSystem* ParticleSystem::createWithValueMap(const ValueMap& map, const std::string& folder) {
    return engine::create<ParticleSystem>(&ParticleSystem::initWithValueMap, map, folder);
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleSystemConfig& config,
                                                 Texture2D* texture) {
    return engine::create<ParticleSystem>(&ParticleSystem::initWithConfig, config, texture);
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    const std::string path = fullPathOf(plistFile);
    if (path.empty() || !fileExists(path)) {
        ENGINE_LOGE(kTag, "particle file %s not found", plistFile.c_str());
        return false;
    }
    const ValueMap map = readValueMap(path);
    if (map.empty()) {
        ENGINE_LOGE(kTag, "particle file %s is not a readable plist", plistFile.c_str());
        return false;
    }
    // Set before the value map is read, because that step uses the name in its log lines and in
    // the texture's cache key.
    fileName_ = plistFile;
    // The folder comes from the resolved path, so a texture beside the plist is found even when
    // the plist itself came from a search path.
    return initWithValueMap(map, folderOf(path));
}

bool ParticleSystem::initWithValueMap(const ValueMap& map, const std::string& folder) {
    ParticleSystemConfig config;
    if (!config.initWithValueMap(map, fileName_.empty() ? "particle plist" : fileName_)) {
        return false;
    }
    if (!initWithConfig(config, loadTexture(config, folder, fileName_))) {
        return false;
    }
    // Only systems made from a plist or value map take the source position; createWithConfig
    // leaves the node where it is.
    setPosition(config.sourcePosition);
    return true;
}

bool ParticleSystem::initWithConfig(const ParticleSystemConfig& config, Texture2D* texture) {
    if (!Node::init()) {
        return false;
    }
    // Each new system consumes one draw of the shared random source, so creating systems in
    // another order gives them other seeds.
    simulation_ = ParticleSystemSimulation(config, static_cast<uint32_t>(Random::next()));
    blend_ = config.blend;
    texture_ = texture;
    updateBlend();
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setIgnoreAnchorPointForPosition(true);
    return true;
}

void ParticleSystem::setTexture(Texture2D* texture) {
    texture_ = texture;
    updateBlend();
}

// With a premultiplied texture a SRC_ALPHA source is stored as ONE, so getBlendFunc can differ
// from what was passed in.
void ParticleSystem::setBlendFunc(const BlendFunc& blend) {
    blend_ = blend;
    updateBlend();
}

// Designer files assume straight colour; with a premultiplied texture the source factor that
// multiplies by alpha must become one (the vertex colour is premultiplied instead).
void ParticleSystem::updateBlend() {
    opacityModifyRGB_ = false;
    if (texture_ && texture_->hasPremultipliedAlpha()) {
        opacityModifyRGB_ = true;
        if (blend_.src == blend::SRC_ALPHA) {
            blend_.src = blend::ONE;
        }
    }
}

// The configuration can be edited through getConfig, so a negative maximum is held to 0; cast
// directly to size_t it would become huge and the system would never count as full.
bool ParticleSystem::isFull() const {
    return simulation_.getParticleCount() >=
           static_cast<size_t>(std::max(0, simulation_.getConfig().maxParticles));
}

void ParticleSystem::resetSystem() {
    simulation_.reset();
}

void ParticleSystem::stopSystem() {
    simulation_.stop();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdateWithPriority(1);
}

// Only the updates stop here. The simulation keeps its particles and carries on from the same
// state when the node enters again.
void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// FREE reports the node's origin in world space and RELATIVE its position within the parent.
// GROUPED reports zero, since its particles need nothing but their offset from the node.
Vec2 ParticleSystem::emitterPosition() const {
    switch (positionType_) {
        case PositionType::FREE:
            return convertToWorldSpace(Vec2::ZERO);
        case PositionType::RELATIVE:
            return getPosition();
        case PositionType::GROUPED:
            break;
    }
    return Vec2::ZERO;
}

void ParticleSystem::update(float dt) {
    simulation_.update(dt, emitterPosition());
    if (autoRemoveOnFinish_ && simulation_.isFinished() && getParent() != nullptr) {
        // Nothing of this node may be left scheduled once it has finished, so updates stop before
        // it leaves its parent.
        unscheduleUpdate();
        // keep this node alive until the frame ends: the caller may still be inside our update
        retain();
        autorelease();
        removeFromParentAndCleanup(true);
    }
}

// Returns a buffer that the next call clears and refills, so callers should not hold on to the
// reference across frames.
const std::vector<Quad>& ParticleSystem::buildQuads() {
    quads_.clear();
    const auto& particles = simulation_.getParticles();
    quads_.reserve(particles.size());
    const float flip = simulation_.getConfig().yCoordFlipped;
    // The inverse transform is needed only for FREE particles and is the same for all of them, so
    // it is worked out once outside the loop.
    const Mat4 worldToNode =
        positionType_ == PositionType::FREE ? getWorldToNodeTransform() : Mat4::IDENTITY;
    const Vec2 position = getPosition();
    const float opacity = getDisplayedOpacity() / 255.0f;
    const Color3B& tint = getDisplayedColor();
    for (const auto& p : particles) {
        const Vec2 offset(p.pos.x, p.pos.y * flip);
        Vec2 centre = offset;
        if (positionType_ == PositionType::FREE) {
            // The sum is a world point; taking it into node space cancels the node's own movement
            // when draw applies the node transform again.
            centre = worldToNode.transformPoint(p.startPos + offset);
        } else if (positionType_ == PositionType::RELATIVE) {
            // Subtracting the current position cancels later moves of the node. Emitted at x = 100
            // with offset 5 and the node now at 130, the centre is -25, which an unrotated,
            // unscaled node places at 105 in its parent.
            centre = offset + p.startPos - position;
        }
        const float a = p.color.a * opacity;
        // A premultiplied texture needs vertex colours multiplied by alpha as well: full red at
        // alpha 0.5 becomes 128 instead of 255. The alpha byte is the same either way.
        const float k = opacityModifyRGB_ ? a : 1.0f;
        const Color4B color(toByte(p.color.r * k * tint.r / 255.0f),
                            toByte(p.color.g * k * tint.g / 255.0f),
                            toByte(p.color.b * k * tint.b / 255.0f), toByte(a));
        const float half = p.size / 2;
        // clockwise, like node rotation
        const float r = -p.rotation * kDegreesToRadians;
        const float c = std::cos(r);
        const float s = std::sin(r);
        // Rotates a corner about the particle's centre and then moves it there. Texture v runs
        // downwards, so the top corners take v = 0.
        auto corner = [&](float x, float y, float u, float v) {
            return Vertex{centre.x + x * c - y * s, centre.y + x * s + y * c, 0, color, u, v};
        };
        Quad q;
        q.tl = corner(-half, half, 0, 0);
        q.bl = corner(-half, -half, 0, 1);
        q.tr = corner(half, half, 1, 0);
        q.br = corner(half, -half, 1, 1);
        quads_.push_back(q);
    }
    return quads_;
}

void ParticleSystem::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) {
    if (renderer == nullptr || simulation_.getParticleCount() == 0) {
        return;
    }
    buildQuads();
    Material material;
    material.texture = texture_.get();
    material.blend = blend_;
    renderer->addQuads(getGlobalZOrder(), material, quads_.data(), quads_.size(), transform);
}

}  // namespace engine
