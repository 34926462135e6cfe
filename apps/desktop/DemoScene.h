#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Scene.h"

namespace engine {
class Node;
class Scale9Sprite;
}  // namespace engine

// What the demo scene offers to the pieces that add themselves to it.
struct DemoStage {
    engine::Node* root = nullptr;           // full win size, origin bottom-left
    engine::Scale9Sprite* panel = nullptr;  // the nine-slice panel in the middle
    engine::Vec2 titleSpot;                 // free space above the panel, for a heading
    engine::Vec2 effectSpot;                // where a burst would show well
};

// Labels, particles and whatever else the engine grows: DemoEffects.cpp. Called once, after the
// demo's own sprites are in place.
void addDemoEffects(const DemoStage& stage);

// The scene the desktop program shows until the game exists: the background, a nine-slice panel
// with bobbing blocks (one grey), a clipped scrolling strip, and the effects above.
class DemoScene : public engine::Scene {
public:
    static DemoScene* create();
    bool init() override;

protected:
    DemoScene() = default;
};
