/*
 * Joins an event's parameters into one text and passes it on with the event name; the overloads
 * differ only in how they build the text, and each ends in java_log_custom_event.
 */
#include "FBEventHelper.h"

#include "zt/ZTUtils.h"

namespace {

constexpr const char* kSeparator = "||";

}  // namespace

void FBEventHelper::logCustomEvent(const std::string& name) {
    java_log_custom_event(name, "");
}

void FBEventHelper::logCustomEvent(const std::string& name, const std::string& key, int value) {
    java_log_custom_event(name, key + kSeparator + std::to_string(value));
}

void FBEventHelper::logCustomEvent(const std::string& name,
                                   const std::map<std::string, std::string>& params) {
    std::string text;
    for (const auto& [key, value] : params) {
        text += key + kSeparator + value + kSeparator;
    }
    if (!text.empty()) {
        // The 2 is the length of kSeparator and must change with it.
        text.erase(text.size() - 2);
    }
    java_log_custom_event(name, text);
}

void FBEventHelper::java_log_custom_event(const std::string& name, const std::string& params) {
    ZTUtils::logSocialEvent(name, params);
}
