#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace engine {

// Replaces files atomically on a worker thread, so a save never holds up a frame (a synced
// write takes about a millisecond on a desktop disk and more on a phone). Per path only the
// latest bytes matter: a write queued before the previous one started is dropped, so the file
// always ends with the last state. A write is atomic and survives the process being killed, but
// waits for the system to reach the disk: the director syncs before the app goes to the
// background, and the instance writes what is queued when the process ends.
class BackgroundFileWriter {
public:
    static BackgroundFileWriter* getInstance();

    // Makes a file's bytes on the worker (an encode too slow for a frame); nothing for a failure.
    using Producer = std::function<std::optional<std::string>()>;

    // Queues the bytes to replace the file at `path` (an absolute path in an existing folder).
    void write(const std::string& path, std::string bytes);
    // The same with bytes made by `produce` on the worker, right before they are written. A
    // producer that is replaced before it started never runs; one that fails leaves the old
    // file as it was, with one log line.
    void write(const std::string& path, Producer produce);
    // Whether a write of the path is queued or under way.
    bool isPending(const std::string& path) const;
    // Forgets a queued write of the path and waits for one under way (before the file is
    // removed, so no late write brings it back).
    void discard(const std::string& path);
    // Returns once every queued write is in its file (or has failed with its log line).
    void flush();
    // Flushes, then waits until the files written since the last sync are on the disk.
    void sync();

    ~BackgroundFileWriter();

private:
    BackgroundFileWriter() = default;
    // A queued write: its bytes, or what makes them.
    struct Job {
        std::string bytes;
        Producer produce;
    };

    void queue(const std::string& path, Job job);
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::map<std::string, Job> queued_;
    std::string writing_;  // the path under way, empty when idle
    std::set<std::string> unsynced_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace engine
