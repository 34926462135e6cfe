// Texts that arrive from the host bridge, for every action code: the host's reports (each
// callback code, the result codes, and the answer to a shown message) go through the bridge's
// handler, and the questions the game asks are answered with input texts and read back the way
// the game reads them (tracking puts some of them into its request body).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzWorld.h"
#include "engine/scene/Director.h"
#include "host/Host.h"
#include "host/HostCallbacks.h"
#include "host/HostCodes.h"
#include "sorvane/SorvaneEvent.h"
#include "sorvane/SorvaneHelper.h"
#include "zt/ZTUtils.h"
#include "zt/ZTUtilsBridge.h"

namespace {

// Answers every question with the next input text; takes every action.
class FuzzHost : public host::Host {
public:
    explicit FuzzHost(std::vector<std::string>* answers) : answers_(answers) {}
    bool actionVoid(int, const std::string&) override { return true; }
    bool actionVoidCallback(int, int, const std::string&) override { return true; }
    std::string actionRetString(int, const std::string&) override {
        if (answers_->empty()) {
            return {};
        }
        std::string answer = answers_->back();
        answers_->pop_back();
        return answer;
    }
    bool logSocialEvent(const std::string&, const std::string&) override { return true; }

private:
    std::vector<std::string>* answers_;
};

// Every code of the bridge; the end-application report is left out (it ends the director the
// whole fuzz run shares).
const int kCodes[] = {
    host::code::kOpenUrl,
    host::code::kSharePhoto,
    host::code::kShowAds,
    host::code::kHideAds,
    host::code::kSplashFinished,
    host::code::kUpdateMoreGameData,
    host::code::kRating,
    host::code::kShowChartboost,
    host::code::kClearLocalNotifications,
    host::code::kAddLocalNotification,
    host::code::kMoreGameEventsEnabled,
    host::code::kRegisterNotifications,
    host::code::kShowMessage,
    host::code::kAppVersion,
    host::code::kDeviceType,
    host::code::kNetworkAvailable,
    host::code::kStoreName,
    host::code::kWifiAvailable,
    host::code::kUserId,
    host::code::kInstallField,
    host::code::kUserIdFallback,
    host::code::kInterstitialReady,
    host::code::kCustomEvent,
    host::code::kMoreGameShow,
    host::code::kMoreGameClose,
    host::code::kMoreGameSelected,
    host::code::kResumeSound,
    host::code::kPauseSound,
    host::code::kResumeSoundAgain,
    host::code::kInterstitialStarted,
    host::code::kInterstitialClosed,
    host::code::kInterstitialFailed,
    host::code::kAdClicked,
    0,
    -1,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::World& world = fuzz::world();
    FuzzedDataProvider input(data, size);
    std::vector<std::string> answers;
    host::setHost(std::make_unique<FuzzHost>(&answers));

    // Reports from the host, through the queue the host threads use.
    const int reports = input.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < reports; ++i) {
        const int action = input.PickValueInArray(kCodes);
        const int result =
            input.ConsumeBool() ? host::code::kLowMemoryResult : input.ConsumeIntegral<int>();
        std::string text = input.ConsumeRandomLengthString(512);
        if (action == host::code::kShowMessage) {
            ZTUtilsBridge::callaction_void_callback(
                action, -1, "title|message",
                [](int, const char* answer) { (void)std::string(answer); });
        }
        ZTUtilsBridge::cppcallback(result, text.c_str(), action);
    }
    world.step(2);

    // Questions, answered with what is left of the input.
    while (input.remaining_bytes() > 0 && answers.size() < 16) {
        answers.push_back(input.ConsumeRandomLengthString(256));
    }
    (void)ZTUtils::getAppVersion();
    (void)ZTUtils::getUserId();
    (void)ZTUtils::isNetworkAvailable();
    (void)ZTUtils::isWifiNetworkAvailable();
    (void)ZTUtilsBridge::getInstallTrackInfo();
    (void)ZTUtilsBridge::isInterstitialReady(0);
    (void)SorvaneHelper::generateDefaultParams();
    SorvaneEvent event("fuzz");
    event.addParam(ZTUtils::getUserId());
    (void)SorvaneHelper::generateRequestData({event});

    engine::Director::getInstance()->startAnimation();
    ZTUtilsBridge::clearActionCallback();
    host::clearHostCallbacks();
    host::setHost(nullptr);
    world.clear();
    return 0;
}
