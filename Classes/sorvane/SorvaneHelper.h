#pragma once

#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "sorvane/SorvaneEvent.h"

// The game's own usage tracking: events as one line of JSON posted to the tracking service's
// "/track.do", signed with a key shared with the service. Fire and forget: requests run on the
// HTTP client's worker, the answer is ignored, and a slow or dead service changes nothing.
//
// The service's address and the signing key are settings (configure, or the environment's
// CRUMBVALE_TRACKING_HOST and CRUMBVALE_TRACKING_KEY); without both nothing is sent. The key is
// never logged. Main thread only.
class SorvaneHelper {
public:
    // Nothing reads the service's answer: a few KB of it are kept and a request gives up after a
    // few seconds, so a slow or flooding server can hold neither the request slots nor memory.
    static constexpr std::chrono::milliseconds kRequestDeadline{5000};
    static constexpr std::size_t kKeptResponseBytes = 4096;

    struct Settings {
        // "http://host:port" or "https://host", without the path.
        std::string host;
        // 16 characters, shared with the service.
        std::string signingKey;
        // Longest one request may take in all; a slow server cannot hold the request slots.
        std::chrono::milliseconds requestDeadline = kRequestDeadline;
    };

    SorvaneHelper() = delete;

    static void configure(Settings settings);
    // Reads the two environment variables; unset ones leave tracking off.
    static void configureFromEnvironment();
    static bool isConfigured();

    // One event with the given parameters (at most 8 are expected). Parameters may also be
    // listed one by one, texts or C strings, ended by a null pointer as callers are used to:
    // trackSingleEvent("ads", "1", type, "", status, nullptr). Nothing after a null is sent.
    static void trackSingleEvent(const std::string& action,
                                 std::initializer_list<std::string> params = {});
    static void trackSingleEvent(const std::string& action, const std::vector<std::string>& params);
    template <typename First, typename... Rest>
    static void trackSingleEvent(const std::string& action, const First& first,
                                 const Rest&... rest) {
        std::vector<std::string> params;
        bool ended = false;
        appendParam(params, ended, first);
        (appendParam(params, ended, rest), ...);
        trackSingleEvent(action, params);
    }
    // Nothing for an empty list.
    static void trackEvent(const std::vector<SorvaneEvent>& events);

    // The fixed head of the body: app, client, uid, confVersion, ver, fbid.
    static std::string generateDefaultParams();
    static std::string generateRequestData(const std::vector<SorvaneEvent>& events);
    static std::vector<std::string> generateHeaderList(const std::string& body);
    // Lower-case hexadecimal MD5 of body followed by key.
    static std::string signRequest(const std::string& key, const std::string& body);
    static void sendRequest(const std::vector<std::string>& headers, const std::string& body);

    static std::string getClientPlatform();
    static std::string getConfVersion();
    // Wall-clock seconds (ZTUtils::millisecond, so tests may set the clock).
    static long long getEpochTimeInSecond();
    static std::string epochTimeToStr(long long seconds);
    // The games played ("totalGame") in decimal.
    static std::string getUserLevel();
    static std::string getNetworkStatus();

    // Session clock: the launch stores its time; each call answers the seconds since the stored
    // time (0 when there was none or the clock went back) and stores now.
    static void setSorvaneSessionStart(long long seconds);
    static long long getSorvaneSessionTime();

    static constexpr const char* kAppNumber = "1033";

private:
    static void appendParam(std::vector<std::string>& params, bool& ended, const char* param) {
        ended = ended || param == nullptr;
        if (!ended) {
            params.emplace_back(param);
        }
    }
    static void appendParam(std::vector<std::string>& params, bool& ended,
                            const std::string& param) {
        if (!ended) {
            params.push_back(param);
        }
    }
    static void appendParam(std::vector<std::string>&, bool& ended, std::nullptr_t) {
        ended = true;
    }

public:
    static constexpr const char* kClient = "Android";
    static constexpr const char* kConfVersion = "1110";
    static constexpr const char* kPath = "/track.do";
};
