#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Scene.h"

namespace engine {
class Node;
}  // namespace engine

// What the demo scene offers to the pieces that add themselves to it. The stage is laid out in
// design points (768 wide, 1363 high, origin bottom-left) and scaled to fit the visible area.
struct DemoStage {
    engine::Node* stage = nullptr;
    engine::Vec2 titleSpot;       // free space at the top, for a heading
    engine::Vec2 dayBurstSpot;    // on the day panel, under its row of tiles
    engine::Vec2 nightBurstSpot;  // on the night panel, under its row of tiles
};

// Labels and particle bursts: DemoEffects.cpp. Called once, after the demo's sprites are in place.
void addDemoEffects(const DemoStage& stage);
// The waving chef's hat beside the title (a skeleton node; a tap makes it pop): DemoHat.cpp.
void addDemoHat(const DemoStage& stage);
constexpr const char* kDemoHatName = "chefHat";

// The scene the desktop program shows until the game exists: the day look above (kitchen
// background, nine-slice panel with the six day tiles, a clipped strip of tiles greyed as at game
// over) and the night look below (clipped to its zone: night background, panel and the six cookie
// tiles), an outlined title and one food burst from each particle folder.
class DemoScene : public engine::Scene {
public:
    static DemoScene* create();
    bool init() override;

protected:
    friend class engine::Creator;
    DemoScene() = default;
};
