#include "DemoScene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Log.h"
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

constexpr const char* BACKGROUND = "game/icon_day/p001_bg.png";
constexpr const char* TITLE = "game/icon_common/title.png";
constexpr const char* PANEL = "game/icon_day/pause_panel.png";
constexpr float PANEL_WIDTH = 640;
constexpr float PANEL_HEIGHT = 500;
constexpr int BLOCKS = 6;
constexpr float BLOCK_SPACING = 96;
constexpr float BOB_HEIGHT = 14;
constexpr float STRIP_SPEED = 60;  // points per second

std::string blockFile(int i) {
    return "game/icon_day/s0" + std::to_string(i + 1) + ".png";
}

}  // namespace

DemoScene* DemoScene::create() {
    auto* scene = new DemoScene();
    scene->init();
    scene->autorelease();
    return scene;
}

bool DemoScene::init() {
    Scene::init();
    Size win = Director::getInstance()->getWinSize();
    Vec2 centre(win.width / 2, win.height / 2);

    // Background: cover the win, keep the picture's shape.
    if (Sprite* bg = Sprite::create(BACKGROUND)) {
        Size s = bg->getContentSize();
        bg->setScale(std::max(win.width / s.width, win.height / s.height));
        bg->setPosition(centre);
        addChild(bg, -10);
    } else {
        addChild(LayerGradient::create(Color4B(250, 226, 170, 255), Color4B(232, 160, 96, 255)),
                 -10);
    }
    if (Sprite* title = Sprite::create(TITLE)) {
        title->setPosition(Vec2(centre.x, win.height - 150));
        addChild(title);
    }

    // A nine-slice panel stretched well past its picture's shape.
    Scale9Sprite* panel = Scale9Sprite::create(PANEL);
    if (panel != nullptr) {
        Size s = panel->getOriginalSize();
        panel->setCapInsets(Rect(s.width * 0.2f, s.height * 0.2f, s.width * 0.6f, s.height * 0.6f));
        panel->setContentSize(Size(PANEL_WIDTH, PANEL_HEIGHT));
        panel->setPosition(centre);
        addChild(panel);
    }

    // Bobbing blocks on the panel; the last one grey.
    Node* row = Node::create();
    row->setPosition(Vec2(centre.x - BLOCK_SPACING * (BLOCKS - 1) / 2, centre.y + 20));
    addChild(row, 1);
    for (int i = 0; i < BLOCKS; ++i) {
        Sprite* block = Sprite::create(blockFile(i));
        if (block == nullptr) {
            continue;
        }
        block->setPosition(Vec2(i * BLOCK_SPACING, 0));
        if (i == BLOCKS - 1) {
            block->setProgram(ProgramCache::getInstance().getProgram(ProgramCache::GRAY));
        }
        row->addChild(block, 0, i);
    }
    float elapsed = 0;
    row->schedule(
        [row, elapsed](float dt) mutable {
            elapsed += dt;
            for (Node* block : row->getChildren()) {
                float phase = elapsed * 3 + block->getTag() * 0.7f;
                block->setPositionY(std::sin(phase) * BOB_HEIGHT);
                block->setRotation(std::sin(phase * 0.5f) * 8);
            }
        },
        "bob");

    // A strip of blocks scrolling through a clip window (scissor).
    Rect window(centre.x - 260, centre.y - 185, 520, 110);
    ClippingRectangleNode* clip = ClippingRectangleNode::create(window);
    addChild(clip, 1);
    LayerColor* shade =
        LayerColor::create(Color4B(90, 50, 20, 90), window.size.width, window.size.height);
    shade->setPosition(window.origin);
    clip->addChild(shade);
    Node* strip = Node::create();
    strip->setPosition(Vec2(window.getMinX(), window.getMidY()));
    clip->addChild(strip);
    const int stripBlocks = 10;
    for (int i = 0; i < stripBlocks; ++i) {
        if (Sprite* block = Sprite::create(blockFile(i % BLOCKS))) {
            block->setScale(0.9f);
            block->setPosition(Vec2(i * BLOCK_SPACING, 0));
            strip->addChild(block);
        }
    }
    float stripLength = stripBlocks * BLOCK_SPACING;
    strip->schedule(
        [strip, window, stripLength](float dt) {
            float x = strip->getPositionX() - STRIP_SPEED * dt;
            if (x < window.getMinX() - stripLength + window.size.width) {
                x = window.getMinX();
            }
            strip->setPositionX(x);
        },
        "scroll");

    // The back key leaves, as it would leave the game.
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [](KeyCode key, Event*) {
        if (key == KeyCode::BACK) {
            Director::getInstance()->end();
        }
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    DemoStage stage;
    stage.root = this;
    stage.panel = panel;
    stage.titleSpot = Vec2(centre.x, centre.y + PANEL_HEIGHT / 2 + 90);
    stage.effectSpot = Vec2(centre.x, centre.y - PANEL_HEIGHT / 2 - 140);
    addDemoEffects(stage);
    return true;
}
