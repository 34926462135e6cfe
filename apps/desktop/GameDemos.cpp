#include "GameDemos.h"

#include <string>

#include "Common.h"
#include "DemoScene.h"
#include "DesktopOptions.h"
#include "P001.h"
#include "config/FontsSingle.h"
#include "config/ZTLayerJsonEx.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/drawables/Label.h"
#include "engine/drawables/LayerColor.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "zt/ZTButton.h"
#include "zt/ZTSprite.h"
#include "zt/ZTTouchEvent.h"
#include "zt/ZTUtils.h"

using namespace engine;

namespace {

constexpr float DESIGN_WIDTH = 768;
constexpr float DESIGN_HEIGHT = 1363;
constexpr float TALL_DESIGN_HEIGHT = 1663;
constexpr float TALL_SCREEN_RATIO = 1.7747f;  // height over width above this: a tall screen
constexpr float TALL_LAYOUT_FACTOR = 1.1f;
constexpr int DIALOG_Z = 9999;
constexpr uint8_t MASK_OPACITY = 150;
constexpr float MASK_FADE = 0.5f;

// ---- Engine demo additions (stage points, see DemoScene) ------------------------------------

constexpr float EFFECT_ROW_Y = 662;  // between the day panel and the night line
constexpr float EFFECT_SPACING = 118;
constexpr float EFFECT_SCALE = 0.85f;
constexpr float CAPTION_Y = 548;   // night zone, above the night panel
constexpr float CONTROLS_Y = 180;  // the night panel's lower face
constexpr float BUTTON_X = 190;
constexpr float BUTTON_SCALE = 0.6f;
constexpr float DRAG_X = 618;
constexpr float LIFT_SCALE = 1.25f;
constexpr float SETTLE_TIME = 0.15f;

// A styled label, or a plain one when the style file lacks it (the style layer logs that).
Label* styledLabel(const char* style, const char* text) {
    return Singleton<FontsSingle>::getInstance()->initLabelFromCssStyle(style, text, 0);
}

}  // namespace

void addFrameworkDemo(const DemoStage& stage) {
    Node* root = stage.stage;
    if (root == nullptr) {
        return;
    }
    Common::loadCommonEffect();

    // The six score-effect styles, as the board shows points.
    for (int i = 0; i < 6; ++i) {
        std::string style = "fonts_css_effect_" + std::to_string(i + 1);
        std::string text = "+" + std::to_string((i + 1) * 10);
        if (Label* label = styledLabel(style.c_str(), text.c_str())) {
            label->setScale(EFFECT_SCALE);
            label->setPosition(Vec2(DESIGN_WIDTH / 2 + (i - 2.5f) * EFFECT_SPACING, EFFECT_ROW_Y));
            root->addChild(label, 12, style);
        }
    }
    if (Label* caption = styledLabel("fonts_css4", "Tap and drag")) {
        caption->setPosition(Vec2(DESIGN_WIDTH / 2, CAPTION_Y));
        root->addChild(caption, 12, "fonts_css4");
    }

    // A button that squashes while held and clicks when let go over it.
    if (ZTButton* button = ZTButton::create("game/icon_night/btn_resume.png")) {
        button->setClickAniType(ZTButton::CLICK_ANI_SQUASH);
        button->setScale(BUTTON_SCALE);
        button->setPosition(Vec2(BUTTON_X, CONTROLS_Y));
        button->saveCurrentScale();
        button->setOnClick([](Node*, ZTTouchEvent*) { Common::sound->play("Common:click"); });
        root->addChild(button, 12, kDemoButtonName);
    }

    // A tile the finger can carry anywhere on the stage: it lifts while moving and settles.
    if (ZTSprite* tile = ZTSprite::create("game/icon_night/s04.png")) {
        tile->setPosition(Vec2(DRAG_X, CONTROLS_Y));
        tile->setMoveAble(true);
        tile->setClickAble(true);
        tile->setMoveAbleRect(Rect(0, 0, DESIGN_WIDTH, DESIGN_HEIGHT));
        tile->setOnMoving([](Node* node, ZTTouchEvent*) {
            if (node->getScale() < LIFT_SCALE) {
                node->stopAllActions();
                node->setScale(LIFT_SCALE);
            }
        });
        tile->setOnMoveEnded([](Node* node, ZTTouchEvent*) {
            node->runAction(EaseBackOut::create(ScaleTo::create(SETTLE_TIME, 1.0f)));
            Common::sound->play("Common:put");
        });
        tile->setOnClick([](Node*, ZTTouchEvent*) { Common::sound->play("Common:click"); });
        root->addChild(tile, 20, kDemoDragTileName);
    }
}

namespace {

// The game's screen rule: a tall screen gets the taller design; both cover the screen, and
// full-screen layouts scale by the visible height (a little more on tall screens).
void applyGameScreen(Director* director) {
    Size frame = director->getFrameSize();
    bool tall = frame.width > 0 && frame.height / frame.width > TALL_SCREEN_RATIO;
    float designHeight = tall ? TALL_DESIGN_HEIGHT : DESIGN_HEIGHT;
    director->setDesignResolutionSize(DESIGN_WIDTH, designHeight, ResolutionPolicy::NO_BORDER);
    TO_SCALE_WIDTH = Common::getVisibleSize().width / DESIGN_WIDTH;
    TO_SCALE_HEIGHT = Common::getVisibleSize().height / designHeight;
    if (Common::isIPhoneXOrHeigherDevice()) {
        TO_SCALE_HEIGHT *= TALL_LAYOUT_FACTOR;
    }
}

Rect worldBox(Node* node) {
    Rect box = node->getBoundingBox();
    Node* parent = node->getParent();
    Vec2 a = parent->convertToWorldSpace(box.origin);
    Vec2 b = parent->convertToWorldSpace(Vec2(box.getMaxX(), box.getMaxY()));
    return Rect(a.x, a.y, b.x - a.x, b.y - a.y);
}

void placeAt(Node* node, const Vec2& world) {
    if (node != nullptr && node->getParent() != nullptr) {
        node->setPosition(node->getParent()->convertToNodeSpace(world));
    }
}

// A full-screen layout centred on the window and scaled as the game scales it.
ZTLayerJsonEx* fullScreenLayout(const std::string& file, std::string* error) {
    ZTLayerJsonEx* layer = ZTLayerJsonEx::create(file.c_str());
    if (layer == nullptr) {
        *error = "could not read the layout " + file;
        return nullptr;
    }
    Size window = Director::getInstance()->getWinSize();
    layer->setIgnoreAnchorPointForPosition(false);
    layer->setAnchorPoint(Vec2(0.5f, 0.5f));
    layer->setPosition(window.width / 2, window.height / 2);
    layer->setScale(TO_SCALE_HEIGHT);
    return layer;
}

// The play layout of a look, placed as the play scene places it: backgrounds covering the
// screen, the top bar at the top of the visible area, the counter (day) or sill (night) at
// its bottom. Returns the layout's board spot (world point midway between counter and bar).
bool addPlayLayout(Scene* scene, bool day, Vec2* boardSpot, std::string* error,
                   ZTLayerJsonEx** made = nullptr) {
    ZTLayerJsonEx* layer =
        fullScreenLayout(day ? "game/json/p001_day.json" : "game/json/p001_night.json", error);
    if (layer == nullptr) {
        return false;
    }
    if (made != nullptr) {
        *made = layer;
    }
    scene->addChild(layer);
    ZTSprite* bg = layer->getSubSprite("bg");
    ZTSprite* bar = layer->getSubSprite("bg1");
    ZTSprite* floor = layer->getSubSprite("bg2");
    ZTSprite* tray = layer->getSubSprite("bg3");
    if (bg == nullptr || bar == nullptr || floor == nullptr || tray == nullptr) {
        *error = "the play layout lacks its backgrounds (bg, bg1, bg2, bg3)";
        return false;
    }
    Rect visible = Common::getVisibleRect();
    bg->setScale(bg->getScale() / TO_SCALE_HEIGHT);
    floor->setLocalZOrder(4000);
    if (day) {
        tray->setLocalZOrder(4000);
        placeAt(floor, Vec2(visible.getMidX(), visible.getMinY()));
        placeAt(bar, Vec2(visible.getMidX(),
                          Director::getInstance()->getWinSize().height - visible.getMinY()));
    } else {
        bool tall = Common::isIPhoneXOrHeigherDevice();
        if (tall) {
            bg->setTexture("game/icon_night/bg_x.png");
        }
        float sill = tall ? 210 : 140 * TO_SCALE_HEIGHT;
        placeAt(floor, Vec2(visible.getMidX(), visible.getMinY() + sill));
        placeAt(bar, Vec2(visible.getMidX(), visible.getMaxY() - 5));
    }
    Rect floorBox = worldBox(floor);
    Rect barBox = worldBox(bar);
    *boardSpot = Vec2(visible.getMidX(), (floorBox.getMaxY() + barBox.getMinY()) / 2);
    return true;
}

}  // namespace

engine::Scene* createBoardScene() {
    // The banner and more-games calls of the play scene need the utilities started.
    ZTUtils::start();
    Scene* scene = Scene::create();
    P001* play = P001::createSceneNode(nullptr);
    if (play == nullptr) {
        ENGINE_LOGE("crumbvale", "the play scene could not be made");
        return scene;
    }
    scene->addChild(play, 0, kBoardName);
    return scene;
}

engine::Scene* createLayoutScene(const std::string& name, std::string* error) {
    bool day = name.size() > 4 && name.compare(name.size() - 4, 4, "_day") == 0;
    Scene* scene = Scene::create();
    Vec2 boardSpot;
    ZTLayerJsonEx* play = nullptr;
    if (!addPlayLayout(scene, day, &boardSpot, error, &play)) {
        return nullptr;
    }
    // The empty board where the play scene puts it, at the layout's scale.
    if (ZTSprite* board =
            ZTSprite::create(day ? "game/icon_day/map.png" : "game/icon_night/map.png")) {
        play->addChild(board, 100);
        placeAt(board, boardSpot);
    }
    if (name.rfind("p001_", 0) == 0) {
        return scene;
    }
    // A dialog: the mask fades in over the play layout, the dialog plays its entry.
    Size window = Director::getInstance()->getWinSize();
    LayerColor* mask = LayerColor::create(Color4B(0, 0, 0, 0), window.width, window.height);
    scene->addChild(mask, DIALOG_Z - 1);
    mask->runAction(FadeTo::create(MASK_FADE, MASK_OPACITY));
    ZTLayerJsonEx* dialog = fullScreenLayout("game/json/" + name + ".json", error);
    if (dialog == nullptr) {
        return nullptr;
    }
    scene->addChild(dialog, DIALOG_Z);
    if (dialog->playAnimation("enter", true, false, nullptr, nullptr) == nullptr) {
        ENGINE_LOGW("crumbvale", "the dialog %s has no entry animation", name.c_str());
    }
    return scene;
}

engine::Scene* createDesktopScene(const DesktopOptions& options, std::string* error) {
    Director* director = Director::getInstance();
    if (options.layout.empty() && options.demo == "engine") {
        director->setDesignResolutionSize(DESIGN_WIDTH, DESIGN_HEIGHT, ResolutionPolicy::NO_BORDER);
        return DemoScene::create();
    }
    applyGameScreen(director);
    Common::loadCommonEffect();
    if (!options.layout.empty()) {
        return createLayoutScene(options.layout, error);
    }
    return createBoardScene();
}

std::string describeDesktopScene(const DesktopOptions& options) {
    if (!options.layout.empty()) {
        return "the layout " + options.layout;
    }
    return options.demo == "board" ? "the board" : "the demo scene";
}
