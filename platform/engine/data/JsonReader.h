#pragma once

#include <cstddef>
#include <string>

#include <rapidjson/document.h>

namespace engine {

// What one JSON read may cost. Every JSON file of the game is parsed through parseJson with the
// limits of its kind, so a damaged or hostile file can exhaust neither the stack (the parser is
// iterative) nor memory (the byte, depth and value counts stop it early).
struct JsonLimits {
    std::size_t maxBytes = 16u * 1024u * 1024u;
    // Objects and arrays open at once.
    int maxDepth = 16384;
    // Values of any kind (objects, arrays, strings, numbers, literals) in the whole text.
    std::size_t maxValues = 2000000;
    // Text after the first complete value is ignored instead of being an error.
    bool stopWhenDone = false;

    // Scene layouts (the scene readers cut deep node nesting themselves, further down).
    static JsonLimits scene();
    // The text style file: small, flat and read on every styled label.
    static JsonLimits styles();
    // Skeleton files: large arrays of numbers, shallow.
    static JsonLimits skeleton();
};

// Parses `text` into `document`. False when the text is over a limit or does not parse; then the
// document is null and `error` (when given) says why in a few words, with the offset when known.
bool parseJson(rapidjson::Document& document, const char* text, std::size_t size,
               const JsonLimits& limits, std::string* error);

}  // namespace engine
