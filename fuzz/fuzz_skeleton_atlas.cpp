// Feeds arbitrary bytes to the atlas text reader, then reads the chef's hat skeleton against what
// it gave (regions missing, misplaced or of odd sizes) and draws it. Text that is not an atlas
// must give no atlas and a reason, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzWorld.h"
#include "engine/renderer/TextureCache.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Attachment.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonJson.h"

namespace {

const std::string& hatJson() {
    static const std::string text = [] {
        fuzz::world();
        return engine::FileUtils::getInstance()->getStringFromFile("game/skeleton/chef_hat.json");
    }();
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::World& world = fuzz::world();
    const std::string& json = hatJson();
    std::string error;
    std::unique_ptr<engine::skeleton::Atlas> atlas = engine::skeleton::Atlas::parse(
        std::string(reinterpret_cast<const char*>(data), size), "game/skeleton", &error);
    if (atlas == nullptr) {
        if (error.empty()) {
            std::abort();  // a failure must say why
        }
        return 0;
    }
    for (const auto& region : atlas->getRegions()) {
        if (atlas->findRegion(region->name) == nullptr) {
            std::abort();  // every region is found by its name
        }
    }
    engine::skeleton::AtlasAttachmentLoader loader(atlas.get());
    engine::skeleton::SkeletonJson reader(&loader);
    std::unique_ptr<engine::skeleton::SkeletonData> skeleton = reader.readSkeletonData(json);
    if (skeleton != nullptr) {
        engine::skeleton::SkeletonAnimation* node =
            engine::skeleton::SkeletonAnimation::createWithData(skeleton.get());
        if (node != nullptr) {
            world.scene->addChild(node);
            for (const auto& animation : skeleton->animations) {
                node->setAnimation(0, animation->getName(), true);
                node->update(0.4f);
                world.step(1);
            }
            node->getSkeletonBounds();
        }
    }
    world.clear();  // the node goes before its data, the data before the atlas
    // Page names such as "./chef_hat.png" or "../skeleton/chef_hat.png" each cache the picture
    // under a path of their own; dropping unused pictures now and then keeps a long run small.
    static int inputs = 0;
    if (++inputs % 256 == 0) {
        engine::TextureCache::getInstance().removeUnusedTextures();
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
    return 0;
}
