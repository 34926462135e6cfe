#pragma once

#include <functional>
#include <string>

namespace engine {

enum class LogPriority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };

// printf-style logging with a tag, like the phone's platform log. Thread-safe.
void log(LogPriority priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Lines below this priority are dropped (default Info; CRUMBVALE_LOG=debug|verbose|warn|error).
void setLogPriority(LogPriority minimum);
LogPriority getLogPriority();

// Replaces where lines go (stderr by default); tests use it to read what was logged.
// An empty function restores stderr.
using LogSink = std::function<void(LogPriority, const std::string& tag, const std::string& text)>;
void setLogSink(LogSink sink);

}  // namespace engine

#define ENGINE_LOGD(tag, ...) ::engine::log(::engine::LogPriority::Debug, tag, __VA_ARGS__)
#define ENGINE_LOGI(tag, ...) ::engine::log(::engine::LogPriority::Info, tag, __VA_ARGS__)
#define ENGINE_LOGW(tag, ...) ::engine::log(::engine::LogPriority::Warn, tag, __VA_ARGS__)
#define ENGINE_LOGE(tag, ...) ::engine::log(::engine::LogPriority::Error, tag, __VA_ARGS__)
