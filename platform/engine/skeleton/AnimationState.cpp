/*
 * Advances, blends and swaps the animations on each track and reports their events. update moves
 * the clocks and promotes queued entries; apply then poses the skeleton from those clocks. Neither
 * calls a listener midway: queue stores each call, retire keeps removed entries alive because
 * stored calls hold raw pointers to them, and dispatch makes the calls and then frees the entries.
 * Cross-fade lengths come from AnimationStateData, looked up by the pair of animations.
 */
#include "engine/skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine::skeleton {

namespace {

// Tracks beyond this are refused: a track index comes from callers and files.
constexpr int kMaxTracks = 64;
// Frame steps do not add up to exact seconds; a moment this close to a key counts as on it.
constexpr double kEpsilon = 1e-5;

}  // namespace

// --- AnimationStateData ---

bool AnimationStateData::setMix(const std::string& fromName, const std::string& toName,
                                float duration) {
    const Animation* from = data_->findAnimation(fromName);
    const Animation* to = data_->findAnimation(toName);
    if (from == nullptr || to == nullptr) {
        return false;
    }
    setMix(from, to, duration);
    return true;
}

void AnimationStateData::setMix(const Animation* from, const Animation* to, float duration) {
    // The pair is ordered: a mix from walk to run says nothing about run to walk. Setting a pair
    // again replaces its length.
    mixes_[{from, to}] = duration;
}

float AnimationStateData::getMix(const Animation* from, const Animation* to) const {
    auto it = mixes_.find({from, to});
    // A stored 0 counts as found, so a pair can cut hard even when defaultMix is above 0.
    return it == mixes_.end() ? defaultMix : it->second;
}

// --- AnimationState ---

AnimationState::~AnimationState() {
    // No calls from a dying state: whoever listens may be going away too.
    pending_.clear();
}

void AnimationState::ensureTrack(int trackIndex) {
    if (size_t(trackIndex) >= tracks_.size()) {
        // Growing moves the owning pointers but not the entries, so TrackEntry pointers given out
        // earlier stay good. New slots are null, meaning an empty track.
        tracks_.resize(size_t(trackIndex) + 1);
    }
}

TrackEntry* AnimationState::getCurrent(int trackIndex) const {
    if (trackIndex < 0 || size_t(trackIndex) >= tracks_.size()) {
        return nullptr;
    }
    return tracks_[size_t(trackIndex)].get();
}

void AnimationState::queue(TrackEntry* entry, EventType type, const Event* event, int loopCount) {
    // The event is copied because apply passes one from a local list that it empties for the next
    // track.
    Pending p{entry, type, event != nullptr ? *event : Event(), event != nullptr, loopCount};
    pending_.push_back(std::move(p));
}

void AnimationState::retire(std::unique_ptr<TrackEntry> entry) {
    if (entry != nullptr) {
        retired_.push_back(std::move(entry));
    }
}

void AnimationState::setCurrent(int trackIndex, std::unique_ptr<TrackEntry> entry) {
    ensureTrack(trackIndex);
    std::unique_ptr<TrackEntry> old = std::move(tracks_[size_t(trackIndex)]);
    if (old != nullptr) {
        queue(old.get(), EventType::End);
        retire(std::move(old->next));  // a new animation drops what was queued after the old
        float mix = data_->getMix(old->animation, entry->animation);
        if (mix > 0) {
            entry->mixDuration = mix;
            entry->mixTime = 0;
            // A track holds one fade at a time: if A is still fading into B when C arrives, A is
            // retired and B becomes the entry C fades from.
            retire(std::move(old->previous));
            entry->previous = std::move(old);
        } else {
            retire(std::move(old));
        }
    }
    entry->trackIndex = trackIndex;
    queue(entry.get(), EventType::Start);
    tracks_[size_t(trackIndex)] = std::move(entry);
}

TrackEntry* AnimationState::setAnimation(int trackIndex, const Animation* animation, bool loop) {
    if (animation == nullptr || trackIndex < 0 || trackIndex >= kMaxTracks) {
        return nullptr;
    }
    auto entry = std::make_unique<TrackEntry>();
    entry->animation = animation;
    entry->loop = loop;
    entry->endTime = animation->getDuration();
    // Taken before the move empties the unique_ptr. The state keeps ownership, so the pointer is
    // good only until the entry is retired and dispatch has run.
    TrackEntry* result = entry.get();
    setCurrent(trackIndex, std::move(entry));
    // Outside a listener call, Start is reported right here, before the caller can set a listener
    // on the returned entry; only the state's own listener hears it.
    if (!dispatching_) {
        dispatch();
    }
    return result;
}

TrackEntry* AnimationState::addAnimation(int trackIndex, const Animation* animation, bool loop,
                                         float delay) {
    if (animation == nullptr || trackIndex < 0 || trackIndex >= kMaxTracks) {
        return nullptr;
    }
    TrackEntry* last = getCurrent(trackIndex);
    if (last == nullptr) {
        TrackEntry* entry = setAnimation(trackIndex, animation, loop);
        if (entry != nullptr) {
            entry->delay = std::max(delay, 0.0f);
        }
        return entry;
    }
    while (last->next != nullptr) {
        last = last->next.get();
    }
    auto entry = std::make_unique<TrackEntry>();
    entry->animation = animation;
    entry->loop = loop;
    entry->endTime = animation->getDuration();
    entry->trackIndex = trackIndex;
    if (delay <= 0) {
        // With a last entry of 2 s, a mix of 0.3 s and a delay of -0.5, the switch comes at 2 -
        // 0.5 - 0.3 = 1.2 s. That is measured on the last entry's own unwrapped time, so a looping
        // one is left during its first pass.
        delay = std::max(0.0f, delay + last->endTime - data_->getMix(last->animation, animation));
    }
    entry->delay = delay;
    last->next = std::move(entry);
    return last->next.get();
}

void AnimationState::clearTrack(int trackIndex) {
    if (trackIndex < 0 || size_t(trackIndex) >= tracks_.size() ||
        tracks_[size_t(trackIndex)] == nullptr) {
        return;
    }
    std::unique_ptr<TrackEntry> old = std::move(tracks_[size_t(trackIndex)]);
    // Only the current entry reports End: one still fading out did so when it was replaced, and
    // queued ones never started.
    queue(old.get(), EventType::End);
    retire(std::move(old));
    if (!dispatching_) {
        dispatch();
    }
}

void AnimationState::clearTracks() {
    bool wasDispatching = dispatching_;
    // Holds back the dispatch inside clearTrack, so no listener can change tracks_ under this
    // loop. The old value is put back afterwards because a listener may itself have called this.
    dispatching_ = true;
    for (int i = 0; i < int(tracks_.size()); ++i) {
        clearTrack(i);
    }
    tracks_.clear();
    dispatching_ = wasDispatching;
    if (!dispatching_) {
        dispatch();
    }
}

void AnimationState::update(float delta) {
    delta *= timeScale;
    for (size_t i = 0; i < tracks_.size(); ++i) {
        TrackEntry* current = tracks_[i].get();
        if (current == nullptr) {
            continue;
        }
        current->time += delta * current->timeScale;
        if (current->previous != nullptr) {
            TrackEntry* previous = current->previous.get();
            previous->time += delta * previous->timeScale;
            // The fade ignores the entry's own timeScale, and fabs keeps it going forward when
            // time runs backwards.
            current->mixTime += std::fabs(delta);
        }
        TrackEntry* next = current->next.get();
        if (next != nullptr && current->time >= next->delay) {
            // The overshoot goes to the new entry: a delay of 1.0 reached at 1.04 starts it at
            // 0.04, so no time is lost at the switch.
            double carried = current->time - next->delay;
            // Detached first, because setCurrent retires whatever still hangs on the old entry's
            // next.
            std::unique_ptr<TrackEntry> queued = std::move(current->next);
            queued->time = carried;
            setCurrent(int(i), std::move(queued));
        }
    }
    dispatch();
}

void AnimationState::apply(Skeleton& skeleton) {
    std::vector<Event> events;
    for (size_t i = 0; i < tracks_.size(); ++i) {
        TrackEntry* current = tracks_[i].get();
        if (current == nullptr) {
            continue;
        }
        events.clear();
        float alpha = 1;
        if (current->previous != nullptr) {
            TrackEntry* previous = current->previous.get();
            // The old animation is applied at full strength and the new one is then blended over
            // it. It gets no event list, so an entry that is fading out fires no more events.
            previous->animation->apply(skeleton, previous->lastTime, previous->time, previous->loop,
                                       nullptr, 1);
            previous->lastTime = previous->time;
            alpha = current->mixDuration > 0 ? current->mixTime / current->mixDuration : 1;
            if (alpha >= 1) {
                alpha = 1;
                retire(std::move(current->previous));
            }
        }
        current->animation->apply(skeleton, float(current->lastTime), float(current->time),
                                  current->loop, &events, alpha);
        if (current->previous != nullptr) {
            mixOutToSetup(skeleton, *current->previous->animation, *current->animation, alpha);
        }
        for (const Event& event : events) {
            queue(current, EventType::Event, &event);
        }
        // Completion: each loop, or once when a play-once animation reaches its end.
        double end = current->endTime;
        if (end > 0 && current->time > current->lastTime) {
            if (current->loop) {
                // Counts the whole passes before and after this step. A 1 s loop going from 0.9 to
                // 2.1 gives 0 and 2, which makes one Complete carrying 2. kEpsilon is added on
                // both sides, so a pass counted a hair early is not counted again next time.
                int before = current->lastTime < 0 ? 0 : int((current->lastTime + kEpsilon) / end);
                int after = int((current->time + kEpsilon) / end);
                if (after > before) {
                    queue(current, EventType::Complete, nullptr, after);
                }
            } else if (current->lastTime + kEpsilon < end && current->time + kEpsilon >= end) {
                queue(current, EventType::Complete, nullptr, 1);
            }
        } else if (end <= 0 && current->lastTime < 0) {
            // An animation without length completes on its first apply, recognised by the starting
            // lastTime of -1.
            queue(current, EventType::Complete, nullptr, 1);
        }
        current->lastTime = current->time;
    }
    dispatch();
}

void AnimationState::mixOutToSetup(Skeleton& skeleton, const Animation& from, const Animation& to,
                                   float alpha) {
    auto keyedByTo = [&to](AnimationTimeline::Kind kind, int bone) {
        for (const auto& timeline : to.getTimelines()) {
            // The kind must match as well as the bone: a new animation that only moves a bone does
            // not stop its rotation from going back to setup.
            if (timeline->getKind() != kind) {
                continue;
            }
            if (auto* r = dynamic_cast<const RotateTimeline*>(timeline.get())) {
                if (r->boneIndex == bone) {
                    return true;
                }
            } else if (auto* t = dynamic_cast<const TranslateTimeline*>(timeline.get())) {
                if (t->boneIndex == bone) {
                    return true;
                }
            }
        }
        return false;
    };
    const auto& bones = skeleton.getBones();
    for (const auto& timeline : from.getTimelines()) {
        if (auto* r = dynamic_cast<const RotateTimeline*>(timeline.get())) {
            if (size_t(r->boneIndex) < bones.size() && !keyedByTo(r->getKind(), r->boneIndex)) {
                Bone& bone = *bones[size_t(r->boneIndex)];
                // remainder picks the short way round: from 10 to a setup angle of 350 the
                // difference of 340 becomes -20, so an alpha of 0.25 turns the bone to 5.
                float amount = std::remainder(bone.data->rotation - bone.rotation, 360.0f);
                bone.rotation += amount * alpha;
            }
        } else if (auto* t = dynamic_cast<const TranslateTimeline*>(timeline.get())) {
            if (size_t(t->boneIndex) < bones.size() && !keyedByTo(t->getKind(), t->boneIndex)) {
                Bone& bone = *bones[size_t(t->boneIndex)];
                if (t->scale) {
                    bone.scaleX += (bone.data->scaleX - bone.scaleX) * alpha;
                    bone.scaleY += (bone.data->scaleY - bone.scaleY) * alpha;
                } else {
                    bone.x += (bone.data->x - bone.x) * alpha;
                    bone.y += (bone.data->y - bone.y) * alpha;
                }
            }
        }
    }
}

void AnimationState::dispatch() {
    // A call made from inside a listener ends here; the loop already running rereads the size and
    // picks up what was added.
    if (dispatching_) {
        return;
    }
    dispatching_ = true;
    // Listeners may add more calls; they are made in the same pass.
    for (size_t i = 0; i < pending_.size(); ++i) {
        // Copied, since a listener may queue more calls and make pending_ reallocate.
        Pending p = pending_[i];
        const Event* event = p.hasEvent ? &p.event : nullptr;
        if (p.entry->listener) {
            // Calling a copy lets a listener replace or clear itself while it runs.
            auto fn = p.entry->listener;
            fn(p.entry, p.type, event, p.loopCount);
        }
        if (listener) {
            auto fn = listener;
            fn(p.entry->trackIndex, p.entry, p.type, event, p.loopCount);
        }
    }
    pending_.clear();
    // Entries are freed only after the last stored call that could point at them.
    retired_.clear();
    dispatching_ = false;
}

}  // namespace engine::skeleton
