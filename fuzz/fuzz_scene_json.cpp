// Feeds arbitrary bytes to the scene readers: both formats, every element kind, the timeline.
// A damaged scene must give no layer or a layer without the bad parts, never a crash.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "backend/testing/Harness.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/scene/Scene.h"
#include "zt/ZTLayerJson.h"
#include "zt/ZTLayerJsonParser.h"

namespace {

engine::testing::Harness& world() {
    static engine::testing::Harness* harness = [] {
        engine::setLogSink([](engine::LogPriority, const std::string&, const std::string&) {});
        engine::testing::Harness::Options options;
        options.drawFrames = false;
        auto* made = new engine::testing::Harness(options);
        engine::FileUtils::getInstance()->addSearchPath(std::string(CRUMBVALE_RESOURCES_DIR) + "/",
                                                        true);
        made->runScene(engine::Scene::create());
        return made;
    }();
    return *harness;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::testing::Harness& harness = world();
    std::unique_ptr<JsonDocument> document =
        parseJsonSceneText(reinterpret_cast<const char*>(data), size, "fuzz");
    if (document == nullptr) {
        return 0;
    }
    ZTLayerJson* layer = ZTLayerJson::createWithJson(document.get(), "fuzz.json");
    if (layer != nullptr) {
        layer->playAllAnimation(true, false, nullptr, nullptr);
        for (int i = 0; i < layer->getSubNodeCount(); ++i) {
            layer->playAnimation(layer->getSubKeyByIndex(i), false, false, nullptr, nullptr);
        }
    }
    harness.step(2);  // runs the plays and drains the autorelease pool
    return 0;
}
