/*
 * Reads typed values out of parsed JSON without failing on absent or mistyped members. Everything
 * goes through findMember, which answers null for a value that is no object, so nested reads need
 * no checks of their own. The parse functions build engine values on top of the scalar readers.
 */
#include "config/RapidJsonUtils.h"

#include <cmath>
#include <cstdint>

namespace {

// Clamps to 0 to 255 and rounds: 127.5 becomes 128, 300 becomes 255 and -5 becomes 0. An absent
// channel counts as full.
uint8_t colorChannel(const rapidjson::Value& color, const char* name) {
    const double channel = RapidJsonUtils::rapidJson_getDouble(color, name, 255);
    if (!(channel > 0)) {
        return 0;  // NaN reads as 0 too
    }
    return channel >= 255 ? 255 : static_cast<uint8_t>(std::lround(channel));
}

// Gives 0 for an absent or non-string member, 1 for the centre name and 2 for any other string.
int alignment(const rapidjson::Value& value, const char* name, const char* centre) {
    const rapidjson::Value* member = RapidJsonUtils::findMember(value, name);
    if (member == nullptr || !member->IsString()) {
        return 0;
    }
    return std::string(member->GetString(), member->GetStringLength()) == centre ? 1 : 2;
}

}  // namespace

// The result points into the document and is valid only while that document lives unchanged.
const rapidjson::Value* RapidJsonUtils::findMember(const rapidjson::Value& value,
                                                   const char* name) {
    if (!value.IsObject() || name == nullptr) {
        return nullptr;
    }
    auto it = value.FindMember(name);
    return it == value.MemberEnd() ? nullptr : &it->value;
}

std::string RapidJsonUtils::rapidJson_getString(const rapidjson::Value& value, const char* name,
                                                const std::string& fallback) {
    const rapidjson::Value* member = findMember(value, name);
    if (member == nullptr || !member->IsString()) {
        return fallback;
    }
    // Uses the stored length, so a text with an embedded zero character is kept whole.
    return std::string(member->GetString(), member->GetStringLength());
}

int RapidJsonUtils::rapidJson_getInt(const rapidjson::Value& value, const char* name,
                                     int fallback) {
    const rapidjson::Value* member = findMember(value, name);
    // IsInt rejects 14.0 and numbers beyond the int range; both yield the fallback.
    return member != nullptr && member->IsInt() ? member->GetInt() : fallback;
}

double RapidJsonUtils::rapidJson_getDouble(const rapidjson::Value& value, const char* name,
                                           double fallback) {
    const rapidjson::Value* member = findMember(value, name);
    return member != nullptr && member->IsNumber() ? member->GetDouble() : fallback;
}

bool RapidJsonUtils::rapidJson_getBool(const rapidjson::Value& value, const char* name,
                                       bool fallback) {
    const rapidjson::Value* member = findMember(value, name);
    if (member == nullptr) {
        return fallback;
    }
    // The fallback covers absence only. A member that is present but not the literal true, such as
    // 1 or "true", reads as false.
    return member->IsTrue();
}

engine::Size RapidJsonUtils::parseJsonSize(const rapidjson::Value& value, const char* name) {
    const rapidjson::Value* size = findMember(value, name);
    if (size == nullptr) {
        return engine::Size(0, 0);
    }
    return engine::Size(static_cast<float>(rapidJson_getDouble(*size, "X", 0)),
                        static_cast<float>(rapidJson_getDouble(*size, "Y", 0)));
}

// An absent anchor means the centre, but an axis missing from a present one means 0: {"ScaleX":
// 0.5} gives (0.5, 0).
engine::Vec2 RapidJsonUtils::parseJsonAchor(const rapidjson::Value& value, const char* name) {
    const rapidjson::Value* anchor = findMember(value, name);
    if (anchor == nullptr) {
        return engine::Vec2(0.5f, 0.5f);
    }
    return engine::Vec2(static_cast<float>(rapidJson_getDouble(*anchor, "ScaleX", 0)),
                        static_cast<float>(rapidJson_getDouble(*anchor, "ScaleY", 0)));
}

// Alpha is fixed at 255 and not read from the file. {"R": 10} gives (10, 255, 255, 255).
engine::Color4B RapidJsonUtils::parseJsonColor(const rapidjson::Value& value, const char* name) {
    const rapidjson::Value* color = findMember(value, name);
    if (color == nullptr) {
        return engine::Color4B(255, 255, 255, 255);
    }
    return engine::Color4B(colorChannel(*color, "R"), colorChannel(*color, "G"),
                           colorChannel(*color, "B"), 255);
}

int RapidJsonUtils::parseJsonTextHAlignment(const rapidjson::Value& value) {
    return alignment(value, "HorizontalAlignmentType", "HT_Center");
}

int RapidJsonUtils::parseJsonTextVAlignment(const rapidjson::Value& value) {
    return alignment(value, "VerticalAlignmentType", "VT_Center");
}
