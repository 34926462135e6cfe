#pragma once

#include "engine/scene/Scene.h"

namespace engine {

// A scene that shows the way from the running scene (out) to a new one (in). The director runs
// it like any scene; when the transition calls finish() it replaces itself by the in scene.
//
// Callback order seen by the two scenes:
//   transition enters:   out.onExitTransitionDidStart, in.onEnter
//   transition finishes: out.onExit, in.onEnterTransitionDidFinish, then out.cleanup
// Touches are off while a transition runs.
class TransitionScene : public Scene {
public:
    bool initWithDuration(float duration, Scene* inScene);

    Scene* getInScene() const { return inScene_; }
    Scene* getOutScene() const { return outScene_; }
    float getDuration() const { return duration_; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    // Makes the in scene the running scene at the next frame.
    void finish();
    // Swaps which scene is shown: the out scene hidden, the in scene shown.
    void hideOutShowIn();

protected:
    TransitionScene() = default;
    ~TransitionScene() override;

    // Whether the in scene draws over the out scene.
    bool isInSceneOnTop_ = true;

private:
    void setNewScene();

    float duration_ = 0;
    RefPtr<Scene> inScene_;
    RefPtr<Scene> outScene_;
};

}  // namespace engine
