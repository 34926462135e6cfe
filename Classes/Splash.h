#pragma once

#include <cstdint>
#include <functional>

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

// The first scene: it draws nothing (the host's launch screen covers it), builds the play scene
// one frame after it has entered and hands over to it no earlier than kHandOverMs after it was
// initialised, telling the host that the splash is over.
class Splash : public engine::Layer {
public:
    // Builds the play scene's node; tests give their own.
    using PlaySceneBuilder = std::function<engine::Node*()>;

    static constexpr int64_t kHandOverMs = 3000;
    // Tells the host its launch screen may go.
    static constexpr int kSplashFinishedAction = 14;
    static constexpr const char* kBuildKey = "Splash:build";
    static constexpr const char* kHandOverKey = "Splash:handOver";

    // A new scene holding one splash layer.
    static engine::Scene* createScene();
    static Splash* create();
    // An empty builder restores the play scene's own.
    static void setPlaySceneBuilder(PlaySceneBuilder builder);

    ~Splash() override;
    bool init() override;
    void onEnterTransitionDidFinish() override;

    virtual int64_t getInitTime() const { return initTime_; }
    virtual void setInitTime(int64_t ms) { initTime_ = ms; }
    // The built play scene until the hand-over; null before and after.
    virtual engine::Scene* getNextScene() const { return nextScene_; }

    virtual void buildNextScene(float dt);
    virtual void replaceToNextScene(float dt);

protected:
    friend class engine::Creator;
    Splash() = default;

private:
    int64_t initTime_ = 0;
    engine::RefPtr<engine::Scene> nextScene_;
    bool buildScheduled_ = false;
};
