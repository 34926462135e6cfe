#pragma once

#include <map>
#include <string>

// Named events with a parameter text for the host's social-network analytics. Fire and forget;
// without a host nothing happens. Main thread only.
class FBEventHelper {
public:
    FBEventHelper() = delete;

    // Parameter text "".
    static void logCustomEvent(const std::string& name);
    // key "||" value.
    static void logCustomEvent(const std::string& name, const std::string& key, int value);
    // Every key and value followed by "||", in key order, the last "||" removed: a||1||b||2.
    static void logCustomEvent(const std::string& name,
                               const std::map<std::string, std::string>& params);
    // The host activity's "logFacebookEvent"(name, params).
    static void java_log_custom_event(const std::string& name, const std::string& params);
};
