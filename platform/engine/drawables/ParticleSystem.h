#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/drawables/ParticleSystemConfig.h"
#include "engine/drawables/ParticleSystemSimulation.h"
#include "engine/renderer/Vertex.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

// A particle emitter node made from a Particle Designer plist, drawing one textured quad per
// particle. It runs while it is in a running scene (its own update) and can be stepped by hand
// in tests. The plist's source position becomes the node's first position; place it after.
class ParticleSystem : public Node {
public:
    // Where living particles are drawn once the emitter moves: FREE particles stay where they
    // were emitted in the world, RELATIVE ones follow the emitter's parent, GROUPED ones follow
    // the emitter itself.
    enum class PositionType { FREE, RELATIVE, GROUPED };
    static constexpr float DURATION_INFINITY = -1;

    // Null (one log line) when the plist cannot be read or names no particles.
    static ParticleSystem* create(const std::string& plistFile);
    // `folder` is where textureFileName is looked up first ("" = search paths only).
    static ParticleSystem* createWithValueMap(const ValueMap& map, const std::string& folder = "");
    static ParticleSystem* createWithConfig(const ParticleSystemConfig& config, Texture2D* texture);

    bool initWithFile(const std::string& plistFile);
    bool initWithValueMap(const ValueMap& map, const std::string& folder);
    bool initWithConfig(const ParticleSystemConfig& config, Texture2D* texture);

    // The seed of the particles' random numbers; a system that is not given one takes the next
    // draw of the project's one random source (engine::Random), which setDefaultSeed seeds.
    void setRandomSeed(uint32_t seed) { simulation_.setSeed(seed); }
    static void setDefaultSeed(uint32_t seed);

    void resetSystem();
    void stopSystem();
    bool isActive() const { return simulation_.isActive(); }
    bool isFull() const;
    size_t getParticleCount() const { return simulation_.getParticleCount(); }
    int getTotalParticles() const { return simulation_.getConfig().maxParticles; }
    // Removed from its parent (with cleanup) once it stopped emitting and every particle died.
    void setAutoRemoveOnFinish(bool remove) { autoRemoveOnFinish_ = remove; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    void setPositionType(PositionType type) { positionType_ = type; }
    PositionType getPositionType() const { return positionType_; }

    float getDuration() const { return simulation_.getConfig().duration; }
    void setDuration(float duration) { simulation_.getConfig().duration = duration; }
    float getEmissionRate() const { return simulation_.getConfig().emissionRate; }
    void setEmissionRate(float rate) { simulation_.getConfig().emissionRate = rate; }
    const ParticleSystemConfig& getConfig() const { return simulation_.getConfig(); }
    ParticleSystemConfig& getConfig() { return simulation_.getConfig(); }
    const ParticleSystemSimulation& getSimulation() const { return simulation_; }
    const std::string& getFileName() const { return fileName_; }

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }
    void setBlendFunc(const BlendFunc& blend);
    const BlendFunc& getBlendFunc() const { return blend_; }
    bool isOpacityModifyRGB() const override { return opacityModifyRGB_; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // The quads draw() submits (node space).
    const std::vector<Quad>& buildQuads();

protected:
    friend class engine::Creator;
    ParticleSystem();
    ~ParticleSystem() override;

private:
    Vec2 emitterPosition() const;
    void updateBlend();

    ParticleSystemSimulation simulation_;
    RefPtr<Texture2D> texture_;
    BlendFunc blend_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    bool opacityModifyRGB_ = false;
    PositionType positionType_ = PositionType::FREE;
    bool autoRemoveOnFinish_ = false;
    std::string fileName_;
    std::vector<Quad> quads_;
};

}  // namespace engine
