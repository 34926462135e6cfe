/*
 * Keeps settings as key and value rows in an SQLite file behind one shared, mutex-guarded object.
 * The first set opens a transaction that later sets join; flush() commits it, sync() also
 * checkpoints the journal, and the destructor and an exit hook commit what is left. Reads use the
 * same connection, so they see values not yet committed. A corrupt file is moved aside and
 * replaced, and if no file can be opened the store runs in memory. Where both locks are taken, the
 * instance lock comes before the store's own.
 */
#include "engine/data/UserDefault.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"

namespace engine {

// One value as read back: `type` holds an SQLite type code and tells which of the other fields is
// filled.
struct UserDefault::Stored {
    int type = SQLITE_NULL;
    int64_t integer = 0;
    double real = 0;
    std::string text;
};

namespace {

const char* const kTag = "UserDefault";
// Long enough to ride out another process's checkpoint, short enough not to hang a frame for long.
constexpr int kBusyTimeoutMs = 1000;

std::unique_ptr<UserDefault>& instanceSlot() {
    static std::unique_ptr<UserDefault> instance;
    return instance;
}
std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}

// Converting a double outside the int range is undefined in C++, so the limits are tested first
// and NaN becomes 0. Values in range lose their fraction: 2.9 gives 2.
int clampToInt(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (v <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

int clampToInt(int64_t v) {
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

bool isCorruption(int code) {
    // Extended result codes carry the primary code in the low byte, so masking lets every variant
    // of SQLITE_CORRUPT match.
    code &= 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex());
    std::unique_ptr<UserDefault>& slot = instanceSlot();
    if (!slot) {
        static bool exitHookInstalled = false;
        // The flag outlives the instance, so destroying and recreating the store does not register
        // the hook twice. The slot was first used above, before atexit, so the hook runs before
        // the slot is destroyed.
        if (!exitHookInstalled) {
            exitHookInstalled = true;
            std::atexit(&UserDefault::commitAtExit);
        }
        std::string path = FileUtils::getInstance()->getWritablePath() + kFileName;
        slot.reset(new UserDefault(std::move(path)));
    }
    return slot.get();
}

// The destructor commits pending sets. Pointers handed out by getInstance() dangle afterwards.
void UserDefault::destroyInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex());
    instanceSlot().reset();
}

// A normal exit keeps sets that were never flushed. Quiet: the log may already be gone.
void UserDefault::commitAtExit() {
    UserDefault* store = instanceSlot().get();
    // try_lock, because waiting for a thread that is inside the store could hang the exit; if the
    // lock is taken, the commit is skipped.
    if (store != nullptr && store->mutex_.try_lock()) {
        store->commit(false);
        store->mutex_.unlock();
    }
}

UserDefault::UserDefault(std::string path) : path_(std::move(path)) {
    open();
}

UserDefault::~UserDefault() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Must come before close(): SQLite rolls back a transaction that is still open when its
    // connection closes.
    commit(true);
    close();
}

void UserDefault::open() {
    OpenResult result = openFile(path_);
    if (result == OpenResult::CORRUPT) {
        // The file has to be closed before it is renamed, and the second openFile needs the handle
        // and statements reset. That attempt then creates an empty store under the old name.
        close();
        moveAside();
        result = openFile(path_);
    }
    if (result != OpenResult::OK) {
        // Still answer defaults and remember sets for this run rather than fail every call.
        close();
        ENGINE_LOGE(kTag,
                    "%s: cannot open the settings store; settings of this run will not be kept",
                    path_.c_str());
        openFile(":memory:");
    }
}

// Opens the file, creates the table, checks the structure and prepares the three statements; `rc`
// carries the first failure past the remaining steps. On failure the handle and some statements
// may be left set, and the caller has to call close().
UserDefault::OpenResult UserDefault::openFile(const std::string& path) {
    int rc =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        return OpenResult::FAILED;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // WAL with normal sync: a commit is in the journal when it returns, which a killed process
    // keeps; the disk flush waits for a checkpoint or sync(), so no frame pays for one.
    const char* setup =
        "PRAGMA synchronous=NORMAL;"
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY NOT NULL, value);";
    // sqlite3_exec stops at the first failing statement. The value column has no declared type, so
    // SQLite keeps each value in the type it was bound with.
    rc = sqlite3_exec(db_, setup, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        // The store is small, so a structural check on every open costs next to nothing.
        sqlite3_stmt* check = nullptr;
        rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(check);
            // quick_check reports damage as a row of text, not as an error code, so any answer but
            // "ok" is turned into SQLITE_CORRUPT here.
            if (rc == SQLITE_ROW) {
                const unsigned char* answer = sqlite3_column_text(check, 0);
                rc = answer && std::strcmp(reinterpret_cast<const char*>(answer), "ok") == 0
                         ? SQLITE_OK
                         : SQLITE_CORRUPT;
            }
        }
        sqlite3_finalize(check);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_prepare_v2(db_, "SELECT value FROM data WHERE key=?1", -1, &select_, nullptr);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO data(key, value) VALUES(?1, ?2)", -1,
                                &upsert_, nullptr);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_prepare_v2(db_, "DELETE FROM data WHERE key=?1", -1, &delete_, nullptr);
    }
    if (rc != SQLITE_OK) {
        if (!isCorruption(rc)) {
            ENGINE_LOGW(kTag, "%s: %s", path.c_str(), sqlite3_errstr(rc));
        }
        return isCorruption(rc) ? OpenResult::CORRUPT : OpenResult::FAILED;
    }
    return OpenResult::OK;
}

void UserDefault::close() {
    // Statements go first, since sqlite3_close refuses a connection that still has some.
    // Finalizing or closing null does nothing, so this also works after a partly failed open.
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    select_ = upsert_ = delete_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
    inTransaction_ = false;
}

// Keeps the damaged file for a post-mortem instead of deleting what may still be rescued.
void UserDefault::moveAside() {
    std::string aside =
        path_ + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    // A name already taken, as after two failures within one second, gets "-1", "-2" and so on, so
    // an earlier rescued file is not overwritten.
    for (int n = 1; ::access(aside.c_str(), F_OK) == 0; ++n) {
        aside = path_ + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr))) +
                "-" + std::to_string(n);
    }
    ENGINE_LOGE(kTag, "%s is not a readable settings store; moved to %s, starting empty",
                path_.c_str(), aside.c_str());
    std::rename(path_.c_str(), aside.c_str());
    // The journal belongs to the damaged file: replayed into a new one it would bring the damage
    // back.
    std::rename((path_ + "-wal").c_str(), (aside + "-wal").c_str());
    ::unlink((path_ + "-shm").c_str());
}

void UserDefault::begin() {
    if (inTransaction_ || db_ == nullptr) {
        return;
    }
    // IMMEDIATE takes the write lock now, waiting up to the busy timeout, instead of at the first
    // insert. If it fails, the flag stays false and the statement that follows runs as a
    // transaction of its own.
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        ENGINE_LOGW(kTag, "%s: cannot begin a write: %s", path_.c_str(), sqlite3_errmsg(db_));
        return;
    }
    inTransaction_ = true;
}

bool UserDefault::commit(bool logFailure) {
    if (!inTransaction_ || db_ == nullptr) {
        return true;
    }
    int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    // Asks SQLite instead of assuming: a COMMIT that failed because the file was busy leaves the
    // transaction open for a later retry, while some other errors have already rolled it back.
    inTransaction_ = sqlite3_get_autocommit(db_) == 0;
    if (rc != SQLITE_OK && logFailure) {
        ENGINE_LOGW(kTag, "%s: flush failed: %s", path_.c_str(), sqlite3_errmsg(db_));
    }
    return rc == SQLITE_OK;
}

// Returns false when the key is absent, the stored value is NULL or there is no statement, and the
// getters then answer their default.
bool UserDefault::read(const std::string& key, Stored& out) {
    if (select_ == nullptr) {
        return false;
    }
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    bool found = false;
    if (sqlite3_step(select_) == SQLITE_ROW) {
        found = true;
        out.type = sqlite3_column_type(select_, 0);
        switch (out.type) {
            case SQLITE_INTEGER:
                out.integer = sqlite3_column_int64(select_, 0);
                break;
            case SQLITE_FLOAT:
                out.real = sqlite3_column_double(select_, 0);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const void* bytes = sqlite3_column_blob(select_, 0);
                int size = sqlite3_column_bytes(select_, 0);
                // Blobs are treated as text, so the getters have three types to handle. A
                // zero-length blob yields a null pointer, for which the length is forced to 0.
                out.type = SQLITE_TEXT;
                out.text.assign(static_cast<const char*>(bytes), bytes ? size : 0);
                break;
            }
            default:
                found = false;
        }
    }
    // Resetting ends the read and makes the statement usable again; clearing the bindings drops
    // the copied key.
    sqlite3_reset(select_);
    sqlite3_clear_bindings(select_);
    return found;
}

// Expects a setter to have bound the value as parameter 2 already; it binds the key as parameter 1
// itself. Both bindings are cleared afterwards, so a value cannot leak into the next call. The
// caller must hold mutex_.
void UserDefault::write(sqlite3_stmt* statement, const std::string& key) {
    if (statement == nullptr) {
        return;
    }
    begin();
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(statement) != SQLITE_DONE) {
        ENGINE_LOGW(kTag, "%s: cannot store \"%s\": %s", path_.c_str(), key.c_str(),
                    sqlite3_errmsg(db_));
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    Stored v;
    if (!read(key, v)) {
        return defaultValue;
    }
    switch (v.type) {
        case SQLITE_INTEGER:
            return v.integer != 0;
        case SQLITE_FLOAT:
            return v.real != 0;
        default:
            // Text counts as true when it is "true" or starts with a nonzero number: "1" is true,
            // "false" and "yes" parse as 0 and are false.
            return v.text == "true" || std::strtod(v.text.c_str(), nullptr) != 0;
    }
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    Stored v;
    if (!read(key, v)) {
        return defaultValue;
    }
    switch (v.type) {
        case SQLITE_INTEGER:
            return clampToInt(v.integer);
        case SQLITE_FLOAT:
            return clampToInt(v.real);
        default:
            // strtoll saturates on overflow and gives 0 for text without a number, and the clamp
            // then narrows the result to int.
            return clampToInt(static_cast<int64_t>(std::strtoll(v.text.c_str(), nullptr, 10)));
    }
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    return static_cast<float>(getDoubleForKey(key, defaultValue));
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    Stored v;
    if (!read(key, v)) {
        return defaultValue;
    }
    switch (v.type) {
        case SQLITE_INTEGER:
            return static_cast<double>(v.integer);
        case SQLITE_FLOAT:
            return v.real;
        default:
            return std::strtod(v.text.c_str(), nullptr);
    }
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    Stored v;
    if (!read(key, v)) {
        return defaultValue;
    }
    switch (v.type) {
        case SQLITE_INTEGER:
            return std::to_string(v.integer);
        case SQLITE_FLOAT: {
            char buf[32];
            // 17 significant digits are enough to read the same double back, so 0.1 appears as
            // 0.10000000000000001. The longest result, 24 characters, fits the buffer.
            std::snprintf(buf, sizeof buf, "%.17g", v.real);
            return buf;
        }
        default:
            return v.text;
    }
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    // Stored as the integer 1 or 0, and the lock is left to setIntegerForKey, because mutex_ must
    // not be taken twice.
    setIntegerForKey(key, value ? 1 : 0);
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (upsert_ != nullptr) {
        sqlite3_bind_int64(upsert_, 2, value);
    }
    write(upsert_, key);
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    setDoubleForKey(key, value);
}

void UserDefault::setDoubleForKey(const std::string& key, double value) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (upsert_ != nullptr) {
        // SQLite stores NaN as NULL, which read() reports as not found, so such a key later
        // answers the default.
        sqlite3_bind_double(upsert_, 2, value);
    }
    write(upsert_, key);
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (upsert_ != nullptr) {
        sqlite3_bind_text(upsert_, 2, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
    }
    write(upsert_, key);
}

bool UserDefault::hasKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    Stored v;
    return read(key, v);
}

void UserDefault::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Goes through write() like a set, so a deletion joins the open transaction and becomes
    // durable with the next commit.
    write(delete_, key);
}

bool UserDefault::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    return commit(true);
}

bool UserDefault::sync() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The commit has to come first: SQLite refuses a checkpoint while the same connection has a
    // write transaction open.
    if (!commit(true) || db_ == nullptr) {
        return false;
    }
    // A checkpoint syncs the journal, copies it into the file and syncs that.
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        ENGINE_LOGW(kTag, "%s: sync failed: %s", path_.c_str(), sqlite3_errmsg(db_));
        return false;
    }
    return true;
}

void UserDefault::syncIfOpen() {
    // Held during the whole sync so that destroyInstance() cannot delete the store meanwhile.
    // Unlike getInstance(), this does not create one.
    std::lock_guard<std::mutex> lock(instanceMutex());
    if (instanceSlot()) {
        instanceSlot()->sync();
    }
}

}  // namespace engine
