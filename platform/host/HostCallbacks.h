#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace host {

// One report from the host: a result code, a text and the action it answers.
struct HostCallback {
    int result = 0;
    std::string text;
    int action = 0;
};

using HostCallbackHandler = std::function<void(const HostCallback&)>;

// Who receives the host's reports on the main thread (the bridge). Main thread only; with no
// handler, delivered reports are dropped with a debug line.
void setHostCallbackHandler(HostCallbackHandler handler);

// Any thread. The report is copied into one queue under a lock and handed to the handler on the
// main thread at the start of the next frame, in the order the reports arrived; however many
// arrive before a frame, each is delivered exactly once.
void postHostCallback(int result, std::string text, int action);

// Reports queued and not yet delivered (any thread).
std::size_t pendingHostCallbacks();
// Forgets queued reports (tests, between worlds).
void clearHostCallbacks();

}  // namespace host
