#include "DemoScene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "GameDemos.h"
#include "engine/drawables/ClippingRectangleNode.h"
#include "engine/drawables/LayerColor.h"
#include "engine/drawables/LayerGradient.h"
#include "engine/drawables/Scale9Sprite.h"
#include "engine/drawables/Sprite.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/renderer/ProgramCache.h"
#include "engine/scene/Director.h"

using namespace engine;

namespace {

// The stage, in design points.
constexpr float STAGE_WIDTH = 768;
constexpr float STAGE_HEIGHT = 1363;
constexpr float NIGHT_TOP = 600;  // the night look fills the stage below this line
constexpr float DAY_PANEL_Y = 990;
constexpr float NIGHT_PANEL_Y = 290;
constexpr float PANEL_WIDTH = 680;
constexpr float PANEL_HEIGHT = 440;
// The panel pictures' ribbon sits in the top cap; the free face is below it, a little low.
constexpr float FACE_ROW = 20;      // row of tiles, above the panel's centre
constexpr float FACE_LOWER = -110;  // second line of the face
constexpr int TILES = 6;
constexpr float TILE_SPACING = 100;
constexpr float BOB_HEIGHT = 10;
constexpr float STRIP_HEIGHT = 96;
constexpr float STRIP_WIDTH = 560;
constexpr int STRIP_TILES = 12;
constexpr float STRIP_SPEED = 60;  // points per second

std::string tileFile(const std::string& look, int i) {
    return "game/" + look + "/s0" + std::to_string(i + 1) + ".png";
}

// A background picture that covers `area` and keeps its shape; a warm gradient without it.
Node* coverBackground(const std::string& file, const Rect& area) {
    if (Sprite* bg = Sprite::create(file)) {
        Size s = bg->getContentSize();
        bg->setScale(std::max(area.size.width / s.width, area.size.height / s.height));
        bg->setPosition(Vec2(area.getMidX(), area.getMidY()));
        return bg;
    }
    LayerGradient* fallback =
        LayerGradient::create(Color4B(250, 226, 170, 255), Color4B(232, 160, 96, 255));
    fallback->setContentSize(area.size);
    fallback->setPosition(area.origin);
    return fallback;
}

// A nine-slice panel stretched well past its picture's shape.
void addPanel(Node* stage, const std::string& look, float centreY) {
    Scale9Sprite* panel = Scale9Sprite::create("game/" + look + "/pause_panel.png");
    if (panel == nullptr) {
        return;
    }
    Size s = panel->getOriginalSize();
    panel->setCapInsets(Rect(s.width * 0.2f, s.height * 0.2f, s.width * 0.6f, s.height * 0.6f));
    panel->setContentSize(Size(PANEL_WIDTH, PANEL_HEIGHT));
    panel->setPosition(Vec2(STAGE_WIDTH / 2, centreY));
    stage->addChild(panel);
}

// The six tiles of one look in a row, bobbing and rocking out of step.
void addBobbingRow(Node* stage, const std::string& look, float y) {
    Node* row = Node::create();
    row->setPosition(Vec2(STAGE_WIDTH / 2 - TILE_SPACING * (TILES - 1) / 2, y));
    stage->addChild(row, 1);
    for (int i = 0; i < TILES; ++i) {
        if (Sprite* tile = Sprite::create(tileFile(look, i))) {
            tile->setPosition(Vec2(i * TILE_SPACING, 0));
            row->addChild(tile, 0, i);
        }
    }
    float elapsed = 0;
    row->schedule(
        [row, elapsed](float dt) mutable {
            elapsed += dt;
            for (Node* tile : row->getChildren()) {
                float phase = elapsed * 3 + tile->getTag() * 0.7f;
                tile->setPositionY(std::sin(phase) * BOB_HEIGHT);
                tile->setRotation(std::sin(phase * 0.5f) * 8);
            }
        },
        "bob");
}

// Day tiles greyed as the board is at game over, scrolling through a clip window (scissor).
void addGreyStrip(Node* stage, float y) {
    Rect window(STAGE_WIDTH / 2 - STRIP_WIDTH / 2, y - STRIP_HEIGHT / 2, STRIP_WIDTH, STRIP_HEIGHT);
    ClippingRectangleNode* clip = ClippingRectangleNode::create(window);
    stage->addChild(clip, 1);
    LayerColor* shade =
        LayerColor::create(Color4B(90, 50, 20, 90), window.size.width, window.size.height);
    shade->setPosition(window.origin);
    clip->addChild(shade);
    Node* strip = Node::create();
    strip->setPosition(Vec2(window.getMinX(), window.getMidY()));
    clip->addChild(strip);
    Program* grey = ProgramCache::getInstance().getProgram(ProgramCache::GRAY);
    for (int i = 0; i < STRIP_TILES; ++i) {
        if (Sprite* tile = Sprite::create(tileFile("icon_day", i % TILES))) {
            tile->setScale(0.9f);
            tile->setPosition(Vec2(i * TILE_SPACING + TILE_SPACING / 2, 0));
            tile->setProgram(grey);
            strip->addChild(tile);
        }
    }
    float stripLength = STRIP_TILES * TILE_SPACING;
    strip->schedule(
        [strip, window, stripLength](float dt) {
            float x = strip->getPositionX() - STRIP_SPEED * dt;
            if (x < window.getMaxX() - stripLength) {
                x += stripLength / 2;  // the second half repeats the first
            }
            strip->setPositionX(x);
        },
        "scroll");
}

}  // namespace

DemoScene* DemoScene::create() {
    return engine::create<DemoScene>();
}

bool DemoScene::init() {
    Scene::init();
    Director* director = Director::getInstance();
    Rect visible = director->getVisibleRect();

    // The stage keeps its shape and fits the visible area, centred.
    float scale =
        std::min({1.0f, visible.size.width / STAGE_WIDTH, visible.size.height / STAGE_HEIGHT});
    Node* stage = Node::create();
    stage->setScale(scale);
    stage->setPosition(Vec2(visible.getMinX() + (visible.size.width - STAGE_WIDTH * scale) / 2,
                            visible.getMinY() + (visible.size.height - STAGE_HEIGHT * scale) / 2));
    addChild(stage);

    // Day behind everything; the night zone runs from the bottom of the screen to its line.
    addChild(coverBackground("game/icon_day/p001_bg.png", visible), -10);
    float nightTop = stage->getPositionY() + NIGHT_TOP * scale;
    Rect nightZone(visible.getMinX(), visible.getMinY(), visible.size.width,
                   nightTop - visible.getMinY());
    ClippingRectangleNode* night = ClippingRectangleNode::create(nightZone);
    night->addChild(coverBackground("game/icon_night/p001_bg.png", visible));
    addChild(night, -5);

    addPanel(stage, "icon_day", DAY_PANEL_Y);
    addBobbingRow(stage, "icon_day", DAY_PANEL_Y + FACE_ROW);
    addGreyStrip(stage, DAY_PANEL_Y + FACE_LOWER);
    addPanel(stage, "icon_night", NIGHT_PANEL_Y);
    addBobbingRow(stage, "icon_night", NIGHT_PANEL_Y + FACE_ROW);

    // The back key leaves, as it would leave the game.
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [](KeyCode key, Event*) {
        if (key == KeyCode::BACK) {
            Director::getInstance()->end();
        }
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    DemoStage spots;
    spots.stage = stage;
    spots.titleSpot = Vec2(STAGE_WIDTH / 2, (DAY_PANEL_Y + PANEL_HEIGHT / 2 + STAGE_HEIGHT) / 2);
    spots.dayBurstSpot = Vec2(STAGE_WIDTH / 2, (DAY_PANEL_Y - PANEL_HEIGHT / 2 + NIGHT_TOP) / 2);
    spots.nightBurstSpot = Vec2(STAGE_WIDTH / 2, NIGHT_PANEL_Y + FACE_LOWER);
    addDemoEffects(spots);
    addFrameworkDemo(spots);
    addDemoHat(spots);
    return true;
}
