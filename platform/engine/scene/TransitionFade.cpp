/*
 * Drives the fade from the per-frame update: entering adds a transparent overlay above both
 * scenes, each update derives its opacity from the elapsed time, and exiting removes it. The
 * scenes change places once, at the first update past half time, when the overlay is near its
 * strongest. After the full duration finish() hands over to the base class, which requests the
 * scene change through the scheduler.
 */
#include "engine/scene/TransitionFade.h"

#include <algorithm>

#include "engine/drawables/LayerColor.h"
#include "engine/scene/Director.h"

namespace engine {
namespace {

TransitionFade::OverlayFactory& overlayFactory() {
    static TransitionFade::OverlayFactory factory;
    return factory;
}

constexpr int kOverlayZOrder = 1 << 30;

}  // namespace

void TransitionFade::setOverlayFactory(OverlayFactory factory) {
    overlayFactory() = std::move(factory);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    return engine::create<TransitionFade>(&TransitionFade::initWithDuration, duration, scene,
                                          color);
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
    if (!TransitionScene::initWithDuration(duration, scene)) {
        return false;
    }
    color_ = color;
    return true;
}

void TransitionFade::onEnter() {
    TransitionScene::onEnter();
    // The in scene waits hidden until the colour covers the screen.
    getInScene()->setVisible(false);
    Node* overlay = overlayFactory() ? overlayFactory()(color_) : nullptr;
    if (overlay == nullptr) {
        overlay = LayerColor::create(Color4B(color_, 0));
    }
    overlay->setContentSize(Director::getInstance()->getWinSize());
    overlay->setColor(color_);
    overlay->setOpacity(0);
    overlay_ = overlay;
    addChild(overlay, kOverlayZOrder);
    elapsed_ = 0;
    switched_ = false;
    finished_ = false;
    scheduleUpdate();
}

void TransitionFade::onExit() {
    unscheduleUpdate();
    if (overlay_ != nullptr) {
        overlay_->removeFromParent();
        overlay_ = nullptr;
    }
    TransitionScene::onExit();
}

void TransitionFade::update(float dt) {
    // The scene change comes later through the scheduler, so more updates can arrive; without this
    // guard each would call finish() again.
    if (finished_) {
        return;
    }
    elapsed_ += dt;
    const float half = getDuration() / 2;
    if (!switched_ && elapsed_ >= half) {
        switched_ = true;
        hideOutShowIn();
    }
    float opacity;
    // A zero duration would divide by zero below; it switches and finishes in the first update
    // instead.
    if (half <= 0) {
        opacity = 0;
    } else if (!switched_) {
        opacity = elapsed_ / half;
    } else {
        opacity = 1 - (elapsed_ - half) / half;
    }
    // With a duration of 1, both 0.25 and 0.75 elapsed give 0.5, stored as 128; the clamp keeps a
    // late frame from going below 0.
    overlay_->setOpacity(static_cast<uint8_t>(std::clamp(opacity, 0.0f, 1.0f) * 255 + 0.5f));
    if (elapsed_ >= getDuration()) {
        finished_ = true;
        finish();
    }
}

}  // namespace engine
