/*
 * Holds two scenes at once, passes enter, exit, cleanup and draw calls on to them, and ends by
 * making the in scene the running one. initWithDuration() must succeed first, since the later
 * methods use both scenes without null checks. A subclass drives the visuals and calls finish(),
 * which schedules setNewScene().
 */
#include "engine/scene/TransitionScene.h"

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"

namespace engine {
namespace {

constexpr const char* kSetNewSceneKey = "TransitionScene::setNewScene";

}  // namespace

TransitionScene::~TransitionScene() = default;

bool TransitionScene::initWithDuration(float duration, Scene* inScene) {
    if (inScene == nullptr || !Scene::init()) {
        ENGINE_LOGE("TransitionScene", "a transition needs a scene to go to");
        return false;
    }
    // Negative and NaN durations become 0.
    duration_ = duration > 0 ? duration : 0;
    inScene_ = inScene;
    Scene* running = Director::getInstance()->getRunningScene();
    // With no running scene an empty one takes its place, so the later calls have a target.
    outScene_ = running != nullptr ? running : Scene::create();
    if (outScene_ == inScene_) {
        ENGINE_LOGE("TransitionScene", "in and out scene are the same");
        return false;
    }
    return true;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    getEventDispatcher()->setEnabled(false);
    outScene_->onExitTransitionDidStart();
    inScene_->onEnter();
}

void TransitionScene::onExit() {
    Scene::onExit();
    getEventDispatcher()->setEnabled(true);
    outScene_->onExit();
    inScene_->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    // The out scene is cleaned only when the director asks for it; the in scene is left alone
    // because it goes on running.
    if (Director::getInstance()->isSendCleanupToScene()) {
        outScene_->cleanup();
    }
}

void TransitionScene::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (isInSceneOnTop_) {
        outScene_->visit(renderer, parentTransform, parentFlags);
        inScene_->visit(renderer, parentTransform, parentFlags);
    } else {
        inScene_->visit(renderer, parentTransform, parentFlags);
        outScene_->visit(renderer, parentTransform, parentFlags);
    }
    // The transition's own children come last, so an overlay such as the fade's covers both
    // scenes.
    Scene::visit(renderer, parentTransform, parentFlags);
}

void TransitionScene::hideOutShowIn() {
    inScene_->setVisible(true);
    outScene_->setVisible(false);
}

void TransitionScene::finish() {
    inScene_->setVisible(true);
    outScene_->setVisible(false);
    // Swap scenes from the scheduler, not from inside whatever called finish.
    scheduleOnce([this](float) { setNewScene(); }, 0, kSetNewSceneKey);
}

void TransitionScene::setNewScene() {
    unschedule(kSetNewSceneKey);
    Director::getInstance()->replaceScene(inScene_);
    getEventDispatcher()->setEnabled(true);
    // Undoes the hiding done by finish(), so the out scene is visible if it is shown again later.
    outScene_->setVisible(true);
}

}  // namespace engine
