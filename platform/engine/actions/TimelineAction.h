#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/actions/Timeline.h"

namespace engine {

// A named range of frames ("intro" = frames 0 to 30). Both ends are included.
struct TimelineAnimationInfo {
    std::string name;
    int startIndex = 0;
    int endIndex = 0;
};

// Plays keyframe tracks frame by frame at 60 frames per second times the time speed. Frames are
// whole numbers: a step moves the playhead on by as many frames as the time covers, one at a
// time, so every keyframe and event on the way is seen. The first step after a start only starts
// the clock, as for interval actions.
//
// Running it on a node binds every track to the descendants of that node (depth first, not the
// node itself) whose action tag equals the track's. The plain engine reads the action tag from a
// node's user-data slot (an integer stored as a pointer); subclasses can say otherwise.
//
// It never finishes on its own (isDone is false) so a paused pose stays; subclasses that want a
// play-once timeline removed at its end override isDone with hasReachedEnd.
class TimelineAction : public Action {
public:
    static constexpr int kFramesPerSecond = 60;

    static TimelineAction* create();

    // ---- playing ----
    // From `startIndex` to the end of the timeline, keeping the loop flag.
    void gotoFrameAndPlay(int startIndex);
    void gotoFrameAndPlay(int startIndex, bool loop);
    void gotoFrameAndPlay(int startIndex, int endIndex, bool loop);
    // Plays [startIndex, endIndex] beginning at `currentFrameIndex` (clamped into the range).
    void gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop);
    // Shows `frameIndex` and holds it.
    void gotoFrameAndPause(int frameIndex);
    // Plays a named range; false (and nothing changes) when there is no range of that name.
    bool play(const std::string& animationName, bool loop);
    void pause();
    void resume();
    bool isPlaying() const { return playing_; }
    // True once a play-once run has shown its end frame.
    bool hasReachedEnd() const { return reachedEnd_; }

    // ---- timing ----
    void setTimeSpeed(float speed);
    float getTimeSpeed() const { return timeSpeed_; }
    // Seconds per frame at the current time speed.
    float getFrameInterval() const;
    // Length in frames (the editor's "Duration").
    void setDuration(int frames) { duration_ = frames < 0 ? 0 : frames; }
    int getDuration() const { return duration_; }
    int getStartFrame() const { return startFrame_; }
    int getEndFrame() const { return endFrame_; }
    int getCurrentFrame() const { return currentFrame_; }
    // Moves the playhead and shows that pose (no events).
    void setCurrentFrame(int frameIndex);
    bool isLoop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }

    // ---- tracks ----
    void addTimeline(Timeline* timeline);
    void removeTimeline(Timeline* timeline);
    const std::vector<RefPtr<Timeline>>& getTimelines() const { return timelines_; }
    // Tracks with this action tag (empty when none).
    std::vector<Timeline*> getTimelinesByTag(int actionTag) const;
    bool hasTimelinesForTag(int actionTag) const;

    // ---- named ranges ----
    // A second range of the same name replaces the first.
    void addAnimationInfo(const TimelineAnimationInfo& info);
    void removeAnimationInfo(const std::string& name);
    bool isAnimationInfoExists(const std::string& name) const;
    // Null when there is no range of that name.
    const TimelineAnimationInfo* getAnimationInfo(const std::string& name) const;
    const std::map<std::string, TimelineAnimationInfo>& getAnimationInfos() const {
        return animationInfos_;
    }

    // ---- hooks ----
    // Called for every event frame the playhead arrives on.
    void setFrameEventCallFunc(std::function<void(TimelineEventFrame*)> fn);
    void clearFrameEventCallFunc() { frameEventFn_ = nullptr; }
    // Called each time the playhead shows the end frame of the range it plays.
    void setLastFrameCallFunc(std::function<void()> fn);
    void clearLastFrameCallFunc() { lastFrameFn_ = nullptr; }
    // Called when the playhead arrives on `frameIndex`; several per frame, one per key.
    void addFrameEndCallFunc(int frameIndex, const std::string& key, std::function<void()> fn);
    void removeFrameEndCallFunc(int frameIndex, const std::string& key);
    void removeFrameEndCallFuncs(int frameIndex);
    void clearFrameEndCallFuncs() { frameEndFns_.clear(); }

    // Used by event frames.
    void emitFrameEvent(TimelineEventFrame* frame);

    // ---- action ----
    // Same duration, speed, loop flag, cloned tracks and named ranges; no hooks, not bound.
    TimelineAction* clone() const override;
    TimelineAction* reverse() const override { return nullptr; }
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

protected:
    friend class engine::Creator;
    TimelineAction() = default;
    // Copies what clone() copies into `to` (subclasses clone through it).
    void copyTimelineTo(TimelineAction* to) const;
    // Binds every track to the matching nodes under `root`.
    virtual void bindTimelines(Node* root);
    // The action tag that binds `node` (0 binds nothing).
    virtual int actionTagOf(Node* node) const;
    // Whether the walk goes on into the children of `node` (the root's are always walked).
    virtual bool bindsChildrenOf(Node* /*node*/) const { return true; }

private:
    void showFrame(int frameIndex);
    void advanceOneFrame();
    void arriveAt(int frameIndex);

    int duration_ = 0;
    float timeSpeed_ = 1;
    bool loop_ = true;
    bool playing_ = false;
    bool reachedEnd_ = false;
    bool firstTick_ = true;
    int startFrame_ = 0;
    int endFrame_ = 0;
    int currentFrame_ = 0;
    double sinceFrame_ = 0;  // seconds since the playhead last moved
    unsigned playId_ = 0;    // bumped by every jump, so hooks that restart are noticed

    std::vector<RefPtr<Timeline>> timelines_;
    std::map<std::string, TimelineAnimationInfo> animationInfos_;
    std::function<void(TimelineEventFrame*)> frameEventFn_;
    std::function<void()> lastFrameFn_;
    std::map<int, std::vector<std::pair<std::string, std::function<void()>>>> frameEndFns_;
};

}  // namespace engine
