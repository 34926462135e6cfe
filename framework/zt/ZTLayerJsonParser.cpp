/*
 * Loads a JSON scene file into a document and offers forgiving reads on the resulting tree. A read
 * goes from file name to full path to size-limited bytes to parseJsonSceneText, and any failure on
 * the way gives null and a log line. The typed getters find their member through Json_getItem,
 * which accepts a null parent, so lookups can be chained without checks in between. Returned
 * values and strings point into the document, which has to outlive them.
 */
#include "zt/ZTLayerJsonParser.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/data/JsonReader.h"

namespace {

const char* const kLogTag = "ZTUtils";

}  // namespace

std::unique_ptr<JsonDocument> parseJsonSceneText(const char* text, size_t length,
                                                 const std::string& what) {
    // Handed over only after a full parse; on an error the partly filled document is destroyed
    // here.
    auto document = std::make_unique<JsonDocument>();
    std::string error;
    if (!engine::parseJson(*document, text, length, engine::JsonLimits::scene(), &error)) {
        ENGINE_LOGW(kLogTag, "%s: %s: JSON error: %s", "readJsonSceneFile", what.c_str(),
                    error.c_str());
        return nullptr;
    }
    return document;
}

std::unique_ptr<JsonDocument> readJsonSceneFile(const std::string& file) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string path = files->fullPathForFilename(file);
    if (path.empty() || !files->isFileExist(path)) {
        ENGINE_LOGD(kLogTag, "%s: %s: file not found", "readJsonSceneFile", file.c_str());
        return nullptr;
    }
    // A file over the limit is refused by its size, before it is read.
    engine::Data bytes = files->getDataFromFile(path, kJsonSceneMaxFileBytes);
    if (bytes.empty()) {
        ENGINE_LOGW(kLogTag, "%s: %s: empty, unreadable or too large", "readJsonSceneFile",
                    file.c_str());
        return nullptr;
    }
    // The length travels with the bytes, so the data needs no terminating zero.
    return parseJsonSceneText(reinterpret_cast<const char*>(bytes.data()), bytes.size(), file);
}

const Json* Json_getItem(const Json* json, const char* name) {
    if (json == nullptr || name == nullptr || !json->IsObject()) {
        return nullptr;
    }
    auto it = json->FindMember(name);
    return it != json->MemberEnd() ? &it->value : nullptr;
}

const Json* Json_getItemAt(const Json* json, int index) {
    if (json == nullptr || index < 0) {
        return nullptr;
    }
    // Negative indexes are gone by now, so the cast to an unsigned type cannot wrap.
    auto i = static_cast<rapidjson::SizeType>(index);
    if (json->IsArray()) {
        return i < json->Size() ? &(*json)[i] : nullptr;
    }
    if (json->IsObject()) {
        return i < json->MemberCount() ? &(json->MemberBegin() + i)->value : nullptr;
    }
    return nullptr;
}

// Counts the same two container kinds that Json_getItemAt walks, so indexes from 0 to size - 1
// each reach a value there.
int Json_getSize(const Json* json) {
    if (json == nullptr) {
        return 0;
    }
    if (json->IsArray()) {
        return static_cast<int>(json->Size());
    }
    if (json->IsObject()) {
        return static_cast<int>(json->MemberCount());
    }
    return 0;
}

bool Json_getBool(const Json* json, const char* name, bool defaultValue) {
    const Json* item = Json_getItem(json, name);
    if (item == nullptr) {
        return defaultValue;
    }
    // A present value of another type does not fall back to the default: with defaultValue true, a
    // member holding 1 still reads as false.
    return item->IsTrue();
}

int Json_getInt(const Json* json, const char* name, int defaultValue) {
    const Json* item = Json_getItem(json, name);
    if (item == nullptr || !item->IsNumber()) {
        return defaultValue;
    }
    if (item->IsInt()) {
        return item->GetInt();
    }
    // Numbers that are not stored as int come through here: 2.9 gives 2, -2.9 gives -2, and
    // 3000000000 fails the range check and gives the default.
    double value = std::trunc(item->GetDouble());
    // Written as a negated range test so that a NaN, which fails every comparison, is turned away
    // too. The cast below is undefined outside the int range.
    if (!(value >= INT_MIN && value <= INT_MAX)) {
        return defaultValue;
    }
    return static_cast<int>(value);
}

float Json_toFloat(const Json& value, float defaultValue) {
    if (!value.IsNumber()) {
        return defaultValue;
    }
    double number = value.GetDouble();
    // Clamped before the cast, since converting a double beyond the float range is undefined;
    // 1e300 becomes FLT_MAX.
    if (number > FLT_MAX) {
        return FLT_MAX;
    }
    if (number < -FLT_MAX) {
        return -FLT_MAX;
    }
    return static_cast<float>(number);
}

float Json_getFloat(const Json* json, const char* name, float defaultValue) {
    const Json* item = Json_getItem(json, name);
    return item != nullptr ? Json_toFloat(*item, defaultValue) : defaultValue;
}

const char* Json_getString(const Json* json, const char* name, const char* defaultValue) {
    const Json* item = Json_getItem(json, name);
    if (item == nullptr || !item->IsString()) {
        return defaultValue;
    }
    return item->GetString();
}

const Json* Json_getArray(const Json* json, const char* name) {
    const Json* item = Json_getItem(json, name);
    return item != nullptr && item->IsArray() ? item : nullptr;
}

const Json* Json_getObject(const Json* json, const char* name) {
    const Json* item = Json_getItem(json, name);
    return item != nullptr && item->IsObject() ? item : nullptr;
}
