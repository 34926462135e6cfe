#pragma once

#include <rapidjson/document.h>

#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

// Typed reads of the members of a JSON object, each with the fallback the style file needs.
// A value that is not an object, or a member of the wrong kind, reads as absent.
class RapidJsonUtils {
public:
    RapidJsonUtils() = delete;

    static std::string rapidJson_getString(const rapidjson::Value& value, const char* name,
                                           const std::string& fallback);
    // Whole numbers only ("FontSize": 24); anything else gives the fallback.
    static int rapidJson_getInt(const rapidjson::Value& value, const char* name, int fallback);
    // Any JSON number.
    static double rapidJson_getDouble(const rapidjson::Value& value, const char* name,
                                      double fallback);
    // Present: true only for the literal true. Absent: the fallback.
    static bool rapidJson_getBool(const rapidjson::Value& value, const char* name, bool fallback);

    // {"X", "Y"}: 0 x 0 without the member, 0 for a missing axis.
    static engine::Size parseJsonSize(const rapidjson::Value& value, const char* name);
    // {"ScaleX", "ScaleY"}: (0.5, 0.5) without the member, 0 for a missing key inside.
    static engine::Vec2 parseJsonAchor(const rapidjson::Value& value, const char* name);
    // {"R", "G", "B"} (any numbers, clamped to 0..255): white without the member, 255 for a
    // missing channel; always opaque.
    static engine::Color4B parseJsonColor(const rapidjson::Value& value, const char* name);
    // "HorizontalAlignmentType": 0 (left) without it, 1 for "HT_Center", 2 for any other text.
    static int parseJsonTextHAlignment(const rapidjson::Value& value);
    // "VerticalAlignmentType": 0 (top) without it, 1 for "VT_Center", 2 for any other text.
    static int parseJsonTextVAlignment(const rapidjson::Value& value);

    // The member when `value` is an object that has it, else null.
    static const rapidjson::Value* findMember(const rapidjson::Value& value, const char* name);
};
