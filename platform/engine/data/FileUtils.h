#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Value.h"

namespace engine {

using Data = std::vector<uint8_t>;

// Finding, reading and writing files. Relative names are looked up in the search paths in order,
// then under the resources root; an absolute name is used as is. Writes go through a temporary
// file and a rename, so a crash leaves either the old file or the new one, never half of either.
// Safe to call from any thread. Paths are only ever handed to system calls, never to a shell.
class FileUtils {
public:
    static FileUtils* getInstance();
    // Drops the instance (search paths, cache, writable path); the next getInstance starts afresh.
    static void destroyInstance();

    // The folder searched last (the packaged resources). Relative search paths are taken from it.
    void setDefaultResourceRootPath(const std::string& path);
    std::string getDefaultResourceRootPath() const;

    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    std::vector<std::string> getSearchPaths() const;

    // The full path of an existing regular file, or "" when there is none. Hits are cached until
    // the search paths change or a file is written, renamed or removed through this class.
    std::string fullPathForFilename(const std::string& filename) const;
    void purgeCachedEntries();

    static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& dirPath) const;
    // -1 when the file is missing.
    int64_t getFileSize(const std::string& filename) const;

    // Largest file each kind of whole-file read takes. A damaged or planted file over the limit
    // is refused, with a line, before any of it is read.
    static constexpr size_t kMaxTextFileBytes = 16u << 20;   // layouts, styles, plists, XML
    static constexpr size_t kMaxImageFileBytes = 64u << 20;  // PNG and JPEG files
    static constexpr size_t kMaxFontFileBytes = 32u << 20;
    static constexpr size_t kMaxAudioFileBytes = 64u << 20;
    static constexpr size_t kMaxDataFileBytes = 64u << 20;  // any other whole-file read

    // Whole-file reads; empty (with one log line) when the file is missing, unreadable or larger
    // than `maxBytes`.
    Data getDataFromFile(const std::string& filename, size_t maxBytes = kMaxDataFileBytes) const;
    std::string getStringFromFile(const std::string& filename,
                                  size_t maxBytes = kMaxTextFileBytes) const;
    // The same read of a path taken as it is (no search; relative to the working folder). False
    // when it cannot be opened (no line: the caller says what it was for); a read error or a
    // file over `maxBytes` gives a line and false.
    static bool readFileAtPath(const std::string& path, size_t maxBytes, Data& out);

    // The folder for saves and settings, always ending in "/" and created on first use:
    // $CRUMBVALE_DATA_DIR, else $XDG_DATA_HOME/crumbvale/, else ~/.local/share/crumbvale/.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

    // Every missing folder along the path is created with mode 0755.
    bool createDirectory(const std::string& path);
    bool removeFile(const std::string& path);
    // Removes the folder and everything under it (symbolic links are removed, not followed).
    bool removeDirectory(const std::string& path);
    bool renameFile(const std::string& oldPath, const std::string& newPath);

    // Atomic replacement: "<path>.tmp" in the same folder, fsync, rename, fsync of the folder.
    // The folder must exist. False (with a log line) on any failure, and the old file stays.
    bool writeDataToFile(const Data& data, const std::string& path);
    bool writeDataToFile(const void* bytes, size_t size, const std::string& path);
    bool writeStringToFile(const std::string& text, const std::string& path);
    // The same replacement without the instance (a writer thread may outlive it); the caller
    // makes sure no one else writes the same path at the same time.
    // With `sync` false the new file survives the process being killed but may wait for the
    // system to reach the disk; syncFile() puts it there later.
    static bool writeFileAtomically(const void* bytes, size_t size, const std::string& path,
                                    bool sync = true);
    // Waits until the file and its folder entry are on the disk. False if the file is missing.
    static bool syncFile(const std::string& path);

    // XML property lists. A missing, damaged or wrongly rooted file reads as empty.
    ValueMap getValueMapFromFile(const std::string& filename) const;
    ValueVector getValueVectorFromFile(const std::string& filename) const;
    bool writeValueMapToFile(const ValueMap& map, const std::string& path);
    bool writeValueVectorToFile(const ValueVector& vector, const std::string& path);

private:
    FileUtils() = default;

    std::string searchFor(const std::string& filename) const;
    std::string resolveSearchPath(const std::string& path) const;

    mutable std::mutex mutex_;
    std::string resourceRoot_;
    std::vector<std::string> searchPaths_;
    mutable std::unordered_map<std::string, std::string> fullPathCache_;
    mutable std::string writablePath_;
    std::mutex writeMutex_;  // one writer at a time per temporary file name
};

}  // namespace engine
