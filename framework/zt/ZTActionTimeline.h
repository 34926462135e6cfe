#pragma once

#include <string>

#include <rapidjson/document.h>

#include "engine/actions/TimelineAction.h"
#include "engine/base/Geometry.h"

namespace engine {
class Node;
}

// The scene timeline of a second-format scene file: the engine's keyframe player plus reading
// from the file, binding by the framework's animation action tags and editing of position
// keyframes. Scene layers never run the timeline they read; every play runs a clone.
// The readers take the parsed scene tree (the scene reader's Json is a rapidjson value).
class ZTActionTimeline : public engine::TimelineAction {
public:
    // Tag of scene timelines and of every clone a scene layer runs.
    static constexpr int kActionTag = 32019;

    static ZTActionTimeline* create();
    // Null when the content object has no animation ("Duration" below 1). Autoreleased.
    static ZTActionTimeline* createActionTimeline(const rapidjson::Value* content);

    // ---- reading (each returns an autoreleased track or frame; null for bad input) ----
    static engine::Timeline* readTimeline(const rapidjson::Value* json);
    static engine::TimelineFrame* readVisibleFrame(const rapidjson::Value* json);
    static engine::TimelineFrame* readPositionFrame(const rapidjson::Value* json);
    static engine::TimelineFrame* readScaleFrame(const rapidjson::Value* json);
    static engine::TimelineFrame* readRotationSkewFrame(const rapidjson::Value* json);
    static engine::TimelineFrame* readColorFrame(const rapidjson::Value* json);
    static engine::TimelineFrame* readTextureFrame(const rapidjson::Value* json);
    static engine::TimelineFrame* readEventFrame(const rapidjson::Value* json);
    static engine::TimelineFrame* readAlphaFrame(const rapidjson::Value* json);
    static engine::TimelineFrame* readAnchorPointFrame(const rapidjson::Value* json);
    static engine::TimelineFrame* readZOrderFrame(const rapidjson::Value* json);
    static engine::TimelineFrame* readInnerActionFrame(const rapidjson::Value* json);
    // Frame index, tween flag and easing ("EasingData" "Type", "Points" beside it).
    static void readFrameEasingData(engine::TimelineFrame* frame, const rapidjson::Value* json);

    // ---- action ----
    ZTActionTimeline* clone() const override;
    // Play-once timelines finish when they reach their end frame; looping ones never do.
    bool isDone() const override;
    void startWithTarget(engine::Node* target) override;

    // Starts the timeline on `node` (binding its tracks) and holds `frameIndex`.
    void gotoFrame(engine::Node* node, int frameIndex);
    // When set, every track is bound to this node instead of by action tag (not retained).
    void setAnimationTarget(engine::Node* target) { animationTarget_ = target; }
    engine::Node* getAnimationTarget() const { return animationTarget_; }
    // Stops all actions of every node under `root` that this timeline has tracks for.
    void stopAllNodeAction(engine::Node* root);

    // ---- editing position keyframes (usually of a clone, before it plays) ----
    // Adds `node`'s current position to every position keyframe.
    void setPositionFrameRelative(engine::Node* node);
    void setPositionFrameOffset(const engine::Vec2& offset);
    // Only keyframes of tracks bound to a node of that name.
    void setPositionFrameOffset(const char* nodeName, const engine::Vec2& offset);
    // The first position keyframe of each bound track becomes its node's current position.
    void setFirstKeyframePosition();
    void setLastKeyframePosition(const engine::Vec2& position);
    void setKeyframePosition(int index, const engine::Vec2& position);
    // Keeps only what the named range needs: tracks wholly before or after it are removed and,
    // with `dropFrames`, keyframes outside it too. A name without a range removes nothing.
    void removeOtherAnimationTimeline(const char* name, bool dropFrames);
    // Seconds of the named range, or of the whole timeline for an empty or null name.
    float getAnimationDuration(const char* name) const;

protected:
    friend class engine::Creator;
    ZTActionTimeline() = default;
    void bindTimelines(engine::Node* root) override;
    int actionTagOf(engine::Node* node) const override;
    bool bindsChildrenOf(engine::Node* node) const override;

private:
    engine::Node* animationTarget_ = nullptr;
};
