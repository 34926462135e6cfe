/*
 * Runs FileUtils against real files in a temporary folder: lookup through search paths, size
 * limits on whole-file reads, replacing writes, folder handling and the choice of the writable
 * folder. The fixture destroys the singleton before and after each test, so every test configures
 * a new instance. Failures are checked twice where it matters, by the returned value and by the
 * lines a LogRecorder caught. Two tests change state that belongs to the whole process, the
 * environment and the working folder, and put it back at their end.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "DataTestSupport.h"
#include "engine/data/FileUtils.h"

namespace {

using engine::Data;
using engine::FileUtils;

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before getInstance(), or files would point at an instance that an earlier test
        // had configured.
        FileUtils::destroyInstance();
        files = FileUtils::getInstance();
        // TempFolder leaves its path empty when it cannot make the folder; the names below would
        // then be relative and land in the working folder.
        ASSERT_FALSE(dir.path().empty());
    }
    // The dir member is destroyed after this, and its destructor calls getInstance() itself, so it
    // does not depend on the instance dropped here.
    void TearDown() override { FileUtils::destroyInstance(); }

    // Writes a file under the temporary folder, making its parent first: "res/patch/a.txt" creates
    // res/patch. A failed ASSERT leaves only this helper, not the test that called it.
    void put(const std::string& relative, const std::string& text) {
        std::string full = dir / relative;
        ASSERT_TRUE(files->createDirectory(full.substr(0, full.find_last_of('/'))));
        ASSERT_TRUE(files->writeStringToFile(text, full));
    }

    datatest::TempFolder dir;
    FileUtils* files = nullptr;
};

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrderBeforeTheResourcesRoot) {
    put("res/a.txt", "root a");
    put("res/b.txt", "root b");
    put("res/patch/a.txt", "patch a");
    put("first/c.txt", "first c");
    put("res/patch/c.txt", "patch c");
    put("res/sub/d.txt", "root d");
    files->setDefaultResourceRootPath(dir / "res");
    // A relative search path hangs off the resources root; an absolute one is used as is.
    files->setSearchPaths({dir / "first", "patch"});

    // The order tried is first, res/patch, then res. So a.txt comes from patch although res has
    // one too, c.txt comes from first ahead of patch, and "sub" finds nothing because it is a
    // folder.
    const struct {
        const char* name;
        const char* full;  // relative to the temporary folder; "" when missing
    } cases[] = {
        {"a.txt", "res/patch/a.txt"},   {"b.txt", "res/b.txt"}, {"c.txt", "first/c.txt"},
        {"sub/d.txt", "res/sub/d.txt"}, {"missing.txt", ""},    {"sub", ""},
    };
    for (const auto& c : cases) {
        std::string expected = *c.full ? dir / c.full : "";
        EXPECT_EQ(files->fullPathForFilename(c.name), expected) << c.name;
        EXPECT_EQ(files->isFileExist(c.name), *c.full != 0) << c.name;
    }
    // An absolute name skips the search: it is returned as is when the file exists, and as an
    // empty string when it does not.
    EXPECT_EQ(files->fullPathForFilename(dir / "res/b.txt"), dir / "res/b.txt");
    EXPECT_EQ(files->fullPathForFilename(dir / "nothing"), "");
    EXPECT_EQ(files->getStringFromFile("a.txt"), "patch a");
    EXPECT_TRUE(files->isDirectoryExist("sub"));
    EXPECT_FALSE(files->isDirectoryExist("a.txt"));

    // A cached answer must not outlive a change of the search paths.
    files->addSearchPath(dir / "res", true);
    // The true puts res ahead of the other paths, so its own a.txt now wins over the one in patch.
    EXPECT_EQ(files->fullPathForFilename("a.txt"), dir / "res/a.txt");
    // Nor a removed file.
    ASSERT_TRUE(files->removeFile(dir / "res/a.txt"));
    // The order is now res, first, patch; with the copy in res gone, patch is the next folder that
    // has the name.
    EXPECT_EQ(files->fullPathForFilename("a.txt"), dir / "res/patch/a.txt");
}

TEST_F(FileUtilsTest, WholeFileReadsKeepEveryByte) {
    Data bytes;
    for (int i = 0; i < 200000; ++i) {
        // Since 7 is odd, i * 7 cut to a byte passes through all 256 values before repeating, zero
        // and newline included.
        bytes.push_back(static_cast<uint8_t>(i * 7));
    }
    ASSERT_TRUE(files->writeDataToFile(bytes, dir / "blob.bin"));
    EXPECT_EQ(files->getDataFromFile(dir / "blob.bin"), bytes);
    EXPECT_EQ(files->getFileSize(dir / "blob.bin"), 200000);

    // The explicit length keeps the text after the zero byte; built from the bare literal, the
    // string would stop at "a".
    ASSERT_TRUE(files->writeStringToFile(std::string("a\0b", 3), dir / "nul.txt"));
    EXPECT_EQ(files->getStringFromFile(dir / "nul.txt"), std::string("a\0b", 3));

    datatest::LogRecorder log;
    EXPECT_TRUE(files->getDataFromFile(dir / "missing.bin").empty());
    // An empty result could also mean an empty file, so the log line is what tells a missing one
    // apart.
    EXPECT_EQ(log.lines.size(), 1u) << log.joined();
}

// A damaged install can hold a file of any size (a 2 GiB layout once was read whole, twice, before
// it was refused). Each kind of read has its limit and refuses a file over it by its size, with a
// line naming it, before reading any of it. The big files here are sparse: they take no disk.
TEST_F(FileUtilsTest, WholeFileReadsRefuseFilesOverTheirKindsLimit) {
    // Makes a file of the given length without writing any data. It uses EXPECT because ASSERT
    // returns without a value, which a lambda returning a path cannot do.
    const auto sparse = [this](const std::string& name, off_t size) {
        const std::string path = dir / name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
        return path;
    };
    // Shifting an off_t rather than an int gives 2147483648 bytes, one more than a signed 32-bit
    // int can hold.
    const std::string huge = sparse("layout.json", off_t{2} << 30);
    struct Case {
        const char* name;
        std::function<size_t()> read;
    };
    const Case cases[] = {
        {"text", [&] { return files->getStringFromFile(huge).size(); }},
        {"data", [&] { return files->getDataFromFile(huge).size(); }},
        {"plist", [&] { return files->getValueMapFromFile(huge).size(); }},
        {"image at a path",
         [&] {
             Data out;
             EXPECT_FALSE(FileUtils::readFileAtPath(huge, FileUtils::kMaxImageFileBytes, out));
             return out.size();
         }},
        {"own limit", [&] { return files->getDataFromFile(dir / "small.bin", 10).size(); }},
    };
    // Eleven bytes, one over the limit of 10 in the "own limit" row. Writing it after the table is
    // fine, as the lambdas run only in the loop below.
    ASSERT_TRUE(files->writeStringToFile(std::string(11, 's'), dir / "small.bin"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each row, so a "refused" line logged by one kind of read cannot
        // satisfy the check for another.
        datatest::LogRecorder log;
        EXPECT_EQ(c.read(), 0u);
        EXPECT_NE(log.joined().find("refused"), std::string::npos) << log.joined();
    }
    // At the limit a file is read whole, and an empty file is no failure.
    EXPECT_EQ(files->getDataFromFile(dir / "small.bin", 11).size(), 11u);
    Data out;
    // The bool separates what the size cannot: an empty file succeeds and a missing one fails,
    // both with no bytes.
    EXPECT_TRUE(FileUtils::readFileAtPath(sparse("empty.png", 0), 16, out));
    EXPECT_FALSE(FileUtils::readFileAtPath(dir / "missing.png", 16, out));
}

TEST_F(FileUtilsTest, WritesReplaceTheWholeFileOrNothing) {
    const std::string path = dir / "save.txt";
    ASSERT_TRUE(files->writeStringToFile("first version, rather long", path));
    // Shorter than the first text on purpose: writing over the old bytes without cutting the file
    // would leave its tail behind.
    ASSERT_TRUE(files->writeStringToFile("second", path));
    EXPECT_EQ(files->getStringFromFile(path), "second");
    EXPECT_FALSE(files->isFileExist(path + ".tmp")) << "no temporary file is left behind";

    // When the temporary file cannot be made, the write fails and the old file stays whole.
    ASSERT_EQ(::mkdir((path + ".tmp").c_str(), 0755), 0);
    {
        // Kept in its own block because a recorder's destructor removes the log sink; if it
        // outlived the start of the next recorder, that one would stop hearing.
        datatest::LogRecorder log;
        EXPECT_FALSE(files->writeStringToFile("third", path));
        EXPECT_EQ(log.lines.size(), 1u) << log.joined();
    }
    EXPECT_EQ(files->getStringFromFile(path), "second");

    datatest::LogRecorder log;
    EXPECT_FALSE(files->writeStringToFile("x", dir / "no/such/folder/file.txt"));
    EXPECT_EQ(log.lines.size(), 1u) << log.joined();
}

TEST_F(FileUtilsTest, FoldersAreMadeAndRemovedWithoutFollowingLinks) {
    const std::string deep = dir / "a/b/c";
    ASSERT_TRUE(files->createDirectory(deep));
    EXPECT_TRUE(files->isDirectoryExist(deep));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "a/b").c_str(), &st), 0);
    // Checks the owner's bits only, since the process umask may take away those of group and
    // others.
    EXPECT_EQ(st.st_mode & 0700, 0700u);
    EXPECT_TRUE(files->createDirectory(deep)) << "an existing folder is fine";

    put("keep/precious.txt", "keep me");
    put("a/b/c/file.txt", "x");
    // The link sits inside the tree about to be removed and points outside it. Removal must delete
    // the link itself; following it would take precious.txt along.
    ASSERT_EQ(::symlink((dir / "keep").c_str(), (dir / "a/b/link").c_str()), 0);
    ASSERT_TRUE(files->removeDirectory(dir / "a/"));
    EXPECT_FALSE(files->isDirectoryExist(dir / "a"));
    EXPECT_EQ(files->getStringFromFile(dir / "keep/precious.txt"), "keep me");

    EXPECT_TRUE(files->renameFile(dir / "keep/precious.txt", dir / "keep/moved.txt"));
    EXPECT_TRUE(files->isFileExist(dir / "keep/moved.txt"));
    // The rename left nothing under the old name, and removing a file that is not there reports
    // false.
    EXPECT_FALSE(files->removeFile(dir / "keep/precious.txt"));
}

TEST_F(FileUtilsTest, WritablePathComesFromTheEnvironment) {
    const char* saved[3] = {std::getenv("CRUMBVALE_DATA_DIR"), std::getenv("XDG_DATA_HOME"),
                            std::getenv("HOME")};
    // Copies the text because the setenv calls below may invalidate what getenv returned. Later,
    // saved only tells an unset variable from an empty one.
    std::string savedCopy[3];
    for (int i = 0; i < 3; ++i) {
        savedCopy[i] = saved[i] ? saved[i] : "";
    }
    // CRUMBVALE_DATA_DIR wins and is used as given, XDG_DATA_HOME gets crumbvale/ added, and HOME
    // gets .local/share/crumbvale/. The last row shows that an ending slash is not doubled.
    const struct {
        const char* dataDir;
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"explicit", "xdg", "home", "explicit/"},
        {nullptr, "xdg", "home", "xdg/crumbvale/"},
        {nullptr, nullptr, "home", "home/.local/share/crumbvale/"},
        {"explicit/", nullptr, nullptr, "explicit/"},
    };
    for (const auto& c : cases) {
        // Values are placed under the temporary folder, so no row creates folders in the real
        // home.
        auto setOrClear = [&](const char* name, const char* value) {
            if (value) {
                ::setenv(name, (dir / value).c_str(), 1);
            } else {
                ::unsetenv(name);
            }
        };
        setOrClear("CRUMBVALE_DATA_DIR", c.dataDir);
        setOrClear("XDG_DATA_HOME", c.xdg);
        setOrClear("HOME", c.home);
        // Each row needs a new instance to pick up the changed environment. The fixture's files
        // pointer is stale from here on, so the rest of the test calls getInstance().
        FileUtils::destroyInstance();
        std::string writable = FileUtils::getInstance()->getWritablePath();
        EXPECT_EQ(writable, dir / c.expected);
        EXPECT_TRUE(FileUtils::getInstance()->isDirectoryExist(writable)) << "created on first use";
    }
    const char* names[3] = {"CRUMBVALE_DATA_DIR", "XDG_DATA_HOME", "HOME"};
    // The loop above uses EXPECT, so a failing row still reaches this restore. A variable that was
    // unset is unset again rather than left empty.
    for (int i = 0; i < 3; ++i) {
        if (saved[i]) {
            ::setenv(names[i], savedCopy[i].c_str(), 1);
        } else {
            ::unsetenv(names[i]);
        }
    }
    FileUtils::getInstance()->setWritablePath(dir / "set");
    EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), dir / "set/");
}

}  // namespace

namespace {

// A data folder given relative to the working folder (`crumbvale --data saves`): a file written
// there must be found there again, not looked for among the resources.
TEST_F(FileUtilsTest, ARelativeWritableFolderIsTakenFromTheWorkingFolder) {
    // The working folder belongs to the whole process, so it is remembered here and restored at
    // the end for the tests that follow.
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    // Both spellings must give the same absolute folder, without the "./" and with one ending
    // slash.
    for (const char* given : {"saves", "./saves/"}) {
        SCOPED_TRACE(given);
        files->setWritablePath(given);
        EXPECT_EQ(files->getWritablePath(), dir / "saves/");
        ASSERT_TRUE(files->createDirectory(files->getWritablePath()));
        const std::string saved = files->getWritablePath() + "map_data.plist";
        ASSERT_TRUE(files->writeStringToFile("<plist/>", saved));
        ASSERT_EQ(::chdir("/"), 0) << "found again from anywhere";
        EXPECT_TRUE(files->isFileExist(saved));
        EXPECT_EQ(files->getStringFromFile(saved), "<plist/>");
        // Returns to the temporary folder, because the next spelling is again resolved against the
        // working folder.
        ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    }
    ASSERT_EQ(::chdir(cwd), 0);
}

}  // namespace
