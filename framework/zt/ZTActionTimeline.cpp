/*
 * Builds a keyframe animation from a JSON scene tree, decides which nodes its tracks drive, and
 * lets callers edit the keys afterwards. createActionTimeline reads the duration, speed and named
 * ranges and hands each track to readTimeline, which picks a frame reader by property name, adds
 * the easing data and sorts the keys. The binding overrides then choose between one fixed target
 * and a search by action tag. The editing methods change the stored frames in place, so an edit
 * lasts for later plays; those that look at a track's nodes have an effect only once the tracks
 * are bound.
 */
#include "zt/ZTActionTimeline.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/scene/Node.h"
#include "zt/ZTBase.h"
#include "zt/ZTInnerActionFrame.h"
#include "zt/ZTLayerJson.h"

using engine::Node;
using engine::Timeline;
using engine::TimelineFrame;
using engine::Vec2;
using JsonValue = rapidjson::Value;

namespace {

const char* const kLogTag = "ZTUtils";

// ---- typed reads on the scene tree; a missing member or a wrong type gives the default ----

const JsonValue* member(const JsonValue* json, const char* name) {
    // Accepting null lets lookups be chained: a missing parent simply makes every read below it
    // give its default. The result points into the JSON document and is good only as long as that
    // stays unchanged.
    if (json == nullptr || !json->IsObject()) {
        return nullptr;
    }
    auto it = json->FindMember(name);
    return it == json->MemberEnd() ? nullptr : &it->value;
}

int readInt(const JsonValue* json, const char* name, int fallback) {
    const JsonValue* value = member(json, name);
    if (value == nullptr || !value->IsNumber()) {
        return fallback;
    }
    double number = value->GetDouble();
    // Tested before the cast, because converting an out-of-range double to int is undefined. The
    // test is written so that NaN fails it as well. Fractions are cut toward zero: 2.9 gives 2.
    if (!(number > -2147483648.0 && number < 2147483648.0)) {
        return fallback;
    }
    return static_cast<int>(number);
}

float readFloat(const JsonValue* json, const char* name, float fallback) {
    const JsonValue* value = member(json, name);
    if (value == nullptr || !value->IsNumber()) {
        return fallback;
    }
    double number = value->GetDouble();
    // The bound lies just under the largest float (about 3.4e38), so the narrowing cannot
    // overflow.
    return std::isfinite(number) && std::fabs(number) < 3.0e38 ? float(number) : fallback;
}

// Editor values carry noise past the second decimal; it is cut toward zero.
float readFloatRound2(const JsonValue* json, const char* name, float fallback) {
    float value = readFloat(json, name, fallback);
    double scaled = double(value) * 100.0;
    // Values too large for the int cast below are returned uncut. Otherwise 12.3456 becomes
    // 1234.56, then 1234, then 12.34; -1.239 becomes -1.23.
    if (std::fabs(scaled) >= 2147483647.0) {
        return value;
    }
    return float(double(static_cast<int>(scaled)) / 100.0);
}

bool readBool(const JsonValue* json, const char* name, bool fallback) {
    const JsonValue* value = member(json, name);
    return value != nullptr && value->IsBool() ? value->GetBool() : fallback;
}

// The returned text belongs to the JSON document or is the fallback itself, so callers copy it if
// they need it longer.
const char* readString(const JsonValue* json, const char* name, const char* fallback) {
    const JsonValue* value = member(json, name);
    return value != nullptr && value->IsString() ? value->GetString() : fallback;
}

uint8_t readByte(const JsonValue* json, const char* name, int fallback) {
    // Clamped before narrowing, so 300 gives 255 rather than wrapping round to 44, and -5 gives 0.
    // A number outside the int range gives the fallback instead.
    return static_cast<uint8_t>(std::clamp(readInt(json, name, fallback), 0, 255));
}

template <typename Fn>
void forEachItem(const JsonValue* array, Fn fn) {
    // Anything that is not an array counts as empty. The pointer passed to `fn` is never null, but
    // the item may be of any JSON type.
    if (array == nullptr || !array->IsArray()) {
        return;
    }
    for (const auto& item : array->GetArray()) {
        fn(&item);
    }
}

using FrameReader = TimelineFrame* (*)(const JsonValue*);

struct PropertyReader {
    const char* property;
    FrameReader read;
};

// Maps a track's "Property" text to the function that reads one of its keys. The match is exact,
// including case. A new kind of track needs an entry here, otherwise it is loaded without frames.
const PropertyReader kPropertyReaders[] = {
    {"VisibleForFrame", &ZTActionTimeline::readVisibleFrame},
    {"Position", &ZTActionTimeline::readPositionFrame},
    {"Scale", &ZTActionTimeline::readScaleFrame},
    {"RotationSkew", &ZTActionTimeline::readRotationSkewFrame},
    {"CColor", &ZTActionTimeline::readColorFrame},
    {"FrameEvent", &ZTActionTimeline::readEventFrame},
    {"FileData", &ZTActionTimeline::readTextureFrame},
    {"Alpha", &ZTActionTimeline::readAlphaFrame},
    {"AnchorPoint", &ZTActionTimeline::readAnchorPointFrame},
    {"ZOrder", &ZTActionTimeline::readZOrderFrame},
    {"ActionValue", &ZTActionTimeline::readInnerActionFrame},
};

FrameReader readerFor(const std::string& property) {
    for (const auto& reader : kPropertyReaders) {
        if (property == reader.property) {
            return reader.read;
        }
    }
    return nullptr;
}

template <typename Fn>
void forEachPositionFrame(Timeline* timeline, Fn fn) {
    // Frames of other kinds are passed over, so the callers can run this on every track without
    // looking at its property.
    for (const auto& frame : timeline->getFrames()) {
        if (auto* position = dynamic_cast<engine::TimelinePositionFrame*>(frame.get())) {
            fn(position);
        }
    }
}

// Position keys in the track's frame order. The pointers are borrowed from the track and become
// stale if frames are removed from it.
std::vector<engine::TimelinePositionFrame*> positionFramesOf(Timeline* timeline) {
    std::vector<engine::TimelinePositionFrame*> frames;
    forEachPositionFrame(timeline, [&frames](auto* frame) { frames.push_back(frame); });
    return frames;
}

}  // namespace

ZTActionTimeline* ZTActionTimeline::create() {
    auto* timeline = engine::create<ZTActionTimeline>();
    return timeline;
}

// ---- reading ----

ZTActionTimeline* ZTActionTimeline::createActionTimeline(const JsonValue* content) {
    const JsonValue* animation = member(content, "Animation");
    int duration = readInt(animation, "Duration", 0);
    // Null means there is nothing to play: "Animation" is missing or its duration is below one
    // frame. Callers must expect it.
    if (duration < 1) {
        return nullptr;
    }
    ZTActionTimeline* timeline = create();
    timeline->setDuration(duration);
    float speed = readFloat(animation, "Speed", 1);
    // getAnimationDuration divides by the speed, so a zero or negative value is replaced here.
    if (!(speed > 0)) {
        ENGINE_LOGD(kLogTag, "%s: %s", "createActionTimeline", "speed not above 0, playing at 1");
        speed = 1;
    }
    timeline->setTimeSpeed(speed);
    // The named ranges sit beside "Animation" in `content`, while the tracks sit inside it.
    forEachItem(member(content, "AnimationList"), [timeline](const JsonValue* range) {
        engine::TimelineAnimationInfo info;
        info.name = readString(range, "Name", "");
        info.startIndex = readInt(range, "StartIndex", 0);
        info.endIndex = readInt(range, "EndIndex", 0);
        timeline->addAnimationInfo(info);
    });
    forEachItem(member(animation, "Timelines"), [timeline](const JsonValue* track) {
        if (Timeline* read = readTimeline(track)) {
            timeline->addTimeline(read);
        }
    });
    return timeline;
}

Timeline* ZTActionTimeline::readTimeline(const JsonValue* json) {
    if (json == nullptr || !json->IsObject()) {
        return nullptr;
    }
    Timeline* timeline = Timeline::create();
    timeline->setActionTag(readInt(json, "ActionTag", 0));
    std::string property = readString(json, "Property", "");
    timeline->setProperty(property);
    FrameReader read = readerFor(property);
    if (read == nullptr) {
        return timeline;  // an unknown property keeps its track, without frames
    }
    std::vector<engine::RefPtr<TimelineFrame>> frames;
    forEachItem(member(json, "Frames"), [&](const JsonValue* frameJson) {
        // Stray items are skipped here; otherwise the reader would turn them into a key at frame 0
        // made of defaults.
        if (!frameJson->IsObject()) {
            return;
        }
        if (TimelineFrame* frame = read(frameJson)) {
            // Sets the frame index, which the sort below compares, so it has to run before the
            // sort.
            readFrameEasingData(frame, frameJson);
            frames.emplace_back(frame);
        }
    });
    // Sorted once here, so a file with its keys out of order costs no more than one in order.
    std::stable_sort(frames.begin(), frames.end(), [](const auto& a, const auto& b) {
        // Keys with the same index compare as equal, and the stable sort leaves them in file
        // order.
        return a->getFrameIndex() < b->getFrameIndex();
    });
    for (const auto& frame : frames) {
        timeline->addFrame(frame);
    }
    return timeline;
}

void ZTActionTimeline::readFrameEasingData(TimelineFrame* frame, const JsonValue* json) {
    if (frame == nullptr) {
        return;
    }
    frame->setFrameIndex(readInt(json, "FrameIndex", 0));
    frame->setTween(readBool(json, "Tween", true));
    const JsonValue* easing = member(json, "EasingData");
    frame->setTweenType(readInt(easing, "Type", 0));
    // Control points beside "EasingData"; editor exports that keep them inside it work too.
    const JsonValue* points = member(json, "Points");
    // Only a missing "Points" leads to the inner one. If the outer member exists but is not an
    // array, the frame gets no easing parameters.
    if (points == nullptr) {
        points = member(easing, "Points");
    }
    std::vector<float> params;
    forEachItem(points, [&params](const JsonValue* point) {
        // Points are flattened to x, y pairs: (0.25, 0.1) and (0.5, 1) give 0.25, 0.1, 0.5, 1. A
        // missing coordinate is stored as 0, which keeps the later pairs aligned.
        params.push_back(readFloat(point, "X", 0));
        params.push_back(readFloat(point, "Y", 0));
    });
    frame->setEasingParams(params);
}

TimelineFrame* ZTActionTimeline::readVisibleFrame(const JsonValue* json) {
    auto* frame = engine::TimelineVisibleFrame::create();
    frame->setVisible(readBool(json, "Value", true));
    return frame;
}

TimelineFrame* ZTActionTimeline::readPositionFrame(const JsonValue* json) {
    auto* frame = engine::TimelinePositionFrame::create();
    frame->setPosition(Vec2(readFloatRound2(json, "X", 0), readFloatRound2(json, "Y", 0)));
    return frame;
}

TimelineFrame* ZTActionTimeline::readScaleFrame(const JsonValue* json) {
    auto* frame = engine::TimelineScaleFrame::create();
    frame->setScaleX(readFloatRound2(json, "X", 0));
    frame->setScaleY(readFloatRound2(json, "Y", 0));
    return frame;
}

TimelineFrame* ZTActionTimeline::readRotationSkewFrame(const JsonValue* json) {
    auto* frame = engine::TimelineRotationSkewFrame::create();
    frame->setSkewX(readFloatRound2(json, "X", 0));
    frame->setSkewY(readFloatRound2(json, "Y", 0));
    return frame;
}

TimelineFrame* ZTActionTimeline::readColorFrame(const JsonValue* json) {
    auto* frame = engine::TimelineColorFrame::create();
    // A missing "Color" gives white, and a single missing channel counts as 255.
    const JsonValue* color = member(json, "Color");
    frame->setColor(engine::Color3B(readByte(color, "R", 255), readByte(color, "G", 255),
                                    readByte(color, "B", 255)));
    return frame;
}

TimelineFrame* ZTActionTimeline::readTextureFrame(const JsonValue* json) {
    auto* frame = engine::TimelineTextureFrame::create();
    const JsonValue* file = member(json, "TextureFile");
    std::string type = readString(file, "Type", "");
    std::string path = readString(file, "Path", "");
    // Plain picture files are resolved to a full path once, at load time. An empty path skips the
    // search and stays empty.
    if (type == "Normal") {
        frame->setTextureName(
            path.empty() ? path : engine::FileUtils::getInstance()->fullPathForFilename(path));
    } else if (!path.empty()) {
        // A picture of a sprite sheet: "Path" names the frame, "Plist" only the sheet.
        frame->setTextureName(path);
    } else {
        frame->setTextureName(readString(file, "Plist", ""));
    }
    return frame;
}

TimelineFrame* ZTActionTimeline::readEventFrame(const JsonValue* json) {
    auto* frame = engine::TimelineEventFrame::create();
    frame->setEvent(readString(json, "Value", ""));
    return frame;
}

TimelineFrame* ZTActionTimeline::readAlphaFrame(const JsonValue* json) {
    auto* frame = engine::TimelineAlphaFrame::create();
    frame->setAlpha(readByte(json, "Value", 255));
    return frame;
}

TimelineFrame* ZTActionTimeline::readAnchorPointFrame(const JsonValue* json) {
    auto* frame = engine::TimelineAnchorPointFrame::create();
    frame->setAnchorPoint(Vec2(readFloatRound2(json, "X", 0), readFloatRound2(json, "Y", 0)));
    return frame;
}

TimelineFrame* ZTActionTimeline::readZOrderFrame(const JsonValue* json) {
    auto* frame = engine::TimelineZOrderFrame::create();
    frame->setZOrder(readInt(json, "Value", 0));
    return frame;
}

TimelineFrame* ZTActionTimeline::readInnerActionFrame(const JsonValue* json) {
    // Creates the framework's own frame class, not the engine's, although the type constants come
    // from the engine class.
    auto* frame = ZTInnerActionFrame::create();
    std::string type = readString(json, "InnerActionType", "");
    if (type == "LoopAction") {
        frame->setInnerActionType(engine::TimelineInnerActionFrame::LoopAction);
    } else if (type == "NoLoopAction") {
        frame->setInnerActionType(engine::TimelineInnerActionFrame::NoLoopAction);
    } else {
        // Any other text, including a missing member, means a single frame.
        frame->setInnerActionType(engine::TimelineInnerActionFrame::SingleFrame);
    }
    frame->setSingleFrameIndex(readInt(json, "SingleFrameIndex", 0));
    // Keep the key spelled exactly as it is: member lookup is literal, and under another spelling
    // the name would silently fall back to all animations.
    frame->setAnimationName(readString(json, "CurrentAniamtionName",
                                       engine::TimelineInnerActionFrame::kAllAnimationsName));
    return frame;
}

// ---- action ----

ZTActionTimeline* ZTActionTimeline::clone() const {
    ZTActionTimeline* copy = create();
    copyTimelineTo(copy);
    return copy;
}

bool ZTActionTimeline::isDone() const {
    // While looping is on this stays false even at the last frame, so code waiting for the end
    // needs looping turned off.
    return !isLoop() && hasReachedEnd();
}

void ZTActionTimeline::startWithTarget(Node* target) {
    engine::TimelineAction::startWithTarget(target);
}

void ZTActionTimeline::gotoFrame(Node* node, int frameIndex) {
    // Starting comes first, so the timeline already has its node when the frame is applied.
    startWithTarget(node);
    gotoFrameAndPause(frameIndex);
}

void ZTActionTimeline::bindTimelines(Node* root) {
    // With an explicit target every track drives that one node, whatever action tags the file gave
    // them. Without one, the engine's own binding runs and calls back into actionTagOf and
    // bindsChildrenOf.
    if (animationTarget_ != nullptr) {
        for (const auto& timeline : getTimelines()) {
            timeline->setNode(animationTarget_);
        }
        return;
    }
    engine::TimelineAction::bindTimelines(root);
}

int ZTActionTimeline::actionTagOf(Node* node) const {
    // Framework nodes carry their animation tag in the mixin; other nodes use the engine's way of
    // finding it. Binding and stopAllNodeAction must agree on this tag, which is why both go
    // through this method.
    if (auto* base = dynamic_cast<ZTBase*>(node)) {
        return base->getAnimationActionTag();
    }
    return engine::TimelineAction::actionTagOf(node);
}

bool ZTActionTimeline::bindsChildrenOf(Node* node) const {
    // A nested scene's own timeline drives its children.
    return dynamic_cast<ZTLayerJson*>(node) == nullptr;
}

void ZTActionTimeline::stopAllNodeAction(Node* root) {
    if (root == nullptr) {
        return;
    }
    // Walks a copy of the child list, so a change to the list while actions are being stopped
    // cannot break the loop. The root's own actions are left running.
    for (Node* child : std::vector<Node*>(root->getChildren())) {
        int tag = actionTagOf(child);
        // Tag 0 is what a track without "ActionTag" reads as, so it counts as no tag. Nodes that
        // no track refers to keep their actions.
        if (tag != 0 && hasTimelinesForTag(tag)) {
            child->stopAllActions();
        }
        // Stops at the same border as binding: the inside of a nested scene is left alone, though
        // the nested scene node itself may be stopped above.
        if (bindsChildrenOf(child)) {
            stopAllNodeAction(child);
        }
    }
}

// ---- editing position keyframes ----

void ZTActionTimeline::setPositionFrameRelative(Node* node) {
    if (node != nullptr) {
        // Makes keys written around the origin relative to where the node stands: with the node at
        // (100, 50), a key at (10, 0) moves to (110, 50). The shift is added to the stored keys,
        // so a second call shifts them again.
        setPositionFrameOffset(node->getPosition());
    }
}

void ZTActionTimeline::setPositionFrameOffset(const Vec2& offset) {
    for (const auto& timeline : getTimelines()) {
        forEachPositionFrame(timeline, [&offset](auto* frame) {
            frame->setPosition(frame->getPosition() + offset);
        });
    }
}

void ZTActionTimeline::setPositionFrameOffset(const char* nodeName, const Vec2& offset) {
    if (nodeName == nullptr) {
        return;
    }
    for (const auto& timeline : getTimelines()) {
        const auto& nodes = timeline->getNodes();
        // A track may drive several nodes. One match is enough, and the keys are then shifted
        // once, for all nodes of that track. Before binding a track has no nodes to match, so
        // nothing moves.
        bool named = std::any_of(nodes.begin(), nodes.end(), [nodeName](const auto& node) {
            return node->getName() == nodeName;
        });
        if (named) {
            forEachPositionFrame(timeline, [&offset](auto* frame) {
                frame->setPosition(frame->getPosition() + offset);
            });
        }
    }
}

void ZTActionTimeline::setFirstKeyframePosition() {
    for (const auto& timeline : getTimelines()) {
        Node* node = timeline->getNode();
        auto frames = positionFramesOf(timeline);
        // Tracks that are unbound or hold no position keys are skipped. For the others the motion
        // now begins where the node is at the moment of the call, without a jump.
        if (node != nullptr && !frames.empty()) {
            frames.front()->setPosition(node->getPosition());
        }
    }
}

// Applies to every track with position keys, so in a timeline moving several nodes they all end at
// the same point.
void ZTActionTimeline::setLastKeyframePosition(const Vec2& position) {
    for (const auto& timeline : getTimelines()) {
        auto frames = positionFramesOf(timeline);
        if (!frames.empty()) {
            frames.back()->setPosition(position);
        }
    }
}

void ZTActionTimeline::setKeyframePosition(int index, const Vec2& position) {
    if (index < 0) {
        return;
    }
    for (const auto& timeline : getTimelines()) {
        auto frames = positionFramesOf(timeline);
        // The index counts position keys, not frame numbers: with keys at frames 0, 10 and 30,
        // index 2 changes the one at 30. Tracks with fewer keys are left as they are.
        if (size_t(index) < frames.size()) {
            frames[size_t(index)]->setPosition(position);
        }
    }
}

void ZTActionTimeline::removeOtherAnimationTimeline(const char* name, bool dropFrames) {
    const engine::TimelineAnimationInfo* info = name != nullptr ? getAnimationInfo(name) : nullptr;
    // An unknown name changes nothing, rather than removing every track.
    if (info == nullptr) {
        return;
    }
    int start = info->startIndex;
    int end = info->endIndex;
    // Collected first and removed afterwards, so the list is not changed while it is being walked.
    std::vector<Timeline*> outside;
    for (const auto& timeline : getTimelines()) {
        // Both ends of the range belong to it. For a range of 10 to 20, a track ending at 9 or
        // starting at 21 goes, while one with keys from 5 to 12 stays whole unless dropFrames is
        // set.
        if (timeline->getLastFrameIndex() < start || timeline->getFirstFrameIndex() > end) {
            outside.push_back(timeline);
        }
    }
    for (Timeline* timeline : outside) {
        removeTimeline(timeline);
    }
    if (!dropFrames) {
        return;
    }
    for (const auto& timeline : getTimelines()) {
        const auto& frames = timeline->getFrames();
        // Runs from the back, so removing a frame does not shift those still to be checked. A
        // track with keys only at 5 and 25 overlaps a range of 10 to 20 and is kept, but loses
        // both keys here.
        for (size_t i = frames.size(); i-- > 0;) {
            int index = frames[i]->getFrameIndex();
            if (index < start || index > end) {
                timeline->removeFrameAt(i);
            }
        }
    }
}

// Length in seconds at the timeline's own speed. A null or empty name means the whole timeline,
// and an unknown name gives 0. A range from 30 to 90 counts as 60 frames, and a speed of 2 halves
// the time.
float ZTActionTimeline::getAnimationDuration(const char* name) const {
    int frames = getDuration();
    if (name != nullptr && name[0] != '\0') {
        const engine::TimelineAnimationInfo* info = getAnimationInfo(name);
        frames = info != nullptr ? info->endIndex - info->startIndex : 0;
    }
    float speed = getTimeSpeed();
    // The test avoids a division by zero, should the speed have been changed after loading.
    return speed > 0 ? float(frames) / (float(kFramesPerSecond) * speed) : 0.0f;
}
