// Feeds arbitrary bytes, as a scene file on disk, to the game's own scene reader: the second
// format with labels styled from the font table ("fid_" ids and style names in "UserData").
// A damaged scene must give no layer or a layer without the bad parts, never a crash.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzWorld.h"
#include "config/ZTLayerJsonEx.h"
#include "engine/drawables/Label.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::World& world = fuzz::world();
    const std::string file = world.folder + "input.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (ZTLayerJsonEx* layer = ZTLayerJsonEx::create(file.c_str())) {
        world.scene->addChild(layer);
        layer->playAllAnimation(true, false, nullptr, nullptr);
        for (int i = 0; i < layer->getSubNodeCount(); ++i) {
            if (engine::Label* label = layer->getSubLabel(layer->getSubKeyByIndex(i))) {
                label->setString(label->getString() + "0");
            }
        }
        world.step(3);
    }
    world.clear();
    return 0;
}
