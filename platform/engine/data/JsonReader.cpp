/*
 * Turns JSON text into a rapidjson document while holding its size, depth and number of values to
 * the given limits. parseJson checks the byte size first, then hands a BoundedParse to
 * Document::Populate, which calls it with the document as the target. The parser's events pass
 * through BoundedHandler, which counts them and forwards them to the document. When a handler
 * method returns false the parser stops, and the reason travels back through BoundedParse into the
 * caller's error text.
 */
#include "engine/data/JsonReader.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace engine {

namespace {

// Counts on the way to the document and stops the parse at the first limit passed.
template <typename Target>
class BoundedHandler {
public:
    BoundedHandler(Target& target, const JsonLimits& limits) : target_(target), limits_(limits) {}

    bool Null() { return value() && target_.Null(); }
    bool Bool(bool b) { return value() && target_.Bool(b); }
    bool Int(int i) { return value() && target_.Int(i); }
    bool Uint(unsigned u) { return value() && target_.Uint(u); }
    bool Int64(int64_t i) { return value() && target_.Int64(i); }
    bool Uint64(uint64_t u) { return value() && target_.Uint64(u); }
    bool Double(double d) { return value() && target_.Double(d); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) {
        return value() && target_.RawNumber(text, length, copy);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy) {
        return value() && target_.String(text, length, copy);
    }
    // Keys are forwarded uncounted: {"a":[1,2]} costs four values, namely the object, the array
    // and the two numbers.
    bool Key(const char* text, rapidjson::SizeType length, bool copy) {
        return target_.Key(text, length, copy);
    }
    bool StartObject() { return open() && target_.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        --depth_;
        return target_.EndObject(members);
    }
    bool StartArray() { return open() && target_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --depth_;
        return target_.EndArray(elements);
    }

    const std::string& exceeded() const { return exceeded_; }

private:
    // Runs before the target sees the value, so a refused one never reaches the document. The
    // limit itself is allowed: with maxValues 3 the fourth value fails.
    bool value() {
        if (++values_ > limits_.maxValues) {
            exceeded_ = "has more than " + std::to_string(limits_.maxValues) + " values";
            return false;
        }
        return true;
    }
    // A container counts both as a value and as a level. EndObject and EndArray lower the depth
    // again, so siblings do not add up: [[],[]] reaches depth 2.
    bool open() {
        if (!value()) {
            return false;
        }
        if (++depth_ > limits_.maxDepth) {
            exceeded_ = "nests deeper than " + std::to_string(limits_.maxDepth) + " levels";
            return false;
        }
        return true;
    }

    Target& target_;
    const JsonLimits& limits_;
    int depth_ = 0;
    std::size_t values_ = 0;
    std::string exceeded_;
};

// Feeds the document through the bounded handler (rapidjson's way of building a document from
// another source of parse events).
struct BoundedParse {
    const char* text;
    std::size_t size;
    const JsonLimits& limits;
    rapidjson::ParseResult result;
    std::string exceeded;

    template <typename Target>
    bool operator()(Target& target) {
        BoundedHandler<Target> handler(target, limits);
        rapidjson::MemoryStream stream(text, size);
        rapidjson::Reader reader;
        result =
            limits.stopWhenDone
                ? reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag>(
                      stream, handler)
                : reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler);
        // The handler dies with this call, so its reason is copied out for parseJson to read after
        // Populate.
        exceeded = handler.exceeded();
        return !result.IsError();
    }
};

}  // namespace

JsonLimits JsonLimits::scene() {
    JsonLimits limits;
    limits.stopWhenDone = true;
    return limits;
}

JsonLimits JsonLimits::styles() {
    JsonLimits limits;
    limits.maxBytes = 1024u * 1024u;
    limits.maxDepth = 64;
    limits.maxValues = 100000;
    return limits;
}

JsonLimits JsonLimits::skeleton() {
    JsonLimits limits;
    limits.maxDepth = 64;
    return limits;
}

bool parseJson(rapidjson::Document& document, const char* text, std::size_t size,
               const JsonLimits& limits, std::string* error) {
    document.SetNull();
    std::string why;
    // A null pointer is parsed as empty text, which rapidjson reports as an error, so it fails
    // like other bad input.
    if (text == nullptr) {
        size = 0;
        text = "";
    }
    if (size > limits.maxBytes) {
        why =
            std::to_string(size) + " bytes is over the limit of " + std::to_string(limits.maxBytes);
    } else {
        BoundedParse parse{text, size, limits, {}, {}};
        document.Populate(parse);
        if (parse.result.IsError()) {
            document.SetNull();
            // A passed limit shows up in rapidjson only as a terminated parse, so the handler's
            // own words are preferred.
            why = !parse.exceeded.empty()
                      ? parse.exceeded
                      : std::string(rapidjson::GetParseError_En(parse.result.Code()));
            why += " at offset " + std::to_string(parse.result.Offset());
        }
    }
    if (why.empty()) {
        return true;
    }
    if (error != nullptr) {
        *error = why;
    }
    return false;
}

}  // namespace engine
