#pragma once

#include <cstddef>
#include <string>

#include "engine/base/Value.h"

namespace engine {

// XML property lists (the Apple format) to and from values. Kinds: dict, array, string, integer,
// real, true, false; date and data are kept as their text. An integer too large for an int reads
// as a double. Damaged, truncated or wrongly rooted text reads as empty with one log line.
class Plist {
public:
    // Nesting deeper than this is refused, so a hostile file cannot exhaust the stack.
    static constexpr int kMaxDepth = 256;

    // `source` names the text in the log line (usually the file path).
    static ValueMap parseMap(const char* text, size_t size, const std::string& source);
    static ValueVector parseVector(const char* text, size_t size, const std::string& source);

    // A complete document with its XML header; dictionary keys are written in sorted order so
    // the same values always give the same bytes.
    static std::string writeMap(const ValueMap& map);
    static std::string writeVector(const ValueVector& vector);
};

}  // namespace engine
