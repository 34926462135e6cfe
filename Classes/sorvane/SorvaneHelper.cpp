/*
 * Builds signed tracking requests and hands them to the HTTP client. An event goes from
 * trackSingleEvent or trackEvent to generateRequestData for the body, then to generateHeaderList
 * for the signature, and last to sendRequest, which drops it when host or key is unset. Settings,
 * the session start and the once-only log flag live in one shared state object. The remaining
 * functions supply the values that go into the body, or keep the session clock.
 */
#include "sorvane/SorvaneHelper.h"

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
// Must stand before the md5.h include: with it Crypto++ offers MD5 under the Weak namespace used
// in signRequest.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/base/Log.h"
#include "engine/data/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "zt/ZTUtils.h"

namespace {

constexpr const char* kLogTag = "ZTUtils";
constexpr const char* kKeyTotalGame = "totalGame";
constexpr const char* kHostVariable = "CRUMBVALE_TRACKING_HOST";
constexpr const char* kKeyVariable = "CRUMBVALE_TRACKING_KEY";
constexpr std::size_t kSigningKeyLength = 16;

struct TrackingState {
    SorvaneHelper::Settings settings;
    long long sessionStart = 0;
    bool warnedOff = false;
};

// Built on first use, so a call made while other statics are being set up still finds a ready
// object.
TrackingState& state() {
    static TrackingState instance;
    return instance;
}

std::string quoted(const std::string& text) {
    return "\"" + SorvaneEvent::escapeJson(text) + "\"";
}

}  // namespace

void SorvaneHelper::configure(Settings settings) {
    TrackingState& s = state();
    // kPath begins with a slash, so trailing ones are cut off the host to avoid doubling it when
    // the two are joined.
    while (!settings.host.empty() && settings.host.back() == '/') {
        settings.host.pop_back();
    }
    // A wrong length is just reported; the settings are stored all the same.
    if (!settings.signingKey.empty() && settings.signingKey.size() != kSigningKeyLength) {
        // The service rejects such signatures; the key itself is never written anywhere.
        ENGINE_LOGD(kLogTag, "%s: %s", "configure", "the signing key is not 16 characters");
    }
    s.settings = std::move(settings);
    // New settings earn a new message should tracking still be off.
    s.warnedOff = false;
}

void SorvaneHelper::configureFromEnvironment() {
    Settings settings;
    if (const char* host = std::getenv(kHostVariable)) {
        settings.host = host;
    }
    if (const char* key = std::getenv(kKeyVariable)) {
        settings.signingKey = key;
    }
    // Replaces the former settings as a whole: a variable that is unset clears its field.
    configure(std::move(settings));
}

bool SorvaneHelper::isConfigured() {
    const Settings& settings = state().settings;
    return !settings.host.empty() && !settings.signingKey.empty();
}

void SorvaneHelper::trackSingleEvent(const std::string& action,
                                     std::initializer_list<std::string> params) {
    // The explicit vector picks the overload below; for an exact match a plain function is
    // preferred to the variadic template.
    trackSingleEvent(action, std::vector<std::string>(params));
}

void SorvaneHelper::trackSingleEvent(const std::string& action,
                                     const std::vector<std::string>& params) {
    SorvaneEvent event(action);
    for (const std::string& param : params) {
        event.addParam(param);
    }
    trackEvent({event});
}

void SorvaneHelper::trackEvent(const std::vector<SorvaneEvent>& events) {
    if (events.empty()) {
        return;
    }
    const std::string body = generateRequestData(events);
    // Both calls must get the same string, because the signature covers the exact bytes of the
    // body.
    sendRequest(generateHeaderList(body), body);
}

std::string SorvaneHelper::generateDefaultParams() {
    std::string head;
    head += "\"app\":" + quoted(kAppNumber) + ",";
    head += "\"client\":" + quoted(getClientPlatform()) + ",";
    head += "\"uid\":" + quoted(ZTUtils::getUserId()) + ",";
    char confVersion[64];
    // Unlike its neighbours this value has no quotes, so it is a JSON number: "confVersion":1110.
    // It therefore has to be a text that reads as a number.
    std::snprintf(confVersion, sizeof confVersion, "\"confVersion\":%s,", getConfVersion().c_str());
    head += confVersion;
    head += "\"ver\":" + quoted(ZTUtils::getAppVersion()) + ",";
    head += "\"fbid\":\"null\"";
    return head;
}

std::string SorvaneHelper::generateRequestData(const std::vector<SorvaneEvent>& events) {
    std::string body = "{" + generateDefaultParams() + ",\"events\":[";
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (i > 0) {
            body += ",";
        }
        body += events[i].printInJsonFormat();
    }
    body += "]}";
    return body;
}

std::vector<std::string> SorvaneHelper::generateHeaderList(const std::string& body) {
    return {"Content-Type:application/json",
            "sign:" + signRequest(state().settings.signingKey, body)};
}

std::string SorvaneHelper::signRequest(const std::string& key, const std::string& body) {
    CryptoPP::Weak::MD5 md5;
    std::string digest;
    // The body comes first and the key after it. The true argument pumps the whole input inside
    // the constructor, so digest is complete on the next line. The source owns the filters made
    // with new, while md5 and digest are held by reference and so are declared before it.
    CryptoPP::StringSource source(
        body + key, true,
        new CryptoPP::HashFilter(md5, new CryptoPP::HexEncoder(new CryptoPP::StringSink(digest),
                                                               /*uppercase=*/false)));
    return digest;
}

void SorvaneHelper::sendRequest(const std::vector<std::string>& headers, const std::string& body) {
    TrackingState& s = state();
    if (!isConfigured()) {
        // The message appears once per configure, not once per event.
        if (!s.warnedOff) {
            s.warnedOff = true;
            ENGINE_LOGD(kLogTag, "%s: %s", "sendRequest", "tracking is off (no host or key set)");
        }
        return;
    }
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setRequestType(engine::HttpRequest::Type::POST);
    request->setUrl(s.settings.host + kPath);
    request->setHeaders(headers);
    request->setRequestData(body);
    request->setTag("track");
    request->setUrlLogged(false);
    request->setTimeout(s.settings.requestDeadline);
    request->setResponseLimit(kKeptResponseBytes);
    request->setResponseCallback([](engine::HttpClient*, engine::HttpResponse*) {});
    engine::HttpClient::getInstance()->send(request);
}

std::string SorvaneHelper::getClientPlatform() {
    return kClient;
}

std::string SorvaneHelper::getConfVersion() {
    return kConfVersion;
}

long long SorvaneHelper::getEpochTimeInSecond() {
    // Whole seconds, the rest cut off: 1999 ms gives 1.
    return static_cast<long long>(ZTUtils::millisecond() / 1000);
}

std::string SorvaneHelper::epochTimeToStr(long long seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", seconds);
    return text;
}

std::string SorvaneHelper::getUserLevel() {
    return std::to_string(engine::UserDefault::getInstance()->getIntegerForKey(kKeyTotalGame, 0));
}

std::string SorvaneHelper::getNetworkStatus() {
    // Wi-Fi is asked first, so a connection that passes both tests is reported as the local
    // network.
    if (ZTUtils::isWifiNetworkAvailable()) {
        return "ReachableViaLocalAreaNetwork";
    }
    if (ZTUtils::isNetworkAvailable()) {
        return "ReachableViaCarrierDataNetwork";
    }
    return "NotReachable";
}

void SorvaneHelper::setSorvaneSessionStart(long long seconds) {
    state().sessionStart = seconds;
}

long long SorvaneHelper::getSorvaneSessionTime() {
    TrackingState& s = state();
    const long long now = getEpochTimeInSecond();
    // With a start of 100 and a clock of 160 the answer is 60. If the clock then falls back to 150
    // the next answer is 0, not -10.
    const long long elapsed =
        (s.sessionStart > 0 && now > 0 && now >= s.sessionStart) ? now - s.sessionStart : 0;
    // Stored even when the answer was 0, so the next interval is measured on the clock as it now
    // stands.
    s.sessionStart = now;
    return elapsed;
}
