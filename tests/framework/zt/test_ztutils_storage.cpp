/*
 * Checks the parts of ZTUtils that depend on stored state: the first-run flags kept across
 * launches and the folders made under the writable path. A launch is imitated by dropping the
 * shared objects while the folder on disk stays, so whatever survives must have been saved. The
 * folder is temporary, made before each test and removed after it.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "backend/testing/HarnessTest.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"
#include "zt/ZTUtils.h"
#include "zt/ZTUtilsTimer.h"

namespace {

using engine::FileUtils;
using engine::UserDefault;

// Each test gets its own writable folder, so settings and folders start empty.
class ZTUtilsStorage : public engine::testing::HarnessTest {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a modifiable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/ztutils-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = std::string(pattern) + "/";
        FileUtils::getInstance()->setWritablePath(folder_);
        relaunch();
    }

    void TearDown() override {
        // The settings go before their folder is removed, and FileUtils goes last because it does
        // the removing.
        UserDefault::destroyInstance();
        ZTUtils::resetForTesting();
        ZTUtilsTimer::destroyInstance();
        FileUtils::getInstance()->removeDirectory(folder_);
        FileUtils::destroyInstance();
    }

    // What a new process sees: the settings reopened from disk, start() not yet run.
    static void relaunch() {
        UserDefault::destroyInstance();
        ZTUtils::resetForTesting();
        ZTUtilsTimer::destroyInstance();
    }

    std::string folder_;
};

TEST_F(ZTUtilsStorage, FirstRunFlagsAcrossLaunches) {
    struct Launch {
        bool installBeforeStart, firstRunBeforeStart;
        bool installAfterStart, firstRunAfterStart;
    };
    // One row per launch, in order, since each depends on what the one before saved. The install
    // flag turns false as soon as start() has run, while the first-run flag stays true until the
    // start() of the second launch.
    const Launch launches[] = {
        // The delegate asks isInstallRun() before start(): true only on the very first launch.
        {true, true, false, true},
        {false, true, false, false},
        {false, false, false, false},
    };
    int number = 1;
    for (const Launch& launch : launches) {
        SCOPED_TRACE(number++);
        EXPECT_EQ(ZTUtils::isInstallRun(), launch.installBeforeStart);
        EXPECT_EQ(ZTUtils::isFirstRunAfterInstall(), launch.firstRunBeforeStart);
        ZTUtils::start("com.example.crumbvale");
        ZTUtils::start("ignored");  // later calls change nothing
        EXPECT_EQ(ZTUtils::isInstallRun(), launch.installAfterStart);
        EXPECT_EQ(ZTUtils::isFirstRunAfterInstall(), launch.firstRunAfterStart);
        EXPECT_EQ(ZTUtils::getPackageId(), "com.example.crumbvale");
        // Only the objects in memory are dropped; the next row reads what this launch left on
        // disk.
        relaunch();
    }
}

TEST_F(ZTUtilsStorage, FoldersAreMadeInsideTheWritableFolderOnly) {
    // Both levels are created in one call, and the returned path gains a closing slash.
    const std::string saves = ZTUtils::getWritableFolderPath("saves/slot1");
    EXPECT_EQ(saves, folder_ + "saves/slot1/");
    EXPECT_TRUE(FileUtils::getInstance()->isDirectoryExist(saves));
    // A slash already given is not doubled.
    EXPECT_EQ(ZTUtils::getCachesFolderPath("thumbs/"), folder_ + "thumbs/");
    EXPECT_TRUE(FileUtils::getInstance()->isDirectoryExist(folder_ + "thumbs/"));
    EXPECT_EQ(ZTUtils::getWritableFolderPath(""), folder_);

    // Names that would climb out are refused: the writable folder itself, nothing created, and
    // one debug line says why.
    std::vector<std::string> lines;
    // Kept so that the level can be put back; the refusal is logged at debug level and needs it
    // lowered.
    const engine::LogPriority priority = engine::getLogPriority();
    engine::setLogPriority(engine::LogPriority::Debug);
    engine::setLogSink([&](engine::LogPriority, const std::string& tag, const std::string& text) {
        lines.push_back(tag + " " + text);
    });
    EXPECT_EQ(ZTUtils::getWritableFolderPath("../escape"), folder_);
    // The sink refers to the local list, so it has to be removed before that list goes out of
    // scope.
    engine::setLogSink({});
    engine::setLogPriority(priority);
    ASSERT_EQ(lines.size(), 1u);
    // Finding the text at position 0 means the line starts with it; the wording after it is left
    // open.
    EXPECT_EQ(lines[0].rfind("ZTUtils getWritableFolderPath: ", 0), 0u) << lines[0];

    // This one first steps down into "a" and only then climbs out. It must be refused before
    // anything is made, which the check on "a" below confirms.
    EXPECT_EQ(ZTUtils::getWritableFolderPath("a/../../escape"), folder_);
    EXPECT_EQ(ZTUtils::getWritableFolderPath("/etc/crumbvale"), folder_);
    EXPECT_FALSE(FileUtils::getInstance()->isDirectoryExist(folder_ + "../escape"));
    EXPECT_FALSE(FileUtils::getInstance()->isDirectoryExist(folder_ + "a"));

    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile("x", saves + "game.plist"));
    EXPECT_TRUE(ZTUtils::fileExists(saves + "game.plist"));
    EXPECT_FALSE(ZTUtils::fileExists(saves + "missing.plist"));
}

}  // namespace
