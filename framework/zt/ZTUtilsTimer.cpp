/*
 * Puts callbacks on the director's scheduler with one shared object as their target, so dropping
 * that object cancels whatever is still pending. Delayed calls get a key each, while next-frame
 * work shares one fixed key and one slot.
 */
#include "zt/ZTUtilsTimer.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "zt/ZTUtils.h"

namespace {

ZTUtilsTimer*& sharedSlot() {
    static ZTUtilsTimer* shared = nullptr;
    return shared;
}

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

}  // namespace

ZTUtilsTimer* ZTUtilsTimer::getInstance() {
    ZTUtilsTimer*& shared = sharedSlot();
    if (shared == nullptr) {
        shared = new ZTUtilsTimer();  // the one reference is the slot's
    }
    return shared;
}

void ZTUtilsTimer::destroyInstance() {
    ZTUtilsTimer*& shared = sharedSlot();
    if (shared != nullptr) {
        shared->release();
        shared = nullptr;
    }
}

ZTUtilsTimer::~ZTUtilsTimer() {
    // The start() callback captures this, so it must not outlive the object.
    scheduler()->unscheduleAllForTarget(this);
}

std::string ZTUtilsTimer::delayExecute(float delay, const std::function<void(float)>& fn) {
    if (!fn) {
        ENGINE_LOGD("ZTUtils", "%s: %s", "delayExecute", "no function to run");
        return {};
    }
    // Counting up first keeps pending delays apart: "_utilsTimer1", then "_utilsTimer2".
    const std::string key = ZTUtils::stringAddInt(kKeyPrefix, ++counter_, 1);
    scheduler()->schedule(fn, this, 0, 0, delay, false, key);
    return key;
}

void ZTUtilsTimer::start(std::function<void()> work) {
    work_ = std::move(work);
    scheduler()->schedule([this](float dt) { onTimer(dt); }, this, 0, 0, 0, false, kStartKey);
}

void ZTUtilsTimer::onTimer(float /*dt*/) {
    // Moved out first: the work may start the timer again.
    std::function<void()> work = std::move(work_);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly, and before
    // the call, or work set by a nested start() would be lost.
    work_ = nullptr;
    if (work) {
        work();
    }
}
