#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "zt/ZTTouchEvent.h"

namespace engine {
class Event;
class EventListenerCustom;
class EventListenerTouchAllAtOnce;
class EventListenerTouchOneByOne;
class Node;
class Touch;
}  // namespace engine

// The mixin every framework node carries beside its engine node class (ZTSprite, ZTLayer, ...).
// It turns raw touches into clicks, double clicks, drags and two-finger zoom/rotate, gives the
// node a press look, keeps a saved copy of the node's state, runs small action recipes, follows
// another node and clones nodes. It is not a node itself: nodeInstance() is the node it is mixed
// into.
class ZTBase {
public:
    using TouchAbleCallback = std::function<bool(engine::Node*, ZTTouchEvent*)>;
    using WillMoveToCallback = std::function<bool(engine::Node*, ZTTouchEvent*)>;
    using SelectedCallback = std::function<void(engine::Node*, bool)>;
    using TouchCallback = std::function<void(engine::Node*, ZTTouchEvent*)>;

    // nodeZTInstanceType answers.
    static constexpr int kInstanceNone = 0;
    static constexpr int kInstanceSprite = 1;
    static constexpr int kInstanceLayer = 2;
    static constexpr int kInstanceSkeleton = 3;
    static constexpr int kInstanceSprite3D = 4;

    // Moves smaller than this (points, per axis, from the begin) still count as a click.
    static constexpr float kClickZone = 15.0f;
    // A step along one axis larger than this decides the drag direction.
    static constexpr float kDirectionStep = 20.0f;
    static constexpr int64_t kDefaultDoubleClickSpeedMs = 250;
    // cloneToNode: keep the cloned node's own local z-order.
    static constexpr int kSameZOrder = -99999;
    // The host's "a full-screen advertisement started" event: every node lets go of its touch.
    static constexpr const char* kInterruptEventName = "_qnGetFreeStartedZTBase";

    // Id of the touch that drives some framework node now, -1 for none. One finger at a time.
    static int globalMovingTouchId;

    ZTBase();
    ZTBase(const ZTBase&) = delete;
    ZTBase& operator=(const ZTBase&) = delete;

    // The mixin of a node, or null when the node carries none.
    static ZTBase* convertToZTBase(engine::Node* node);
    // 0 none, 1 ZTSprite (or derived), 2 ZTLayer, 3 skeleton node, 4 3D sprite.
    static int nodeZTInstanceType(engine::Node* node);
    engine::Node* nodeInstance() const;
    int getZTInstanceType() const;

    // ---- Event operations (override to take input without callbacks) ----------------------
    virtual bool doEventTouchAble(engine::Node* node, ZTTouchEvent* event);
    virtual void doEventClick(engine::Node* node, ZTTouchEvent* event);
    virtual void doEventDblClick(engine::Node* node, ZTTouchEvent* event);
    virtual bool doEventWillMoveTo(engine::Node* node, ZTTouchEvent* event);
    virtual void doEventMoving(engine::Node* node, ZTTouchEvent* event);
    virtual void doEventMoveEnded(engine::Node* node, ZTTouchEvent* event);
    virtual void doEventSelected(engine::Node* node, bool selected);
    virtual void doEventTouchEnded(engine::Node* node, ZTTouchEvent* event);
    virtual void doEventTouchCancelled(engine::Node* node, ZTTouchEvent* event);
    // Node classes call these first thing in their onEnter / onExit.
    virtual void doOnEnter();
    virtual void doOnExit();
    virtual ~ZTBase();

    // ---- Touch settings ---------------------------------------------------------------------
    virtual int64_t getDoubleClickSpeed() const { return doubleClickSpeed_; }
    virtual void setDoubleClickSpeed(int64_t ms) { doubleClickSpeed_ = ms; }
    virtual bool getClickEffect() const { return clickEffect_; }
    virtual void setClickEffect(bool on) { clickEffect_ = on; }
    virtual bool getHorizontalMove() const { return horizontalMove_; }
    virtual void setHorizontalMove(bool on) { horizontalMove_ = on; }
    virtual bool getVerticalMove() const { return verticalMove_; }
    virtual void setVerticalMove(bool on) { verticalMove_ = on; }
    virtual bool getMoveEffect() const { return moveEffect_; }
    virtual void setMoveEffect(bool on) { moveEffect_ = on; }
    // Where a dragged node's position may go (parent space); zero width and height = anywhere.
    virtual const engine::Rect& getMoveAbleRect() const { return moveAbleRect_; }
    virtual void setMoveAbleRect(const engine::Rect& rect) { moveAbleRect_ = rect; }
    virtual float getZoomMinScale() const { return zoomMinScale_; }
    virtual void setZoomMinScale(float scale) { zoomMinScale_ = scale; }
    virtual float getZoomMaxScale() const { return zoomMaxScale_; }
    virtual void setZoomMaxScale(float scale) { zoomMaxScale_ = scale; }
    virtual bool getEffectOpacityEnabled() const { return effectOpacityEnabled_; }
    virtual void setEffectOpacityEnabled(bool on) { effectOpacityEnabled_ = on; }
    virtual uint8_t getEffectOpacity() const { return effectOpacity_; }
    virtual void setEffectOpacity(uint8_t opacity) { effectOpacity_ = opacity; }
    virtual bool getEffectColorEnabled() const { return effectColorEnabled_; }
    virtual void setEffectColorEnabled(bool on) { effectColorEnabled_ = on; }
    virtual const engine::Color3B& getEffectColor() const { return effectColor_; }
    virtual void setEffectColor(const engine::Color3B& color) { effectColor_ = color; }
    // While one finger drives a framework node, other fingers start nothing on this node.
    virtual bool getTouchOneNodeOnce() const { return touchOneNodeOnce_; }
    virtual void setTouchOneNodeOnce(bool on) { touchOneNodeOnce_ = on; }

    // ---- Listeners and raw touches ----------------------------------------------------------
    virtual void autoAddTouchEventListener();
    virtual void addTouchEventListener(bool single, bool multi);
    virtual void removeTouchEventListener();
    virtual bool containsTouchLocation(engine::Touch* touch);
    virtual bool touchBegan(engine::Touch* touch, engine::Event* event);
    virtual void touchMoved(engine::Touch* touch, engine::Event* event);
    virtual void touchEnded(engine::Touch* touch, engine::Event* event);
    virtual void touchCancelled(engine::Touch* touch, engine::Event* event);
    virtual void touchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void touchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void touchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void touchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual int getAnimationActionTag() const { return animationActionTag_; }
    virtual void setAnimationActionTag(int tag) { animationActionTag_ = tag; }

    // ---- Textures and rectangles (each node class supplies them) ----------------------------
    virtual void loadSpriteTexture(bool async) = 0;
    virtual void unloadSpriteTexture() {}
    // Content size times the scale.
    virtual engine::Size getContentScaleSize();
    // The part that takes touches, in world space and in the node's own space.
    virtual engine::Rect getContentRectInWorld();
    virtual engine::Rect getContentRectInNode();

    // ---- Subtree colour, opacity and action recipes -----------------------------------------
    // Down the subtree, stopping below a node that cascades opacity itself.
    virtual void setOpacityAndChildren(uint8_t opacity);
    virtual void setColorAndChildren(const engine::Color3B& color);
    // Fades through the whole subtree; `depth` only limits how far down show / hide goes.
    virtual void runActionFadeIn(float t, float delay = 0, bool show = true, int depth = 0,
                                 bool stopOld = false);
    virtual void runActionFadeInCurrentOpacity(float t, float delay = 0, bool show = true,
                                               int depth = 0, bool stopOld = false);
    virtual void runActionFadeInSavedOpacity(float t, float delay = 0, bool show = true,
                                             int depth = 0, bool stopOld = false);
    virtual void runActionFadeOut(float t, float delay = 0, bool hide = true, int depth = 0,
                                  bool stopOld = false);
    // opacity -1 = the current one, -2 = the saved one (both start from 0).
    virtual void runActionFadeTo(float t, int opacity, float delay = 0, bool show = true,
                                 int depth = 0, bool stopOld = false);
    // Appears at position + offset and slides to where it was.
    virtual void runActionMoveIn(float t, const engine::Vec2& offset, float delay = 0);
    // Slides by offset, hides, and jumps back to where it was.
    virtual void runActionMoveOut(float t, const engine::Vec2& offset, float delay = 0);
    virtual void runActionMoveTo(float t, const engine::Vec2& position, float delay = 0);
    virtual void runActionDelayRemoveSelf(float delay);
    virtual void runActionDelay(float delay, const std::function<void()>& fn);
    virtual void runActionRepeat(float interval, unsigned times, const std::function<void()>& fn);
    virtual void runActionRepeatForever(float interval, const std::function<void()>& fn);

    // A copy of the node (with the touch set-up when withTouch, the children when cloneChildren).
    virtual ZTBase* clone(bool withTouch, bool cloneChildren) = 0;
    virtual void setEnabled(bool enabled, bool recursive = false);
    virtual bool isEnabled() const { return enabled_; }
    virtual void setGrayEnabled(bool on, bool recursive = false);
    virtual bool isGrayEnabled() const { return grayEnabled_; }
    // Texture swap for the press, selected and disabled looks. A suffix starting with "|" means
    // "load `text` as the file" (and, on removal, the normal file name).
    virtual void loadSpriteTextureAddSuffix(const char* suffix, const char* text, bool async) = 0;
    virtual void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) = 0;

    // ---- Enabling input ---------------------------------------------------------------------
    bool isClickAble() const { return clickAble_; }
    void setClickAble(bool able);
    bool isMoveAble() const { return moveAble_; }
    void setMoveAble(bool able);
    bool isZoomAble() const { return zoomAble_; }
    // Also makes the node click able; with pivot the anchor moves between the fingers.
    void setZoomAble(bool able, bool pivot = false);
    bool isRotateAble() const { return rotateAble_; }
    void setRotateAble(bool able, bool pivot = false);
    bool isPivotBetweenFingers() const { return pivotBetweenFingers_; }
    bool isTouchSwallowsTouches() const { return swallowsTouches_; }
    void setTouchSwallowsTouches(bool swallow);
    int getTouchPriority() const { return touchPriority_; }
    // 0 follows the scene graph. A node already registered by scene-graph order keeps it.
    void setTouchPriority(int priority);
    bool isRelativeMove() const { return relativeMove_; }
    // Relative: the node moves by each step of the finger. Absolute: begin position + offset.
    void setRelativeMove(bool relative) { relativeMove_ = relative; }
    bool isClick() const { return isClick_; }
    void setIsClick(bool click) { isClick_ = click; }
    bool isSelected() const { return isSelected_; }
    void setIsSelected(bool selected);
    // Touches are tested against `rect` (in the node's space, or in world space).
    void setCustomizeTouchRect(const engine::Rect& rect, bool inNodeSpace);
    const engine::Rect& getCustomizeTouchRect() const { return customizeTouchRect_; }
    bool isCustomizeTouchRect() const { return customRectOn_; }
    bool isCustomizeTouchRectInNodeSpace() const { return customRectInNodeSpace_; }
    void cancelCustomizeTouchRect() { customRectOn_ = false; }
    bool isAutoRegisterTouchEventListener() const { return autoRegister_; }
    void setAutoRegisterTouchEventListener(bool on, bool recursive = false);
    bool isInvisibleTouchAble() const { return invisibleTouchAble_; }
    // Take touches even while the node or an ancestor is hidden.
    void setInvisibleTouchAble(bool on) { invisibleTouchAble_ = on; }
    bool isTouching() const { return touching_; }
    int getTouchId() const { return touchId_; }
    bool isEndedByCode() const { return endedByCode_; }

    // The touch in progress ends now for this node: one frame later the end callbacks run once
    // (click, move end, touch end as the touch allows); the real end is ignored.
    void endThisTouch(engine::Touch* touch);
    // Drops the touch without any end callback.
    void cancelThisTouch(engine::Touch* touch);
    // Forgets the touch in progress (the node left the scene).
    void resetVariable();

    // ---- Callbacks --------------------------------------------------------------------------
    void setOnClick(const TouchCallback& fn);
    void setOnDoubleClick(const TouchCallback& fn);
    void setOnMoving(const TouchCallback& fn);
    void setOnMoveEnded(const TouchCallback& fn);
    void setOnWillMoveTo(const WillMoveToCallback& fn);
    void setOnTouchAble(const TouchAbleCallback& fn) { onTouchAble_ = fn; }
    void setOnTouchEnded(const TouchCallback& fn) { onTouchEnded_ = fn; }
    void setOnTouchCancelled(const TouchCallback& fn) { onTouchCancelled_ = fn; }
    void setOnSelected(const SelectedCallback& fn) { onSelected_ = fn; }
    const TouchCallback& getOnClick() const { return onClick_; }
    const TouchCallback& getOnDoubleClick() const { return onDoubleClick_; }
    const TouchCallback& getOnMoving() const { return onMoving_; }
    const TouchCallback& getOnMoveEnded() const { return onMoveEnded_; }
    const WillMoveToCallback& getOnWillMoveTo() const { return onWillMoveTo_; }
    const TouchAbleCallback& getOnTouchAble() const { return onTouchAble_; }
    const TouchCallback& getOnTouchEnded() const { return onTouchEnded_; }
    const TouchCallback& getOnTouchCancelled() const { return onTouchCancelled_; }
    const SelectedCallback& getOnSelected() const { return onSelected_; }

    // ---- Press effect -----------------------------------------------------------------------
    // The pressed (or selected) look on or off: suffix texture, effect colour, effect opacity.
    void setEffect(bool on);
    void noClickMoveEffect();
    void defaultClickMoveEffect();
    // The suffix texts are borrowed (use string literals); `text` is copied.
    void setSelectedSpriteSuffix(const char* suffix, const char* text = nullptr, bool flag = false);
    void setDisabledSpriteSuffix(const char* suffix, const char* text = nullptr);
    void setNormalFileName(const std::string& name) { normalFileName_ = name; }
    void setSelectedFileName(const std::string& name);
    void setDisabledFileName(const std::string& name);
    const char* getSelectedSuffix() const { return selectedSuffix_; }
    const std::string& getSelectedText() const { return selectedText_; }
    bool getSelectedFlag() const { return selectedFlag_; }
    const char* getDisabledSuffix() const { return disabledSuffix_; }
    const std::string& getDisabledText() const { return disabledText_; }
    const std::string& getNormalFileName() const { return normalFileName_; }

    // ---- User data --------------------------------------------------------------------------
    float getUserTag() const { return userTag_; }
    void setUserTag(float tag) { userTag_ = tag; }
    const std::string& getUserString() const { return userString_; }
    void setUserString(const std::string& text) { userString_ = text; }
    engine::Ref* getUserRef() const { return userRef_.get(); }
    // Retained.
    void setUserRef(engine::Ref* ref);

    // ---- Saved properties -------------------------------------------------------------------
    const engine::Vec2& getSavedPosition() const { return savedPosition_; }
    void setSavedPosition(const engine::Vec2& p) { savedPosition_ = p; }
    float getSavedScale() const { return savedScaleX_; }
    float getSavedScaleX() const { return savedScaleX_; }
    float getSavedScaleY() const { return savedScaleY_; }
    void setSavedScale(float s) { savedScaleX_ = savedScaleY_ = s; }
    void setSavedScaleX(float s) { savedScaleX_ = s; }
    void setSavedScaleY(float s) { savedScaleY_ = s; }
    int getSavedZOrder() const { return savedZOrder_; }
    void setSavedZOrder(int z) { savedZOrder_ = z; }
    int getSavedGlobalZOrder() const { return savedGlobalZOrder_; }
    void setSavedGlobalZOrder(int z) { savedGlobalZOrder_ = z; }
    float getSavedRotation() const { return savedRotation_; }
    void setSavedRotation(float r) { savedRotation_ = r; }
    bool getSavedEnabled() const { return savedEnabled_; }
    // With recursive, the direct framework children too (one level).
    void setSavedEnabled(bool value, bool recursive = false);
    bool getSavedVisible() const { return savedVisible_; }
    void setSavedVisible(bool v) { savedVisible_ = v; }
    uint8_t getSavedOpacity() const { return savedOpacity_; }
    void setSavedOpacity(uint8_t o) { savedOpacity_ = o; }

    void saveCurrentPosition();
    void saveCurrentScale();
    void saveCurrentZOrder();
    void saveCurrentGlobalZOrder();
    void saveCurrentRotation();
    void saveCurrentVisible();
    void saveCurrentOpacity();
    void saveCurrentEnabled(bool recursive = false);
    // Position, rotation, scale, z-order, global z-order, visible, enabled, opacity.
    void saveCurrentProperties();

    // t > 0 restores through an action of t seconds, else at once.
    void restoreSavedPosition(float t = 0);
    // Enabled set to enabledBefore, delay, move back in t, enabled set to enabledAfter, then fn.
    void restoreSavedPosition(float t, bool enabledBefore, bool enabledAfter, bool recursive,
                              float delay, const std::function<void()>& fn);
    void restoreSavedScale(float t = 0);
    void restoreSavedRotation(float t = 0);
    void restoreSavedOpacity(float t = 0);
    void restoreSavedZOrder();
    void restoreSavedGlobalZOrder();
    void restoreSavedVisible();
    void restoreSavedEnabled(bool recursive = false);

    // ---- Coordinates ------------------------------------------------------------------------
    engine::Vec2 getPositionWorld() const;
    void setPositionWorld(const engine::Vec2& p);
    engine::Vec2 getPositionInNode(engine::Node* n) const;
    engine::Vec2 getPositionFromNode(engine::Node* n) const;
    void setPositionFromNode(engine::Node* n);
    engine::Vec2 getScaleInNode(engine::Node* n) const;
    engine::Vec2 getScaleFromNode(engine::Node* n) const;
    float getRotationInNode(engine::Node* n) const;
    float getRotationFromNode(engine::Node* n) const;
    engine::Vec2 getRotationInNodeXY(engine::Node* n) const;
    engine::Vec2 getRotationFromNodeXY(engine::Node* n) const;

    // ---- Following --------------------------------------------------------------------------
    // Keeps this node on `node` (+ offset) every frame; null stops. The node is not retained:
    // stop following before it goes away.
    void followNode(engine::Node* node, const engine::Vec2& offset = engine::Vec2::ZERO,
                    bool followScale = false, bool followRotation = false);
    engine::Node* getFollowingNode() const { return followingNode_; }
    const engine::Vec2& getFollowOffset() const { return followOffset_; }

    // ---- Cloning ----------------------------------------------------------------------------
    // A clone that looks the same inside `target`, added there at zOrder (kSameZOrder = ours).
    ZTBase* cloneToNode(engine::Node* target, int zOrder, bool withTouch, bool cloneChildren);
    // Framework children always; plain sprites, colour and gradient layers and nine-slice sprites
    // too when cloneChildren.
    static void cloneSubNodes(engine::Node* src, engine::Node* dst, bool withTouch,
                              bool cloneChildren);
    static void copyProperties(ZTBase* src, ZTBase* dst, bool withTouch);
    // An autoreleased plain node with owner as parent that cascades colour and opacity, brought
    // up to owner's look and entered when owner is running; owner holds and draws it.
    static engine::Node* makeProtectedNode(engine::Node* owner);

protected:
    // What nodeZTInstanceType answers for classes it does not know (skeleton nodes say 3).
    virtual int ztClassType() const { return kInstanceNone; }

    // Followed node's frame step.
    void followUpdate(float dt);
    ZTTouchEvent makeEvent(engine::Touch* touch, const engine::Vec2& world,
                           const engine::Vec2& inParent);
    bool hasPressLook(bool forClick) const;
    // Direction flags and turn anchor from one step of the finger (world points).
    void updateDirection(const engine::Vec2& step);
    // Where a drag puts the node: relative or absolute, enabled axes only, within the limits.
    engine::Vec2 dragTarget(const engine::Vec2& inParent) const;
    engine::Vec2 toParentSpace(const engine::Vec2& world) const;
    void releaseTouchState();
    void onInterrupted();

private:
    mutable engine::Node* nodeCache_ = nullptr;  // what nodeInstance() found
    uint32_t touchSerial_ = 0;                   // counts claimed begins
    int64_t lastClickTime_ = 0;
    double previousFingerDistance_ = 0;
    double previousFingerAngle_ = 0;
    bool clickAble_ = false;
    bool moveAble_ = false;
    bool zoomAble_ = false;
    bool rotateAble_ = false;
    bool pivotBetweenFingers_ = false;
    bool swallowsTouches_ = true;
    int32_t touchPriority_ = 0;
    bool endedByCode_ = false;
    engine::Vec2 beginNodePosition_;
    engine::Vec2 beginLocationInParent_;
    engine::Vec2 beginLocationInWorld_;
    engine::Vec2 lastLocationInParent_;
    engine::Vec2 lastLocationInWorld_;
    engine::Vec2 turnAnchor_;
    engine::Vec2 largestOffset_;
    bool relativeMove_ = true;
    int64_t beginTime_ = 0;
    bool horizontalDirection_ = false;
    bool verticalDirection_ = false;
    bool firstMovePending_ = false;
    int32_t touchId_ = -1;
    int32_t firstTouchId_ = -1;
    int32_t secondTouchId_ = -1;
    bool touching_ = false;
    bool twoFingerStarted_ = false;
    bool twoFingerActive_ = false;
    bool isClick_ = false;
    bool isSelected_ = false;
    bool customRectOn_ = false;
    bool customRectInNodeSpace_ = false;
    engine::Rect customizeTouchRect_;
    bool enabled_ = true;
    bool invisibleTouchAble_ = false;
    bool grayEnabled_ = false;
    const char* selectedSuffix_ = nullptr;
    std::string selectedText_;
    bool selectedFlag_ = false;
    std::string normalFileName_;
    const char* disabledSuffix_ = nullptr;
    std::string disabledText_;
    float userTag_ = -1.0f;
    std::string userString_;
    engine::RefPtr<engine::Ref> userRef_;
    engine::Vec2 savedPosition_;
    float savedScaleX_ = 1.0f;
    float savedScaleY_ = 1.0f;
    int32_t savedZOrder_ = 0;
    int32_t savedGlobalZOrder_ = 0;
    float savedRotation_ = 0;
    bool savedEnabled_ = true;
    bool savedVisible_ = true;
    uint8_t savedOpacity_ = 255;
    engine::Node* followingNode_ = nullptr;
    engine::Vec2 followOffset_;
    bool followScale_ = false;
    bool followRotation_ = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> oneByOneListener_;
    engine::RefPtr<engine::EventListenerTouchAllAtOnce> allAtOnceListener_;
    engine::RefPtr<engine::EventListenerCustom> interruptionListener_;
    bool autoRegister_ = true;
    TouchCallback onClick_;
    TouchCallback onDoubleClick_;
    TouchCallback onMoveEnded_;
    TouchCallback onMoving_;
    TouchAbleCallback onTouchAble_;
    SelectedCallback onSelected_;
    TouchCallback onTouchEnded_;
    WillMoveToCallback onWillMoveTo_;
    TouchCallback onTouchCancelled_;
    int64_t doubleClickSpeed_ = kDefaultDoubleClickSpeedMs;
    bool clickEffect_ = true;
    bool horizontalMove_ = true;
    bool verticalMove_ = true;
    bool moveEffect_ = true;
    engine::Rect moveAbleRect_;
    float zoomMinScale_ = 0.5f;
    float zoomMaxScale_ = 2.0f;
    bool effectOpacityEnabled_ = true;
    uint8_t effectOpacity_ = 200;
    bool effectColorEnabled_ = true;
    engine::Color3B effectColor_;
    bool touchOneNodeOnce_ = true;
    int32_t animationActionTag_ = 0;
};
