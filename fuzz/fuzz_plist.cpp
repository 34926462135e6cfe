// Feeds arbitrary bytes to the property-list reader, both as a dictionary and as an array; what it
// reads must write back to text that reads back to the same values. The dictionary is also tried
// as a particle effect and as a sprite sheet, the two kinds of plist the game ships.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzWorld.h"
#include "engine/data/Plist.h"
#include "engine/drawables/ParticleSystem.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/TextureCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::World& world = fuzz::world();
    const char* text = reinterpret_cast<const char*>(data);
    engine::ValueMap map = engine::Plist::parseMap(text, size, "fuzz.plist");
    engine::ValueVector vector = engine::Plist::parseVector(text, size, "fuzz.plist");

    // Written once, the text is stable: reading and writing it again changes nothing.
    const std::string mapText = engine::Plist::writeMap(map);
    if (engine::Plist::writeMap(engine::Plist::parseMap(mapText.data(), mapText.size(), "again")) !=
        mapText) {
        std::abort();
    }
    const std::string vectorText = engine::Plist::writeVector(vector);
    if (engine::Plist::writeVector(engine::Plist::parseVector(vectorText.data(), vectorText.size(),
                                                              "again")) != vectorText) {
        std::abort();
    }

    if (map.empty()) {
        return 0;
    }
    if (engine::ParticleSystem* particles =
            engine::ParticleSystem::createWithValueMap(map, "particles/particles_food_cookie/")) {
        world.scene->addChild(particles);
        world.step(3);
    }
    engine::Texture2D* sheet = engine::TextureCache::getInstance().addImage("share.png");
    if (sheet != nullptr) {
        engine::SpriteFrameCache& frames = engine::SpriteFrameCache::getInstance();
        frames.addSpriteFramesWithDictionary(map, sheet);
        frames.removeSpriteFramesFromTexture(sheet);
    }
    world.clear();
    return 0;
}
