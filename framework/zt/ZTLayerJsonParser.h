#pragma once

#include <memory>
#include <string>

#include <rapidjson/document.h>

// The parsed JSON tree of a scene file. Members keep their file order.
using Json = rapidjson::Value;
using JsonDocument = rapidjson::Document;

// Limits that keep a damaged or hostile scene file from exhausting the stack or memory.
constexpr size_t kJsonSceneMaxFileBytes = 16u * 1024u * 1024u;
// Elements nested deeper than this are dropped with their subtree.
constexpr int kJsonSceneMaxDepth = 64;
// Elements beyond this many in one file are dropped.
constexpr int kJsonSceneMaxElements = 20000;

// Reads and parses a whole file through the engine's file utilities (full path first, then the
// bytes). Null, with one log line, when it cannot be read, is too large or does not parse.
std::unique_ptr<JsonDocument> readJsonSceneFile(const std::string& file);
// Parses text already in memory (the fuzz targets and tests use it); `what` names it in the log.
std::unique_ptr<JsonDocument> parseJsonSceneText(const char* text, size_t length,
                                                 const std::string& what);

// Typed reads. Each returns the default when `json` is null or not an object, when the member is
// missing, or when it holds a value of another type.
const Json* Json_getItem(const Json* json, const char* name);
// The i-th child of an array or the value of the i-th member of an object; null past the end.
const Json* Json_getItemAt(const Json* json, int index);
// Children of an array or members of an object; 0 for anything else.
int Json_getSize(const Json* json);
// True only for a JSON true; false for any other present value.
bool Json_getBool(const Json* json, const char* name, bool defaultValue);
// Whole numbers; a fraction is cut toward zero, a number out of the int range gives the default.
int Json_getInt(const Json* json, const char* name, int defaultValue);
// Any number, held within the float range.
float Json_getFloat(const Json* json, const char* name, float defaultValue);
const char* Json_getString(const Json* json, const char* name, const char* defaultValue);
// The member as an array or object, null otherwise.
const Json* Json_getArray(const Json* json, const char* name);
const Json* Json_getObject(const Json* json, const char* name);

// The number itself (not a member) as float, clamped like Json_getFloat.
float Json_toFloat(const Json& value, float defaultValue);
