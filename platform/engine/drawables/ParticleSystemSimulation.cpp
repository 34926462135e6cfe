/*
 * Runs one emitter's particles on the CPU. Each update first adds particles at the configured
 * rate, then ages all of them, moves the living and drops the dead. emit turns base values and
 * variances into a start state plus rates per second, so step only has to add rate times dt for
 * colour, size and spin. emit fills the motion fields of the current emitter mode only, and step
 * reads the mode again, so a mode change should be followed by reset.
 */
#include "engine/drawables/ParticleSystemSimulation.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// The argument order matters for NaN: max(0, NaN) returns its first argument, so NaN comes out as
// 0.
float clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}

}  // namespace

ParticleSystemSimulation::ParticleSystemSimulation(const ParticleSystemConfig& config,
                                                   uint32_t seed)
    : config_(config), random_(static_cast<long>(seed)) {
    // Emission stops at maxParticles, so push_back does not reallocate unless the config is raised
    // later.
    particles_.reserve(static_cast<size_t>(std::max(0, config_.maxParticles)));
}

void ParticleSystemSimulation::setSeed(uint32_t seed) {
    random_.seed(static_cast<long>(seed));
}

float ParticleSystemSimulation::random11() {
    // By hand: the distributions of <random> differ between standard libraries.
    constexpr double kLargest = 2147483647.0;  // the largest draw
    // The largest draw maps to 1, and a draw of 0 would map to -1. Every call uses up one draw, so
    // adding or skipping a call shifts all values after it.
    return static_cast<float>(static_cast<double>(random_.next()) / kLargest * 2.0 - 1.0);
}

void ParticleSystemSimulation::stop() {
    active_ = false;
    // For an endless emitter this leaves getElapsed at -1. Only reset makes the emitter active
    // again.
    elapsed_ = config_.duration;
    emitCounter_ = 0;
}

// The random sequence runs on from where it was; an exact replay needs setSeed as well.
void ParticleSystemSimulation::reset() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

void ParticleSystemSimulation::emit(const Vec2& emitterPosition) {
    const ParticleSystemConfig& c = config_;
    Particle p;
    p.timeToLive = std::max(0.0f, c.life + c.lifeVariance * random11());
    // Leaving here keeps the divisions by timeToLive below away from zero. With life 1, variance 2
    // and a draw of -0.75 the life is -0.5, clamped to 0, and nothing is added, though update
    // still charges the interval.
    if (p.timeToLive <= 0) {
        return;
    }
    p.pos = Vec2(c.sourcePositionVariance.x * random11(), c.sourcePositionVariance.y * random11());

    const Color4F start(clamp01(c.startColor.r + c.startColorVariance.r * random11()),
                        clamp01(c.startColor.g + c.startColorVariance.g * random11()),
                        clamp01(c.startColor.b + c.startColorVariance.b * random11()),
                        clamp01(c.startColor.a + c.startColorVariance.a * random11()));
    const Color4F end(clamp01(c.endColor.r + c.endColorVariance.r * random11()),
                      clamp01(c.endColor.g + c.endColorVariance.g * random11()),
                      clamp01(c.endColor.b + c.endColorVariance.b * random11()),
                      clamp01(c.endColor.a + c.endColorVariance.a * random11()));
    p.color = start;
    // Change per second, from the clamped ends: red going from 1 to 0.5 over 2 seconds gives
    // -0.25.
    p.deltaColor = Color4F((end.r - start.r) / p.timeToLive, (end.g - start.g) / p.timeToLive,
                           (end.b - start.b) / p.timeToLive, (end.a - start.a) / p.timeToLive);

    p.size = std::max(0.0f, c.startSize + c.startSizeVariance * random11());
    if (c.endSize < 0) {
        p.deltaSize = 0;
    } else {
        const float endSize = std::max(0.0f, c.endSize + c.endSizeVariance * random11());
        p.deltaSize = (endSize - p.size) / p.timeToLive;
    }
    p.rotation = c.startSpin + c.startSpinVariance * random11();
    const float endSpin = c.endSpin + c.endSpinVariance * random11();
    p.deltaRotation = (endSpin - p.rotation) / p.timeToLive;
    p.startPos = emitterPosition;

    const float angle = (c.angle + c.angleVariance * random11()) * kDegreesToRadians;
    if (c.emitterMode == ParticleSystemConfig::EmitterMode::GRAVITY) {
        const float speed = c.speed + c.speedVariance * random11();
        p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = c.radialAccel + c.radialAccelVariance * random11();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVariance * random11();
        // Replaces the start spin by the launch direction: a dir of (0, 5) gives -90.
        // deltaRotation was set from the spins above and still applies, so the rotation does not
        // follow later turns of dir.
        if (c.rotationIsDir) {
            p.rotation = -std::atan2(p.dir.y, p.dir.x) / kDegreesToRadians;
        }
    } else {
        p.radius = c.startRadius + c.startRadiusVariance * random11();
        const float endRadius = c.endRadius + c.endRadiusVariance * random11();
        p.deltaRadius = (endRadius - p.radius) / p.timeToLive;
        p.angle = angle;
        // Holds radians per second despite its name, to match p.angle.
        p.degreesPerSecond =
            (c.rotatePerSecond + c.rotatePerSecondVariance * random11()) * kDegreesToRadians;
    }
    particles_.push_back(p);
}

void ParticleSystemSimulation::step(Particle& p, float dt) const {
    if (config_.emitterMode == ParticleSystemConfig::EmitterMode::GRAVITY) {
        // A particle exactly on its origin has no outward direction, so only gravity acts on it.
        const Vec2 radial = p.pos == Vec2::ZERO ? Vec2::ZERO : p.pos.getNormalized();
        const Vec2 tangential = Vec2(-radial.y, radial.x) * p.tangentialAccel;
        const Vec2 acceleration = radial * p.radialAccel + tangential + config_.gravity;
        // Velocity changes before position, so the path depends on the step size: from rest with
        // gravity -10 and dt 0.5, dir.y becomes -5 and pos.y -2.5.
        p.dir += acceleration * dt;
        p.pos += p.dir * dt;
    } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        // The position is rebuilt from angle and radius, which discards the offset emit drew. The
        // minus signs put angle 0 with radius 10 at (-10, 0).
        p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    }
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

void ParticleSystemSimulation::update(float dt, const Vec2& emitterPosition) {
    // Written as a negation so that NaN is refused too.
    if (!(dt > 0)) {
        return;
    }
    const auto capacity = static_cast<size_t>(std::max(0, config_.maxParticles));
    if (active_ && config_.emissionRate > 0) {
        const float interval = 1.0f / config_.emissionRate;
        // Time is not saved up while the emitter is full, so freed places do not cause a burst. At
        // rate 10, a step of 0.25 emits two particles and carries 0.05 over.
        if (particles_.size() < capacity) {
            emitCounter_ += dt;
        }
        while (particles_.size() < capacity && emitCounter_ > interval) {
            emit(emitterPosition);
            emitCounter_ -= interval;
        }
        // The clock advances only while the rate is positive. The duration is checked after
        // emission, so the last step still emits in full.
        elapsed_ += dt;
        if (config_.duration >= 0 && config_.duration < elapsed_) {
            stop();
        }
    }
    // Move the living particles; the dead are swapped out from the back, order does not matter.
    size_t i = 0;
    while (i < particles_.size()) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive > 0) {
            step(p, dt);
            ++i;
        } else {
            // i stays put because the particle moved into this slot has not been aged yet.
            p = particles_.back();
            particles_.pop_back();
        }
    }
}

}  // namespace engine
