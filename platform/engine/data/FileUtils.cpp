/*
 * Finds files by name in the search folders and the resource root, reads them under a size limit,
 * and creates, replaces and removes files and folders. Lookups pass through fullPathForFilename(),
 * whose cache of hits is dropped when the folders change or when the instance writes, renames or
 * removes something. Reads end in readWhole(), and writes in writeFileAtomically(), which fills a
 * temporary file and renames it over the target. mutex_ guards the folders and the cache, while
 * writeMutex_ puts the writes of the instance in a row.
 */
#include "engine/data/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/base/Log.h"
#include "engine/data/Plist.h"

namespace engine {

namespace {

const char* const kTag = "FileUtils";
const char* const kAppFolder = "crumbvale/";

// Holds a pointer and not the object itself, so destroyInstance() can empty it and the next
// getInstance() builds a fresh one.
std::unique_ptr<FileUtils>& instanceSlot() {
    static std::unique_ptr<FileUtils> instance;
    return instance;
}
std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}

// An empty path stays empty: turned into "/", an unset resource root would make every relative
// name point at the root of the file system.
std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path;
}

// A relative writable folder would be looked up among the resource folders when read back, so
// a saved game written there would never be found again: it is taken from the working folder
// once, when set.
std::string absoluteFolder(const std::string& path) {
    // Empty must pass through unchanged, because getWritablePath() takes an empty folder as not
    // set and picks the default.
    if (path.empty() || path[0] == '/') {
        return withSlash(path);
    }
    char cwd[4096];
    // Without a working folder to build on, the path stays relative.
    if (::getcwd(cwd, sizeof cwd) == nullptr) {
        return withSlash(path);
    }
    std::string relative = path;
    // Drops each leading "./", so "././save" set while in /data becomes "/data/save/".
    while (relative.rfind("./", 0) == 0) {
        relative.erase(0, 2);
    }
    return withSlash(withSlash(cwd) + relative);
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts as one.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder to sync after a rename: "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".".
std::string parentFolder(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A single write may take fewer bytes than asked or be interrupted by a signal, so this goes on
// from where the last one stopped. With size 0 it succeeds without touching the pointer.
bool writeAll(int fd, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

enum class ReadOutcome { Read, Failed, TooLarge };

// Reads straight into the caller's container (bytes or text), refusing a file over `maxBytes`
// by its size before reading, and stopping should it grow past that while it is read.
template <typename Container>
ReadOutcome readAll(const std::string& path, Container& out, size_t maxBytes, long long* size) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return ReadOutcome::Failed;
    }
    struct stat st {};
    // The reported size serves only to refuse early and to reserve memory. Where it is missing or
    // zero, the limit inside the loop still holds.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        *size = static_cast<long long>(st.st_size);
        if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
            ::close(fd);
            return ReadOutcome::TooLarge;
        }
        out.reserve(static_cast<size_t>(st.st_size));
    }
    char buf[64 * 1024];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        // Tested before the bytes are added, so the container never grows past the limit.
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            *size = static_cast<long long>(out.size() + static_cast<size_t>(n));
            ::close(fd);
            return ReadOutcome::TooLarge;
        }
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    return ok ? ReadOutcome::Read : ReadOutcome::Failed;
}

long long getFileSizeAt(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Gives the whole file, or an empty container and a log line when it is missing, too large or
// unreadable. An empty result alone therefore does not tell an empty file from a failure. The
// short name is used only to report a file that was not found.
template <typename Container>
Container readWhole(const std::string& filename, const std::string& full, size_t maxBytes) {
    Container data;
    if (full.empty()) {
        ENGINE_LOGW(kTag, "%s: no such file", filename.c_str());
        return data;
    }
    long long size = 0;
    switch (readAll(full, data, maxBytes, &size)) {
        case ReadOutcome::Read:
            break;
        case ReadOutcome::TooLarge:
            ENGINE_LOGW(kTag, "%s: refused: %lld bytes or more is over the limit of %zu for it",
                        full.c_str(), size, maxBytes);
            // Swapping with an empty container gives up both the part already read and its memory.
            Container().swap(data);
            break;
        case ReadOutcome::Failed:
            ENGINE_LOGW(kTag, "%s: cannot read: %s", full.c_str(), std::strerror(errno));
            Container().swap(data);
            break;
    }
    return data;
}

// So the rename itself survives a power cut, not only the file's bytes.
void syncFolder(const std::string& folder) {
    // Done as far as possible: a folder that cannot be opened is passed over, and callers are not
    // told.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Removes a file or a folder with all it contains, depth first, since rmdir takes only empty
// folders.
bool removeTree(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link inside the tree is itself removed and what
    // it points to stays.
    if (::lstat(path.c_str(), &st) != 0) {
        // Something already gone is as good as removed.
        return errno == ENOENT;
    }
    if (!S_ISDIR(st.st_mode)) {
        return ::unlink(path.c_str()) == 0;
    }
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
        return false;
    }
    bool ok = true;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        // The call stands before "&& ok" so that it still runs after an earlier failure, and as
        // much as possible gets removed.
        ok = removeTree(path + "/" + entry->d_name) && ok;
    }
    ::closedir(dir);
    return ::rmdir(path.c_str()) == 0 && ok;
}

std::string defaultWritablePath() {
    // The first setting that is present wins. This one may be relative, as absoluteFolder()
    // completes it.
    if (const char* dir = std::getenv("CRUMBVALE_DATA_DIR"); dir && *dir) {
        return absoluteFolder(dir);
    }
    // A relative value is passed over, as the XDG rules ask for an absolute path here.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        return withSlash(xdg) + kAppFolder;
    }
    // The folder that the XDG rules name for when XDG_DATA_HOME is not set.
    if (const char* home = std::getenv("HOME"); home && *home) {
        return withSlash(home) + ".local/share/" + kAppFolder;
    }
    return std::string("/tmp/") + kAppFolder;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    // Covers both the test and the construction, so two threads cannot build two instances. The
    // pointer is used after the lock is gone, so destroyInstance() must wait until nobody uses it
    // any more.
    std::lock_guard<std::mutex> lock(instanceMutex());
    std::unique_ptr<FileUtils>& slot = instanceSlot();
    if (!slot) {
        slot.reset(new FileUtils());
    }
    return slot.get();
}

void FileUtils::destroyInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex());
    instanceSlot().reset();
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Search paths already added keep the root they were resolved against, so the root has to be
    // set before relative ones are added.
    resourceRoot_ = withSlash(path);
    fullPathCache_.clear();
}

std::string FileUtils::getDefaultResourceRootPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return resourceRoot_;
}

// Reads resourceRoot_ without locking; the caller must hold mutex_.
std::string FileUtils::resolveSearchPath(const std::string& path) const {
    return withSlash(isAbsolutePath(path) ? path : resourceRoot_ + path);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.clear();
    for (const std::string& path : paths) {
        searchPaths_.push_back(resolveSearchPath(path));
    }
    fullPathCache_.clear();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string resolved = resolveSearchPath(path);
    for (const std::string& existing : searchPaths_) {
        // A folder already in the list keeps its place, even when it is now asked for at the
        // front.
        if (existing == resolved) {
            return;
        }
    }
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), resolved);
    } else {
        searchPaths_.push_back(resolved);
    }
    // The new folder may hold a file of the same name that now comes first, so remembered paths
    // can no longer be relied on.
    fullPathCache_.clear();
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

// The first folder holding the file wins and the resource root comes last: with search folder
// "res/hd/" and root "res/", "a.png" is tried as "res/hd/a.png" and then as "res/a.png". The
// caller must hold mutex_.
std::string FileUtils::searchFor(const std::string& filename) const {
    if (isAbsolutePath(filename)) {
        return isRegularFile(filename) ? filename : "";
    }
    for (const std::string& folder : searchPaths_) {
        std::string candidate = folder + filename;
        if (isRegularFile(candidate)) {
            return candidate;
        }
    }
    std::string candidate = resourceRoot_ + filename;
    return isRegularFile(candidate) ? candidate : "";
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) {
        return "";
    }
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = fullPathCache_.find(filename);
    if (it != fullPathCache_.end()) {
        // Returned without another look at the disk, so after files are moved or deleted by other
        // means purgeCachedEntries() has to be called.
        return it->second;
    }
    // Misses are not cached: the file may be written later (saves live beside resources).
    std::string full = searchFor(filename);
    if (!full.empty()) {
        fullPathCache_.emplace(filename, full);
    }
    return full;
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(mutex_);
    fullPathCache_.clear();
}

bool FileUtils::isFileExist(const std::string& filename) const {
    // Absolute paths ask the disk each time and never see a remembered answer.
    if (isAbsolutePath(filename)) {
        return isRegularFile(filename);
    }
    return !fullPathForFilename(filename).empty();
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
    if (dirPath.empty()) {
        return false;
    }
    if (isAbsolutePath(dirPath)) {
        return isDirectory(dirPath);
    }
    // Folders are not cached; each call goes through the search folders again, under the lock that
    // keeps the list from changing.
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string& folder : searchPaths_) {
        if (isDirectory(folder + dirPath)) {
            return true;
        }
    }
    return isDirectory(resourceRoot_ + dirPath);
}

int64_t FileUtils::getFileSize(const std::string& filename) const {
    std::string full = fullPathForFilename(filename);
    struct stat st {};
    if (full.empty() || ::stat(full.c_str(), &st) != 0) {
        return -1;
    }
    return static_cast<int64_t>(st.st_size);
}

bool FileUtils::readFileAtPath(const std::string& path, size_t maxBytes, Data& out) {
    // Emptied first, so a failure never leaves the caller with earlier contents. The path is used
    // as given, without search folders or cache.
    out.clear();
    if (!isRegularFile(path)) {
        return false;
    }
    out = readWhole<Data>(path, path, maxBytes);
    // readWhole() returns nothing both for an empty file and for a failure, so an empty result is
    // a success only when the file really has size 0.
    return !out.empty() || getFileSizeAt(path) == 0;
}

Data FileUtils::getDataFromFile(const std::string& filename, size_t maxBytes) const {
    return readWhole<Data>(filename, fullPathForFilename(filename), maxBytes);
}

std::string FileUtils::getStringFromFile(const std::string& filename, size_t maxBytes) const {
    return readWhole<std::string>(filename, fullPathForFilename(filename), maxBytes);
}

std::string FileUtils::getWritablePath() const {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The default is worked out on the first call and then kept, so later changes to the
        // environment have no effect.
        if (writablePath_.empty()) {
            writablePath_ = defaultWritablePath();
        }
        path = writablePath_;
    }
    // Checked on each call, so a folder deleted while the program runs is made again. It happens
    // after the lock is released, so lookups do not wait for the disk.
    if (!isDirectory(path)) {
        const_cast<FileUtils*>(this)->createDirectory(path);
    }
    return path;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    writablePath_ = absoluteFolder(path);
    fullPathCache_.clear();
}

bool FileUtils::createDirectory(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    // Walk the components, creating each missing one; an existing folder is success.
    size_t pos = 0;
    // Each round takes the path up to the next slash and the last one takes all of it: "/a/b"
    // gives "/a", then "/a/b". Searching from pos + 1 skips a leading slash.
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        std::string part = path.substr(0, pos);
        if (part.empty() || isDirectory(part)) {
            continue;
        }
        // EEXIST is no failure, as another thread or process may have made the folder since the
        // test above. If a plain file has that name, the final isDirectory() reports it.
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            ENGINE_LOGW(kTag, "cannot create folder %s: %s", part.c_str(), std::strerror(errno));
            return false;
        }
    }
    return isDirectory(path);
}

bool FileUtils::removeFile(const std::string& path) {
    // A remembered path to this file would otherwise still be handed out after it is gone.
    purgeCachedEntries();
    if (::unlink(path.c_str()) != 0) {
        // A file that was not there gives false as well, but without a log line.
        if (errno != ENOENT) {
            ENGINE_LOGW(kTag, "cannot remove %s: %s", path.c_str(), std::strerror(errno));
        }
        return false;
    }
    return true;
}

bool FileUtils::removeDirectory(const std::string& path) {
    purgeCachedEntries();
    if (path.empty() || !isDirectory(path)) {
        return false;
    }
    std::string folder = path;
    // With a trailing slash, lstat would follow a symbolic link to its folder. Without it,
    // removeTree() sees the link and removes only that.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (!removeTree(folder)) {
        ENGINE_LOGW(kTag, "cannot remove folder %s: %s", folder.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

bool FileUtils::renameFile(const std::string& oldPath, const std::string& newPath) {
    purgeCachedEntries();
    // An existing file at the new path is replaced in one step. Moving to another file system
    // fails, since rename cannot copy.
    if (::rename(oldPath.c_str(), newPath.c_str()) != 0) {
        ENGINE_LOGW(kTag, "cannot rename %s to %s: %s", oldPath.c_str(), newPath.c_str(),
                    std::strerror(errno));
        return false;
    }
    return true;
}

bool FileUtils::writeDataToFile(const void* bytes, size_t size, const std::string& path) {
    if (path.empty()) {
        return false;
    }
    purgeCachedEntries();
    // The temporary name is fixed for each target, so two writes of one path at the same time
    // would get in each other's way. The lock lets these calls run one after another.
    std::lock_guard<std::mutex> lock(writeMutex_);
    return writeFileAtomically(bytes, size, path);
}

bool FileUtils::syncFile(const std::string& path) {
    // Reading access is enough for fsync, which flushes the file's data no matter which descriptor
    // wrote it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    // Needed because the file was renamed into place. Its outcome is not part of the result, which
    // speaks only for the file.
    syncFolder(parentFolder(path));
    return ok;
}

bool FileUtils::writeFileAtomically(const void* bytes, size_t size, const std::string& path,
                                    bool sync) {
    if (path.empty()) {
        return false;
    }
    // One fixed temporary name per target, so a write killed halfway leaves no litter that
    // grows: the next write of the same file replaces it.
    const std::string temp = path + ".tmp";
    ::unlink(temp.c_str());
    // With O_EXCL the open succeeds only if it creates the file, so the bytes never go into
    // something already there or through a link. The temporary file lies beside the target, which
    // keeps the rename within one file system.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        ENGINE_LOGW(kTag, "cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // The sync has to come before the rename; otherwise a power cut could leave the final name on
    // a file whose bytes never reached the disk.
    bool ok = writeAll(fd, static_cast<const uint8_t*>(bytes), size) && (!sync || ::fsync(fd) == 0);
    // Kept for the log line, as the close below may overwrite errno.
    int savedErrno = errno;
    // The close stands first so that it happens after a failed write too. Its own error counts,
    // because some file systems report a failed write only then.
    ok = ::close(fd) == 0 && ok;
    // The rename swaps the files in one step, so a reader sees either the old contents or the
    // complete new ones. On any failure up to here the old file is untouched.
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        savedErrno = errno;
        ok = false;
    }
    if (!ok) {
        ENGINE_LOGW(kTag, "cannot write %s: %s", path.c_str(), std::strerror(savedErrno));
        ::unlink(temp.c_str());
        return false;
    }
    if (sync) {
        // Comes after the rename, as it is the folder's changed entry that has to reach the disk.
        syncFolder(parentFolder(path));
    }
    return true;
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& path) {
    return writeDataToFile(data.data(), data.size(), path);
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& path) {
    return writeDataToFile(text.data(), text.size(), path);
}

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    std::string full = fullPathForFilename(filename);
    // Stops here, so a missing file is logged once and the parser is not called for it.
    if (full.empty()) {
        ENGINE_LOGW(kTag, "%s: no such file", filename.c_str());
        return {};
    }
    // A read that fails or goes over the text limit reaches the parser as zero bytes.
    Data data = getDataFromFile(full, kMaxTextFileBytes);
    return Plist::parseMap(reinterpret_cast<const char*>(data.data()), data.size(), full);
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const {
    std::string full = fullPathForFilename(filename);
    if (full.empty()) {
        ENGINE_LOGW(kTag, "%s: no such file", filename.c_str());
        return {};
    }
    Data data = getDataFromFile(full, kMaxTextFileBytes);
    return Plist::parseVector(reinterpret_cast<const char*>(data.data()), data.size(), full);
}

bool FileUtils::writeValueMapToFile(const ValueMap& map, const std::string& path) {
    // Going through writeStringToFile() gives a property list the same purge, lock and replacement
    // in one step as other writes of the instance.
    return writeStringToFile(Plist::writeMap(map), path);
}

bool FileUtils::writeValueVectorToFile(const ValueVector& vector, const std::string& path) {
    return writeStringToFile(Plist::writeVector(vector), path);
}

}  // namespace engine
