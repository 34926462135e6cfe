// Feeds arbitrary bytes to the second-format scene reader: the element tree of every kind, nested
// scene files, and the file's timeline, whose named ranges are played whole, frames only and
// relative to an element. A damaged scene must give no layer or a layer without the bad parts,
// never a crash.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzWorld.h"
#include "zt/ZTActionTimeline.h"
#include "zt/ZTLayerJson2x.h"
#include "zt/ZTLayerJsonParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::World& world = fuzz::world();
    std::unique_ptr<JsonDocument> document =
        parseJsonSceneText(reinterpret_cast<const char*>(data), size, "fuzz");
    if (document == nullptr || ZTLayerJson::isJson1x(document.get())) {
        return 0;
    }
    auto* layer =
        dynamic_cast<ZTLayerJson2x*>(ZTLayerJson::createWithJson(document.get(), "fuzz.json"));
    document.reset();  // the layer must not keep pointers into the tree
    if (layer != nullptr) {
        world.scene->addChild(layer);
        layer->playAllAnimation(true, false, nullptr, nullptr);
        world.step(3);
        std::vector<std::string> ranges;
        if (ZTActionTimeline* timeline = layer->getActionTimeline()) {
            for (const auto& [name, info] : timeline->getAnimationInfos()) {
                ranges.push_back(name);
            }
        }
        engine::Node* first = layer->getSubNodeCount() > 0 ? layer->getSubNodeByIndex(0) : nullptr;
        for (const std::string& name : ranges) {
            layer->getAnimationDuration(name.c_str());
            layer->playAnimation(name.c_str(), true, true, nullptr, nullptr);
            world.step(2);
            layer->playAnimationFramesOnly(name.c_str(), true, false, nullptr, nullptr, true);
            world.step(2);
            layer->playAnimationOnly(name.c_str(), false, false, nullptr, nullptr);
            if (first != nullptr) {
                layer->playAnimationRelative(first, name.c_str(), false, false, nullptr);
            }
            world.step(2);
        }
        layer->stopAllAnimation();
        if (first != nullptr) {
            layer->replaceSubNode(layer->getSubKeyByIndex(0), engine::Node::create(), true);
        }
        world.step(1);
    }
    world.clear();
    return 0;
}
