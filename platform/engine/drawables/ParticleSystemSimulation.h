#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Random.h"
#include "engine/drawables/ParticleSystemConfig.h"

namespace engine {

// The particles of one emitter as plain data, stepped by time. It draws nothing and knows no
// node, so a seeded run can be replayed and checked exactly.
class ParticleSystemSimulation {
public:
    struct Particle {
        Vec2 pos;       // offset from where it was emitted
        Vec2 startPos;  // the emitter's position when it was emitted
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        // gravity mode
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        // radius mode
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };

    explicit ParticleSystemSimulation(const ParticleSystemConfig& config = {}, uint32_t seed = 1);

    // Restarts the random sequence; the same seed and the same steps give the same particles.
    void setSeed(uint32_t seed);
    ParticleSystemConfig& getConfig() { return config_; }
    const ParticleSystemConfig& getConfig() const { return config_; }

    // Emits (while active) and moves every particle. `emitterPosition` is stored in the new
    // particles' startPos (the caller decides which space it is in).
    void update(float dt, const Vec2& emitterPosition);
    // Stops emitting; living particles run out their lives.
    void stop();
    // Removes every particle and starts emitting again from time 0.
    void reset();

    bool isActive() const { return active_; }
    // Not emitting any more and no particle left.
    bool isFinished() const { return !active_ && particles_.empty(); }
    size_t getParticleCount() const { return particles_.size(); }
    const std::vector<Particle>& getParticles() const { return particles_; }
    float getElapsed() const { return elapsed_; }

private:
    float random11();  // uniform in [-1, 1]
    void emit(const Vec2& emitterPosition);
    void step(Particle& p, float dt) const;

    ParticleSystemConfig config_;
    Random::Stream random_;
    std::vector<Particle> particles_;
    bool active_ = true;
    float elapsed_ = 0;
    float emitCounter_ = 0;
};

}  // namespace engine
