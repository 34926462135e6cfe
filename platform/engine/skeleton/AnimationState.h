#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/skeleton/Animation.h"

namespace engine::skeleton {

class Skeleton;
class SkeletonData;

// Cross-fade lengths between pairs of animations.
class AnimationStateData {
public:
    explicit AnimationStateData(const SkeletonData* data) : data_(data) {}
    const SkeletonData* getSkeletonData() const { return data_; }

    // False when either name is not an animation of the skeleton.
    bool setMix(const std::string& fromName, const std::string& toName, float duration);
    void setMix(const Animation* from, const Animation* to, float duration);
    float getMix(const Animation* from, const Animation* to) const;
    float defaultMix = 0;

private:
    const SkeletonData* data_;
    std::map<std::pair<const Animation*, const Animation*>, float> mixes_;
};

enum class EventType { Start, End, Complete, Event };

// One animation playing (or queued) on a track.
struct TrackEntry {
    int trackIndex = 0;
    const Animation* animation = nullptr;
    bool loop = false;
    float delay = 0;      // queued entries: seconds into the previous entry when this starts
    float time = 0;       // seconds played, not wrapped
    float lastTime = -1;  // time at the last apply (-1 before the first)
    float endTime = 0;    // the animation's duration
    float timeScale = 1;
    float mixTime = 0;
    float mixDuration = 0;
    std::unique_ptr<TrackEntry> previous;  // the entry fading out while this fades in
    std::unique_ptr<TrackEntry> next;      // queued after this one
    // Called for this entry's own events, before the state's listener.
    std::function<void(TrackEntry*, EventType, const Event*, int loopCount)> listener;
};

// Plays animations on numbered tracks; higher tracks are applied over lower ones. Setting an
// animation on a busy track cross-fades from the old one over the mix of the pair. Listener
// calls are collected during update/apply and made afterwards, so a listener may set, queue or
// clear animations freely.
class AnimationState {
public:
    using Listener = std::function<void(int trackIndex, TrackEntry* entry, EventType type,
                                        const Event* event, int loopCount)>;

    explicit AnimationState(AnimationStateData* data) : data_(data) {}
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    AnimationStateData* getData() const { return data_; }

    void update(float delta);
    void apply(Skeleton& skeleton);

    // Null when `animation` is null.
    TrackEntry* setAnimation(int trackIndex, const Animation* animation, bool loop);
    // Queued after the last entry of the track; a delay of 0 or less counts from the end of
    // the entry before it (minus the mix, plus the delay).
    TrackEntry* addAnimation(int trackIndex, const Animation* animation, bool loop, float delay);
    void clearTrack(int trackIndex);
    void clearTracks();
    // Null for an empty or unknown track.
    TrackEntry* getCurrent(int trackIndex) const;
    int getTrackCount() const { return int(tracks_.size()); }

    float timeScale = 1;
    Listener listener;

private:
    struct Pending {
        TrackEntry* entry;
        EventType type;
        Event event;
        bool hasEvent;
        int loopCount;
    };
    void setCurrent(int trackIndex, std::unique_ptr<TrackEntry> entry);
    void queue(TrackEntry* entry, EventType type, const Event* event = nullptr, int loopCount = 0);
    void retire(std::unique_ptr<TrackEntry> entry);
    void dispatch();
    void ensureTrack(int trackIndex);
    // Bones the fading-out animation keys and the new one does not go back to their setup
    // pose as the mix goes on, instead of jumping there when it ends.
    static void mixOutToSetup(Skeleton& skeleton, const Animation& from, const Animation& to,
                              float alpha);

    AnimationStateData* data_;
    std::vector<std::unique_ptr<TrackEntry>> tracks_;
    std::vector<Pending> pending_;
    // Entries taken off their track wait here until the calls that may name them are made.
    std::vector<std::unique_ptr<TrackEntry>> retired_;
    bool dispatching_ = false;
};

}  // namespace engine::skeleton
