/*
 * Translates between bytes and base64 text through 24-bit groups, each holding three bytes or four
 * 6-bit values. Decoding collects values until a group is full and settles a padded last group
 * after the loop; encoding handles whole triples first and then the one or two bytes left over.
 * Neither direction keeps state between calls.
 */
#include "engine/data/Base64.h"

namespace engine {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet, with -1 for a character outside it. The offsets follow the order of
// that table, so the two must change together.
int sextet(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

bool Base64::decode(const std::string& text, std::vector<uint8_t>& out) {
    out.clear();
    out.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    int count = 0;    // sextets in the current group
    int padding = 0;  // '=' seen; only more '=' and white space may follow
    for (char c : text) {
        if (isSpace(c)) {
            continue;
        }
        if (c == '=') {
            // Padding fills the last group: at least two real sextets must precede it.
            if (count + padding < 2 || count + padding >= 4) {
                return false;
            }
            ++padding;
            continue;
        }
        int v = sextet(c);
        // A real character after '=' is refused, as in "TQ=A".
        if (v < 0 || padding > 0) {
            return false;
        }
        // The first character ends up in the highest bits: "TWFu" is 19, 22, 5, 46, which makes
        // 0x4D616E, the bytes of "Man".
        group = (group << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            out.push_back(static_cast<uint8_t>(group >> 16));
            out.push_back(static_cast<uint8_t>(group >> 8));
            out.push_back(static_cast<uint8_t>(group));
            group = 0;
            count = 0;
        }
    }
    if (padding > 0) {
        // "TQ=" stops here, with two values and one '=' making only three.
        if (count + padding != 4) {
            return false;
        }
        // Moves the values to where a full group would have them. "TQ==" holds 0x4D0, which
        // becomes 0x4D0000 and yields the single byte 0x4D; three values yield two bytes.
        group <<= 6 * padding;
        out.push_back(static_cast<uint8_t>(group >> 16));
        if (count == 3) {
            out.push_back(static_cast<uint8_t>(group >> 8));
        }
        return true;
    }
    // Unpadded text must end on a full group, so "TWE" fails, while empty text succeeds with no
    // bytes. After a failure, out may still hold the groups decoded before it.
    return count == 0;
}

std::string Base64::encode(const uint8_t* bytes, size_t size) {
    std::string out;
    // Rounds up to whole groups: 4 bytes take (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        uint32_t group = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += kAlphabet[group >> 18];
        out += kAlphabet[(group >> 12) & 63];
        out += kAlphabet[(group >> 6) & 63];
        out += kAlphabet[group & 63];
    }
    // One byte left gives two characters and "==", two bytes give three characters and "=". The
    // missing bytes count as zero bits.
    if (i < size) {
        uint32_t group = uint32_t(bytes[i]) << 16;
        if (i + 1 < size) {
            group |= uint32_t(bytes[i + 1]) << 8;
        }
        out += kAlphabet[group >> 18];
        out += kAlphabet[(group >> 12) & 63];
        out += i + 1 < size ? kAlphabet[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace engine
