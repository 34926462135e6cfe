#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/scene/ResolutionPolicy.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Input;
class Renderer;
class Scene;
class Scheduler;
class View;

// Owns the frame loop and the engine services of the main thread: scheduler, action manager,
// event dispatcher, input, renderer. Time is the director's: each frame advances it by the delta
// the caller passes (headless: a fixed simulated step) or by the real clock when asked to.
class Director {
public:
    static Director* getInstance();

    // --- scenes ---
    // The scene becomes the running one at the next frame (its onEnter runs there).
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    // Fades the running scene out to `color` and the new one in, over `duration` seconds.
    void replaceScene(Scene* scene, float duration, const Color3B& color = Color3B::BLACK);
    // Tears down the running scene at the next frame and stops the loop.
    void end();
    bool isEnded() const { return ended_; }
    Scene* getRunningScene() const { return runningScene_; }
    Scene* getNextScene() const { return nextScene_; }
    // Whether replacing a scene also cleans it up (actions and timers stopped). Default true.
    bool isSendCleanupToScene() const { return sendCleanupToScene_; }
    void setSendCleanupToScene(bool cleanup) { sendCleanupToScene_ = cleanup; }

    // --- frame loop ---
    // One frame: scheduler (actions included) -> scene switch -> draw -> autorelease pool drain.
    void mainLoop(float dt);
    // One frame with the delta from the clock: the real one, or one animation interval.
    void mainLoop();
    // Switches to a pending scene and draws the running one.
    void drawScene();
    void setAnimationInterval(float seconds);
    float getAnimationInterval() const { return animationInterval_; }
    // While stopped (app in the background) frames do nothing.
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }
    // While paused, frames draw but the scheduler does not run.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // Real clock (windowed) or simulated fixed step (headless, the default).
    void setUseRealClock(bool real);
    bool isUsingRealClock() const { return useRealClock_; }
    float getDeltaTime() const { return deltaTime_; }
    uint32_t getTotalFrames() const { return totalFrames_; }
    // Seconds of director time since start (or reset).
    double getTotalTime() const { return totalTime_; }
    // Frames visit the scene and feed the renderer; off, frames skip drawing (fast tests).
    void setDrawingEnabled(bool enabled) { drawingEnabled_ = enabled; }
    bool isDrawingEnabled() const { return drawingEnabled_; }

    // --- services ---
    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_; }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }
    Input* getInput() const { return input_.get(); }
    Renderer* getRenderer() const { return renderer_.get(); }
    // Replaces the renderer (a backend with a GL device brings its own).
    void setRenderer(std::unique_ptr<Renderer> renderer);

    // --- view and resolution ---
    // Not owned. Null = headless without a surface (frame size from setFrameSize).
    void setView(View* view);
    View* getView() const { return view_; }
    // Pixel size of the surface: the view's, or the one set here when there is no view.
    Size getFrameSize() const;
    void setFrameSize(const Size& size);
    // The view's surface changed size (window resized): recomputes the fit.
    void frameSizeChanged() { updateDesignResolution(); }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // Size of the world in points (the design size, adjusted by FIXED_WIDTH / FIXED_HEIGHT).
    Size getWinSize() const;
    Size getWinSizeInPixels() const;
    // The part of the world on screen (smaller than the win size with NO_BORDER).
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Rect getVisibleRect() const;
    // Frame pixels per world point.
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Where the world lands in the frame, in pixels (origin bottom-left, as GL wants it).
    Rect getViewportRect() const { return viewport_; }
    // Frame pixel (origin top-left) <-> view point (design points, origin top-left). The one
    // place that undoes the fit: touches from the backend and the conversions below use it.
    Vec2 convertFramePointToView(const Vec2& framePixel) const;
    Vec2 convertViewToFramePoint(const Vec2& viewPoint) const;
    // Frame pixel (origin top-left) <-> world point (origin bottom-left).
    Vec2 convertFramePointToWorld(const Vec2& framePixel) const;
    Vec2 convertWorldToFramePoint(const Vec2& worldPoint) const;
    // View point (design points, origin top-left, as touches report it) <-> world point.
    Vec2 convertToGL(const Vec2& viewPoint) const;
    Vec2 convertToUI(const Vec2& worldPoint) const;
    // Orthographic projection of the win size.
    Mat4 getProjection() const;

    // --- caches ---
    // Asks every registered cache (hooks) to drop what it can rebuild, then drops the sprite
    // frames, glyph atlases and textures nothing uses any more (low memory, after big changes).
    void purgeCachedData();
    int addPurgeHook(std::function<void()> hook);
    void removePurgeHook(int id);

    // Back to a fresh state: running and pending scenes torn down, timers (but the engine's own),
    // listeners, actions, touches and queued main-thread work dropped, the pool drained, clock,
    // resolution and view reset. Purge hooks and the renderer stay.
    void reset();

private:
    Director();
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    void setNextScene();
    void tearDownScenes();
    void updateDesignResolution();
    float computeDeltaTime();

    std::unique_ptr<Scheduler> scheduler_;
    ActionManager* actionManager_ = nullptr;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Renderer> renderer_;

    Scene* runningScene_ = nullptr;
    Scene* nextScene_ = nullptr;
    bool sendCleanupToScene_ = true;
    bool purgePending_ = false;
    bool ended_ = false;

    float animationInterval_ = 1.0f / 60;
    bool animating_ = true;
    bool paused_ = false;
    bool useRealClock_ = false;
    bool drawingEnabled_ = true;
    double lastRealTime_ = -1;
    float deltaTime_ = 0;
    uint32_t totalFrames_ = 0;
    double totalTime_ = 0;

    View* view_ = nullptr;
    Size frameSize_;
    Size designSize_;
    Size winSize_;
    ResolutionPolicy policy_ = ResolutionPolicy::UNKNOWN;
    float scaleX_ = 1;
    float scaleY_ = 1;
    Rect viewport_;

    struct PurgeHook {
        int id;
        std::function<void()> hook;
    };
    std::vector<PurgeHook> purgeHooks_;
    int nextPurgeHookId_ = 1;
};

}  // namespace engine
