/*
 * Drives the engine one frame at a time and fits the design-sized world onto the surface.
 * runWithScene(), replaceScene() and end() record a change for a later frame, so the running scene
 * is not torn down inside its own callback. A frame runs the scheduler first, then drawScene()
 * switches scenes and draws, and last the autorelease pool is drained. Changes of view, frame
 * size, design size or renderer end in updateDesignResolution(), which derives the win size, scale
 * and viewport shared by the projection and the point conversions.
 */
#include "engine/scene/Director.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/data/BackgroundFileWriter.h"
#include "engine/data/UserDefault.h"
#include "engine/drawables/FontAtlasCache.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Input.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/TransitionFade.h"
#include "engine/scene/TransitionScene.h"
#include "engine/scene/View.h"

namespace engine {
namespace {

constexpr const char* kLogTag = "Director";
constexpr float kDefaultAnimationInterval = 1.0f / 60;
// A real-clock frame never counts for more than this (after a debugger stop or a long load).
constexpr float kMaxRealDeltaTime = 0.25f;
// Half the depth range: the projection spans -1024 to 1024, so z = 0 lies in its middle.
constexpr float kProjectionDepth = 1024;

double realSeconds() {
    using Clock = std::chrono::steady_clock;
    // The steady clock does not jump when the system time is set. Its epoch is arbitrary, so only
    // differences between two readings mean anything.
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

}  // namespace

Director* Director::getInstance() {
    // Never destroyed: nodes released during static destruction still reach the services.
    static Director* director = new Director();
    return director;
}

// Node's constructor calls getInstance(), so no node may be created in here: that would re-enter
// the initialization of the static instance.
Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()),
      input_(std::make_unique<Input>()),
      renderer_(std::make_unique<Renderer>()) {
    actionManager_ = new ActionManager();
    // The lambda captures the manager itself, not the director. The same pointer is the target
    // that identifies this update in the scheduler.
    ActionManager* actions = actionManager_;
    scheduler_->scheduleUpdate(actions, kPrioritySystem, false,
                               [actions](float dt) { actions->update(dt); });
}

// Defined here because the header only forward-declares the services, and unique_ptr needs their
// full types to delete them.
Director::~Director() = default;

// --- scenes ---

void Director::runWithScene(Scene* scene) {
    if (scene == nullptr) {
        ENGINE_LOGE(kLogTag, "runWithScene: null scene ignored");
        return;
    }
    // With a scene running or waiting this is a replacement, and replaceScene() sends the opposite
    // case back here. Both test the same two pointers, so the calls cannot bounce.
    if (runningScene_ != nullptr || nextScene_ != nullptr) {
        replaceScene(scene);
        return;
    }
    // This reference belongs to nextScene_ and later moves on to runningScene_.
    scene->retain();
    nextScene_ = scene;
    if (ended_) {
        // Started again after end(): the loop runs again.
        ended_ = false;
        animating_ = true;
    }
}

void Director::replaceScene(Scene* scene) {
    if (scene == nullptr) {
        ENGINE_LOGE(kLogTag, "replaceScene: null scene ignored");
        return;
    }
    if (runningScene_ == nullptr && nextScene_ == nullptr) {
        runWithScene(scene);
        return;
    }
    // Already queued and retained; going on would clean up the very scene that is about to start.
    if (scene == nextScene_) {
        return;
    }
    // Retained before the older pending scene is released, in case that one holds the last
    // reference to the new scene.
    scene->retain();
    if (nextScene_ != nullptr) {
        // Replaced twice before a frame: the first one never ran.
        if (nextScene_->isRunning()) {
            // A pending scene can be running already when a transition has entered it, so it gets
            // the full exit sequence before cleanup.
            nextScene_->onExitTransitionDidStart();
            nextScene_->onExit();
        }
        nextScene_->cleanup();
        nextScene_->release();
    }
    nextScene_ = scene;
}

void Director::replaceScene(Scene* scene, float duration, const Color3B& color) {
    if (scene == nullptr) {
        ENGINE_LOGE(kLogTag, "replaceScene: null scene ignored");
        return;
    }
    if (runningScene_ == nullptr && nextScene_ == nullptr) {
        runWithScene(scene);
        return;
    }
    // The fade wraps the target scene and is queued like any other scene. With nothing to fade
    // from, the branch above starts the scene directly.
    replaceScene(TransitionFade::create(duration, scene, color));
}

void Director::end() {
    // Only a flag, because the caller is often inside a scene callback. The next mainLoop() does
    // the teardown in place of a normal frame.
    purgePending_ = true;
}

void Director::setNextScene() {
    // Both kinds are read before the pointers move, since the enter test below asks about the old
    // scene. Casting a null pointer gives null, so a missing scene counts as no transition.
    const bool runningIsTransition = dynamic_cast<TransitionScene*>(runningScene_) != nullptr;
    const bool nextIsTransition = dynamic_cast<TransitionScene*>(nextScene_) != nullptr;
    // A transition does the out scene's exit itself (and the in scene's enter).
    if (!nextIsTransition && runningScene_ != nullptr) {
        runningScene_->onExitTransitionDidStart();
        runningScene_->onExit();
        if (sendCleanupToScene_) {
            runningScene_->cleanup();
        }
    }
    Scene* previous = runningScene_;
    // The reference held by nextScene_ passes over, so there is no retain here. The old scene is
    // released only after both members are up to date, as its destructor may run code that reads
    // them.
    runningScene_ = nextScene_;
    nextScene_ = nullptr;
    if (previous != nullptr) {
        previous->release();
    }
    // Coming out of a transition, the new scene has been entered already; a second onEnter would
    // repeat its setup.
    if (!runningIsTransition && runningScene_ != nullptr) {
        runningScene_->onEnter();
        runningScene_->onEnterTransitionDidFinish();
    }
}

// Unlike a scene switch, this cleans up whatever sendCleanupToScene_ says. Scenes that are not
// running skip the exit callbacks but still get cleanup.
void Director::tearDownScenes() {
    if (nextScene_ != nullptr) {
        if (nextScene_->isRunning()) {
            nextScene_->onExitTransitionDidStart();
            nextScene_->onExit();
        }
        nextScene_->cleanup();
        // The member is cleared before the release, so code run by the scene's destructor sees
        // null and not a dying scene.
        std::exchange(nextScene_, nullptr)->release();
    }
    if (runningScene_ != nullptr) {
        if (runningScene_->isRunning()) {
            runningScene_->onExitTransitionDidStart();
            runningScene_->onExit();
        }
        runningScene_->cleanup();
        std::exchange(runningScene_, nullptr)->release();
    }
}

// --- frame loop ---

float Director::computeDeltaTime() {
    if (!useRealClock_) {
        return animationInterval_;
    }
    double now = realSeconds();
    // A negative lastRealTime_ means there is no earlier frame to measure from, and the frame
    // counts as one interval. Otherwise a gap of 2 seconds, for example, leaves the clamp below as
    // 0.25.
    float dt = lastRealTime_ < 0 ? animationInterval_ : static_cast<float>(now - lastRealTime_);
    lastRealTime_ = now;
    return std::clamp(dt, 0.0f, kMaxRealDeltaTime);
}

void Director::mainLoop() {
    mainLoop(computeDeltaTime());
}

void Director::mainLoop(float dt) {
    // Checked before animating_, so end() also works while the animation is stopped. Nothing is
    // updated or drawn in this frame.
    if (purgePending_) {
        purgePending_ = false;
        tearDownScenes();
        animating_ = false;
        ended_ = true;
        if (view_ != nullptr) {
            view_->end();
        }
        AutoreleasePool::getInstance().clear();
        return;
    }
    if (animating_) {
        deltaTime_ = dt;
        // Pausing holds back the scheduler only: the frame count and total time below still
        // advance.
        if (!paused_) {
            scheduler_->update(dt);
        }
        // Drawn after the update, so a scene replaced by a timer or action is switched in within
        // the same frame.
        drawScene();
        ++totalFrames_;
        totalTime_ += dt;
    } else {
        // Work handed over from other threads still arrives: the host's "ad closed" is what
        // starts the animation again.
        scheduler_->runMainThreadFunctions();
    }
    // Drained last, so objects autoreleased during the frame stay alive until its drawing is done.
    AutoreleasePool::getInstance().clear();
}

void Director::drawScene() {
    // The switch comes before the drawing test, so scenes still change when drawing is disabled.
    if (nextScene_ != nullptr) {
        setNextScene();
    }
    if (!drawingEnabled_ || runningScene_ == nullptr) {
        return;
    }
    if (view_ != nullptr) {
        view_->makeCurrent();
    }
    renderer_->beginFrame(getProjection());
    // The root starts with no inherited flags; each node adds its own dirty flags on the way down.
    runningScene_->visit(renderer_.get(), Mat4::IDENTITY, 0);
    renderer_->endFrame();
    if (view_ != nullptr) {
        view_->swapBuffers();
    }
}

void Director::setAnimationInterval(float seconds) {
    // Zero, negative values and NaN all fail this test and leave the old interval in place.
    if (seconds > 0) {
        animationInterval_ = seconds;
    } else {
        ENGINE_LOGE(kLogTag, "setAnimationInterval: %f is not a frame time; ignored",
                    static_cast<double>(seconds));
    }
}

void Director::stopAnimation() {
    animating_ = false;
    // The app may be suspended, killed or lose power from here on: queued saves and settings
    // reach the disk first.
    BackgroundFileWriter::getInstance()->sync();
    UserDefault::syncIfOpen();
}

void Director::startAnimation() {
    animating_ = true;
    // The time spent stopped does not count as one huge frame.
    lastRealTime_ = -1;
}

void Director::pause() {
    paused_ = true;
}
void Director::resume() {
    paused_ = false;
    lastRealTime_ = -1;
}

void Director::setUseRealClock(bool real) {
    useRealClock_ = real;
    lastRealTime_ = -1;
}

void Director::setRenderer(std::unique_ptr<Renderer> renderer) {
    if (renderer == nullptr) {
        renderer = std::make_unique<Renderer>();
    }
    renderer_ = std::move(renderer);
    // A new renderer has not been given the current viewport yet; this passes it on.
    updateDesignResolution();
}

// --- view and resolution ---

void Director::setView(View* view) {
    view_ = view;
    updateDesignResolution();
}

Size Director::getFrameSize() const {
    return view_ != nullptr ? view_->getFrameSize() : frameSize_;
}

void Director::setFrameSize(const Size& size) {
    frameSize_ = size;
    updateDesignResolution();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0 || height <= 0) {
        ENGINE_LOGE(kLogTag, "setDesignResolutionSize: %gx%g is empty; ignored",
                    static_cast<double>(width), static_cast<double>(height));
        return;
    }
    designSize_ = Size(width, height);
    policy_ = policy;
    updateDesignResolution();
}

// Example for the cases below: a 960x640 design in a 1920x1080 frame gives sx = 2 and sy = 1.6875.
void Director::updateDesignResolution() {
    const Size frame = getFrameSize();
    if (policy_ == ResolutionPolicy::UNKNOWN || frame.width <= 0 || frame.height <= 0) {
        // Without a policy one world point is one pixel. With a policy but an empty frame the
        // design size is kept, so layout code has a usable win size before a surface exists.
        winSize_ = policy_ == ResolutionPolicy::UNKNOWN ? frame : designSize_;
        scaleX_ = scaleY_ = 1;
        viewport_ = Rect(0, 0, frame.width, frame.height);
    } else {
        Size design = designSize_;
        float sx = frame.width / design.width;
        float sy = frame.height / design.height;
        switch (policy_) {
            case ResolutionPolicy::NO_BORDER:
                // Scale 2 fills the frame: the viewport is 1920x1280 with y origin -100, so 100
                // pixels are cut off at the top and at the bottom.
                sx = sy = std::max(sx, sy);
                break;
            case ResolutionPolicy::SHOW_ALL:
                // Scale 1.6875 shows everything: the viewport is 1620x1080 with x origin 150,
                // leaving a bar on each side.
                sx = sy = std::min(sx, sy);
                break;
            case ResolutionPolicy::FIXED_HEIGHT:
                sx = sy;
                // The height stays 640 and the width becomes ceil(1920 / 1.6875) = 1138. Rounding
                // up keeps the world from ending short of the frame edge.
                design.width = std::ceil(frame.width / sx);
                break;
            case ResolutionPolicy::FIXED_WIDTH:
                sy = sx;
                // The width stays 960 and the height becomes ceil(1080 / 2) = 540.
                design.height = std::ceil(frame.height / sy);
                break;
            case ResolutionPolicy::EXACT_FIT:
            case ResolutionPolicy::UNKNOWN:
                break;
        }
        scaleX_ = sx;
        scaleY_ = sy;
        winSize_ = design;
        const float viewportWidth = design.width * sx;
        const float viewportHeight = design.height * sy;
        viewport_ = Rect((frame.width - viewportWidth) / 2, (frame.height - viewportHeight) / 2,
                         viewportWidth, viewportHeight);
    }
    if (renderer_ != nullptr) {
        // Only the renderer gets whole pixels. viewport_ keeps its fractions so that point
        // conversions stay exact.
        renderer_->setViewport(static_cast<int>(std::lround(viewport_.origin.x)),
                               static_cast<int>(std::lround(viewport_.origin.y)),
                               static_cast<int>(std::lround(viewport_.size.width)),
                               static_cast<int>(std::lround(viewport_.size.height)));
    }
}

Size Director::getWinSize() const {
    return winSize_;
}

Size Director::getWinSizeInPixels() const {
    return Size(winSize_.width * scaleX_, winSize_.height * scaleY_);
}

Size Director::getVisibleSize() const {
    if (policy_ == ResolutionPolicy::NO_BORDER) {
        const Size frame = getFrameSize();
        // With the 960x640 example at scale 2 this is 960x540, the part not cut off.
        return Size(frame.width / scaleX_, frame.height / scaleY_);
    }
    return winSize_;
}

Vec2 Director::getVisibleOrigin() const {
    if (policy_ == ResolutionPolicy::NO_BORDER) {
        const Size visible = getVisibleSize();
        // Half of what is cut off lies below the screen: (640 - 540) / 2 = 50 in the example.
        return Vec2((winSize_.width - visible.width) / 2, (winSize_.height - visible.height) / 2);
    }
    return Vec2::ZERO;
}

Rect Director::getVisibleRect() const {
    return Rect(getVisibleOrigin(), getVisibleSize());
}

Vec2 Director::convertFramePointToView(const Vec2& framePixel) const {
    // The viewport is centred, so its top-left offset equals its bottom-left one.
    return Vec2((framePixel.x - viewport_.origin.x) / scaleX_,
                (framePixel.y - viewport_.origin.y) / scaleY_);
}

Vec2 Director::convertViewToFramePoint(const Vec2& viewPoint) const {
    // Exact inverse of convertFramePointToView(): scale first, then add the offset.
    return Vec2(viewPoint.x * scaleX_ + viewport_.origin.x,
                viewPoint.y * scaleY_ + viewport_.origin.y);
}

Vec2 Director::convertFramePointToWorld(const Vec2& framePixel) const {
    // Undo the fit first, then flip y: the flip uses winSize_, which is in design points and not
    // in pixels.
    return convertToGL(convertFramePointToView(framePixel));
}

Vec2 Director::convertWorldToFramePoint(const Vec2& worldPoint) const {
    return convertViewToFramePoint(convertToUI(worldPoint));
}

Vec2 Director::convertToGL(const Vec2& viewPoint) const {
    // The flip is its own inverse, so convertToUI() has the same formula. With a height of 640, y
    // = 100 becomes 540 and back.
    return Vec2(viewPoint.x, winSize_.height - viewPoint.y);
}

Vec2 Director::convertToUI(const Vec2& worldPoint) const {
    return Vec2(worldPoint.x, winSize_.height - worldPoint.y);
}

Mat4 Director::getProjection() const {
    return Mat4::orthographic(0, winSize_.width, 0, winSize_.height, -kProjectionDepth,
                              kProjectionDepth);
}

// --- caches ---

void Director::purgeCachedData() {
    // Copy: a hook may register or remove hooks.
    std::vector<PurgeHook> hooks = purgeHooks_;
    // A hook removed by an earlier one in this pass still runs, because the pass works on the
    // copy.
    for (const PurgeHook& hook : hooks) {
        if (hook.hook) {
            hook.hook();
        }
    }
    // Holders before what they hold: frames and glyph atlases keep their textures alive.
    SpriteFrameCache::getInstance().removeUnusedSpriteFrames();
    FontAtlasCache::purgeUnused();
    TextureCache::getInstance().removeUnusedTextures();
}

int Director::addPurgeHook(std::function<void()> hook) {
    // Ids count up from 1 and are not reused after removal, so an old id cannot remove a newer
    // hook.
    const int id = nextPurgeHookId_++;
    purgeHooks_.push_back({id, std::move(hook)});
    return id;
}

void Director::removePurgeHook(int id) {
    purgeHooks_.erase(std::remove_if(purgeHooks_.begin(), purgeHooks_.end(),
                                     [id](const PurgeHook& h) { return h.id == id; }),
                      purgeHooks_.end());
}

// --- reset ---

void Director::reset() {
    // Scenes go first, while the services still hold the timers, actions and listeners that their
    // exit and cleanup code works with.
    tearDownScenes();
    purgePending_ = false;
    ended_ = false;
    scheduler_->unscheduleAll();
    scheduler_->clearMainThreadQueue();
    scheduler_->setTimeScale(1);
    actionManager_->removeAllActions();
    eventDispatcher_->removeAllEventListeners();
    eventDispatcher_->setEnabled(true);
    input_->clear();
    // After the steps above, so that objects they autoreleased are freed here too.
    AutoreleasePool::getInstance().clear();
    sendCleanupToScene_ = true;
    animationInterval_ = kDefaultAnimationInterval;
    animating_ = true;
    paused_ = false;
    useRealClock_ = false;
    drawingEnabled_ = true;
    lastRealTime_ = -1;
    deltaTime_ = 0;
    totalFrames_ = 0;
    totalTime_ = 0;
    view_ = nullptr;
    frameSize_ = Size::ZERO;
    designSize_ = Size::ZERO;
    policy_ = ResolutionPolicy::UNKNOWN;
    // With no view, a zero frame and no policy this sets the win size and viewport to zero and the
    // scale to 1.
    updateDesignResolution();
}

}  // namespace engine
