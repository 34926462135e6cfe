// Feeds arbitrary bytes to the skeleton reader, with the chef's hat atlas for its attachments.
// What it reads is posed, played on two tracks with mixing, and drawn. A broken file must give no
// data and an error text, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzWorld.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Attachment.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonJson.h"

namespace {

engine::skeleton::AttachmentLoader& hatLoader() {
    static engine::skeleton::AtlasAttachmentLoader* loader = [] {
        fuzz::world();
        // Kept for the whole run: attachments point into its regions.
        auto* atlas =
            engine::skeleton::Atlas::createFromFile("game/skeleton/chef_hat.atlas").release();
        if (atlas == nullptr) {
            std::abort();  // the shipped atlas must read
        }
        return new engine::skeleton::AtlasAttachmentLoader(atlas);
    }();
    return *loader;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::World& world = fuzz::world();
    engine::skeleton::SkeletonJson reader(&hatLoader());
    std::unique_ptr<engine::skeleton::SkeletonData> skeleton =
        reader.readSkeletonData(std::string(reinterpret_cast<const char*>(data), size));
    if (skeleton == nullptr) {
        if (reader.getError().empty()) {
            std::abort();  // a failure must say why
        }
        return 0;
    }
    engine::skeleton::SkeletonAnimation* node =
        engine::skeleton::SkeletonAnimation::createWithData(skeleton.get());
    if (node != nullptr) {
        world.scene->addChild(node);
        const auto& animations = skeleton->animations;
        for (size_t i = 0; i < animations.size(); ++i) {
            const std::string& name = animations[i]->getName();
            const std::string& next = animations[(i + 1) % animations.size()]->getName();
            node->setMix(name, next, 0.2f);
            node->setAnimation(0, name, true);
            node->addAnimation(0, next, false, 0.1f);
            node->setAnimation(1, next, false);
            node->update(0.3f);
            world.step(1);
            node->update(1.7f);
            node->getSkeletonBounds();
        }
        for (const auto& skin : skeleton->skins) {
            node->setSkin(skin->getName());
        }
        node->setToSetupPose();
        world.step(1);
        node->clearTracks();
    }
    world.clear();  // the node goes before its data
    return 0;
}
