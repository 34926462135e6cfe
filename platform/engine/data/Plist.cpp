/*
 * Converts between XML property list text and Value trees, keeping no state between calls. Reading
 * goes from parseMap or parseVector through parseRootOfType and parseRoot, where tinyxml2 builds
 * the element tree, to parseValue, which walks it recursively. An error anywhere in the walk fails
 * the whole read, and the caller gets an empty container. Writing goes through writeDocument to
 * writeValue, which recurses over the values and appends to one string. Both halves have to agree
 * on white space and number formats for a value to survive the round trip.
 */
#include "engine/data/Plist.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {

namespace {

const char* const kTag = "Plist";

using tinyxml2::XMLElement;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// GetText gives null for an element without text, such as an empty string element; that reads as
// "".
std::string elementText(const XMLElement* e) {
    const char* text = e->GetText();
    return text ? text : "";
}

std::string trimmed(const XMLElement* e) {
    std::string s = elementText(e);
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && isSpace(s[begin])) {
        ++begin;
    }
    while (end > begin && isSpace(s[end - 1])) {
        --end;
    }
    return s.substr(begin, end - begin);
}

bool parseInteger(const std::string& s, Value& out) {
    // On empty text strtoll would stop at the terminator at once and pass the check below as 0.
    if (s.empty()) {
        return false;
    }
    // strtoll sets errno on overflow but never clears it, so a leftover error would turn a small
    // number into a double.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    // The digits must run to the end: "12x" stops at the x and is refused.
    if (*end != '\0') {
        return false;
    }
    // 3000000000 fits a long long but not an int, so it falls through and becomes a double.
    if (errno == 0 && v >= INT_MIN && v <= INT_MAX) {
        out = Value(static_cast<int>(v));
        return true;
    }
    // Value holds no 64-bit integer; a double keeps such counters close rather than wrapped.
    out = Value(std::strtod(s.c_str(), nullptr));
    return true;
}

// Also takes the "nan", "+infinity" and "-infinity" that formatReal writes, since strtod knows
// those words.
bool parseReal(const std::string& s, Value& out) {
    if (s.empty()) {
        return false;
    }
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (*end != '\0') {
        return false;
    }
    out = Value(v);
    return true;
}

// Recursive descent over the element tree; `error` says what was wrong for the log line.
bool parseValue(const XMLElement* e, int depth, Value& out, std::string& error) {
    // parseRoot starts at depth 1, so a value at depth 256 is still read and one at 257 fails the
    // whole list.
    if (depth > Plist::kMaxDepth) {
        error = "nested too deeply";
        return false;
    }
    const char* name = e->Name();
    if (std::strcmp(name, "dict") == 0) {
        ValueMap map;
        // Children come in pairs, key then value, and each round steps over both. Line breaks and
        // indentation between them are text nodes, which the element-only walk passes by.
        for (const XMLElement* key = e->FirstChildElement(); key != nullptr;) {
            if (std::strcmp(key->Name(), "key") != 0) {
                error = std::string("<") + key->Name() + "> where a <key> belongs";
                return false;
            }
            const XMLElement* value = key->NextSiblingElement();
            if (value == nullptr) {
                error = "<key> " + elementText(key) + " without a value";
                return false;
            }
            Value child;
            if (!parseValue(value, depth + 1, child, error)) {
                return false;
            }
            // A repeated key overwrites the earlier value. The key text is not trimmed, so spaces
            // inside the element belong to the key.
            map[elementText(key)] = std::move(child);
            key = value->NextSiblingElement();
        }
        // Assigned only once every pair has parsed, so a failure leaves the caller's value
        // untouched.
        out = Value(std::move(map));
        return true;
    }
    if (std::strcmp(name, "array") == 0) {
        ValueVector vector;
        for (const XMLElement* item = e->FirstChildElement(); item != nullptr;
             item = item->NextSiblingElement()) {
            Value child;
            if (!parseValue(item, depth + 1, child, error)) {
                return false;
            }
            vector.push_back(std::move(child));
        }
        out = Value(std::move(vector));
        return true;
    }
    // The text keeps its surrounding white space, and a date is not checked for its format.
    if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0) {
        out = Value(elementText(e));
        return true;
    }
    if (std::strcmp(name, "data") == 0) {
        // Base64 text, line breaks and all removed; readers that want bytes decode it.
        std::string text = elementText(e);
        text.erase(std::remove_if(text.begin(), text.end(), isSpace), text.end());
        out = Value(std::move(text));
        return true;
    }
    if (std::strcmp(name, "integer") == 0) {
        // Trimmed first, because parseInteger refuses trailing white space; the error line still
        // quotes the text as it stood.
        if (!parseInteger(trimmed(e), out)) {
            error = "bad integer \"" + elementText(e) + "\"";
            return false;
        }
        return true;
    }
    if (std::strcmp(name, "real") == 0) {
        if (!parseReal(trimmed(e), out)) {
            error = "bad real \"" + elementText(e) + "\"";
            return false;
        }
        return true;
    }
    if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
        out = Value(name[0] == 't');
        return true;
    }
    error = std::string("unknown element <") + name + ">";
    return false;
}

// The root value of the document, or false with `error` set.
bool parseRoot(const char* text, size_t size, Value& root, std::string& error) {
    if (text == nullptr || size == 0) {
        error = "empty";
        return false;
    }
    // The first argument has entities and character references decoded, which undoes
    // appendEscaped. Preserving white space keeps leading, trailing and repeated spaces in
    // strings.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(text, size) != tinyxml2::XML_SUCCESS) {
        error = doc.ErrorStr() ? doc.ErrorStr() : "XML error";
        return false;
    }
    const XMLElement* plist = doc.RootElement();
    if (plist == nullptr || std::strcmp(plist->Name(), "plist") != 0) {
        error = "root is not <plist>";
        return false;
    }
    // Only the first element under the root is read; later siblings are ignored.
    const XMLElement* value = plist->FirstChildElement();
    if (value == nullptr) {
        error = "<plist> holds no value";
        return false;
    }
    return parseValue(value, 1, root, error);
}

// Shortest text that reads back to the same number, so 0.1 is written "0.1".
template <typename T>
std::string formatReal(T v, int minDigits, int maxDigits) {
    // NaN compares unequal even to itself, so no digit count would ever satisfy the loop below.
    if (std::isnan(v)) {
        return "nan";
    }
    if (std::isinf(v)) {
        return v > 0 ? "+infinity" : "-infinity";
    }
    char buf[40];
    // The double 0.1 + 0.2 fails at 15 and 16 digits, which both print 0.3, and passes at 17 as
    // 0.30000000000000004. The cast back to T lets the float nearest 0.1 stop at "0.1"; compared
    // as a double it would not match.
    for (int digits = minDigits; digits <= maxDigits; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
        if (static_cast<T>(std::strtod(buf, nullptr)) == v) {
            break;
        }
    }
    return buf;
}

void appendEscaped(std::string& out, const std::string& s) {
    // The XML reader drops text made only of white space, so such a string starts with a
    // character reference instead.
    size_t start = 0;
    // Two spaces become "&#32;" followed by one raw space: a single reference is enough to make
    // the text count as more than white space.
    if (!s.empty() && std::all_of(s.begin(), s.end(), isSpace)) {
        out += "&#" + std::to_string(static_cast<unsigned char>(s[0])) + ";";
        start = 1;
    }
    for (size_t i = start; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\r':
                // A raw CR would come back as LF after the XML line-end rule.
                out += "&#13;";
                break;
            // XML has no form for a NUL, not even a character reference, so it is dropped and its
            // neighbours close up.
            case '\0':
                break;
            // Bytes from 0x80 up are copied unchanged, which keeps multi-byte UTF-8 characters
            // whole; c must be unsigned, or they would compare below 0x20.
            default:
                if (c < 0x20 && c != '\t' && c != '\n') {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "&#%u;", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
}

// The text sits directly between the tags, since any padding would be read back as part of a
// string. The tag goes out unescaped, so it must be a plain element name.
void appendElement(std::string& out, int indent, const char* tag, const std::string& text) {
    out.append(indent, '\t');
    out += '<';
    out += tag;
    out += '>';
    appendEscaped(out, text);
    out += "</";
    out += tag;
    out += ">\n";
}

// Each case writes whole lines, starting at the given indent. Some types change on the way back: a
// FLOAT is read as a double, and a null in an array as an empty string.
void writeValue(std::string& out, const Value& v, int indent) {
    switch (v.getType()) {
        case Value::Type::NONE:
            // No null kind in a property list; arrays keep their positions with an empty string.
            out.append(indent, '\t');
            out += "<string></string>\n";
            break;
        case Value::Type::INTEGER:
            appendElement(out, indent, "integer", std::to_string(v.asInt()));
            break;
        case Value::Type::FLOAT:
            appendElement(out, indent, "real", formatReal(v.asFloat(), 6, 9));
            break;
        case Value::Type::DOUBLE:
            appendElement(out, indent, "real", formatReal(v.asDouble(), 15, 17));
            break;
        case Value::Type::BOOLEAN:
            out.append(indent, '\t');
            out += v.asBool() ? "<true/>\n" : "<false/>\n";
            break;
        case Value::Type::STRING:
            appendElement(out, indent, "string", v.asString());
            break;
        case Value::Type::VECTOR: {
            const ValueVector& items = v.asValueVector();
            out.append(indent, '\t');
            if (items.empty()) {
                out += "<array/>\n";
                break;
            }
            out += "<array>\n";
            for (const Value& item : items) {
                writeValue(out, item, indent + 1);
            }
            out.append(indent, '\t');
            out += "</array>\n";
            break;
        }
        case Value::Type::MAP: {
            const ValueMap& map = v.asValueMap();
            std::vector<const ValueMap::value_type*> entries;
            // A null entry is left out together with its key, so a map holding only nulls is
            // written as an empty dict.
            for (const auto& entry : map) {
                if (!entry.second.isNull()) {
                    entries.push_back(&entry);
                }
            }
            out.append(indent, '\t');
            if (entries.empty()) {
                out += "<dict/>\n";
                break;
            }
            // Sorting pointers avoids copying the values; they stay valid because the map is not
            // changed while they are in use.
            std::sort(entries.begin(), entries.end(),
                      [](const auto* a, const auto* b) { return a->first < b->first; });
            out += "<dict>\n";
            for (const auto* entry : entries) {
                appendElement(out, indent + 1, "key", entry->first);
                writeValue(out, entry->second, indent + 1);
            }
            out.append(indent, '\t');
            out += "</dict>\n";
            break;
        }
    }
}

std::string writeDocument(const Value& root) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    writeValue(out, root, 0);
    out += "</plist>\n";
    return out;
}

// The root of a property list when it parses and is of the wanted type; otherwise one log line
// naming the source, and false (the caller reads it as empty).
bool parseRootOfType(const char* text, size_t size, const std::string& source, Value::Type type,
                     const char* typeName, Value& root) {
    std::string error;
    if (!parseRoot(text, size, root, error)) {
        ENGINE_LOGW(kTag, "%s: unreadable property list, read as empty (%s)", source.c_str(),
                    error.c_str());
        return false;
    }
    // Well-formed text can still have the wrong root, such as an array given to parseMap. Passing
    // this check is what lets the callers take the container out of root.
    if (root.getType() != type) {
        ENGINE_LOGW(kTag, "%s: property list holds no %s, read as empty", source.c_str(), typeName);
        return false;
    }
    return true;
}

}  // namespace

ValueMap Plist::parseMap(const char* text, size_t size, const std::string& source) {
    Value root;
    if (!parseRootOfType(text, size, source, Value::Type::MAP, "dictionary", root)) {
        return {};
    }
    // root is local and about to go, so its map is moved out instead of copied.
    return std::move(root.asValueMap());
}

ValueVector Plist::parseVector(const char* text, size_t size, const std::string& source) {
    Value root;
    if (!parseRootOfType(text, size, source, Value::Type::VECTOR, "array", root)) {
        return {};
    }
    return std::move(root.asValueVector());
}

// The root is written as a dict, so the text is for parseMap; parseVector would read it as empty.
std::string Plist::writeMap(const ValueMap& map) {
    return writeDocument(Value(map));
}

std::string Plist::writeVector(const ValueVector& vector) {
    return writeDocument(Value(vector));
}

}  // namespace engine
