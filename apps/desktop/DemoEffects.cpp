#include <string>

#include "DemoScene.h"
#include "engine/drawables/Label.h"
#include "engine/drawables/ParticleSystem.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scheduler.h"

using namespace engine;

namespace {

// One burst of food bits from each look's particle folder.
constexpr const char* kDayBurst = "particles/particles_food_kitchen/broke_s01.plist";
constexpr const char* kNightBurst = "particles/particles_food_cookie/broke_s03.plist";
// A burst every second, 0.35 s before each whole second: a screenshot after a whole number of
// seconds catches the bits well spread and still bright.
constexpr float kBurstInterval = 1.0f;
constexpr float kFirstRefire = 0.65f;

void addBurst(Node* stage, const char* file, const Vec2& spot, const std::string& name) {
    ParticleSystem* burst = ParticleSystem::create(file);
    if (burst == nullptr) {
        return;  // logged by the particle system
    }
    burst->setPosition(spot);
    stage->addChild(burst, 10, name);
    burst->schedule([burst](float) { burst->resetSystem(); }, kBurstInterval, kRepeatForever,
                    kFirstRefire, "refire");
}

}  // namespace

void addDemoEffects(const DemoStage& stage) {
    if (stage.stage == nullptr) {
        return;
    }
    Label* title = Label::createWithSystemFont("Crumbvale", "", 72);
    title->setTextColor(Color4B(255, 236, 190, 255));
    title->enableOutline(Color4B(120, 62, 24, 255), 4);
    title->enableShadow(Color4B(40, 20, 8, 200), Size(4, -4), 0);
    title->setPosition(stage.titleSpot);
    stage.stage->addChild(title, 10);

    addBurst(stage.stage, kDayBurst, stage.dayBurstSpot, "dayBurst");
    addBurst(stage.stage, kNightBurst, stage.nightBurstSpot, "nightBurst");
}
