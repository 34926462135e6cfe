/*
 * Ties a state's per-frame update to the director's scheduler: onEnter registers it, onExit
 * removes it, and updating_ keeps it from being registered twice.
 */
#include "StateBase.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

StateBase::~StateBase() {
    // The scheduled callback captures this, so it must not outlive the state.
    if (updating_) {
        engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    }
}

void StateBase::onEnter() {
    if (!updating_) {
        engine::Director::getInstance()->getScheduler()->scheduleUpdate(
            this, 0, false, [this](float dt) { update(dt); });
        updating_ = true;
    }
    execute();
}

void StateBase::onExit() {
    elapsedTime_ = 0;
    if (updating_) {
        engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
        updating_ = false;
    }
}
