// Common: screen metrics of plain and notched screens, advertisement and rating requests.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../GameTestEnvironment.h"
#include "Common.h"
#include "PUtils.h"
#include "backend/testing/Harness.h"
#include "config/CommonTemplate.h"
#include "host/Host.h"
#include "host/HostCodes.h"
#include "zt/ZTUtils.h"

namespace {

using engine::testing::Harness;

// Writes down what the game asks of the host; answers the device type.
class NotingHost : public host::Host {
public:
    // The list is borrowed and must outlive this host.
    NotingHost(std::vector<std::string>* sent, std::string deviceType)
        : sent_(sent), deviceType_(std::move(deviceType)) {}
    // Noted as "code text", the form the tests compare against.
    bool actionVoid(int code, const std::string& text) override {
        sent_->push_back(std::to_string(code) + " " + text);
        return true;
    }
    // Here the value stands between code and text, so such an entry has three parts.
    bool actionVoidCallback(int code, int value, const std::string& text) override {
        sent_->push_back(std::to_string(code) + " " + std::to_string(value) + " " + text);
        return true;
    }
    // Only the device type has an answer; other codes get an empty string.
    std::string actionRetString(int code, const std::string&) override {
        return code == host::code::kDeviceType ? deviceType_ : "";
    }
    // Accepted but not written down, so social events never disturb the counted entries.
    bool logSocialEvent(const std::string&, const std::string&) override { return true; }

private:
    std::vector<std::string>* sent_;
    std::string deviceType_;
};

// Frame and design sizes are equal, so the metrics come out unscaled.
Harness::Options screen(float width, float height) {
    return {.frameSize = engine::Size(width, height),
            .designSize = engine::Size(width, height),
            .drawFrames = false};
}

class CommonTest : public ::testing::Test {
protected:
    void SetUp() override { environment_.setUp(); }
    // The host is released first, while the list it writes to still exists; the environment's
    // folder goes last.
    void TearDown() override {
        host::setHost(nullptr);
        ZTUtils::resetBridgeForTesting();
        ZTUtils::resetForTesting();
        environment_.tearDown();
    }

    // May be called again within a test: the new host replaces the old one, and the bridge state
    // is reset each time.
    void installHost(const std::string& deviceType = "Android SM-G991B") {
        ZTUtils::resetBridgeForTesting();
        host::setHost(std::make_unique<NotingHost>(&sent, deviceType));
    }

    GameTestEnvironment environment_;
    std::vector<std::string> sent;
};

TEST_F(CommonTest, NotchedTallScreensLoseTheirBars) {
    // For the tall notched screen, 90.1133 is taken off the top and 70.9984 off the bottom, and
    // the origin moves up by the bottom part. Turned on its side, it loses 90.1133 at the left and
    // at the right, 180.2266 together, and 43.008 at the bottom. The last column expects true only
    // for upright screens, so the sideways one is false although it loses bars.
    const struct {
        float width, height;
        float visibleWidth, visibleHeight, originX, originY;
        bool tall;
    } screens[] = {
        {768, 1363, 768, 1363, 0, 0, true},  // 1363 / 768 is just above the threshold
        {768, 1024, 768, 1024, 0, 0, false},
        {768, 1663, 768, 1663 - 90.1133f - 70.9984f, 0, 70.9984f, true},
        {1663, 768, 1663 - 180.2266f, 768 - 43.008f, 90.1133f, 43.008f, false},
        {768, 1665, 768, 1665, 0, 0, true},  // the notch range is open at both ends
    };
    // Each screen gets a harness of its own, since the metrics are read from the running view.
    for (const auto& s : screens) {
        Harness harness(screen(s.width, s.height));
        const engine::Size size = Common::getVisibleSize();
        const engine::Vec2 origin = Common::getVisibleOrigin();
        EXPECT_FLOAT_EQ(size.width, s.visibleWidth) << s.width << "x" << s.height;
        EXPECT_FLOAT_EQ(size.height, s.visibleHeight) << s.width << "x" << s.height;
        EXPECT_FLOAT_EQ(origin.x, s.originX) << s.width << "x" << s.height;
        EXPECT_FLOAT_EQ(origin.y, s.originY) << s.width << "x" << s.height;
        // The rectangle has to agree with the separate origin and size.
        const engine::Rect rect = Common::getVisibleRect();
        EXPECT_FLOAT_EQ(rect.origin.y, origin.y);
        EXPECT_FLOAT_EQ(rect.size.height, size.height);
        EXPECT_EQ(Common::isIPhoneXOrHeigherDevice(), s.tall) << s.width << "x" << s.height;
    }
}

TEST_F(CommonTest, TabletsAreToldByTheHostsDeviceType) {
    installHost("iPad13,4");
    EXPECT_TRUE(Common::isIPad());
    installHost("Android SM-X700");
    EXPECT_FALSE(Common::isIPad());
}

TEST_F(CommonTest, BannerInterstitialAndStorePageGoToTheHost) {
    Harness harness;
    installHost();
    ZTUtils::start();
    Common::showAds(false);
    Common::showAds(true);
    Common::showChartBoost(3, false, false);
    Common::showChartBoost(3, true, false);
    Common::jumpRate();
    // Looked up in the configuration, so the test holds whatever address is set there.
    const std::string store =
        ConfigDataTemplate<CommonTemplate>::Tem("Google:THIS_APP_STORE_URL")->Value;
    // Five calls, five entries in the order they were made; the checks below rely on those
    // positions.
    ASSERT_EQ(sent.size(), 5u);
    // Hiding and showing differ only in the third number, -2 against -1. Matching just the
    // beginning leaves the rest of the text open.
    EXPECT_EQ(sent[0].rfind(std::to_string(host::code::kShowAds) + " 5,-2,-2,0,0,", 0), 0u)
        << sent[0];
    EXPECT_EQ(sent[1].rfind(std::to_string(host::code::kShowAds) + " 5,-2,-1,0,0,", 0), 0u)
        << sent[1];
    EXPECT_EQ(sent[2].rfind(std::to_string(host::code::kShowChartboost) + " ", 0), 0u);
    EXPECT_EQ(sent[3].rfind(std::to_string(host::code::kShowChartboost) + " ", 0), 0u)
        << "every request is passed on";
    // Compared as a whole, since nothing but the address may follow the code.
    EXPECT_EQ(sent[4], std::to_string(host::code::kOpenUrl) + " " + store);
}

TEST_F(CommonTest, TheFirstTimeRatePromptComesOncePerInstallation) {
    installHost();
    Common::showFirstTimeRate();
    ASSERT_EQ(sent.size(), 1u);
    // Two empty fields come before the address, hence the two commas.
    EXPECT_EQ(sent[0].rfind(std::to_string(host::code::kRating) + " ,,http", 0), 0u) << sent[0];
    EXPECT_TRUE(PUtils::isFirstRateShown());

    // Dropping the settings object forces a fresh read, so the prompt stays away only if the flag
    // was really saved.
    engine::UserDefault::destroyInstance();  // a later launch
    Common::showFirstTimeRate();
    EXPECT_EQ(sent.size(), 1u) << "neither the host is asked nor the store written again";

    // Any value but 0 counts as shown and is left as it is.
    engine::UserDefault::getInstance()->setIntegerForKey("first_rate_show", 2);
    Common::showFirstTimeRate();
    EXPECT_EQ(sent.size(), 1u);
    // Still 2: a shown flag is not rewritten to some standard value.
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("first_rate_show"), 2);
}

}  // namespace
