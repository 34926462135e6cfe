#pragma once

#include <mutex>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The key-value settings store: one SQLite file, "UserDefault.sqlite" in the writable folder.
// Sets since the last flush are gathered in one transaction; flush() commits it to the journal
// without waiting for the disk, so a flushed value survives the process being killed at any
// moment and costs a frame no disk flush. sync() also puts it on the disk itself, for the moments
// the device may lose power or freeze the app (going to the background). SQLite's journal keeps
// the file readable whatever moment it stops. Unflushed sets are committed when the instance is
// destroyed. A file that is not a readable database is moved aside
// ("UserDefault.sqlite.corrupt-<seconds>") with one log line and the store starts empty.
class UserDefault {
public:
    static constexpr const char* kFileName = "UserDefault.sqlite";

    // Opens the store in FileUtils' writable folder on first use.
    static UserDefault* getInstance();
    // Commits and closes; the next getInstance opens the store again (in the writable folder of
    // that moment, which is how tests point it at a folder of their own).
    static void destroyInstance();

    // A value stored under another kind is converted ("12" reads as 12); a missing key gives
    // the default.
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key);
    void deleteValueForKey(const std::string& key);

    // Makes every set so far survive the process being killed. False (with a log line) if the
    // commit failed.
    bool flush();
    // Flushes, then waits until every committed value is on the disk.
    bool sync();
    // sync() of the store if this run opened it; nothing otherwise.
    static void syncIfOpen();

    const std::string& getFilePath() const { return path_; }

    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;
    ~UserDefault();

private:
    // What a key holds, in the column's own kind.
    struct Stored;

    explicit UserDefault(std::string path);
    static void commitAtExit();

    enum class OpenResult { OK, CORRUPT, FAILED };
    void open();
    OpenResult openFile(const std::string& path);
    void close();
    void moveAside();
    void begin();
    bool commit(bool logFailure);
    bool read(const std::string& key, Stored& out);
    // Runs upsert_ (the value already bound at index 2) or delete_ for `key`.
    void write(sqlite3_stmt* statement, const std::string& key);

    std::mutex mutex_;
    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    bool inTransaction_ = false;
};

}  // namespace engine
