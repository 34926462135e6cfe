#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Standard base64 (RFC 4648 alphabet, '=' padding), as used by map layer data and plist <data>.
class Base64 {
public:
    // White space anywhere is skipped. False on any other character outside the alphabet, on
    // misplaced padding or on a length that is not a whole number of groups.
    static bool decode(const std::string& text, std::vector<uint8_t>& out);
    static std::string encode(const uint8_t* bytes, size_t size);
};

}  // namespace engine
