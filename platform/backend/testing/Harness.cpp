/*
 * Runs the global director by hand on a simulated clock. Starting resets it and applies the
 * options; after that each step pumps the view's events and runs one main loop of a fixed length.
 * Touches, keys and custom events are handed over at once, outside the frames, and look-ups walk
 * the running scene as it stands.
 */
#include "backend/testing/Harness.h"

#include <cmath>

#include "engine/events/EventDispatcher.h"
#include "engine/events/Input.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"

namespace engine {
namespace testing {
namespace {

// Matches one segment per level and backs out to the next sibling when a subtree fails. With two
// children named "a", of which only the second holds a "b", the path "a/b" still finds that "b".
// Once the segments run out, the node reached is the answer.
Node* findInChildren(Node* node, const std::vector<std::string>& segments, size_t at) {
    if (at == segments.size()) {
        return node;
    }
    for (Node* child : node->getChildren()) {
        if (segments[at] == "*" || child->getName() == segments[at]) {
            if (Node* found = findInChildren(child, segments, at + 1)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Tests a child before its descendants, and its whole subtree before the next sibling. The
// starting node itself is not tested.
Node* findDepthFirst(Node* node, const std::string& name) {
    for (Node* child : node->getChildren()) {
        if (child->getName() == name) {
            return child;
        }
        if (Node* found = findDepthFirst(child, name)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

Harness::Harness() : Harness(Options()) {}

Harness::Harness(Options options) : options_(std::move(options)) {
    start();
}

Harness::~Harness() {
    // The director was given a bare pointer to the view, so it is reset while the view still
    // exists.
    Director::getInstance()->reset();
    view_.reset();
}

void Harness::start() {
    Director* d = Director::getInstance();
    d->reset();
    // The factory may change the director's state, as the GL ones do by setting the renderer's
    // device, so it runs after the reset.
    if (options_.makeView) {
        view_ = options_.makeView(options_.frameSize);
    }
    d->setFrameSize(options_.frameSize);
    d->setView(view_.get());
    d->setDesignResolutionSize(options_.designSize.width, options_.designSize.height,
                               options_.policy);
    d->setAnimationInterval(options_.frameInterval);
    d->setDrawingEnabled(options_.drawFrames);
    // now() subtracts this reading, so it begins at zero whatever total the director shows.
    startTime_ = d->getTotalTime();
}

void Harness::reset() {
    Director::getInstance()->reset();
    // The old view must go before start() makes the next one. Left to the assignment there, a GL
    // view's destructor would run after its successor was built and take the new device out of the
    // renderer.
    view_.reset();
    start();
}

Director* Harness::director() const {
    return Director::getInstance();
}

void Harness::runScene(Scene* scene) {
    Director* d = director();
    // A scene that is queued but not yet running also counts as one to replace.
    if (d->getRunningScene() == nullptr && d->getNextScene() == nullptr) {
        d->runWithScene(scene);
    } else {
        d->replaceScene(scene);
    }
    step(1);
}

void Harness::step(int frames) {
    Director* d = director();
    for (int i = 0; i < frames; ++i) {
        if (view_ != nullptr) {
            view_->pollEvents();
        }
        // The fixed interval is passed instead of measured time, so a run does not depend on the
        // machine's speed.
        d->mainLoop(options_.frameInterval);
    }
}

void Harness::advance(float seconds) {
    // Rounds because a float quotient can land just under a whole number. At 1/60 s, 0.01 s is 0.6
    // of a frame and runs one; 0.008 s is 0.48 and runs none.
    const int frames = static_cast<int>(std::lround(seconds / options_.frameInterval));
    step(frames);
}

double Harness::now() const {
    return director()->getTotalTime() - startTime_;
}

void Harness::sendTouches(TouchPhase phase, const std::vector<Finger>& fingers) {
    std::vector<int> ids;
    std::vector<float> xs;
    std::vector<float> ys;
    for (const Finger& f : fingers) {
        // Entry i of the three arrays describes the same finger, and all the fingers go to the
        // input in one call.
        const Vec2 pixel = director()->convertWorldToFramePoint(f.point);
        ids.push_back(f.id);
        xs.push_back(pixel.x);
        ys.push_back(pixel.y);
    }
    director()->getInput()->handleTouches(phase, static_cast<int>(fingers.size()), ids.data(),
                                          xs.data(), ys.data());
}

void Harness::touchDown(int id, const Vec2& point) {
    sendTouches(TouchPhase::BEGAN, {{id, point}});
}
void Harness::touchMove(int id, const Vec2& point) {
    sendTouches(TouchPhase::MOVED, {{id, point}});
}
void Harness::touchUp(int id, const Vec2& point) {
    sendTouches(TouchPhase::ENDED, {{id, point}});
}
void Harness::touchCancel(int id, const Vec2& point) {
    sendTouches(TouchPhase::CANCELLED, {{id, point}});
}
void Harness::touchesDown(const std::vector<Finger>& fingers) {
    sendTouches(TouchPhase::BEGAN, fingers);
}
void Harness::touchesMove(const std::vector<Finger>& fingers) {
    sendTouches(TouchPhase::MOVED, fingers);
}
void Harness::touchesUp(const std::vector<Finger>& fingers) {
    sendTouches(TouchPhase::ENDED, fingers);
}
void Harness::touchesCancel(const std::vector<Finger>& fingers) {
    sendTouches(TouchPhase::CANCELLED, fingers);
}

void Harness::tap(const Vec2& point, int id) {
    touchDown(id, point);
    step(1);
    touchUp(id, point);
    step(1);
}

void Harness::drag(const Vec2& from, const Vec2& to, int moves, int id) {
    touchDown(id, from);
    step(1);
    for (int i = 1; i <= moves; ++i) {
        // Counting from 1 makes the last move land on `to`: four moves give 0.25, 0.5, 0.75 and 1.
        // The casts avoid integer division, which would give 0 until the last move. With no moves
        // the loop is skipped and nothing divides by zero.
        touchMove(id, from.lerp(to, static_cast<float>(i) / static_cast<float>(moves)));
        step(1);
    }
    touchUp(id, to);
    step(1);
}

void Harness::keyDown(KeyCode key) {
    director()->getInput()->keyPressed(key);
}
void Harness::keyUp(KeyCode key) {
    director()->getInput()->keyReleased(key);
}

// Unlike tap, no frame runs between the two calls.
void Harness::pressKey(KeyCode key) {
    keyDown(key);
    keyUp(key);
}

void Harness::postCustomEvent(const std::string& name, void* userData) {
    director()->getEventDispatcher()->dispatchCustomEvent(name, userData);
}

Node* Harness::find(const std::string& path) const {
    Scene* scene = director()->getRunningScene();
    if (scene == nullptr) {
        return nullptr;
    }
    std::vector<std::string> segments;
    size_t start = 0;
    // Empty pieces are dropped, so "/dialog//ok" gives "dialog" and "ok". After the last piece
    // `start` is one past the end of the path, which ends the loop.
    while (start <= path.size() && !path.empty()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) {
            slash = path.size();
        }
        if (slash > start) {
            segments.push_back(path.substr(start, slash - start));
        }
        start = slash + 1;
    }
    return findInChildren(scene, segments, 0);
}

Node* Harness::findAnywhere(const std::string& name) const {
    Scene* scene = director()->getRunningScene();
    return scene != nullptr ? findDepthFirst(scene, name) : nullptr;
}

}  // namespace testing
}  // namespace engine
