#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/events/KeyCode.h"
#include "engine/events/TouchPhase.h"
#include "engine/scene/ResolutionPolicy.h"

namespace engine {

class Director;
class Node;
class Scene;
class View;

namespace testing {

// Drives the engine without a display: a simulated clock in fixed frames, touches at world
// points, keys, custom events and scene look-ups. One Harness at a time; its destructor resets
// the director so the next test starts clean.
//
//   engine::testing::Harness h;                 // 768x1363 design on a 768x1363 frame
//   h.runScene(myScene);                        // entered after one frame
//   h.tap({384, 600});                          // down, one frame, up, one frame
//   h.advance(0.5f);                            // 30 frames of 1/60 s
//   EXPECT_NE(h.find("dialog/ok"), nullptr);
class Harness {
public:
    struct Options {
        Size frameSize{768, 1363};
        Size designSize{768, 1363};
        ResolutionPolicy policy = ResolutionPolicy::SHOW_ALL;
        float frameInterval = 1.0f / 60;
        // Frames visit the scene and feed the renderer (without a GL device unless a view brings
        // one). Off, frames only run the scheduler and scene switches.
        bool drawFrames = true;
        // Makes the view (e.g. an offscreen GL one); none = no surface, frame size as above.
        std::function<std::unique_ptr<View>(const Size& frameSize)> makeView = nullptr;
    };

    struct Finger {
        int id;
        Vec2 point;  // world point
    };

    Harness();
    explicit Harness(Options options);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    Director* director() const;
    View* view() const { return view_.get(); }
    const Options& options() const { return options_; }

    // Runs (or replaces) the scene and steps one frame so it has entered.
    void runScene(Scene* scene);

    // Frames of one frame interval each.
    void step(int frames = 1);
    // As many whole frames as fit in `seconds` (rounded to the nearest frame).
    void advance(float seconds);
    // Simulated seconds since the harness started.
    double now() const;

    // Touches at world points (converted to frame pixels and fed through the input entry).
    void touchDown(int id, const Vec2& point);
    void touchMove(int id, const Vec2& point);
    void touchUp(int id, const Vec2& point);
    void touchCancel(int id, const Vec2& point);
    void touchesDown(const std::vector<Finger>& fingers);
    void touchesMove(const std::vector<Finger>& fingers);
    void touchesUp(const std::vector<Finger>& fingers);
    void touchesCancel(const std::vector<Finger>& fingers);
    // Down, a frame, up, a frame.
    void tap(const Vec2& point, int id = 0);
    // Down at `from`, `moves` evenly spaced moves with a frame after each, up at `to`.
    void drag(const Vec2& from, const Vec2& to, int moves = 10, int id = 0);

    void keyDown(KeyCode key);
    void keyUp(KeyCode key);
    // Pressed and released.
    void pressKey(KeyCode key);

    void postCustomEvent(const std::string& name, void* userData = nullptr);

    // Child names separated by '/', from the running scene ("" = the scene itself). A segment
    // "*" matches any one child; null when nothing matches.
    Node* find(const std::string& path) const;
    // First node with this name anywhere under the running scene (depth first, in child order).
    Node* findAnywhere(const std::string& name) const;

    // Puts the director back in the state a fresh harness gives (used between tests).
    void reset();

private:
    void start();
    void sendTouches(TouchPhase phase, const std::vector<Finger>& fingers);

    Options options_;
    std::unique_ptr<View> view_;
    double startTime_ = 0;
};

}  // namespace testing
}  // namespace engine
