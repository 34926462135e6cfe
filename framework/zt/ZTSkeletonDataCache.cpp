/*
 * Keeps one parsed skeleton record per skeleton file name, so that repeated requests share the
 * same data. A request first looks in the map; on a miss it reads the atlas, builds a loader on
 * it, parses the skeleton and stores the three as one record. The mutex guards the map alone:
 * loading runs without it, and the removing methods move records out under the lock to release
 * them afterwards.
 */
#include "zt/ZTSkeletonDataCache.h"

#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/skeleton/SkeletonJson.h"
#include "zt/ZTSkeletonAnimation.h"
#include "zt/ZTSkeletonData.h"

namespace {

const char* const kLogTag = "ZTUtils";

}  // namespace

ZTSkeletonDataCache* ZTSkeletonDataCache::getInstance() {
    static ZTSkeletonDataCache* instance = new ZTSkeletonDataCache();
    return instance;
}

ZTSkeletonData* ZTSkeletonDataCache::getSkeletonData(const std::string& skeletonFile) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(skeletonFile);
    return it == entries_.end() ? nullptr : it->second.get();
}

ZTSkeletonData* ZTSkeletonDataCache::addSkeletonData(const std::string& skeletonFile,
                                                     const std::string& atlasFile) {
    // The name of the skeleton file is the whole key: a hit ignores `atlasFile`. The lookup takes
    // and releases the mutex itself, so it must not be called with the lock held.
    if (ZTSkeletonData* cached = getSkeletonData(skeletonFile)) {
        return cached;
    }
    ZTSkeletonAnimation::installSlotTextureLoader();
    std::string error;
    auto atlas = engine::skeleton::Atlas::createFromFile(atlasFile, &error);
    if (atlas == nullptr) {
        // The animation will be missing from the screen: a warning, not a debug line.
        ENGINE_LOGW(kLogTag, "create spine atlas failed: %s, %s", skeletonFile.c_str(),
                    atlasFile.c_str());
        if (!error.empty()) {
            ENGINE_LOGW(kLogTag, "%s: %s", atlasFile.c_str(), error.c_str());
        }
        return nullptr;
    }
    auto loader = std::make_unique<engine::skeleton::AtlasAttachmentLoader>(atlas.get());
    engine::skeleton::SkeletonJson json(loader.get());
    // One record serves every user of the file, so no caller's scale may go into it.
    json.setScale(1);
    auto data = json.readSkeletonDataFile(skeletonFile);
    // An error text alone does not stop the load; only null data does.
    if (!json.getError().empty()) {
        ENGINE_LOGW(kLogTag, "create spine read skeleton data file error: %s, %s, %s",
                    json.getError().c_str(), skeletonFile.c_str(), atlasFile.c_str());
    }
    if (data == nullptr) {
        ENGINE_LOGW(kLogTag, "create spine data failed: %s, %s", skeletonFile.c_str(),
                    atlasFile.c_str());
        return nullptr;
    }
    ZTSkeletonData* record =
        ZTSkeletonData::create(std::move(data), std::move(atlas), std::move(loader));
    std::lock_guard<std::mutex> lock(mutex_);
    // Someone may have stored the same file meanwhile: the later store wins.
    entries_[skeletonFile] = record;
    return record;
}

void ZTSkeletonDataCache::removeSkeletonData(const std::string& skeletonFile) {
    // Declared outside the locked block, so the map's reference is released after the mutex is
    // free.
    engine::RefPtr<ZTSkeletonData> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = entries_.find(skeletonFile);
        if (it == entries_.end()) {
            return;
        }
        dropped = std::move(it->second);
        entries_.erase(it);
    }
}

void ZTSkeletonDataCache::removeUnusedSkeletonData() {
    std::vector<engine::RefPtr<ZTSkeletonData>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end();) {
            // A count of 1 is the map's own reference; a record also held by one node has 2 and
            // stays.
            if (it->second->getReferenceCount() == 1) {
                dropped.push_back(std::move(it->second));
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void ZTSkeletonDataCache::removeAllSkeletonData() {
    std::map<std::string, engine::RefPtr<ZTSkeletonData>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The swap empties the map in one step, and the records are released once the lock is
        // gone.
        dropped.swap(entries_);
    }
}

size_t ZTSkeletonDataCache::getSkeletonDataCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}
