#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scheduler.h"

namespace engine {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Touch;

// Tag of a node that has none.
constexpr int kNodeInvalidTag = -1;

// The scene-graph node. Coordinates are design points, y up, origin bottom-left. Rotation is in
// degrees, clockwise. Children draw in order of local z-order, then order of arrival (the later
// added, or re-ordered, on top); those with negative z draw before their parent.
class Node : public Ref {
public:
    // Flags handed down through visit().
    static constexpr uint32_t FLAGS_TRANSFORM_DIRTY = 1u << 0;
    static constexpr uint32_t FLAGS_CONTENT_SIZE_DIRTY = 1u << 1;
    static constexpr uint32_t FLAGS_DIRTY_MASK = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY;

    static Node* create();
    // Nodes alive in the process (made and not yet destroyed): a soak watches it for leaks.
    static size_t getLiveCount();
    virtual bool init();

    // --- hierarchy ---
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    // Sorts children by local z-order, then order of arrival. visit() does it when needed.
    virtual void sortAllChildren();

    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    template <typename T>
    T getChildByName(const std::string& name) const {
        return dynamic_cast<T>(getChildByName(name));
    }
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    virtual void setParent(Node* parent) { parent_ = parent; }
    // The scene this node is in, or null.
    Scene* getScene() const;

    // --- identity ---
    virtual int getTag() const { return tag_; }
    virtual void setTag(int tag) { tag_ = tag; }
    virtual const std::string& getName() const { return name_; }
    virtual void setName(const std::string& name) { name_ = name; }
    virtual void* getUserData() const { return userData_; }
    virtual void setUserData(void* data) { userData_ = data; }
    virtual Ref* getUserObject() const { return userObject_; }
    // Retained.
    virtual void setUserObject(Ref* object);

    // --- ordering ---
    virtual void setLocalZOrder(int z);
    virtual int getLocalZOrder() const { return localZOrder_; }
    // Drawing (and touch) order across the whole scene: lower first; 0 follows the scene graph.
    virtual void setGlobalZOrder(float z);
    virtual float getGlobalZOrder() const { return globalZOrder_; }
    virtual void setOrderOfArrival(uint32_t order) { orderOfArrival_ = order; }
    virtual uint32_t getOrderOfArrival() const { return orderOfArrival_; }

    // --- geometry ---
    virtual void setPosition(const Vec2& position);
    virtual void setPosition(float x, float y);
    virtual const Vec2& getPosition() const { return position_; }
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual void setPositionY(float y);
    virtual float getPositionX() const { return position_.x; }
    virtual float getPositionY() const { return position_.y; }

    // Normalised: (0,0) bottom-left, (1,1) top-right of the content.
    virtual void setAnchorPoint(const Vec2& anchor);
    virtual const Vec2& getAnchorPoint() const { return anchorPoint_; }
    virtual const Vec2& getAnchorPointInPoints() const { return anchorPointInPoints_; }
    // When set, position places the bottom-left corner; scale and rotation still pivot on the
    // anchor (scenes and layers work this way).
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }

    virtual void setContentSize(const Size& size);
    virtual const Size& getContentSize() const { return contentSize_; }

    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The x scale; meaningful when both are equal.
    virtual float getScale() const { return scaleX_; }
    virtual float getScaleX() const { return scaleX_; }
    virtual float getScaleY() const { return scaleY_; }

    virtual void setRotation(float degrees);
    // The x rotation; meaningful when both are equal.
    virtual float getRotation() const { return rotationX_; }
    // Rotating the axes separately skews the node (editor timelines use this).
    virtual void setRotationSkewX(float degrees);
    virtual void setRotationSkewY(float degrees);
    virtual float getRotationSkewX() const { return rotationX_; }
    virtual float getRotationSkewY() const { return rotationY_; }

    // Shear angles in degrees: skew x tilts the vertical edges (the top moves right for a
    // positive angle), skew y the horizontal ones (the right side moves up).
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    virtual float getSkewX() const { return skewX_; }
    virtual float getSkewY() const { return skewY_; }

    // Content rectangle in the parent's space (axis-aligned bounds of the transformed content).
    virtual Rect getBoundingBox() const;

    // --- transforms and conversions ---
    virtual const Mat4& getNodeToParentTransform() const;
    virtual Mat4 getParentToNodeTransform() const;
    virtual Mat4 getNodeToWorldTransform() const;
    virtual Mat4 getWorldToNodeTransform() const;
    // The transform used at the last visit (parent's model-view times this node's).
    const Mat4& getModelViewTransform() const { return modelViewTransform_; }

    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Relative to the anchor point instead of the bottom-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    // --- visibility and colour ---
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return visible_; }

    virtual void setOpacity(uint8_t opacity);
    virtual uint8_t getOpacity() const { return realOpacity_; }
    virtual uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    // With cascading on, children show their own opacity times this node's displayed opacity.
    virtual void setCascadeOpacityEnabled(bool enabled);
    virtual bool isCascadeOpacityEnabled() const { return cascadeOpacityEnabled_; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    // Pushes this node's displayed opacity into the children (cascading switched on).
    virtual void updateCascadeOpacity();
    // Children show their own opacity again (cascading switched off).
    virtual void disableCascadeOpacity();

    virtual void setColor(const Color3B& color);
    virtual const Color3B& getColor() const { return realColor_; }
    virtual const Color3B& getDisplayedColor() const { return displayedColor_; }
    virtual void setCascadeColorEnabled(bool enabled);
    virtual bool isCascadeColorEnabled() const { return cascadeColorEnabled_; }
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual void updateCascadeColor();
    virtual void disableCascadeColor();
    // Drawables that premultiply alpha want colour scaled by opacity.
    virtual void setOpacityModifyRGB(bool) {}
    virtual bool isOpacityModifyRGB() const { return false; }

    // --- lifecycle ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and timers of this node and its children (on removal with cleanup).
    virtual void cleanup();
    virtual bool isRunning() const { return running_; }

    // --- scheduling (through the director's scheduler) ---
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);
    void schedule(const SchedulerFunc& callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void schedule(const SchedulerFunc& callback, float interval, const std::string& key);
    // Every frame.
    void schedule(const SchedulerFunc& callback, const std::string& key);
    void scheduleOnce(const SchedulerFunc& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Holds timers, update, actions and event listeners of this node (not of its children).
    virtual void pause();
    virtual void resume();

    // --- actions (through the director's action manager) ---
    virtual Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- drawing ---
    // Visits children with negative z, draws itself, then visits the rest. Skips invisible nodes.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);

    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actionManager_; }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }

protected:
    friend class engine::Creator;
    Node();
    ~Node() override;

    // Combines the parent's flags with this node's dirty state and refreshes the model-view.
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    void markTransformDirty();
    // Called after the displayed colour or opacity changed (drawables refresh their vertices).
    virtual void updateColor() {}

    std::vector<Node*> children_;
    Node* parent_ = nullptr;

private:
    void insertChild(Node* child, int localZOrder);
    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name,
                        bool setTag);
    void detachChild(Node* child, size_t index, bool cleanup);

    int tag_ = kNodeInvalidTag;
    std::string name_;
    void* userData_ = nullptr;
    Ref* userObject_ = nullptr;

    int localZOrder_ = 0;
    float globalZOrder_ = 0;
    uint32_t orderOfArrival_ = 0;
    bool reorderChildDirty_ = false;

    Vec2 position_;
    Vec2 anchorPoint_;
    Vec2 anchorPointInPoints_;
    bool ignoreAnchorPointForPosition_ = false;
    Size contentSize_;
    bool contentSizeDirty_ = true;
    float scaleX_ = 1;
    float scaleY_ = 1;
    float rotationX_ = 0;
    float rotationY_ = 0;
    float skewX_ = 0;
    float skewY_ = 0;

    mutable Mat4 transform_;
    mutable bool transformDirty_ = true;
    bool transformUpdated_ = true;
    Mat4 modelViewTransform_;

    bool visible_ = true;
    uint8_t realOpacity_ = 255;
    uint8_t displayedOpacity_ = 255;
    bool cascadeOpacityEnabled_ = false;
    Color3B realColor_ = Color3B::WHITE;
    Color3B displayedColor_ = Color3B::WHITE;
    bool cascadeColorEnabled_ = false;

    bool running_ = false;

    Scheduler* scheduler_;
    ActionManager* actionManager_;
    EventDispatcher* eventDispatcher_;
};

}  // namespace engine
