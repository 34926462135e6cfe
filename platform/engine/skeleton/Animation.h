#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"

namespace engine::skeleton {

class Skeleton;
struct EventData;

// An event key as fired: its data plus the values the key overrides.
struct Event {
    const EventData* data = nullptr;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// Keys of one property. Times are seconds from the animation's start, in order.
class AnimationTimeline {
public:
    enum class Kind { Rotate, Translate, Scale, Color, Attachment, Event, DrawOrder };

    virtual ~AnimationTimeline() = default;
    virtual Kind getKind() const = 0;
    // Poses `skeleton` at `time`, mixed in by `alpha` (1 replaces). Events keyed in
    // (lastTime, time] are appended to `events` when it is not null.
    virtual void apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event>* events,
                       float alpha) const = 0;
    virtual size_t getFrameCount() const = 0;
    virtual float getDuration() const = 0;

protected:
    // Index of the last key at or before `time` (0 when before the first).
    static size_t frameAt(const std::vector<float>& times, float time);
};

// Per-key curves from one key to the next: linear, stepped or a cubic Bezier (cx1, cy1, cx2,
// cy2 between (0, 0) and (1, 1)).
class CurveTimeline : public AnimationTimeline {
public:
    void setLinear(size_t frame);
    void setStepped(size_t frame);
    void setCurve(size_t frame, float cx1, float cy1, float cx2, float cy2);
    float getCurvePercent(size_t frame, float percent) const;

protected:
    void resizeCurves(size_t frames);

private:
    enum class Curve { Linear, Stepped, Bezier };
    std::vector<Curve> curves_;
    std::vector<float> points_;  // four per key
};

// Bone rotation keys, degrees added to the setup rotation.
class RotateTimeline : public CurveTimeline {
public:
    explicit RotateTimeline(int boneIndex) : boneIndex(boneIndex) {}
    Kind getKind() const override { return Kind::Rotate; }
    void addFrame(float time, float angle);
    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event>* events,
               float alpha) const override;
    size_t getFrameCount() const override { return times.size(); }
    float getDuration() const override { return times.empty() ? 0 : times.back(); }

    int boneIndex;
    std::vector<float> times;
    std::vector<float> angles;
};

// Bone translation keys (added to the setup position) or scale keys (multiplying the setup
// scale).
class TranslateTimeline : public CurveTimeline {
public:
    TranslateTimeline(int boneIndex, bool scale) : boneIndex(boneIndex), scale(scale) {}
    Kind getKind() const override { return scale ? Kind::Scale : Kind::Translate; }
    void addFrame(float time, float x, float y);
    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event>* events,
               float alpha) const override;
    size_t getFrameCount() const override { return times.size(); }
    float getDuration() const override { return times.empty() ? 0 : times.back(); }

    int boneIndex;
    bool scale;
    std::vector<float> times;
    std::vector<float> values;  // x, y per key
};

class ColorTimeline : public CurveTimeline {
public:
    explicit ColorTimeline(int slotIndex) : slotIndex(slotIndex) {}
    Kind getKind() const override { return Kind::Color; }
    void addFrame(float time, const Color4F& color);
    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event>* events,
               float alpha) const override;
    size_t getFrameCount() const override { return times.size(); }
    float getDuration() const override { return times.empty() ? 0 : times.back(); }

    int slotIndex;
    std::vector<float> times;
    std::vector<Color4F> colors;
};

// Switches a slot's attachment when the playhead crosses a key ("" shows nothing), so a
// picture set by code stays until the animation changes it.
class AttachmentTimeline : public AnimationTimeline {
public:
    explicit AttachmentTimeline(int slotIndex) : slotIndex(slotIndex) {}
    Kind getKind() const override { return Kind::Attachment; }
    void addFrame(float time, const std::string& name);
    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event>* events,
               float alpha) const override;
    size_t getFrameCount() const override { return times.size(); }
    float getDuration() const override { return times.empty() ? 0 : times.back(); }

    int slotIndex;
    std::vector<float> times;
    std::vector<std::string> names;
};

class EventTimeline : public AnimationTimeline {
public:
    Kind getKind() const override { return Kind::Event; }
    void addFrame(const Event& event);
    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event>* events,
               float alpha) const override;
    size_t getFrameCount() const override { return events.size(); }
    float getDuration() const override { return events.empty() ? 0 : events.back().time; }

    std::vector<Event> events;  // in time order
};

// Reorders the slots when the playhead crosses a key; a key holds the slot index drawn at each
// place (empty: the setup order).
class DrawOrderTimeline : public AnimationTimeline {
public:
    Kind getKind() const override { return Kind::DrawOrder; }
    void addFrame(float time, std::vector<int> order);
    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event>* events,
               float alpha) const override;
    size_t getFrameCount() const override { return times.size(); }
    float getDuration() const override { return times.empty() ? 0 : times.back(); }

    std::vector<float> times;
    std::vector<std::vector<int>> orders;
};

class Animation {
public:
    Animation(std::string name, float duration) : name_(std::move(name)), duration_(duration) {}

    const std::string& getName() const { return name_; }
    float getDuration() const { return duration_; }
    void addTimeline(std::unique_ptr<AnimationTimeline> timeline);
    const std::vector<std::unique_ptr<AnimationTimeline>>& getTimelines() const {
        return timelines_;
    }

    // Poses at `time`; a looping animation wraps both times into its duration, firing the events
    // on both sides of the wrap.
    void apply(Skeleton& skeleton, float lastTime, float time, bool loop,
               std::vector<Event>* events, float alpha) const;

private:
    std::string name_;
    float duration_;
    std::vector<std::unique_ptr<AnimationTimeline>> timelines_;
};

}  // namespace engine::skeleton
