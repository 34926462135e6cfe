/*
 * Reads the text form of a bitmap font description into metrics, page picture paths, glyphs and
 * kerning. Creation from a path resolves the file, then passes its text and folder to parse, which
 * handles one line at a time by its leading tag and uses small helpers to split and convert the
 * fields. The lookups afterwards only read the finished tables.
 */
#include "engine/drawables/BMFontConfiguration.h"

#include <sstream>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"

namespace engine {

namespace {

constexpr const char* kTag = "BMFont";

// key=value pairs of one line; values may be quoted.
std::unordered_map<std::string, std::string> readPairs(const std::string& line, size_t from) {
    std::unordered_map<std::string, std::string> pairs;
    size_t i = from;
    const size_t n = line.size();
    // Each round skips blanks, reads a key and then its value. For size=-32 face="My Font" the
    // result is size -> -32 and face -> My Font, the quotes keeping the blank inside the value.
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        const size_t keyStart = i;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t') {
            ++i;
        }
        const std::string key = line.substr(keyStart, i - keyStart);
        // A word without an equals sign is dropped, and the scan goes on from the blank after it.
        if (i >= n || line[i] != '=') {
            continue;
        }
        ++i;
        std::string value;
        if (i < n && line[i] == '"') {
            // If the closing quote is missing, the value runs to the end of the line.
            const size_t close = line.find('"', i + 1);
            const size_t end = close == std::string::npos ? n : close;
            value = line.substr(i + 1, end - i - 1);
            i = end == n ? n : end + 1;
        } else {
            const size_t valueStart = i;
            while (i < n && line[i] != ' ' && line[i] != '\t') {
                ++i;
            }
            value = line.substr(valueStart, i - valueStart);
        }
        if (!key.empty()) {
            // When a key is repeated on a line, the last value wins.
            pairs[key] = value;
        }
    }
    return pairs;
}

// A missing key or a value that does not start with a number gives 0. Trailing text is ignored, so
// "12px" reads as 12.
float number(const std::unordered_map<std::string, std::string>& pairs, const char* key) {
    auto it = pairs.find(key);
    if (it == pairs.end()) {
        return 0;
    }
    char* end = nullptr;
    const float v = std::strtof(it->second.c_str(), &end);
    return end == it->second.c_str() ? 0.0f : v;
}

// The slash is kept so that a file name can be appended directly: "fonts/a.fnt" gives "fonts/". A
// path without a slash gives an empty string.
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntPath) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(fntPath);
    if (full.empty()) {
        ENGINE_LOGE(kTag, "bitmap font %s not found", fntPath.c_str());
        return nullptr;
    }
    // Page pictures are named relative to the font file, so its resolved folder goes along with
    // the text.
    return createWithString(FileUtils::getInstance()->getStringFromFile(full), folderOf(full));
}

BMFontConfiguration* BMFontConfiguration::createWithString(const std::string& text,
                                                           const std::string& folder) {
    return engine::create<BMFontConfiguration>(&BMFontConfiguration::parse, text, folder);
}

// Lines may come in any order, as nothing is checked across lines until the end. Unknown tags are
// ignored.
bool BMFontConfiguration::parse(const std::string& text, const std::string& folder) {
    std::istringstream lines(text);
    std::string line;
    bool haveCommon = false;
    while (std::getline(lines, line)) {
        // getline splits at the newline only, so files with Windows line endings leave a carriage
        // return that would otherwise stick to the last value.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const size_t space = line.find_first_of(" \t");
        const std::string tag = line.substr(0, space);
        const size_t rest = space == std::string::npos ? line.size() : space;
        if (tag == "info") {
            // The size can be written as a negative number; -32 is stored as 32.
            fontSize_ = std::abs(number(readPairs(line, rest), "size"));
        } else if (tag == "common") {
            const auto pairs = readPairs(line, rest);
            lineHeight_ = number(pairs, "lineHeight");
            base_ = number(pairs, "base");
            pageSize_ = Size(number(pairs, "scaleW"), number(pairs, "scaleH"));
            haveCommon = true;
        } else if (tag == "page") {
            const auto pairs = readPairs(line, rest);
            const int id = static_cast<int>(number(pairs, "id"));
            auto file = pairs.find("file");
            // The id becomes an index into pages_, so it must not be negative, and the upper bound
            // keeps a wild id from growing the list without limit.
            if (id < 0 || id > 255 || file == pairs.end()) {
                continue;
            }
            // Pages may arrive out of order: id 2 first makes three entries, with 0 and 1 empty
            // until their own lines are read.
            if (pages_.size() <= static_cast<size_t>(id)) {
                pages_.resize(static_cast<size_t>(id) + 1);
            }
            pages_[static_cast<size_t>(id)] = folder + file->second;
        } else if (tag == "char") {
            const auto pairs = readPairs(line, rest);
            // number would turn a missing id into 0 and store the glyph under code 0, so such
            // lines are skipped first.
            if (pairs.find("id") == pairs.end()) {
                continue;
            }
            Glyph glyph;
            glyph.rect = Rect(number(pairs, "x"), number(pairs, "y"), number(pairs, "width"),
                              number(pairs, "height"));
            glyph.xOffset = number(pairs, "xoffset");
            glyph.yOffset = number(pairs, "yoffset");
            glyph.xAdvance = number(pairs, "xadvance");
            glyph.page = static_cast<int>(number(pairs, "page"));
            const float id = number(pairs, "id");
            // A negative id has no character code and is left out. A repeated id overwrites the
            // earlier glyph.
            if (id >= 0) {
                glyphs_[static_cast<char32_t>(id)] = glyph;
            }
        } else if (tag == "kerning") {
            const auto pairs = readPairs(line, rest);
            const auto first = static_cast<char32_t>(number(pairs, "first"));
            const auto second = static_cast<char32_t>(number(pairs, "second"));
            // The key is the ordered pair, so kerning for A then V says nothing about V then A.
            kerning_[{first, second}] = number(pairs, "amount");
        }
    }
    // Text without a common line, any glyph or a positive line height is refused; missing pages or
    // kerning are accepted.
    if (!haveCommon || glyphs_.empty() || lineHeight_ <= 0) {
        ENGINE_LOGE(kTag, "bitmap font text has no usable common line or glyphs");
        return false;
    }
    return true;
}

// The pointer leads into this object's own table and must not outlive the configuration. Null
// means the font has no such glyph.
const BMFontConfiguration::Glyph* BMFontConfiguration::getGlyph(char32_t code) const {
    auto it = glyphs_.find(code);
    return it == glyphs_.end() ? nullptr : &it->second;
}

// A pair without an entry gives 0, so callers can add the result unconditionally.
float BMFontConfiguration::getKerning(char32_t left, char32_t right) const {
    auto it = kerning_.find({left, right});
    return it == kerning_.end() ? 0.0f : it->second;
}

}  // namespace engine
