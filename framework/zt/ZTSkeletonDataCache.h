#pragma once

#include <map>
#include <mutex>
#include <string>

#include "engine/base/Ref.h"
#include "zt/ZTSkeletonData.h"

// Parsed skeletons by skeleton file name, shared by all nodes of the same skeleton. The cache
// holds one reference to each entry; nodes hold their own, so dropping unused entries spares
// what is on screen. The map is only touched under the mutex; parsing happens outside it.
class ZTSkeletonDataCache {
public:
    static ZTSkeletonDataCache* getInstance();

    // The entry or null.
    ZTSkeletonData* getSkeletonData(const std::string& skeletonFile);
    // The cached entry, else reads both files (scale 1) and caches them; null, with one log
    // line, when either file does not load.
    ZTSkeletonData* addSkeletonData(const std::string& skeletonFile, const std::string& atlasFile);
    void removeSkeletonData(const std::string& skeletonFile);
    // Drops every entry only the cache still holds.
    void removeUnusedSkeletonData();
    void removeAllSkeletonData();
    size_t getSkeletonDataCount();

private:
    ZTSkeletonDataCache() = default;
    ~ZTSkeletonDataCache() = delete;

    std::mutex mutex_;
    std::map<std::string, engine::RefPtr<ZTSkeletonData>> entries_;
};
