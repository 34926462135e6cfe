/*
 * Poses a skeleton from keyed timelines. Animation::apply() maps the caller's two times into the
 * duration and passes them to the timelines. Bone and colour timelines find the key at or before
 * the time, blend towards the next one through its curve and mix the result in by alpha.
 * Attachments, draw order and events do not blend: they act on keys crossed between the two times,
 * so the caller must pass the previous time, negative when nothing has played yet.
 */
#include "engine/skeleton/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Tween.h"
#include "engine/skeleton/Skeleton.h"

namespace engine::skeleton {

namespace {

// fmod leaves a value between -360 and 360, so one correction is enough: 350 becomes -10, while
// 180 and -180 both stay.
float wrapDegrees(float degrees) {
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180) {
        degrees -= 360;
    } else if (degrees < -180) {
        degrees += 360;
    }
    return degrees;
}

// Where between key `frame` and the next the playhead is (0..1, before the curve).
float spanPercent(const std::vector<float>& times, size_t frame, float time) {
    float span = times[frame + 1] - times[frame];
    if (span <= 0) {
        return 1;
    }
    return std::clamp((time - times[frame]) / span, 0.0f, 1.0f);
}

float positiveModulo(float value, float period) {
    float wrapped = std::fmod(value, period);
    // fmod keeps the sign of its input: -0.25 with a period of 1 gives -0.25, corrected here to
    // 0.75.
    return wrapped < 0 ? wrapped + period : wrapped;
}

}  // namespace

size_t AnimationTimeline::frameAt(const std::vector<float>& times, float time) {
    // Of several keys at the same time the last wins: with times 0, 1, 1, 2, time 1 gives index 2.
    auto after = std::upper_bound(times.begin(), times.end(), time);
    return after == times.begin() ? 0 : size_t(after - times.begin()) - 1;
}

// --- curves ---

void CurveTimeline::resizeCurves(size_t frames) {
    // Only grows, so a curve set before its key is added survives the call from addFrame().
    if (curves_.size() < frames) {
        curves_.resize(frames, Curve::Linear);
        points_.resize(frames * 4, 0);
    }
}

void CurveTimeline::setLinear(size_t frame) {
    resizeCurves(frame + 1);
    curves_[frame] = Curve::Linear;
}

void CurveTimeline::setStepped(size_t frame) {
    resizeCurves(frame + 1);
    curves_[frame] = Curve::Stepped;
}

void CurveTimeline::setCurve(size_t frame, float cx1, float cy1, float cx2, float cy2) {
    resizeCurves(frame + 1);
    curves_[frame] = Curve::Bezier;
    // The x handles stay within the span so that the curve does not run back in time; y may leave
    // 0..1 to overshoot.
    points_[frame * 4] = std::clamp(cx1, 0.0f, 1.0f);
    points_[frame * 4 + 1] = cy1;
    points_[frame * 4 + 2] = std::clamp(cx2, 0.0f, 1.0f);
    points_[frame * 4 + 3] = cy2;
}

float CurveTimeline::getCurvePercent(size_t frame, float percent) const {
    if (frame >= curves_.size()) {
        return percent;
    }
    switch (curves_[frame]) {
        case Curve::Linear:
            return percent;
        case Curve::Stepped:
            return 0;
        case Curve::Bezier: {
            const float* p = &points_[frame * 4];
            float points[8] = {0, 0, p[0], p[1], p[2], p[3], 1, 1};
            return tween::bezier(percent, points, 8);
        }
    }
    return percent;
}

// --- bone timelines ---

void RotateTimeline::addFrame(float time, float angle) {
    times.push_back(time);
    angles.push_back(angle);
    resizeCurves(times.size());
}

void RotateTimeline::apply(Skeleton& skeleton, float, float time, std::vector<Event>*,
                           float alpha) const {
    // Before the first key the bone is left as it is. A negative index becomes a huge size_t and
    // fails the same range check.
    if (times.empty() || time < times.front() || size_t(boneIndex) >= skeleton.getBones().size()) {
        return;
    }
    Bone& bone = *skeleton.getBones()[size_t(boneIndex)];
    float angle;
    if (time >= times.back()) {
        angle = angles.back();
    } else {
        size_t frame = frameAt(times, time);
        float percent = getCurvePercent(frame, spanPercent(times, frame, time));
        // Takes the short way round: from 170 to -170 the difference of -340 wraps to 20, so
        // halfway gives 180.
        angle = angles[frame] + wrapDegrees(angles[frame + 1] - angles[frame]) * percent;
    }
    // The turn from the current rotation is also the short one, so with alpha 1 the bone reaches
    // the target angle, possibly off by whole turns.
    float amount = wrapDegrees(bone.data->rotation + angle - bone.rotation);
    bone.rotation += amount * alpha;
}

void TranslateTimeline::addFrame(float time, float x, float y) {
    times.push_back(time);
    values.push_back(x);
    values.push_back(y);
    resizeCurves(times.size());
}

void TranslateTimeline::apply(Skeleton& skeleton, float, float time, std::vector<Event>*,
                              float alpha) const {
    if (times.empty() || time < times.front() || size_t(boneIndex) >= skeleton.getBones().size()) {
        return;
    }
    Bone& bone = *skeleton.getBones()[size_t(boneIndex)];
    float x;
    float y;
    if (time >= times.back()) {
        x = values[values.size() - 2];
        y = values.back();
    } else {
        size_t frame = frameAt(times, time);
        float percent = getCurvePercent(frame, spanPercent(times, frame, time));
        x = values[frame * 2] + (values[frame * 2 + 2] - values[frame * 2]) * percent;
        y = values[frame * 2 + 1] + (values[frame * 2 + 3] - values[frame * 2 + 1]) * percent;
    }
    if (scale) {
        // With a setup scale of 2, a key of 1.5 aims at 3; from a current scale of 2, alpha 0.5
        // gives 2.5.
        bone.scaleX += (bone.data->scaleX * x - bone.scaleX) * alpha;
        bone.scaleY += (bone.data->scaleY * y - bone.scaleY) * alpha;
    } else {
        bone.x += (bone.data->x + x - bone.x) * alpha;
        bone.y += (bone.data->y + y - bone.y) * alpha;
    }
}

// --- slot timelines ---

void ColorTimeline::addFrame(float time, const Color4F& color) {
    times.push_back(time);
    colors.push_back(color);
    resizeCurves(times.size());
}

void ColorTimeline::apply(Skeleton& skeleton, float, float time, std::vector<Event>*,
                          float alpha) const {
    if (times.empty() || time < times.front() || size_t(slotIndex) >= skeleton.getSlots().size()) {
        return;
    }
    Slot& slot = *skeleton.getSlots()[size_t(slotIndex)];
    Color4F c;
    if (time >= times.back()) {
        c = colors.back();
    } else {
        size_t frame = frameAt(times, time);
        float percent = getCurvePercent(frame, spanPercent(times, frame, time));
        const Color4F& a = colors[frame];
        const Color4F& b = colors[frame + 1];
        c = Color4F(a.r + (b.r - a.r) * percent, a.g + (b.g - a.g) * percent,
                    a.b + (b.b - a.b) * percent, a.a + (b.a - a.a) * percent);
    }
    if (alpha >= 1) {
        slot.color = c;
        return;
    }
    slot.color.r += (c.r - slot.color.r) * alpha;
    slot.color.g += (c.g - slot.color.g) * alpha;
    slot.color.b += (c.b - slot.color.b) * alpha;
    slot.color.a += (c.a - slot.color.a) * alpha;
}

void AttachmentTimeline::addFrame(float time, const std::string& name) {
    times.push_back(time);
    names.push_back(name);
}

void AttachmentTimeline::apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event>*,
                               float) const {
    if (times.empty() || time < times.front() || size_t(slotIndex) >= skeleton.getSlots().size()) {
        return;
    }
    size_t frame = frameAt(times, time);
    // Only a key crossed since the last apply changes the slot.
    bool crossed = lastTime < times.front() || lastTime > time || frameAt(times, lastTime) != frame;
    // A last time later than the current one means a loop wrap or a backward move, and then the
    // key is set again even if its index is unchanged.
    if (!crossed) {
        return;
    }
    Slot& slot = *skeleton.getSlots()[size_t(slotIndex)];
    slot.attachment =
        names[frame].empty() ? nullptr : skeleton.getAttachment(slotIndex, names[frame]);
}

void DrawOrderTimeline::addFrame(float time, std::vector<int> order) {
    times.push_back(time);
    orders.push_back(std::move(order));
}

void DrawOrderTimeline::apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event>*,
                              float) const {
    if (times.empty() || time < times.front()) {
        return;
    }
    size_t frame = frameAt(times, time);
    bool crossed = lastTime < times.front() || lastTime > time || frameAt(times, lastTime) != frame;
    if (!crossed) {
        return;
    }
    const std::vector<int>& order = orders[frame];
    const auto& slots = skeleton.getSlots();
    std::vector<Slot*> drawOrder;
    drawOrder.reserve(slots.size());
    // Any list whose length differs from the slot count, not just an empty one, falls back to the
    // order the slots are stored in.
    if (order.size() != slots.size()) {
        for (const auto& slot : slots) {
            drawOrder.push_back(slot.get());
        }
    } else {
        for (int index : order) {
            drawOrder.push_back(slots[size_t(index)].get());
        }
    }
    skeleton.setDrawOrder(std::move(drawOrder));
}

void EventTimeline::addFrame(const Event& event) {
    events.push_back(event);
}

void EventTimeline::apply(Skeleton&, float lastTime, float time, std::vector<Event>* fired,
                          float) const {
    if (fired == nullptr || time <= lastTime) {
        return;
    }
    // Frame steps do not add up to exact seconds; a moment this close to a key counts as on it.
    constexpr float kEpsilon = 1e-5f;
    for (const Event& event : events) {
        // Both ends shift by the same amount so that a key fires once: a step ending at 0.499999
        // already takes a key at 0.5, and the next step, starting there, leaves it out.
        if (event.time > lastTime + kEpsilon && event.time <= time + kEpsilon) {
            fired->push_back(event);
        }
    }
}

// --- Animation ---

void Animation::addTimeline(std::unique_ptr<AnimationTimeline> timeline) {
    // Timelines apply in the order added, so a later one for the same property mixes over the
    // earlier result.
    timelines_.push_back(std::move(timeline));
}

void Animation::apply(Skeleton& skeleton, float lastTime, float time, bool loop,
                      std::vector<Event>* events, float alpha) const {
    if (loop && duration_ > 0) {
        bool forward = time >= lastTime;
        float wrappedTime = positiveModulo(time, duration_);
        // A negative last time is kept, not wrapped, so that keys at 0 still count as crossed on
        // the first apply.
        float wrappedLast = lastTime < 0 ? lastTime : positiveModulo(lastTime, duration_);
        // With a duration of 1, going from 0.9 to 1.1 gives 0.9 and 0.1, so the last time is the
        // greater although time moved forward.
        bool wrapped = forward && wrappedLast > wrappedTime;
        bool wholeLoop = forward && lastTime >= 0 && time - lastTime >= duration_;
        for (const auto& timeline : timelines_) {
            // Covers steps of a full duration or more, such as 0.2 to 2.5 with a duration of 1,
            // however many loops they span.
            if (wholeLoop && timeline->getKind() == AnimationTimeline::Kind::Event) {
                timeline->apply(skeleton, -1, duration_, events, alpha);  // each event once
                continue;
            }
            if (wrapped && timeline->getKind() == AnimationTimeline::Kind::Event) {
                // Events need two calls, one up to the end and one from before 0, because a single
                // call with the last time after the current one fires nothing.
                timeline->apply(skeleton, wrappedLast, duration_, events, alpha);
                timeline->apply(skeleton, -1, wrappedTime, events, alpha);
                continue;
            }
            // A backward move passes a last time greater than the current one, so attachment and
            // draw order keys are set again while events stay silent.
            timeline->apply(skeleton, forward ? wrappedLast : wrappedTime + 1, wrappedTime,
                            forward ? events : nullptr, alpha);
        }
        return;
    }
    float clampedTime = std::clamp(time, 0.0f, std::max(duration_, 0.0f));
    // Once playback is past the end both times equal the duration, so events keyed there do not
    // fire again.
    float clampedLast = lastTime < 0 ? lastTime : std::min(lastTime, duration_);
    bool forward = clampedTime >= clampedLast;
    for (const auto& timeline : timelines_) {
        timeline->apply(skeleton, forward ? clampedLast : clampedTime + 1, clampedTime,
                        forward ? events : nullptr, alpha);
    }
}

}  // namespace engine::skeleton
