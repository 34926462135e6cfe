/*
 * Builds the next scene behind the splash and swaps to it after a minimum time. Once the layer has
 * entered, buildNextScene is scheduled a single time; it parks its result in nextScene_ and either
 * schedules replaceToNextScene for the time left or calls it directly. init must have run before
 * that, because the wait is counted from initTime_.
 */
#include "Splash.h"

#include <utility>

#include "P001.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "zt/ZTUtils.h"

namespace {

Splash::PlaySceneBuilder& builderSlot() {
    static Splash::PlaySceneBuilder builder;
    return builder;
}

engine::Node* buildPlaySceneNode() {
    if (builderSlot()) {
        return builderSlot()();
    }
    return P001::createSceneNode(nullptr);
}

}  // namespace

engine::Scene* Splash::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (Splash* splash = Splash::create()) {
        scene->addChild(splash);
    }
    return scene;
}

Splash* Splash::create() {
    return engine::create<Splash>();
}

void Splash::setPlaySceneBuilder(PlaySceneBuilder builder) {
    builderSlot() = std::move(builder);
}

Splash::~Splash() = default;

bool Splash::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    initTime_ = ZTUtils::millisecond();
    return true;
}

void Splash::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    if (buildScheduled_) {
        return;
    }
    buildScheduled_ = true;
    scheduleOnce([this](float dt) { buildNextScene(dt); }, 0.0f, kBuildKey);
}

void Splash::buildNextScene(float /*dt*/) {
    if (nextScene_ != nullptr) {
        return;
    }
    engine::Scene* scene = engine::Scene::create();
    if (engine::Node* play = buildPlaySceneNode()) {
        scene->addChild(play);
    } else {
        ENGINE_LOGE("ZTUtils", "%s: %s", "Splash", "the play scene could not be built");
    }
    // Stored even when the play node is missing, so the hand-over and the message to the host
    // still happen.
    nextScene_ = scene;

    // Building counts towards the wait: with init at 10000 and the build done at 11200, 1800 ms
    // are left and the delay is 1.8 s; from 13000 on the hand-over is immediate.
    const int64_t left = initTime_ + kHandOverMs - ZTUtils::millisecond();
    if (left > 0) {
        scheduleOnce([this](float dt) { replaceToNextScene(dt); }, static_cast<float>(left) / 1000,
                     kHandOverKey);
    } else {
        replaceToNextScene(0);
    }
}

void Splash::replaceToNextScene(float /*dt*/) {
    // Held here until the director has taken it.
    engine::RefPtr<engine::Scene> next = std::move(nextScene_);
    // Empty after the first hand-over, so a repeated call neither replaces the scene nor tells the
    // host again.
    if (next == nullptr) {
        return;
    }
    engine::Director::getInstance()->replaceScene(next);
    ZTUtils::callaction_void(kSplashFinishedAction, "");
}
