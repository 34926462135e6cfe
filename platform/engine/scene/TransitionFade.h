#pragma once

#include <functional>

#include "engine/base/Color.h"
#include "engine/scene/TransitionScene.h"

namespace engine {

// Fades the out scene to a colour over the first half, then the in scene in from it over the
// second half.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene,
                                  const Color3B& color = Color3B::BLACK);
    bool initWithDuration(float duration, Scene* scene, const Color3B& color);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // The full-screen node that carries the fade colour; its opacity goes 0 -> 255 -> 0.
    Node* getOverlay() const { return overlay_; }

    // Replaces the overlay (a colour layer by default); an empty factory restores the default.
    using OverlayFactory = std::function<Node*(const Color3B& color)>;
    static void setOverlayFactory(OverlayFactory factory);

protected:
    friend class engine::Creator;
    TransitionFade() = default;

private:
    Color3B color_ = Color3B::BLACK;
    Node* overlay_ = nullptr;
    float elapsed_ = 0;
    bool switched_ = false;
    bool finished_ = false;
};

}  // namespace engine
