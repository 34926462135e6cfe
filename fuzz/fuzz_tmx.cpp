// Feeds arbitrary bytes to the map reader as a .tmx file of the game's map folder (tilesets,
// layers in CSV, XML or compressed base64, groups, objects, properties), then builds and draws
// the map from it. A damaged map must give null and a log line, never a crash.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzWorld.h"
#include "engine/data/TMXMapInfo.h"
#include "engine/drawables/TMXTiledMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::World& world = fuzz::world();
    const std::string xml(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<engine::TMXMapInfo> info = engine::TMXMapInfo::createWithXML(xml, "game/tmx");
    if (info == nullptr) {
        return 0;
    }
    for (const engine::TMXLayerInfo& layer : info->getLayers()) {
        for (uint32_t gid : layer.gids) {
            info->getTilesetForGID(gid);
            info->getPropertiesForGID(gid);
        }
    }
    if (engine::TMXTiledMap* map = engine::TMXTiledMap::createWithXML(xml, "game/tmx")) {
        world.scene->addChild(map);
        world.step(1);
    }
    world.clear();
    return 0;
}
