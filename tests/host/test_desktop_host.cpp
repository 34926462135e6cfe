#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/FileUtils.h"
#include "host/DesktopHost.h"
#include "host/HostCodes.h"

namespace {

namespace code = host::code;

// Gives each test a folder of its own and collects the host's output in printed, so no test sees
// another's files or lines.
class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "crumbvale-host-XXXXXX");
        // mkdtemp replaces the six X characters in place, so it needs the string's writable
        // buffer; afterwards pattern holds the real folder name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern + "/";
        // The old instance is destroyed first so that no path set by an earlier test survives into
        // this one.
        engine::FileUtils::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(folder);
    }
    void TearDown() override {
        // Dropping the singleton before the folder is deleted keeps later code from using a
        // writable path that no longer exists.
        engine::FileUtils::destroyInstance();
        std::filesystem::remove_all(folder);
    }

    // The print callback captures the fixture, so a host made here must not outlive the test.
    // Without an argument the default settings apply.
    host::DesktopHost makeHost(host::DesktopHost::Settings settings = {}) {
        return host::DesktopHost(std::move(settings),
                                 [this](const std::string& line) { printed.push_back(line); });
    }

    std::string folder;
    std::vector<std::string> printed;
};

TEST_F(DesktopHostTest, AnswersTheDeviceQuestionsFromItsSettings) {
    host::DesktopHost::Settings settings;
    settings.appVersion = "2.3.1";
    host::DesktopHost desktop = makeHost(settings);
    // Pairs of question code and expected answer. The last code, 4242, stands for a question the
    // host does not know, which gets an empty text just like a known one with nothing to tell.
    const std::vector<std::pair<int, std::string>> answers = {
        {code::kAppVersion, "2.3.1"},    {code::kDeviceType, "Desktop"},
        {code::kNetworkAvailable, "Y"},  {code::kWifiAvailable, "Y"},
        {code::kInterstitialReady, "0"}, {code::kUserId, ""},
        {code::kUserIdFallback, ""},     {code::kInstallField, ""},
        {code::kStoreName, ""},          {4242, ""},
    };
    for (const auto& [question, answer] : answers) {
        EXPECT_EQ(desktop.actionRetString(question, ""), answer) << "question " << question;
    }
    // Answering a question must not print anything.
    EXPECT_TRUE(printed.empty());
}

TEST_F(DesktopHostTest, PrintsUrlsAndShowsNoAdvertisements) {
    host::DesktopHost desktop = makeHost();
    EXPECT_TRUE(desktop.actionVoid(code::kOpenUrl, "https://crumbvale.example/"));
    // Both advertisement requests count as handled and return true, yet only the URL leaves a line
    // in the output.
    EXPECT_TRUE(desktop.actionVoid(code::kShowAds, "5,-2,-1,0,0,unit,0,0"));
    EXPECT_TRUE(desktop.actionVoid(code::kShowChartboost, "3"));
    EXPECT_EQ(printed, std::vector<std::string>{"Open URL: https://crumbvale.example/"});
}

TEST_F(DesktopHostTest, ShareCopiesThePictureToTheOutputFolder) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    ASSERT_TRUE(files->writeStringToFile("png bytes", folder + "share.png"));
    host::DesktopHost::Settings settings;
    // Neither out nor shared exists yet, so the host has to create both levels before it copies.
    settings.outputFolder = folder + "out/shared";
    host::DesktopHost desktop = makeHost(settings);

    // The text holds three fields split by bars, with the picture's path in the middle. The copy
    // keeps the file name: share.png ends up as out/shared/share.png.
    desktop.actionVoid(code::kSharePhoto, "appid|" + folder + "share.png|Look at my score");
    const std::string copy = folder + "out/shared/share.png";
    EXPECT_EQ(files->getStringFromFile(copy), "png bytes");
    EXPECT_EQ(printed, std::vector<std::string>{"Shared picture: " + copy});

    // A missing picture or a text without one shares nothing, and says which picture it was.
    printed.clear();
    desktop.actionVoid(code::kSharePhoto, "appid|" + folder + "none.png|x");
    // Without a bar there is no picture field at all, while the next request has one that is
    // empty. The two cases print different messages.
    desktop.actionVoid(code::kSharePhoto, "no separators");
    desktop.actionVoid(code::kSharePhoto, "appid||x");
    EXPECT_EQ(printed, (std::vector<std::string>{"Share: no picture at \"" + folder + "none.png\"",
                                                 "Share: the request names no picture",
                                                 "Share: no picture at \"\""}));
}

TEST_F(DesktopHostTest, TheRatePromptPrintsALineAndTheProgramHearsEveryAction) {
    host::DesktopHost desktop = makeHost();
    std::vector<std::string> heard;
    // The listener is called for every action, including those that print nothing, and gets code
    // and text unchanged.
    desktop.setActionListener([&heard](int code, const std::string& text) {
        heard.push_back(std::to_string(code) + " " + text);
    });
    // The start-up check is the host's own business; the first-time prompt is shown.
    desktop.actionVoid(code::kRating, ",,https://crumbvale.example/get,0");
    // Only the last field differs from the call before: 0 stays silent, 1 prints the prompt. One
    // printed line for two requests proves it.
    desktop.actionVoid(code::kRating, ",,https://crumbvale.example/get,1");
    desktop.actionVoid(code::kSplashFinished, "");
    desktop.actionVoid(code::kBackKey, "");
    EXPECT_EQ(printed, (std::vector<std::string>{
                           "Rate prompt: a phone would ask the player to rate the game (store "
                           "page https://crumbvale.example/get)"}));
    EXPECT_EQ(heard,
              (std::vector<std::string>{"22 ,,https://crumbvale.example/get,0",
                                        "22 ,,https://crumbvale.example/get,1", "14 ", "16 "}));
}

TEST_F(DesktopHostTest, RemindersAreKeptInAFileUntilCleared) {
    host::DesktopHost desktop = makeHost();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    EXPECT_EQ(desktop.notificationsPath(), folder + "local_notifications.txt");

    desktop.actionVoid(code::kAddLocalNotification, "Come back|86400.000000|0|");
    // The line break inside the text is stored as a space, because the file keeps one reminder per
    // line.
    desktop.actionVoid(code::kAddLocalNotification, "two\nlines|3600.000000|0|sound:notifi.mp3");
    // Reminders are appended in the order they were added, each ending with a line break.
    EXPECT_EQ(files->getStringFromFile(desktop.notificationsPath()),
              "Come back|86400.000000|0|\ntwo lines|3600.000000|0|sound:notifi.mp3\n");

    desktop.actionVoid(code::kClearLocalNotifications, "");
    // Clearing removes the file itself instead of leaving an empty one.
    EXPECT_FALSE(files->isFileExist(desktop.notificationsPath()));
    desktop.actionVoid(code::kClearLocalNotifications, "");  // nothing to clear is fine
}

}  // namespace
