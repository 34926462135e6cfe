/*
 * Moves file writes off the calling thread to a single worker. write() leaves a job in queued_ and
 * signals wake_; run() takes one job at a time, makes and writes its bytes with the mutex
 * released, then signals idle_ for those waiting in discard(), flush() or sync(). The mutex guards
 * queued_, writing_, unsynced_ and stopping_, and a path counts as pending while it is in either
 * of the first two.
 */
#include "engine/data/BackgroundFileWriter.h"

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"

namespace engine {

namespace {
const char* const kTag = "BackgroundFileWriter";
}  // namespace

BackgroundFileWriter* BackgroundFileWriter::getInstance() {
    static BackgroundFileWriter instance;
    return &instance;
}

BackgroundFileWriter::~BackgroundFileWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so the worker cannot test the flag, miss the change and then sleep
        // through the notification.
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
}

void BackgroundFileWriter::write(const std::string& path, std::string bytes) {
    queue(path, Job{std::move(bytes), nullptr});
}

void BackgroundFileWriter::write(const std::string& path, Producer produce) {
    queue(path, Job{std::string(), std::move(produce)});
}

void BackgroundFileWriter::queue(const std::string& path, Job job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Replaces a job still waiting for this path. One already started has left the map, so the
        // new job runs after it.
        queued_[path] = std::move(job);
        // Started on first use, so programs that never save never own a thread.
        if (!worker_.joinable()) {
            worker_ = std::thread([this] { run(); });
        }
    }
    wake_.notify_one();
}

bool BackgroundFileWriter::isPending(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // run() moves a path from queued_ to writing_ within one hold of the lock, so a job never
    // seems finished in between.
    return writing_ == path || queued_.count(path) != 0;
}

void BackgroundFileWriter::discard(const std::string& path) {
    std::unique_lock<std::mutex> lock(mutex_);
    queued_.erase(path);
    // Waits for this path only; other jobs may go on. Called from a producer of the same path, it
    // would wait for itself forever.
    idle_.wait(lock, [&] { return writing_ != path; });
}

void BackgroundFileWriter::flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return queued_.empty() && writing_.empty(); });
}

void BackgroundFileWriter::sync() {
    std::set<std::string> paths;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return queued_.empty() && writing_.empty(); });
        // Takes the set and lets go of the lock before the slow disk calls, so write() is not held
        // up. Paths finished later wait for the next sync().
        paths.swap(unsynced_);
    }
    for (const std::string& path : paths) {
        FileUtils::syncFile(path);
    }
}

void BackgroundFileWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // What is queued when the process ends is still written.
        wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
        // Awake with an empty queue means stopping_ is set, so the thread ends only after the last
        // job.
        if (queued_.empty()) {
            return;
        }
        auto next = queued_.begin();
        writing_ = next->first;
        Job job = std::move(next->second);
        queued_.erase(next);
        const std::string path = writing_;
        // Producing and writing can be slow, and other threads must be able to queue jobs
        // meanwhile.
        lock.unlock();
        bool ready = true;
        if (job.produce) {
            std::optional<std::string> made = job.produce();
            // Frees what the producer holds (a whole picture) before the write.
            job.produce = nullptr;
            ready = made.has_value();
            if (ready) {
                job.bytes = std::move(*made);
            } else {
                ENGINE_LOGW(kTag, "nothing to write to %s; the old file stays", path.c_str());
            }
        }
        // The last argument skips the disk sync, which is left to sync().
        const bool written = ready && FileUtils::writeFileAtomically(job.bytes.data(),
                                                                     job.bytes.size(), path, false);
        lock.lock();
        if (written) {
            unsynced_.insert(path);
        }
        // Cleared after the path went into unsynced_ and under the same lock, so a sync() woken
        // here finds it there.
        writing_.clear();
        idle_.notify_all();
    }
}

}  // namespace engine
