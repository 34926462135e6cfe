/*
 * Formats log messages and sends each to the installed sink or, without one, to stderr. One mutex
 * covers the sink, the minimum priority and the output itself, so lines from several threads do
 * not mix. That state lives in function-local statics, created on first use, so logging already
 * works while other static objects are being built.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace engine {
namespace {

std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}

LogSink& sink() {
    static LogSink current;
    return current;
}

// Names must match exactly, in lower case; anything else falls back to Info.
LogPriority priorityFromEnvironment() {
    const char* value = std::getenv("CRUMBVALE_LOG");
    if (value == nullptr) {
        return LogPriority::Info;
    }
    struct Name {
        const char* text;
        LogPriority priority;
    };
    static const Name names[] = {{"verbose", LogPriority::Verbose},
                                 {"debug", LogPriority::Debug},
                                 {"info", LogPriority::Info},
                                 {"warn", LogPriority::Warn},
                                 {"error", LogPriority::Error}};
    for (const Name& name : names) {
        if (std::strcmp(value, name.text) == 0) {
            return name.priority;
        }
    }
    return LogPriority::Info;
}

LogPriority& minimumPriority() {
    // The environment is read once, on first use, so later changes to it have no effect and
    // setLogPriority replaces its value.
    static LogPriority minimum = priorityFromEnvironment();
    return minimum;
}

const char* priorityLetter(LogPriority priority) {
    switch (priority) {
        case LogPriority::Verbose:
            return "V";
        case LogPriority::Debug:
            return "D";
        case LogPriority::Info:
            return "I";
        case LogPriority::Warn:
            return "W";
        case LogPriority::Error:
            return "E";
    }
    return "?";
}

}  // namespace

void log(LogPriority priority, const char* tag, const char* format, ...) {
    std::lock_guard<std::mutex> lock(logMutex());
    // The minimum applies only to stderr output; an installed sink receives every priority.
    if (!sink() && priority < minimumPriority()) {
        return;
    }
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its argument list, so the second pass needs its own.
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) {
        // The extra byte is for the terminator, which lands on the string's own closing null.
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);

    if (sink()) {
        // Runs with the mutex held, so a sink must not call back into these logging functions.
        sink()(priority, tag != nullptr ? tag : "", text);
    } else {
        std::fprintf(stderr, "%s/%s: %s\n", priorityLetter(priority), tag != nullptr ? tag : "",
                     text.c_str());
    }
}

void setLogPriority(LogPriority minimum) {
    std::lock_guard<std::mutex> lock(logMutex());
    minimumPriority() = minimum;
}

LogPriority getLogPriority() {
    std::lock_guard<std::mutex> lock(logMutex());
    return minimumPriority();
}

void setLogSink(LogSink newSink) {
    std::lock_guard<std::mutex> lock(logMutex());
    // Once the lock is taken no call to the old sink is running, so after this returns its
    // captured state may go away.
    sink() = std::move(newSink);
}

}  // namespace engine
