#include "host/HostCallbacks.h"

#include <deque>
#include <mutex>
#include <utility>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace host {

namespace {

struct Queue {
    std::mutex mutex;
    std::deque<HostCallback> reports;
    HostCallbackHandler handler;  // main thread only
};

Queue& queue() {
    static Queue* instance = new Queue();  // host threads may still post during exit
    return *instance;
}

// Runs on the main thread. Takes what is queued now; reports that arrive meanwhile come with
// the drain their own post scheduled.
void deliverQueued() {
    Queue& q = queue();
    std::deque<HostCallback> ready;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        ready.swap(q.reports);
    }
    for (const HostCallback& report : ready) {
        if (q.handler) {
            q.handler(report);
        } else {
            ENGINE_LOGD("ZTUtils", "%s: %s", "postHostCallback", "no handler, report dropped");
        }
    }
}

}  // namespace

void setHostCallbackHandler(HostCallbackHandler handler) {
    queue().handler = std::move(handler);
}

void postHostCallback(int result, std::string text, int action) {
    Queue& q = queue();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        q.reports.push_back(HostCallback{result, std::move(text), action});
    }
    // One drain per report: a drain dropped by a director reset cannot strand later reports,
    // and drains that find the queue empty cost nothing.
    engine::Director::getInstance()->getScheduler()->runOnMainThread(deliverQueued);
}

std::size_t pendingHostCallbacks() {
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.reports.size();
}

void clearHostCallbacks() {
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.reports.clear();
}

}  // namespace host
