/*
 * Runs per-frame updates and keyed timers for opaque targets, plus functions queued from other
 * threads. A tick runs the queue, then updates by rising priority, then timers, and finally frees
 * what was removed. Storage vectors own the callbacks, while per-target entries find them by key
 * and carry the pause state. Removal only flags an entry, so a callback may unschedule or replace
 * itself without freeing what is running.
 */
#include "engine/scene/Scheduler.h"

#include <algorithm>

namespace engine {

struct Scheduler::Timer {
    SchedulerFunc callback;
    void* target = nullptr;
    std::string key;
    float interval = 0;
    float delay = 0;
    unsigned int repeat = 0;
    bool useDelay = false;
    bool forever = false;
    bool armed = false;
    bool paused = false;
    bool removed = false;
    float elapsed = 0;
    unsigned int timesRun = 0;
};

struct Scheduler::UpdateEntry {
    SchedulerFunc callback;
    void* target = nullptr;
    int priority = 0;
    bool paused = false;
    bool removed = false;
};

// What one target has scheduled: at most one update, and timers with distinct keys. A paused entry
// can outlive its last callback, so that later additions start paused.
struct Scheduler::TargetEntry {
    bool paused = false;
    UpdateEntry* update = nullptr;
    std::vector<Timer*> timers;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

// The paused argument counts only for a target not yet known; a known one keeps its state, so
// scheduling with false does not wake a paused target.
Scheduler::TargetEntry& Scheduler::targetEntry(void* target, bool paused) {
    auto found = targets_.find(target);
    if (found != targets_.end()) {
        return found->second;
    }
    TargetEntry& entry = targets_[target];
    entry.paused = paused;
    return entry;
}

void Scheduler::releaseTargetIfEmpty(void* target) {
    auto found = targets_.find(target);
    // A paused entry is kept even when empty, otherwise the pause would be forgotten before the
    // next schedule call.
    if (found != targets_.end() && found->second.update == nullptr &&
        found->second.timers.empty() && !found->second.paused) {
        targets_.erase(found);
    }
}

// --- updates ---

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, SchedulerFunc callback) {
    TargetEntry& entry = targetEntry(target, paused);
    if (entry.update != nullptr) {
        removeUpdate(entry.update);
    }
    updateStorage_.push_back(std::make_unique<UpdateEntry>());
    UpdateEntry* update = updateStorage_.back().get();
    update->callback = std::move(callback);
    update->target = target;
    update->priority = priority;
    update->paused = entry.paused;
    entry.update = update;
    // During a tick the lists are being walked and an insert could shift their entries, so the new
    // update waits and first runs next tick.
    if (updating_) {
        pendingUpdates_.push_back(update);
    } else {
        insertUpdate(update);
    }
}

void Scheduler::insertUpdate(UpdateEntry* entry) {
    if (entry->priority == 0) {
        updatesZero_.push_back(entry);
        return;
    }
    // upper_bound puts equal priorities after those present, so they run in order of insertion:
    // adding 3 to 1, 3, 5 places the new one third, before 5.
    auto& list = entry->priority < 0 ? updatesNegative_ : updatesPositive_;
    auto at = std::upper_bound(list.begin(), list.end(), entry->priority,
                               [](int p, const UpdateEntry* e) { return p < e->priority; });
    list.insert(at, entry);
}

void Scheduler::removeUpdate(UpdateEntry* entry) {
    if (entry->removed) {
        return;
    }
    // The callback stays until the next collection: it may be the one running now.
    entry->removed = true;
    ++removedUpdates_;
}

void Scheduler::unscheduleUpdate(void* target) {
    auto found = targets_.find(target);
    if (found == targets_.end() || found->second.update == nullptr) {
        return;
    }
    removeUpdate(found->second.update);
    found->second.update = nullptr;
    releaseTargetIfEmpty(target);
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    auto found = targets_.find(target);
    return found != targets_.end() && found->second.update != nullptr;
}

// --- timers ---

void Scheduler::schedule(SchedulerFunc callback, void* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key) {
    TargetEntry& entry = targetEntry(target, paused);
    // A key is unique within its target: scheduling it again replaces the old timer and starts its
    // time and run count afresh. The loop must stop after the removal, since removeTimer erases
    // from the list being walked.
    for (Timer* existing : entry.timers) {
        if (existing->key == key) {
            removeTimer(existing);
            break;
        }
    }
    timers_.push_back(std::make_unique<Timer>());
    Timer* timer = timers_.back().get();
    timer->callback = std::move(callback);
    timer->target = target;
    timer->key = key;
    timer->interval = std::max(0.0f, interval);
    timer->delay = std::max(0.0f, delay);
    timer->useDelay = delay > 0;
    timer->repeat = repeat;
    timer->forever = repeat == kRepeatForever;
    timer->paused = entry.paused;
    entry.timers.push_back(timer);
}

void Scheduler::schedule(SchedulerFunc callback, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(std::move(callback), target, interval, kRepeatForever, 0, paused, key);
}

// Takes the timer out of its target's list; the storage goes at the next collection, so a
// callback may remove its own timer while it runs.
void Scheduler::removeTimer(Timer* timer) {
    if (timer->removed) {
        return;
    }
    timer->removed = true;
    ++removedTimers_;
    auto found = targets_.find(timer->target);
    if (found != targets_.end()) {
        auto& list = found->second.timers;
        list.erase(std::remove(list.begin(), list.end(), timer), list.end());
    }
}

void Scheduler::unschedule(const std::string& key, void* target) {
    auto found = targets_.find(target);
    if (found == targets_.end()) {
        return;
    }
    for (Timer* timer : found->second.timers) {
        if (timer->key == key) {
            removeTimer(timer);
            break;
        }
    }
    releaseTargetIfEmpty(target);
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    auto found = targets_.find(target);
    if (found == targets_.end()) {
        return false;
    }
    for (const Timer* timer : found->second.timers) {
        if (timer->key == key) {
            return true;
        }
    }
    return false;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    auto found = targets_.find(target);
    if (found == targets_.end()) {
        return;
    }
    std::vector<Timer*> timers;
    // Swapped out first, because removeTimer erases from the entry's own list and would otherwise
    // disturb this loop.
    timers.swap(found->second.timers);
    for (Timer* timer : timers) {
        removeTimer(timer);
    }
    if (found->second.update != nullptr) {
        removeUpdate(found->second.update);
    }
    // The pause state goes too: the target is forgotten.
    targets_.erase(target);
}

void Scheduler::unscheduleAll() {
    unscheduleAllWithMinPriority(kPriorityNonSystemMin);
}

// The priority spares updates only: timers have none, so all of them go. Targets left without an
// update lose their entry, and with it any pause state.
void Scheduler::unscheduleAllWithMinPriority(int minPriority) {
    for (auto& timer : timers_) {
        removeTimer(timer.get());
    }
    std::vector<const void*> emptied;
    for (auto& [target, entry] : targets_) {
        if (entry.update != nullptr && entry.update->priority >= minPriority) {
            removeUpdate(entry.update);
            entry.update = nullptr;
        }
        if (entry.update == nullptr) {
            emptied.push_back(target);
        }
    }
    for (const void* target : emptied) {
        targets_.erase(target);
    }
}

size_t Scheduler::getTimerCount() const {
    return timers_.size() - removedTimers_;
}

// --- pausing ---

void Scheduler::pauseTarget(void* target) {
    // Creates the entry if needed, so pausing a target with nothing scheduled still makes its
    // later timers and updates start paused.
    TargetEntry& entry = targetEntry(target, true);
    entry.paused = true;
    if (entry.update != nullptr) {
        entry.update->paused = true;
    }
    for (Timer* timer : entry.timers) {
        timer->paused = true;
    }
}

void Scheduler::resumeTarget(void* target) {
    auto found = targets_.find(target);
    if (found == targets_.end()) {
        return;
    }
    TargetEntry& entry = found->second;
    entry.paused = false;
    if (entry.update != nullptr) {
        entry.update->paused = false;
    }
    for (Timer* timer : entry.timers) {
        timer->paused = false;
    }
    releaseTargetIfEmpty(target);
}

bool Scheduler::isTargetPaused(const void* target) const {
    auto found = targets_.find(target);
    return found != targets_.end() && found->second.paused;
}

// Returns just the targets this call paused, so passing the list to resumeTargets leaves those
// paused earlier alone. Having timers qualifies a target whatever minPriority is, and its update
// is then paused with them.
std::vector<void*> Scheduler::pauseAllTargetsWithMinPriority(int minPriority) {
    std::vector<void*> paused;
    for (auto& [key, entry] : targets_) {
        bool hasTimers = !entry.timers.empty();
        bool hasUpdate = entry.update != nullptr && entry.update->priority >= minPriority;
        if ((hasTimers || hasUpdate) && !entry.paused) {
            paused.push_back(const_cast<void*>(key));
        }
    }
    for (void* target : paused) {
        pauseTarget(target);
    }
    return paused;
}

void Scheduler::resumeTargets(const std::vector<void*>& targets) {
    for (void* target : targets) {
        resumeTarget(target);
    }
}

// --- main thread queue ---

void Scheduler::runOnMainThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mainThreadMutex_);
    mainThreadQueue_.push_back(std::move(fn));
}

void Scheduler::clearMainThreadQueue() {
    std::lock_guard<std::mutex> lock(mainThreadMutex_);
    mainThreadQueue_.clear();
}

void Scheduler::runMainThreadQueue() {
    std::vector<std::function<void()>> queue;
    {
        std::lock_guard<std::mutex> lock(mainThreadMutex_);
        // Swapping lets the functions run without the lock, so one of them can call
        // runOnMainThread without deadlock; what it adds runs next tick.
        queue.swap(mainThreadQueue_);
    }
    for (auto& fn : queue) {
        if (fn) {
            fn();
        }
    }
}

// --- the tick ---

void Scheduler::update(float dt) {
    // Runs before updating_ is set, so an update scheduled from the queue goes straight into its
    // list and is called in this same tick.
    runMainThreadQueue();
    dt *= timeScale_;
    updating_ = true;
    runUpdates(updatesNegative_, dt);
    runUpdates(updatesZero_, dt);
    runUpdates(updatesPositive_, dt);
    runTimers(dt);
    updating_ = false;
    for (UpdateEntry* entry : pendingUpdates_) {
        if (!entry->removed) {
            insertUpdate(entry);
        }
    }
    pendingUpdates_.clear();
    collectGarbage();
}

void Scheduler::runUpdates(std::vector<UpdateEntry*>& list, float dt) {
    // The list does not change size while updating: additions wait in pendingUpdates_.
    for (size_t i = 0; i < list.size(); ++i) {
        UpdateEntry* entry = list[i];
        if (!entry->removed && !entry->paused) {
            entry->callback(dt);
        }
    }
}

void Scheduler::runTimers(float dt) {
    // Timers scheduled during this pass are appended past `count` and start next tick.
    const size_t count = timers_.size();
    for (size_t i = 0; i < count; ++i) {
        // The raw pointer stays valid if a callback schedules a timer and timers_ reallocates,
        // since each Timer is its own heap object.
        Timer* timer = timers_[i].get();
        if (!timer->removed && !timer->paused) {
            runTimer(*timer, dt);
        }
    }
}

void Scheduler::runTimer(Timer& timer, float dt) {
    // The first tick to reach a timer only arms it; its dt is not counted, as it may cover time
    // before the timer was scheduled.
    if (!timer.armed) {
        timer.armed = true;
        return;
    }
    timer.elapsed += dt;
    // A callback may unschedule or replace its own timer; the storage lives until collection.
    auto fire = [this, &timer](float delta) {
        ++timer.timesRun;
        timer.callback(delta);
        // The first run counts too, so repeat is the number of extra runs: with repeat 2 the timer
        // goes after its third run, when 3 exceeds 2.
        if (!timer.removed && !timer.forever && timer.timesRun > timer.repeat) {
            Timer* self = &timer;
            void* target = timer.target;
            removeTimer(self);
            releaseTargetIfEmpty(target);
        }
    };
    if (timer.useDelay) {
        if (timer.elapsed < timer.delay) {
            return;
        }
        // Time beyond the delay carries over. With delay 1, interval 0.5 and 1.6 elapsed, this
        // fires with 1 and leaves 0.6; the loop below fires once with 0.5 and leaves 0.1.
        timer.elapsed -= timer.delay;
        timer.useDelay = false;
        fire(timer.delay);
        if (timer.removed || timer.paused) {
            return;
        }
    }
    // A zero interval must not reach the loop below: subtracting 0 would never end it for a timer
    // that repeats forever.
    if (timer.interval <= 0) {
        // Once per tick, with the tick's time.
        float elapsed = timer.elapsed;
        timer.elapsed = 0;
        fire(elapsed);
        return;
    }
    // A long tick is caught up with several runs: interval 0.5 with 1.2 elapsed fires twice and
    // leaves 0.2. If a callback pauses the timer, the remaining time is kept until it resumes.
    while (timer.elapsed >= timer.interval && !timer.removed && !timer.paused) {
        timer.elapsed -= timer.interval;
        fire(timer.interval);
    }
}

void Scheduler::collectGarbage() {
    if (removedTimers_ > 0) {
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                     [](const std::unique_ptr<Timer>& t) { return t->removed; }),
                      timers_.end());
        removedTimers_ = 0;
    }
    if (removedUpdates_ > 0) {
        auto gone = [](const UpdateEntry* e) { return e->removed; };
        // The lists are purged before the storage, because the test reads through their pointers,
        // which would dangle once the entries were freed.
        for (auto* list : {&updatesNegative_, &updatesZero_, &updatesPositive_}) {
            list->erase(std::remove_if(list->begin(), list->end(), gone), list->end());
        }
        updateStorage_.erase(
            std::remove_if(updateStorage_.begin(), updateStorage_.end(),
                           [](const std::unique_ptr<UpdateEntry>& e) { return e->removed; }),
            updateStorage_.end());
        removedUpdates_ = 0;
    }
}

}  // namespace engine
