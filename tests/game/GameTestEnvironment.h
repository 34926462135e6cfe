#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "config/ConfigLanguageSetting.h"
#include "engine/data/BackgroundFileWriter.h"
#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"
#include "engine/renderer/SpriteFrameCache.h"

// A world of its own for one game test: resources from the source tree, and a fresh writable
// folder (settings store, saved game) that is removed afterwards.
class GameTestEnvironment {
public:
    void setUp() {
        std::string pattern = (std::filesystem::temp_directory_path() / "crumbvale-game-XXXXXX");
        char* made = mkdtemp(pattern.data());
        ASSERT_NE(made, nullptr);
        folder_ = std::string(made) + "/";
        engine::UserDefault::destroyInstance();
        engine::FileUtils::destroyInstance();
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setDefaultResourceRootPath(std::string(CRUMBVALE_RESOURCES_DIR) + "/");
        files->setWritablePath(folder_);
        ConfigLanguageSetting::release();
        // As in a fresh process: a look's atlas that an earlier test read would stand in for
        // the pictures this one names.
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    }

    void tearDown() {
        // Saves still on their way would land in the folder being removed.
        engine::BackgroundFileWriter::getInstance()->flush();
        ConfigLanguageSetting::release();
        engine::UserDefault::destroyInstance();
        engine::FileUtils::destroyInstance();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};
