#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Value.h"

namespace engine {

class Image;

// The settings of a particle emitter as Particle Designer saves them in a plist. Missing keys
// take the defaults below; angles are in degrees, times in seconds, sizes in points.
struct ParticleSystemConfig {
    enum class EmitterMode { GRAVITY = 0, RADIUS = 1 };

    int maxParticles = 0;
    float duration = -1;  // -1: emits until stopped
    EmitterMode emitterMode = EmitterMode::GRAVITY;
    float emissionRate = 0;  // particles per second; maxParticles / lifespan when not given

    float angle = 0, angleVariance = 0;
    float life = 1, lifeVariance = 0;
    Color4F startColor{1, 1, 1, 1}, startColorVariance;
    Color4F endColor{1, 1, 1, 1}, endColorVariance;
    float startSize = 0, startSizeVariance = 0;
    float endSize = -1, endSizeVariance = 0;  // -1: keeps the start size
    float startSpin = 0, startSpinVariance = 0;
    float endSpin = 0, endSpinVariance = 0;
    Vec2 sourcePosition, sourcePositionVariance;

    // gravity mode
    Vec2 gravity;
    float speed = 0, speedVariance = 0;
    float radialAccel = 0, radialAccelVariance = 0;
    float tangentialAccel = 0, tangentialAccelVariance = 0;
    bool rotationIsDir = false;

    // radius mode: particles start at maxRadius and end at minRadius
    float startRadius = 0, startRadiusVariance = 0;
    float endRadius = 0, endRadiusVariance = 0;
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;

    BlendFunc blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    float yCoordFlipped = 1;  // -1 when the designer's y axis points down

    std::string textureFileName;   // as written in the plist
    std::string textureImageData;  // base64, possibly of gzip data

    // Reads the usual keys of a particle plist. False (one log line) when the map names no
    // particles (maxParticles missing or not positive).
    // `source` names the file in the warning a damaged one gets.
    bool initWithValueMap(const ValueMap& map, const std::string& source = "particle plist");

    // Decodes embedded texture bytes (base64 of a PNG, or of a gzip of one) into `out`.
    static bool decodeImageData(const std::string& base64, Image& out);
};

}  // namespace engine
