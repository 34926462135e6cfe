#pragma once

#include <climits>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

using SchedulerFunc = std::function<void(float)>;

// A timer with this repeat count runs until it is unscheduled.
constexpr unsigned int kRepeatForever = UINT_MAX - 1;
// Engine services (the action manager) update before everything else and survive unscheduleAll.
constexpr int kPrioritySystem = INT_MIN;
constexpr int kPriorityNonSystemMin = INT_MIN + 1;

// The one frame scheduler. Targets are opaque pointers (usually nodes). Per-target update callbacks
// run in priority order (negative, zero, positive; equal priorities in the order they were
// scheduled), then keyed timers in the order they were scheduled. Anything may be scheduled or
// unscheduled from inside a callback: removals take effect at once, additions from the next tick.
//
// Timer semantics, as game code expects them:
// - the first tick after scheduling only arms the timer (its clock starts at zero there);
// - with a delay, the first run comes once `delay` has elapsed, then every `interval`;
// - repeat = n means n + 1 runs in total; kRepeatForever never stops;
// - interval 0 runs once per tick; when a tick is longer than the interval the timer catches up,
//   running once per whole elapsed interval, each run seeing `interval` as its delta.
class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Advances every callback by dt * timeScale. Runs the main-thread queue first.
    void update(float dt);

    float getTimeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale; }

    // Per-target update, one per target; scheduling again replaces the callback and priority.
    void scheduleUpdate(void* target, int priority, bool paused, SchedulerFunc callback);
    void unscheduleUpdate(void* target);
    bool isUpdateScheduled(const void* target) const;

    // Keyed timers. Scheduling an existing (key, target) pair replaces the earlier timer.
    void schedule(SchedulerFunc callback, void* target, float interval, unsigned int repeat,
                  float delay, bool paused, const std::string& key);
    // Repeats forever with no delay.
    void schedule(SchedulerFunc callback, void* target, float interval, bool paused,
                  const std::string& key);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    // Timers and update of one target.
    void unscheduleAllForTarget(void* target);
    // Everything except system-priority updates.
    void unscheduleAll();
    // Updates below minPriority are kept; timers all go.
    void unscheduleAllWithMinPriority(int minPriority);

    // A paused target keeps its callbacks but they do not run (nor does their time pass).
    // Pausing a target that has nothing scheduled yet also holds what it schedules later.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;
    // Pauses every target with callbacks (updates of at least minPriority) and returns them.
    std::vector<void*> pauseAllTargetsWithMinPriority(int minPriority);
    void resumeTargets(const std::vector<void*>& targets);

    // Thread-safe: `fn` runs on the main thread at the start of the next update, in call order.
    void runOnMainThread(std::function<void()> fn);
    // Drops queued functions that have not run yet (reset between tests).
    void clearMainThreadQueue();
    // Runs the queued functions now, without a tick (a stopped director still takes them).
    void runMainThreadFunctions() { runMainThreadQueue(); }

    size_t getTimerCount() const;

private:
    struct Timer;
    struct UpdateEntry;
    struct TargetEntry;

    TargetEntry& targetEntry(void* target, bool paused);
    void releaseTargetIfEmpty(void* target);
    void removeTimer(Timer* timer);
    void removeUpdate(UpdateEntry* entry);
    void runMainThreadQueue();
    void runUpdates(std::vector<UpdateEntry*>& list, float dt);
    void runTimers(float dt);
    void runTimer(Timer& timer, float dt);
    void insertUpdate(UpdateEntry* entry);
    void collectGarbage();

    float timeScale_ = 1.0f;
    bool updating_ = false;

    std::unordered_map<const void*, TargetEntry> targets_;
    std::vector<UpdateEntry*> updatesNegative_;
    std::vector<UpdateEntry*> updatesZero_;
    std::vector<UpdateEntry*> updatesPositive_;
    std::vector<UpdateEntry*> pendingUpdates_;
    std::vector<std::unique_ptr<UpdateEntry>> updateStorage_;
    std::vector<std::unique_ptr<Timer>> timers_;
    size_t removedTimers_ = 0;
    size_t removedUpdates_ = 0;

    std::mutex mainThreadMutex_;
    std::vector<std::function<void()>> mainThreadQueue_;
};

}  // namespace engine
