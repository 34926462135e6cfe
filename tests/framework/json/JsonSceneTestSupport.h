#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <string>
#include <vector>

#include "backend/testing/Harness.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/scene/Scene.h"

namespace jsontest {

// A running scene, the game's pictures on the search path, and every log line kept so a test
// can check that bad input was reported.
class JsonSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedPaths_ = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->addSearchPath(std::string(CRUMBVALE_RESOURCES_DIR) + "/", true);
        files->addSearchPath(fixtureFolder(), true);
        engine::setLogSink([this](engine::LogPriority, const std::string& tag,
                                  const std::string& text) { logs.push_back(tag + ": " + text); });
        scene = engine::Scene::create();
        harness.runScene(scene);
    }

    void TearDown() override {
        engine::setLogSink({});
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths_);
    }

    // Fixtures are found by name: their folder is on the search path.
    static std::string fixtureFolder() {
        return std::string(CRUMBVALE_SOURCE_DIR) + "/tests/framework/json/fixtures/";
    }

    // A file in the test's own temporary folder (for generated, hostile files).
    std::string writeTemp(const std::string& name, const std::string& text) {
        std::string path =
            ::testing::TempDir() + "crumbvale_json_" + std::to_string(getpid()) + "_" + name;
        engine::FileUtils::getInstance()->writeStringToFile(text, path);
        return path;
    }

    bool logged(const std::string& part) const {
        for (const std::string& line : logs) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    engine::testing::Harness harness;
    engine::Scene* scene = nullptr;
    std::vector<std::string> logs;

private:
    std::vector<std::string> savedPaths_;
};

}  // namespace jsontest
