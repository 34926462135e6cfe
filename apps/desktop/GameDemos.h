#pragma once

#include <string>

namespace engine {
class Node;
class Scene;
}  // namespace engine
struct DemoStage;
struct DesktopOptions;

// The framework's own nodes on the engine demo: a night tile the finger can drag (it lifts while
// held and settles where it is let go), a button that squashes while pressed and clicks, the
// label styles of the style file ("fonts_css4" and the six score-effect styles).
void addFrameworkDemo(const DemoStage& stage);

// Names of the drawables addFrameworkDemo adds, for tests.
constexpr const char* kDemoDragTileName = "dragTile";
constexpr const char* kDemoButtonName = "clickButton";
// The play scene's node in the board scene.
constexpr const char* kBoardName = "board";

// Sets the design resolution for the options (the engine demo keeps its 768 x 1363 stage; the
// game's screens take the game's rule: 768 x 1663 on tall screens, else 768 x 1363, covering the
// screen, with the layout scale globals) and builds the scene to run. Null, with the reason,
// when a layout cannot be read.
engine::Scene* createDesktopScene(const DesktopOptions& options, std::string* error);

// What the program ran, for its closing line: "the demo scene", "the board", "the layout ...".
std::string describeDesktopScene(const DesktopOptions& options);

// The play scene in the chosen look: the tutorial on a first start, else a game.
engine::Scene* createBoardScene();

// One of the six layouts: a play layout as the play scene places it, or a dialog over its look's
// play layout, its entry playing. `name` is one of desktopLayoutNames(). Null (with the reason)
// when a file does not load.
engine::Scene* createLayoutScene(const std::string& name, std::string* error);
