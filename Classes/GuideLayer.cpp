/*
 * Dims the screen around one piece and its target and runs a pointing-finger loop between them.
 * init builds the mask pictures first and the finger second, since the finger starts at the piece
 * hole, then schedules a redraw that paints the dimness and cuts both holes into an offscreen
 * picture. The touch test reads the same piece hole, so the visible opening and the area that lets
 * touches through move together. resetRender lays everything out from the piece's tray slot and
 * saves the circle's position, which playNoviceAction uses as the start and end of its loop, so
 * layout comes before playing.
 */
#include "GuideLayer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "MapHandle.h"
#include "P001.h"
#include "PUtils.h"
#include "PuzzleLayer.h"
#include "TiledMap.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/TargetedAction.h"
#include "engine/base/Log.h"
#include "engine/drawables/LayerColor.h"
#include "engine/drawables/RenderTexture.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "zt/ZTSprite.h"
#include "zt/ZTTouchEvent.h"
#include "zt/ZTUtils.h"

using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace {

constexpr const char* kLogTag = "ZTUtils";

// The finger loop, in seconds.
constexpr float kPressTime = 0.6f;
// Finger and circle share this pressed scale: the finger shrinks from 0.8 to 0.7 while the circle
// grows from 0.01 to 0.7.
constexpr float kPressScale = 0.7f;
constexpr float kAfterPress = 0.5f;
constexpr float kGlowFadeTime = 0.2f;
constexpr float kMoveToTargetTime = 0.8f;
constexpr float kAfterMove = 0.4f;
constexpr float kLiftTime = 0.6f;
constexpr float kAfterLift = 1.0f;
constexpr float kMoveBackTime = 0.5f;
constexpr float kCircleRestScale = 0.01f;
constexpr float kFingerRestScale = 0.8f;
constexpr float kStageTwoTurn = 90.0f;

ZTSprite* picture(const char* file) {
    ZTSprite* sprite = ZTSprite::create(file);
    if (sprite == nullptr) {
        ENGINE_LOGD(kLogTag, "%s: %s", "GuideLayer", (std::string("no picture ") + file).c_str());
    }
    return sprite;
}

// Scales of both towards `to`, at once (the loop goes on meanwhile).
engine::CallFunc* startScaling(Node* a, float scaleA, Node* b, float scaleB, float time) {
    // This step takes no time itself, so the sequence moves on while both nodes scale in actions
    // of their own. Stopping the loop does not stop those, hence the separate tag.
    return engine::CallFunc::create([a, scaleA, b, scaleB, time] {
        for (auto [node, scale] : {std::pair<Node*, float>(a, scaleA), {b, scaleB}}) {
            engine::Action* action = engine::ScaleTo::create(time, scale);
            action->setTag(GuideLayer::kNoviceScaleTag);
            node->runAction(action);
        }
    });
}

}  // namespace

GuideLayer* GuideLayer::create(PuzzleLayer* piece, const Vec2& targetWorld) {
    return engine::create<GuideLayer>(piece, targetWorld);
}

GuideLayer::~GuideLayer() {
    if (finger_ != nullptr) {
        finger_->followNode(nullptr);
    }
    // onExit normally drops the listener; this covers a layer destroyed while still holding one,
    // because the callback captures this.
    if (themeListener_ != nullptr) {
        getEventDispatcher()->removeEventListener(themeListener_);
    }
}

bool GuideLayer::init(PuzzleLayer* piece, const Vec2& targetWorld) {
    if (piece == nullptr) {
        ENGINE_LOGD(kLogTag, "%s: %s", "GuideLayer::init", "no piece to show");
        return false;
    }
    if (!ZTLayer::init()) {
        return false;
    }
    piece_ = piece;
    targetPosition_ = targetWorld;
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    noClickMoveEffect();
    setContentSize(engine::Size(kLayerWidth, kLayerHeight));
    setClickAble(true);
    setTouchSwallowsTouches(true);
    setCustomizeTouchRect(Rect(0, 0, kLayerWidth, kLayerHeight), true);
    initMask();
    initFinger();
    // Later code leans on this check: playNoviceAction tests only touchCircle_ before it uses the
    // finger and the glow.
    if (renderTexture_ == nullptr || pieceHole_ == nullptr || targetHole_ == nullptr ||
        finger_ == nullptr || touchCircle_ == nullptr || targetGlow_ == nullptr) {
        return false;
    }
    schedule([this](float) { renderCircle(); }, "renderCircle");
    return true;
}

void GuideLayer::initMask() {
    const Vec2 centre(kLayerWidth / 2, kLayerHeight / 2);
    darkLayer_ = engine::LayerColor::create(engine::Color4B(0, 0, 0, kDarkOpacity), kLayerWidth,
                                            kLayerHeight);
    darkLayer_->setIgnoreAnchorPointForPosition(false);
    darkLayer_->setAnchorPoint(Vec2(0.5f, 0.5f));
    darkLayer_->setPosition(centre);
    // Hidden except inside visitNode, so the scene's own drawing skips it and it reaches the
    // screen only through the offscreen picture. The two holes work the same way.
    darkLayer_->setVisible(false);
    // Writes the dimness as it is; the holes then scale it down by their alpha.
    darkLayer_->setBlendFunc(engine::BlendFunc::DISABLE);
    addChild(darkLayer_);

    if (!fitRenderTexture()) {
        return;
    }

    // Adds nothing of the hole's own colour and keeps (1 - alpha) of what is already there: over a
    // dimness of 150, alpha 255 leaves 0 and half alpha leaves about 75, which gives soft edges.
    const engine::BlendFunc cut{engine::blend::ZERO, engine::blend::ONE_MINUS_SRC_ALPHA};
    pieceHole_ = picture(kPieceHoleFile);
    if (pieceHole_ != nullptr) {
        pieceHole_->setAnchorPoint(Vec2(0.5f, 0));
        pieceHole_->setVisible(false);
        pieceHole_->setBlendFunc(cut);
        addChild(pieceHole_);
        // create runs this before the guide has a parent, so the place and scale are provisional;
        // resetRender works them out again in the real layout and for the current theme.
        placeInWorld(pieceHole_, piece_->getPositionWorld() - Vec2(0, kDayHoleDrop));
        pieceHole_->setScale(scaleRelativeTo(piece_.get()).x);
    }
    targetHole_ = picture(kTargetHoleFile);
    if (targetHole_ != nullptr) {
        targetHole_->setVisible(false);
        targetHole_->setBlendFunc(cut);
        targetHole_->setRotation(targetRotation());
        addChild(targetHole_);
        placeInWorld(targetHole_, targetPosition_);
    }
    renderCircle();
}

void GuideLayer::renderCircle() {
    if (!fitRenderTexture()) {
        return;
    }
    alignRenderTexture();
    renderTexture_->beginWithClear(0, 0, 0, 0);
    // The dimness must be drawn first, because the holes only reduce what the picture already
    // contains.
    visitNode(darkLayer_);
    visitNode(pieceHole_);
    visitNode(targetHole_);
    renderTexture_->end();
}

void GuideLayer::visitNode(Node* node) {
    if (node == nullptr || renderTexture_ == nullptr) {
        return;
    }
    node->setVisible(true);
    renderTexture_->visitNode(node);
    node->setVisible(false);
}

void GuideLayer::initFinger() {
    finger_ = picture(kFingerFile);
    touchCircle_ = picture(kTouchCircleFile);
    targetGlow_ = picture(kTargetGlowFile);
    if (finger_ == nullptr || touchCircle_ == nullptr || targetGlow_ == nullptr) {
        return;
    }
    addChild(finger_, kFingerZOrder);
    finger_->setPosition(pieceHole_ != nullptr ? pieceHole_->getPosition() : Vec2::ZERO);
    finger_->setVisible(false);
    addChild(touchCircle_, kTouchCircleZOrder);
    touchCircle_->setScale(kCircleRestScale);
    // The loop moves only the circle; following it carries the finger along at a fixed offset.
    finger_->followNode(touchCircle_, Vec2(kFingerOffsetX, kFingerOffsetY));
    addChild(targetGlow_, kTargetGlowZOrder);
    placeInWorld(targetGlow_, targetPosition_);
    targetGlow_->setOpacity(0);
    targetGlow_->setRotation(targetRotation());
}

bool GuideLayer::doEventTouchAble(Node*, ZTTouchEvent* event) {
    if (event == nullptr || event->touch == nullptr || pieceHole_ == nullptr) {
        return true;
    }
    // True keeps the touch here, false lets it fall through to the piece. The test uses the hole's
    // bounding rectangle, so its transparent corners count as open too.
    return !getPieceHoleRectInWorld().containsPoint(event->touch->getLocation());
}

void GuideLayer::playNoviceAction() {
    if (touchCircle_ == nullptr) {
        return;
    }
    // The loop and the scalings it started are separate actions, so both kinds are stopped; a
    // leftover scaling would fight the rest scales set below.
    touchCircle_->stopActionByTag(kNoviceActionTag);
    touchCircle_->stopAllActionsByTag(kNoviceScaleTag);
    finger_->stopAllActionsByTag(kNoviceScaleTag);
    targetGlow_->stopAllActions();
    targetGlow_->setOpacity(0);

    touchCircle_->setScale(kCircleRestScale);
    touchCircle_->setPosition(touchCircle_->getSavedPosition());
    finger_->setScale(kFingerRestScale);
    touchCircle_->setVisible(true);
    finger_->setVisible(true);

    // MoveTo works in the parent's space, so the world target is converted. Both ends of the path
    // are read once, when the loop is built.
    Vec2 target = touchCircle_->getParent()->convertToNodeSpace(targetPosition_);
    // One round takes 3.6 seconds: 0.5 + 0.2 + 0.8 + 0.2 + 0.4 + 1.0 + 0.5, as the scaling steps
    // add nothing. The 0.6 second press therefore still runs for the first 0.1 of the glow's
    // fade-in, while the lift ends well within its 1.0 second wait.
    auto* loop = engine::RepeatForever::create(engine::Sequence::create(
        startScaling(finger_, kPressScale, touchCircle_, kPressScale, kPressTime),
        engine::DelayTime::create(kAfterPress),
        engine::TargetedAction::create(targetGlow_, engine::FadeIn::create(kGlowFadeTime)),
        engine::MoveTo::create(kMoveToTargetTime, target),
        engine::TargetedAction::create(targetGlow_, engine::FadeOut::create(kGlowFadeTime)),
        engine::DelayTime::create(kAfterMove),
        startScaling(touchCircle_, kCircleRestScale, finger_, kFingerRestScale, kLiftTime),
        engine::DelayTime::create(kAfterLift),
        engine::MoveTo::create(kMoveBackTime, touchCircle_->getSavedPosition())));
    loop->setTag(kNoviceActionTag);
    touchCircle_->runAction(loop);
}

void GuideLayer::resetRender() {
    PuzzleLayer* piece = piece_.get();
    // The piece goes first, since the hole and the circle below are placed from its new position.
    piece->setPositionWorld(trayPointOfPiece());
    piece->saveCurrentPosition();

    if (pieceHole_ != nullptr) {
        Vec2 hole = piece->getPositionWorld();
        // For a piece at y 200 the hole lands at 197 by day, at 205 at night during stage 1, and
        // at 200 at night once stage 1 is done.
        if (PUtils::getGameTheme() == static_cast<int>(GameTheme::Day)) {
            hole.y -= kDayHoleDrop;
        } else if (!PUtils::isNoviceCompleted(1)) {
            hole.y += kNightHoleRise;
        }
        placeInWorld(pieceHole_, hole);
        pieceHole_->setScale(scaleRelativeTo(piece).x);
    }
    if (touchCircle_ != nullptr) {
        placeInWorld(touchCircle_, pieceCentreInWorld());
        // This saved position is where playNoviceAction starts the circle and where each round
        // returns it.
        touchCircle_->saveCurrentProperties();
    }
    // The target pictures are drawn for the board: they take its scale.
    const Vec2 boardScale = MapHandle::getInstance()->getTiledMap() != nullptr
                                ? scaleRelativeTo(MapHandle::getInstance()->getTiledMap())
                                : Vec2(1, 1);
    for (ZTSprite* sprite : {targetGlow_, targetHole_}) {
        if (sprite != nullptr) {
            placeInWorld(sprite, targetPosition_);
            sprite->setScale(boardScale.x, boardScale.y);
        }
    }
    // Redraws at once, so the holes do not lag behind the moved piece until the scheduled redraw.
    renderCircle();
}

void GuideLayer::onBlockLayerTouchAble() {
    if (touchCircle_ != nullptr) {
        // The loop keeps running unseen; playNoviceAction makes both visible again.
        touchCircle_->setVisible(false);
        finger_->setVisible(false);
    }
}

void GuideLayer::onBlockLayerMoveBack() {
    if (touchCircle_ != nullptr) {
        touchCircle_->setScale(kCircleRestScale);
    }
    // Rebuilds the loop from its start instead of resuming it halfway through a drag.
    playNoviceAction();
}

void GuideLayer::onEnter() {
    ZTLayer::onEnter();
    // onExit clears the pointer, so entering again registers afresh, and the check prevents a
    // second registration.
    if (themeListener_ == nullptr) {
        themeListener_ = getEventDispatcher()->addCustomEventListener(
            kThemeResetEvent, [this](engine::EventCustom*) { resetRender(); });
    }
}

void GuideLayer::onExit() {
    if (themeListener_ != nullptr) {
        getEventDispatcher()->removeEventListener(themeListener_);
        themeListener_.reset();
    }
    ZTLayer::onExit();
}

Rect GuideLayer::getPieceHoleRectInWorld() const {
    if (pieceHole_ == nullptr) {
        return Rect::ZERO;
    }
    // The bounding box is in the guide's own space, so the guide's transform takes it to world
    // space.
    return getNodeToWorldTransform().transformRect(pieceHole_->getBoundingBox());
}

// ---- Helpers ---------------------------------------------------------------------------------

Vec2 GuideLayer::trayPointOfPiece() const {
    for (Node* n = piece_->getParent(); n != nullptr; n = n->getParent()) {
        if (auto* play = dynamic_cast<P001*>(n)) {
            return play->getPointFromIndex(piece_->getLayerIndex());
        }
    }
    // Outside a play scene the piece stands where it was put.
    return piece_->getPositionWorld();
}

Vec2 GuideLayer::pieceCentreInWorld() const {
    PuzzleLayer* piece = piece_.get();
    const float parentScale =
        piece->getParent() != nullptr ? ZTUtils::getNodeToWorldScale(piece->getParent()).y : 1.0f;
    // A height of 300 at scale 0.5 under a parent scale of 0.8 raises the point by 150 * 0.5 * 0.8
    // = 60.
    return piece->getPositionWorld() +
           Vec2(0, piece->getContentSize().height / 2 * piece->getScaleY() * parentScale);
}

float GuideLayer::targetRotation() const {
    // Read only while the pictures are built, so a guide keeps the turn it was made with.
    return PUtils::isNoviceCompleted(1) ? kStageTwoTurn : 0.0f;
}

float GuideLayer::maskPixelsPerPoint() {
    const engine::Director* director = engine::Director::getInstance();
    const float frame = std::max(director->getScaleX(), director->getScaleY());
    // A NaN scale would pass straight through the clamp and spoil the picture size.
    if (!std::isfinite(frame)) {
        return 1;
    }
    return std::clamp(frame, kMinMaskPixelsPerPoint, 1.0f);
}

bool GuideLayer::fitRenderTexture() {
    const float density = maskPixelsPerPoint();
    // Past the screen's edges the picture would never reach a pixel.
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    auto cover = [](float shown, float most) {
        return shown > 0 ? std::min(most, shown + 2 * kMaskMargin) : most;
    };
    // Rounded up so the picture never falls short: 1080 visible points at density 0.5 give (1080 +
    // 4) * 0.5 = 542 pixels. A visible size of zero falls back to the full limit.
    const int wide = static_cast<int>(
        std::ceil(cover(visible.width, static_cast<float>(kRenderWidth)) * density));
    const int high = static_cast<int>(
        std::ceil(cover(visible.height, static_cast<float>(kRenderHeight)) * density));
    // Runs on each redraw, so an unchanged screen must reuse the picture instead of allocating
    // another.
    if (renderTexture_ != nullptr && renderTexture_->getPixelsPerPoint() == density &&
        renderTexture_->getPixelsWide() == wide && renderTexture_->getPixelsHigh() == high) {
        return true;
    }
    engine::RenderTexture* texture = engine::RenderTexture::create(wide, high);
    if (texture == nullptr) {
        ENGINE_LOGD(kLogTag, "%s: %s", "GuideLayer", "no spotlight picture");
        // On failure an older picture of the wrong size stays in use, and the next redraw tries
        // again.
        return renderTexture_ != nullptr;
    }
    texture->setPixelsPerPoint(density);
    if (renderTexture_ != nullptr) {
        renderTexture_->removeFromParent();
    }
    renderTexture_ = texture;
    addChild(renderTexture_);
    return true;
}

void GuideLayer::alignRenderTexture() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const Vec2 scale = ZTUtils::getNodeToWorldScale(this);
    renderTexture_->setPosition(convertToNodeSpace(Vec2(win.width / 2, win.height / 2)));
    // Cancels the scale inherited from the parents: a guide shown at 0.8 gives the picture 1.25. A
    // zero scale cannot be inverted, so 1 stands in.
    renderTexture_->setScale(scale.x != 0 ? 1 / scale.x : 1, scale.y != 0 ? 1 / scale.y : 1);
}

void GuideLayer::placeInWorld(Node* node, const Vec2& world) {
    // Correct only for direct children of the guide, because the result is in the guide's space.
    node->setPosition(convertToNodeSpace(world));
}

Vec2 GuideLayer::scaleRelativeTo(Node* node) const {
    const Vec2 mine = ZTUtils::getNodeToWorldScale(this);
    const Vec2 theirs = ZTUtils::getNodeToWorldScale(node);
    // The scale a child of the guide needs to match the node on screen: 0.6 against the guide's
    // 0.8 gives 0.75.
    return Vec2(mine.x != 0 ? theirs.x / mine.x : theirs.x,
                mine.y != 0 ? theirs.y / mine.y : theirs.y);
}
