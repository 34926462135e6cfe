#include "DemoScene.h"
#include "engine/drawables/Label.h"
#include "engine/drawables/ParticleSystem.h"
#include "engine/scene/Node.h"

using namespace engine;

namespace {

constexpr const char* kBurstFile = "particles/particles_food_cookie/newRecord.plist";
constexpr float kBurstInterval = 2.0f;  // seconds between bursts

}  // namespace

// Drawables that the renderer itself does not provide (labels with outlines, particle bursts)
// show themselves here: add nodes to stage.root, or to stage.panel, at the spots given.
void addDemoEffects(const DemoStage& stage) {
    if (stage.root == nullptr) {
        return;
    }
    Label* title = Label::createWithSystemFont("Crumbvale", "", 64);
    title->setTextColor(Color4B(255, 236, 190, 255));
    title->enableOutline(Color4B(120, 62, 24, 255), 4);
    title->enableShadow(Color4B(40, 20, 8, 200), Size(4, -4), 0);
    title->setPosition(stage.titleSpot);
    stage.root->addChild(title, 10);

    ParticleSystem* burst = ParticleSystem::create(kBurstFile);
    if (burst == nullptr) {
        return;  // logged by the particle system
    }
    burst->setPosition(stage.effectSpot);
    stage.root->addChild(burst, 10, "demoBurst");
    // A burst runs out after its duration; fire it again so the demo keeps showing it.
    burst->schedule([burst](float) { burst->resetSystem(); }, kBurstInterval, "refire");
}
