#pragma once

#include <string>
#include <vector>

#include "engine/base/Log.h"

// Every log line, debug ones too, kept in `lines` as "tag: text" until stopLogCapture(), so a
// test can check that bad input was reported.
inline void startLogCapture(std::vector<std::string>& lines) {
    engine::setLogPriority(engine::LogPriority::Debug);
    engine::setLogSink([&lines](engine::LogPriority, const std::string& tag,
                                const std::string& text) { lines.push_back(tag + ": " + text); });
}

// Back to the default: no sink, info and above.
inline void stopLogCapture() {
    engine::setLogSink(nullptr);
    engine::setLogPriority(engine::LogPriority::Info);
}
