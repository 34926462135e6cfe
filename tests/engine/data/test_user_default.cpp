/*
 * Checks that the settings store keeps typed values across restarts, damage and sudden kills. A
 * restart is played out within one process by destroying the singleton, pointing the writable
 * folder somewhere and opening it again, and most tests move through that one helper. The fixture
 * gives each test its own temporary folder and an open store. As with the saved game, a child test
 * writes and acknowledges steps until its parent kills it, and the parent then compares the stored
 * values with the last step acknowledged.
 */
#include <dirent.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"

namespace {

using engine::FileUtils;
using engine::UserDefault;

// Names that begin with a dot are left out, which also drops the entries for the folder itself and
// its parent. A folder that cannot be opened gives an empty list, and the order is whatever the
// system returns.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.') {
                names.push_back(entry->d_name);
            }
        }
        ::closedir(dir);
    }
    return names;
}

bool hasCorruptCopy(const std::string& folder) {
    for (const std::string& name : filesIn(folder)) {
        if (name.find(".corrupt-") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Opens the store in `folder`, as the game would after a restart.
UserDefault* reopenIn(const std::string& folder) {
    // The order matters: the old store must close, and commit what it holds, while its own folder
    // is still set, and the new one looks up its folder when it opens. Pointers from before this
    // call are dead, so callers must take the returned one.
    UserDefault::destroyInstance();
    FileUtils::getInstance()->setWritablePath(folder);
    return UserDefault::getInstance();
}

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override { store = reopenIn(dir.path()); }
    // Runs before the fixture's members are destroyed, so the store is closed before its folder
    // goes away.
    void TearDown() override { UserDefault::destroyInstance(); }

    datatest::TempFolder dir;
    UserDefault* store = nullptr;
};

TEST_F(UserDefaultTest, TypedValuesSurviveARestart) {
    EXPECT_EQ(store->getFilePath(), dir / "UserDefault.sqlite");
    // The defaults of the game's own keys.
    EXPECT_TRUE(store->getBoolForKey("isFirstRunAfterInstall2", true));
    EXPECT_EQ(store->getIntegerForKey("LanguageType", -1), -1);
    EXPECT_EQ(store->getIntegerForKey("maxScore"), 0);
    EXPECT_EQ(store->getStringForKey("installdayFun", "20240101"), "20240101");
    // Asking for a missing key with a default only returns the default; nothing is stored by it.
    EXPECT_FALSE(store->hasKey("maxScore"));

    store->setBoolForKey("CompGame", true);
    store->setBoolForKey("noviceComplete2", false);
    store->setIntegerForKey("maxScore", 123456);
    store->setIntegerForKey("min", INT_MIN);
    store->setFloatForKey("volume", 0.8f);
    store->setDoubleForKey("precise", 0.1);
    store->setDoubleForKey("tiny", DBL_MIN);
    store->setStringForKey("installdayFun", "20240601");
    // Quotes and SQL text must come back as plain data, which they would not if the value were
    // pasted into a statement.
    store->setStringForKey("unicode", "h\xC3\xA9llo \xE6\x97\xA5 'quoted'; DROP TABLE data;--");
    // The explicit length of 3 keeps the zero byte in the middle; without it the string would end
    // after the a.
    store->setStringForKey("nul", std::string("a\0b", 3));
    store->setIntegerForKey("overwritten", 1);
    store->setIntegerForKey("overwritten", 2);
    store->setIntegerForKey("deleted", 5);
    EXPECT_EQ(store->getIntegerForKey("maxScore"), 123456) << "reads see unflushed sets";
    // The key was set a moment ago and not yet flushed, so the delete has to win over a pending
    // set as well.
    store->deleteValueForKey("deleted");
    ASSERT_TRUE(store->flush());

    store = reopenIn(dir.path());
    EXPECT_TRUE(store->getBoolForKey("CompGame", false));
    EXPECT_FALSE(store->getBoolForKey("noviceComplete2", true));
    EXPECT_EQ(store->getIntegerForKey("maxScore"), 123456);
    EXPECT_EQ(store->getIntegerForKey("min"), INT_MIN);
    // Floats and doubles are compared exactly, without a tolerance, so a store that rounded them
    // in its text form would fail.
    EXPECT_EQ(store->getFloatForKey("volume"), 0.8f);
    EXPECT_EQ(store->getDoubleForKey("precise"), 0.1);
    EXPECT_EQ(store->getDoubleForKey("tiny"), DBL_MIN);
    EXPECT_EQ(store->getStringForKey("installdayFun"), "20240601");
    EXPECT_EQ(store->getStringForKey("unicode"),
              "h\xC3\xA9llo \xE6\x97\xA5 'quoted'; DROP TABLE data;--");
    EXPECT_EQ(store->getStringForKey("nul"), std::string("a\0b", 3));
    EXPECT_EQ(store->getIntegerForKey("overwritten"), 2);
    // The unusual default of -7 shows that the key is truly gone; a leftover value would read as
    // 5.
    EXPECT_EQ(store->getIntegerForKey("deleted", -7), -7);
    EXPECT_FALSE(store->hasKey("deleted"));

    // Sets that were never flushed are committed when the store is closed normally.
    store->setIntegerForKey("unflushed", 9);
    // No flush comes before this reopen: closing the store has to commit the value.
    store = reopenIn(dir.path());
    EXPECT_EQ(store->getIntegerForKey("unflushed"), 9);
}

// Going to the background syncs: the values are then in the store's own file, not only in its
// journal, so a power cut cannot take them.
TEST_F(UserDefaultTest, SyncPutsTheValuesIntoTheStoreFileItself) {
    store->setIntegerForKey("best", 4210);
    store->setStringForKey("look", "night");
    ASSERT_TRUE(store->sync());
    datatest::TempFolder copy;
    const std::string file = UserDefault::kFileName;
    // Only the main file is copied, while the store is still open. Values that lived in the
    // journal alone would be absent from the copy.
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(
        FileUtils::getInstance()->getStringFromFile(dir.path() + file), copy.path() + file));
    UserDefault* alone = reopenIn(copy.path());
    EXPECT_EQ(alone->getIntegerForKey("best"), 4210);
    EXPECT_EQ(alone->getStringForKey("look"), "night");
}

TEST_F(UserDefaultTest, AValueReadsAsAnotherKind) {
    store->setStringForKey("text12", "12");
    store->setIntegerForKey("one", 1);
    store->setDoubleForKey("big", 1e12);
    store->setStringForKey("word", "true");
    // Each row reads one stored value in four ways. 1e12 does not fit an int and stops at INT_MAX,
    // and it prints without an exponent. The word true counts as true for a bool but gives 0 as a
    // number, since it holds no digits.
    const struct {
        const char* key;
        bool asBool;
        int asInt;
        double asDouble;
        const char* asString;
    } cases[] = {
        {"text12", true, 12, 12.0, "12"},
        {"one", true, 1, 1.0, "1"},
        {"big", true, INT_MAX, 1e12, "1000000000000"},
        {"word", true, 0, 0.0, "true"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store->getBoolForKey(c.key), c.asBool) << c.key;
        EXPECT_EQ(store->getIntegerForKey(c.key), c.asInt) << c.key;
        EXPECT_EQ(store->getDoubleForKey(c.key), c.asDouble) << c.key;
        EXPECT_EQ(store->getStringForKey(c.key), c.asString) << c.key;
    }
}

TEST_F(UserDefaultTest, ADamagedFileIsMovedAsideAndTheStoreStartsEmpty) {
    // The fixture has already opened a store at this path, so it must be closed before the file is
    // overwritten.
    UserDefault::destroyInstance();
    const std::string path = dir / "UserDefault.sqlite";
    std::string garbage(8192, '\0');
    for (size_t i = 0; i < garbage.size(); ++i) {
        // The bytes begin 7, 38, 69, which is not the header an SQLite file starts with, so the
        // file cannot pass for a database.
        garbage[i] = static_cast<char>(i * 31 + 7);
    }
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(garbage, path));

    {
        datatest::LogRecorder log;
        store = reopenIn(dir.path());
        EXPECT_EQ(store->getIntegerForKey("maxScore", -1), -1);
        // Moving the file aside and starting anew is reported once, not once per step.
        EXPECT_EQ(log.lines.size(), 1u) << log.joined();
    }
    ASSERT_TRUE(hasCorruptCopy(dir.path()));
    for (const std::string& name : filesIn(dir.path())) {
        // A journal file moved aside along with the database also carries the mark in its name,
        // but its content is not the garbage written here, so it is left out of the comparison.
        if (name.find(".corrupt-") != std::string::npos && name.find("-wal") == std::string::npos) {
            EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(dir / name), garbage)
                << "the damaged file is kept as it was";
        }
    }
    // The replacement store must be a working one: a value written to it survives another restart.
    store->setIntegerForKey("maxScore", 10);
    ASSERT_TRUE(store->flush());
    store = reopenIn(dir.path());
    EXPECT_EQ(store->getIntegerForKey("maxScore"), 10);
}

TEST_F(UserDefaultTest, AnUnusableFolderStillAnswersForThisRun) {
    UserDefault::destroyInstance();
    // A folder in place of the database file: SQLite cannot open it at all.
    ASSERT_TRUE(FileUtils::getInstance()->createDirectory(dir / "blocked/UserDefault.sqlite"));
    datatest::LogRecorder log;
    store = reopenIn(dir / "blocked");
    // With no database behind it, the store still has to answer from memory for as long as it is
    // open.
    store->setIntegerForKey("totalGame", 3);
    EXPECT_EQ(store->getIntegerForKey("totalGame"), 3);
    EXPECT_FALSE(log.lines.empty());
}

// The child half of the test below: counts up in the store, flushing each step, until killed.
TEST(UserDefaultChild, CountsUntilKilled) {
    const char* mode = std::getenv(datatest::kChildModeEnv);
    if (mode == nullptr || std::string(mode) != "settings") {
        GTEST_SKIP() << "runs only as the child of FlushedValuesSurviveKills";
    }
    UserDefault* store = reopenIn(std::getenv(datatest::kChildDirEnv));
    // Each child goes on from the count its killed predecessor left, which the parent relies on
    // when it demands a rising number.
    int step = store->getIntegerForKey("n", 0);
    for (int i = 0; i < 1000000; ++i) {
        ++step;
        // Two keys per flush: after any kill they must still agree.
        store->setIntegerForKey("n", step);
        // The text can be worked out from the step alone, so the parent can rebuild it. Its length
        // changes too: step 301 gets one dot and step 299 gets 299, so the stored rows keep
        // changing size.
        store->setStringForKey("s", "step " + std::to_string(step) + std::string(step % 300, '.'));
        ASSERT_TRUE(store->flush());
        // Sent only after a successful flush, so each acknowledged step is a promise that the
        // parent can check.
        datatest::acknowledge(step);
    }
}

TEST_F(UserDefaultTest, FlushedValuesSurviveKills) {
    // The parent lets go of the database first, so that the child is the only one using it.
    UserDefault::destroyInstance();
    std::mt19937 rng(424242);
    constexpr int kKills = 30;
    long long highest = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        datatest::ChildProcess child("UserDefaultChild.CountsUntilKilled", "settings", dir.path());
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.waitForAcks(1 + static_cast<int>(rng() % 10))) << "child ended early";
        // Up to 299999 idle turns spread the kills over different moments of a flush; volatile
        // keeps the loop from being removed.
        for (volatile unsigned spin = rng() % 300000; spin > 0;) {
            spin = spin - 1;
        }
        child.killNow();
        // Because the child starts from the stored count, its first acknowledgement must already
        // be above the highest one of the round before.
        ASSERT_GT(child.lastAck(), highest) << "each child goes on from the stored count";
        highest = child.lastAck();

        datatest::LogRecorder log;
        UserDefault* reopened = reopenIn(dir.path());
        int n = reopened->getIntegerForKey("n", -1);
        // The stored count may run ahead of the acknowledged one when the kill falls between the
        // flush and its report, but it may never lag behind.
        EXPECT_GE(n, child.lastAck()) << "kill " << kill << ": a flushed value was lost";
        // Rebuilt from the count that was read and not from the acknowledged one: both keys were
        // set before the same flush, so they have to belong to the same step.
        EXPECT_EQ(reopened->getStringForKey("s"),
                  "step " + std::to_string(n) + std::string(n % 300, '.'))
            << "kill " << kill;
        // Closed before the next child starts, and before the log is checked, so that messages
        // from closing are counted too.
        UserDefault::destroyInstance();
        // Opening after a kill is an ordinary recovery: it must neither log anything nor treat the
        // file as damaged.
        EXPECT_TRUE(log.lines.empty()) << log.joined();
        ASSERT_FALSE(hasCorruptCopy(dir.path())) << "kill " << kill;
    }
}

}  // namespace
