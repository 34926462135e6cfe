/*
 * Loads the hat's atlas before each test and parses its skeleton on request, so that tests
 * deriving from it start from unshared data.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backend/testing/HarnessTest.h"
#include "engine/data/FileUtils.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Attachment.h"
#include "engine/skeleton/SkeletonJson.h"

namespace engine::skeleton::testing {

// The chef's hat of the game's resources, read fresh for each test.
class SkeletonTest : public engine::testing::HarnessTest {
protected:
    static constexpr const char* kJson = "game/skeleton/chef_hat.json";
    static constexpr const char* kAtlas = "game/skeleton/chef_hat.atlas";
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override {
        FileUtils::getInstance()->addSearchPath(std::string(CRUMBVALE_RESOURCES_DIR) + "/", true);
        std::string error;
        atlas = Atlas::createFromFile(kAtlas, &error);
        ASSERT_NE(atlas, nullptr) << error;
        loader = std::make_unique<AtlasAttachmentLoader>(atlas.get());
    }

    std::string hatJson() const { return FileUtils::getInstance()->getStringFromFile(kJson); }

    std::unique_ptr<SkeletonData> readHat() {
        SkeletonJson json(loader.get());
        auto data = json.readSkeletonData(hatJson());
        // Only records a failure and still returns null, so callers that use the result must check
        // it themselves.
        EXPECT_NE(data, nullptr) << json.getError();
        return data;
    }

    // Declared before the loader, which is built on a raw pointer to it. Members are destroyed in
    // reverse order, so the loader goes first.
    std::unique_ptr<Atlas> atlas;
    std::unique_ptr<AtlasAttachmentLoader> loader;
};

}  // namespace engine::skeleton::testing
