/*
 * Gives the actions that take effect in one go a common base and a class for each effect. The base
 * handles start, step and the done flag; a subclass supplies update for the effect, and clone and
 * reverse to build new actions from its settings. Objects are made through the create functions,
 * as the constructors are not public, and running an action leaves the settings stored there
 * unchanged, so it can be started again.
 */
#pragma once

#include <functional>

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

namespace engine {

// Happens at once: the first step (or a sequence reaching it) runs update and it is done.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override = 0;

protected:
    ActionInstant() = default;

private:
    // Set by step just before it runs update, cleared by startWithTarget.
    bool done_ = false;
};

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
    Show* clone() const override;
    // Hide is declared further down, and a covariant return type has to be a complete class, so
    // the base type stands here.
    ActionInstant* reverse() const override;  // a Hide

private:
    friend class engine::Creator;
    Show() = default;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
    Hide* clone() const override;
    ActionInstant* reverse() const override;  // a Show

private:
    friend class engine::Creator;
    Hide() = default;
};

// Serves as its own reverse: a second toggle restores the visibility if nothing else changed it in
// between.
class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(float t) override;
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override;

private:
    friend class engine::Creator;
    ToggleVisibility() = default;
};

// Takes the target out of its parent; with cleanup its actions and timers stop too.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;
    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;

private:
    friend class engine::Creator;
    RemoveSelf() = default;
    bool cleanup_ = true;
};

// Puts the target at a fixed position, in the coordinates that setPosition takes.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    void update(float t) override;
    Place* clone() const override;
    Place* reverse() const override;

private:
    friend class engine::Creator;
    Place() = default;
    Vec2 position_;
};

// Mirrors a sprite (other nodes are left alone). The reverse flips back.
class FlipX : public ActionInstant {
public:
    static FlipX* create(bool flipped);
    void update(float t) override;
    FlipX* clone() const override;
    FlipX* reverse() const override;

private:
    friend class engine::Creator;
    FlipX() = default;
    bool flipped_ = true;
};

// Works as FlipX does, on the other flip flag of the sprite.
class FlipY : public ActionInstant {
public:
    static FlipY* create(bool flipped);
    void update(float t) override;
    FlipY* clone() const override;
    FlipY* reverse() const override;

private:
    friend class engine::Creator;
    FlipY() = default;
    bool flipped_ = true;
};

// Runs a function that takes no argument; it is called even when there is no target.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    void update(float t) override;
    CallFunc* clone() const override;
    CallFunc* reverse() const override;

private:
    friend class engine::Creator;
    CallFunc() = default;
    // Clones and reverses get a copy of this, so objects captured by reference or pointer are
    // shared among them.
    std::function<void()> function_;
};

// Like CallFunc, with the target node as argument.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> function);
    void update(float t) override;
    CallFuncN* clone() const override;
    CallFuncN* reverse() const override;

private:
    friend class engine::Creator;
    CallFuncN() = default;
    std::function<void(Node*)> function_;
};

}  // namespace engine
