// Feeds arbitrary bytes to the first-format scene reader (files whose root has "widgetTree"):
// every element kind, sprite-sheet lists and the per-element animation tracks, which are played.
// A damaged scene must give no layer or a layer without the bad parts, never a crash.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzWorld.h"
#include "zt/ZTLayerJson1x.h"
#include "zt/ZTLayerJsonParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::World& world = fuzz::world();
    std::unique_ptr<JsonDocument> document =
        parseJsonSceneText(reinterpret_cast<const char*>(data), size, "fuzz");
    if (document == nullptr || !ZTLayerJson::isJson1x(document.get())) {
        return 0;
    }
    auto* layer =
        dynamic_cast<ZTLayerJson1x*>(ZTLayerJson::createWithJson(document.get(), "fuzz.json"));
    document.reset();  // the layer must not keep pointers into the tree
    if (layer != nullptr) {
        world.scene->addChild(layer);
        layer->playAllAnimation(true, false, nullptr, nullptr);
        world.step(2);
        for (const auto& [name, animation] : layer->getAnimations()) {
            layer->playAnimation(name.c_str(), true, true, nullptr, nullptr);
            layer->getAnimationDuration(name.c_str());
            world.step(3);
            layer->stopAnimation(name.c_str());
        }
        for (int i = 0; i < layer->getSubNodeCount(); ++i) {
            layer->getSubLabel(layer->getSubKeyByIndex(i));
        }
        if (layer->getSubNodeCount() > 0) {
            layer->removeSubNode(layer->getSubKeyByIndex(0), true);
        }
        world.step(1);
    }
    world.clear();
    return 0;
}
