#include "DemoScene.h"
#include "engine/scene/Node.h"
#include "zt/ZTSkeletonAnimation.h"

using namespace engine;

namespace {

constexpr const char* kHatSkeleton = "game/skeleton/chef_hat.json";
constexpr const char* kHatAtlas = "game/skeleton/chef_hat.atlas";
// Beside the title, in the free corner above the day panel.
constexpr float kHatX = 664;
constexpr float kHatDrop = 48;  // below the title's middle, so the hat stands on its line
constexpr float kHatMix = 0.2f;

}  // namespace

void addDemoHat(const DemoStage& stage) {
    if (stage.stage == nullptr) {
        return;
    }
    ZTSkeletonAnimation* hat = ZTSkeletonAnimation::createWithFile(kHatSkeleton, kHatAtlas);
    if (hat == nullptr) {
        return;  // logged by the skeleton reader
    }
    hat->setPosition(Vec2(kHatX, stage.titleSpot.y - kHatDrop));
    hat->setAnimationMix("wave", "pop", kHatMix);
    hat->setAnimationMix("pop", "wave", kHatMix);
    hat->playAnimation("wave", true);
    // A tap makes the hat pop, then it goes back to waving.
    hat->setClickAble(true);
    hat->setOnClick([](Node* node, ZTTouchEvent*) {
        auto* tapped = static_cast<ZTSkeletonAnimation*>(node);
        tapped->playAnimation("pop", false);
        tapped->addAnimation("wave", true, 0, 0);
    });
    stage.stage->addChild(hat, 12, kDemoHatName);
}
