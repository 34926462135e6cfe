/*
 * Builds small scene files as JSON text, reads each into a master timeline, and checks what its
 * clones do to nodes while a test harness steps the engine frame by frame. Masters are held by the
 * fixture. Most tests play a clone, and each clone that plays is first started with runAction on a
 * node and then told which frames to play, by range name or frame numbers. Later tests damage the
 * JSON at random to check that reading and playing survive it, and the last group runs a timeline
 * inside a layer that has a timeline of its own.
 */
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <unistd.h>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "backend/testing/Harness.h"
#include "engine/actions/Tween.h"
#include "engine/data/FileUtils.h"
#include "engine/scene/Scene.h"
#include "zt/ZTActionTimeline.h"
#include "zt/ZTInnerActionFrame.h"
#include "zt/ZTLayer.h"
#include "zt/ZTLayerJson2x.h"

namespace {

// The content object of a scene file with this animation and these named ranges.
std::string content(const std::string& animation, const std::string& ranges = "[]") {
    // Both arguments are pasted in as raw JSON, so a caller passes an object and an array, not
    // quoted strings. A slip in either one shows up as a parse failure in read().
    return R"({"ObjectData":{},"Animation":)" + animation + R"(,"AnimationList":)" + ranges + "}";
}

// A position track of `tag` from (0, 0) at frame 0 to (0, 60) at frame 30, and an alpha track
// of tag 2 living only in frames 40 to 60.
const char* const kTwoRanges = R"({"Duration":60,"Speed":1,"Timelines":[
    {"ActionTag":1,"Property":"Position","Frames":[
        {"FrameIndex":0,"X":0,"Y":0},{"FrameIndex":30,"X":0,"Y":60}]},
    {"ActionTag":2,"Property":"Alpha","Frames":[
        {"FrameIndex":40,"Value":255},{"FrameIndex":60,"Value":0}]}]})";
// The two ranges leave a gap at frames 31 to 39. The position keys lie wholly inside "in" and the
// alpha keys wholly inside "out", so dropping one range's tracks removes exactly one of the two.
const char* const kRanges =
    R"([{"Name":"in","StartIndex":0,"EndIndex":30},{"Name":"out","StartIndex":40,"EndIndex":60}])";

// Every value below `value`, depth first, `value` first.
void collectValues(rapidjson::Value& value, std::vector<rapidjson::Value*>& out) {
    // The pointers lead into the live tree. Replacing an object or array destroys what was below
    // it, so a list gathered before such an edit must not be used after it.
    out.push_back(&value);
    if (value.IsObject()) {
        // By position: comparing rapidjson's member iterators is ambiguous in C++20.
        for (rapidjson::SizeType i = 0; i < value.MemberCount(); ++i) {
            // Member values are visited but member names are not, so an edit made through this
            // list can change what a key holds but can't rename the key.
            collectValues((value.MemberBegin() + i)->value, out);
        }
    } else if (value.IsArray()) {
        for (auto& element : value.GetArray()) {
            collectValues(element, out);
        }
    }
}

// Gives each test a running scene with an empty root layer, a way to read timelines and a way to
// add nodes that tracks can find by tag.
class TimelineFileTest : public ::testing::Test {
protected:
    // Every call parses into the same document, which replaces the tree of the call before. The
    // result is null when no timeline could be made, so tests that go on to use it check that
    // first or rely on a good file.
    ZTActionTimeline* read(const std::string& text) {
        document.Parse(text.c_str());
        EXPECT_FALSE(document.HasParseError()) << text;
        ZTActionTimeline* timeline = ZTActionTimeline::createActionTimeline(&document);
        kept.emplace_back(timeline);  // masters live for the whole test, as a layer's do
        return timeline;
    }

    // A layer with one child per tag (ZTLayer nodes carry the animation tag).
    ZTLayer* child(int tag) {
        // Tags need not be unique: calling this twice with one tag gives two nodes that the same
        // track drives.
        ZTLayer* node = ZTLayer::create();
        node->setAnimationActionTag(tag);
        root->addChild(node);
        return node;
    }

    // The scene is running before the root is added, so actions started on the root or its
    // children advance with harness.step().
    void SetUp() override {
        scene = engine::Scene::create();
        harness.runScene(scene);
        root = ZTLayer::create();
        scene->addChild(root);
    }

    // Members are destroyed in reverse order, so being declared first keeps the harness alive
    // until the kept timelines have been released.
    engine::testing::Harness harness;
    std::vector<engine::RefPtr<ZTActionTimeline>> kept;
    rapidjson::Document document;
    engine::Scene* scene = nullptr;
    ZTLayer* root = nullptr;
};

// Covers the four ways to have no length: a zero, no animation object at all, a duration of the
// wrong type, and no document. Each gives null and not an empty timeline.
TEST_F(TimelineFileTest, NoDurationMeansNoTimeline) {
    EXPECT_EQ(read(content(R"({"Duration":0,"Timelines":[]})")), nullptr);
    EXPECT_EQ(read(R"({"ObjectData":{}})"), nullptr);
    EXPECT_EQ(read(content(R"({"Duration":"long"})")), nullptr);
    EXPECT_EQ(ZTActionTimeline::createActionTimeline(nullptr), nullptr);
}

TEST_F(TimelineFileTest, RangesLastTheirFramesAtTheFileSpeed) {
    ZTActionTimeline* timeline = read(content(kTwoRanges, kRanges));
    ASSERT_NE(timeline, nullptr);
    // The clock runs at 60 frames a second, so "in" lasts 30 / 60 = 0.5 s. An empty or null name
    // stands for the whole timeline, 60 / 60 = 1 s, and an unknown name gives 0.
    EXPECT_FLOAT_EQ(timeline->getAnimationDuration("in"), 0.5f);
    EXPECT_FLOAT_EQ(timeline->getAnimationDuration(""), 1.0f);
    EXPECT_FLOAT_EQ(timeline->getAnimationDuration(nullptr), 1.0f);
    EXPECT_FLOAT_EQ(timeline->getAnimationDuration("missing"), 0);
    ZTActionTimeline* fast = read(content(R"({"Duration":60,"Speed":2,"Timelines":[]})", kRanges));
    // Speed divides the time: 30 frames at 60 * 2 frames a second take 0.25 s.
    EXPECT_FLOAT_EQ(fast->getAnimationDuration("in"), 0.25f);
    // A speed that would stop the clock plays at 1.
    ZTActionTimeline* stopped =
        read(content(R"({"Duration":60,"Speed":0,"Timelines":[]})", kRanges));
    EXPECT_FLOAT_EQ(stopped->getAnimationDuration("in"), 0.5f);
}

TEST_F(TimelineFileTest, EveryPropertyBecomesItsFrameKind) {
    // Tracks keep the order of the file, and the checks below count on it: track 0 is the
    // visibility track and track 11 the unknown one. A property added here must go at the end or
    // the indexes shift.
    const char* text = R"({"Duration":10,"Timelines":[
        {"ActionTag":5,"Property":"VisibleForFrame","Frames":[{"FrameIndex":0,"Value":false}]},
        {"ActionTag":5,"Property":"Position","Frames":[{"FrameIndex":0,"X":1.239,"Y":-2.789}]},
        {"ActionTag":5,"Property":"Scale","Frames":[{"FrameIndex":0,"X":2,"Y":3}]},
        {"ActionTag":5,"Property":"RotationSkew","Frames":[{"FrameIndex":0,"X":10,"Y":20}]},
        {"ActionTag":5,"Property":"CColor","Frames":[{"FrameIndex":0,"Color":{"R":10,"G":300}}]},
        {"ActionTag":5,"Property":"FrameEvent","Frames":[{"FrameIndex":3,"Value":"boom"}]},
        {"ActionTag":5,"Property":"FileData","Frames":[{"FrameIndex":0,
            "TextureFile":{"Type":"MarkedSubImage","Path":"s01.png","Plist":"sheet.plist"}}]},
        {"ActionTag":5,"Property":"Alpha","Frames":[{"FrameIndex":0,"Value":128}]},
        {"ActionTag":5,"Property":"AnchorPoint","Frames":[{"FrameIndex":0,"X":0.5,"Y":1}]},
        {"ActionTag":5,"Property":"ZOrder","Frames":[{"FrameIndex":0,"Value":7}]},
        {"ActionTag":5,"Property":"ActionValue","Frames":[{"FrameIndex":0,
            "InnerActionType":"NoLoopAction","SingleFrameIndex":4}]},
        {"ActionTag":5,"Property":"Wobble","Frames":[{"FrameIndex":0}]}]})";
    ZTActionTimeline* timeline = read(content(text));
    ASSERT_NE(timeline, nullptr);
    const auto& tracks = timeline->getTimelines();
    ASSERT_EQ(tracks.size(), 12u);
    auto frame = [&](size_t track) { return tracks[track]->getFrames().at(0).get(); };
    // The dynamic_cast is part of the check, as it gives null when the property was turned into
    // another kind of frame.
    EXPECT_FALSE(dynamic_cast<engine::TimelineVisibleFrame*>(frame(0))->isVisible());
    auto* position = dynamic_cast<engine::TimelinePositionFrame*>(frame(1));
    EXPECT_FLOAT_EQ(position->getX(), 1.23f);  // third decimals are cut toward zero
    // Rounding down would give -2.79 here, so the negative value is what tells cutting toward zero
    // from a floor.
    EXPECT_FLOAT_EQ(position->getY(), -2.78f);
    EXPECT_FLOAT_EQ(dynamic_cast<engine::TimelineScaleFrame*>(frame(2))->getScaleY(), 3);
    EXPECT_FLOAT_EQ(dynamic_cast<engine::TimelineRotationSkewFrame*>(frame(3))->getSkewY(), 20);
    // Green is 300 in the file and is held to 255. Blue is not in the file and reads as 255, not
    // 0.
    EXPECT_EQ(dynamic_cast<engine::TimelineColorFrame*>(frame(4))->getColor(),
              engine::Color3B(10, 255, 255));
    EXPECT_EQ(dynamic_cast<engine::TimelineEventFrame*>(frame(5))->getEvent(), "boom");
    EXPECT_EQ(frame(5)->getFrameIndex(), 3);
    EXPECT_EQ(dynamic_cast<engine::TimelineTextureFrame*>(frame(6))->getTextureName(), "s01.png");
    EXPECT_EQ(dynamic_cast<engine::TimelineAlphaFrame*>(frame(7))->getAlpha(), 128);
    EXPECT_FLOAT_EQ(dynamic_cast<engine::TimelineAnchorPointFrame*>(frame(8))->getAnchorPoint().x,
                    0.5f);
    EXPECT_EQ(dynamic_cast<engine::TimelineZOrderFrame*>(frame(9))->getZOrder(), 7);
    auto* inner = dynamic_cast<ZTInnerActionFrame*>(frame(10));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getInnerActionType(), engine::TimelineInnerActionFrame::NoLoopAction);
    EXPECT_EQ(inner->getSingleFrameIndex(), 4);
    // The frame names no animation, so it falls back to the name that means the nested scene's
    // whole timeline.
    EXPECT_EQ(inner->getAnimationName(), engine::TimelineInnerActionFrame::kAllAnimationsName);
    EXPECT_TRUE(tracks[11]->empty());  // an unknown property keeps an empty track
}

TEST_F(TimelineFileTest, EasingDataPicksTheCurveAndItsPoints) {
    const char* text = R"({"Duration":10,"Timelines":[{"ActionTag":1,"Property":"Position",
        "Frames":[
          {"FrameIndex":0,"X":0,"Y":0,"Tween":true,"EasingData":{"Type":4}},
          {"FrameIndex":4,"X":0,"Y":0,"EasingData":{"Type":-1},
           "Points":[{"X":0,"Y":0},{"X":0.5,"Y":0},{"X":0.5,"Y":1},{"X":1,"Y":1}]},
          {"FrameIndex":6,"X":0,"Y":0,"EasingData":{"Type":-1,
           "Points":[{"X":0,"Y":0},{"X":1,"Y":1}]}},
          {"FrameIndex":8,"Tween":false}]}]})";
    ZTActionTimeline* timeline = read(content(text));
    ASSERT_NE(timeline, nullptr);
    const auto& frames = timeline->getTimelines()[0]->getFrames();
    EXPECT_EQ(frames[0]->getTweenType(), int(engine::tween::Type::QuadIn));
    EXPECT_EQ(frames[1]->getTweenType(), -1);
    // The points are flattened to x, y, x, y in file order, so four points give eight numbers. The
    // two points of the next key give four.
    EXPECT_EQ(frames[1]->getEasingParams(), (std::vector<float>{0, 0, 0.5f, 0, 0.5f, 1, 1, 1}));
    // Points kept inside "EasingData" (as some exports write them) are read too.
    EXPECT_EQ(frames[2]->getEasingParams().size(), 4u);
    EXPECT_FALSE(frames[3]->isTween());
}

TEST_F(TimelineFileTest, KeysListedOutOfOrderPlayInFrameOrder) {
    ZTLayer* node = child(1);
    const char* text = R"({"Duration":20,"Timelines":[{"ActionTag":1,"Property":"Position",
        "Frames":[{"FrameIndex":20,"X":20,"Y":0},{"FrameIndex":0,"X":0,"Y":0},
                  {"FrameIndex":10,"X":100,"Y":0},"junk",{"FrameIndex":10,"X":10,"Y":0}]}]})";
    // Five entries go in: three frame numbers out of order, one number used twice, and a string.
    // Sorting has to keep equal frame numbers in file order for the check at frame 15 to hold.
    ZTActionTimeline* play = read(content(text))->clone();
    const auto& frames = play->getTimelines()[0]->getFrames();
    ASSERT_EQ(frames.size(), 4u);  // the string is no frame
    EXPECT_EQ(frames[0]->getFrameIndex(), 0);
    EXPECT_EQ(frames[3]->getFrameIndex(), 20);
    // Frame 15 is halfway from the second key at frame 10 (x 10) to the key at frame 20 (x 20), so
    // x is 15. Had the first key at frame 10 (x 100) won, it would be 60.
    play->gotoFrame(root, 15);
    // Two keys on frame 10: the later in the file wins from there on.
    EXPECT_FLOAT_EQ(node->getPositionX(), 15);
}

TEST_F(TimelineFileTest, TracksBindByTheFrameworkAnimationTagAndPlayFrameExactly) {
    ZTLayer* mover = child(1);
    ZTLayer* twin = child(1);
    ZTLayer* fader = child(2);
    ZTActionTimeline* timeline = read(content(kTwoRanges, kRanges));
    // The engine lets go of the clone once it has finished, yet isDone() is still asked after that
    // frame. This reference keeps the object valid until the end of the test.
    engine::RefPtr<ZTActionTimeline> play = timeline->clone();  // outlives its run
    root->runAction(play);
    ASSERT_TRUE(play->play("in", false));
    // The first step only starts the action and moves no frames, hence the 1 + 15. At frame 15 of
    // 30 the node is halfway to 60, at 30.
    harness.step(1 + 15);
    EXPECT_FLOAT_EQ(mover->getPositionY(), 30);
    EXPECT_FLOAT_EQ(twin->getPositionY(), 30);  // two elements sharing a tag both move
    EXPECT_EQ(fader->getOpacity(), 255);
    EXPECT_FALSE(play->isDone());
    harness.step(15);
    EXPECT_FLOAT_EQ(mover->getPositionY(), 60);
    EXPECT_TRUE(play->isDone());
    harness.step(1);
    EXPECT_EQ(root->getNumberOfRunningActions(), 0u);  // a finished play-once clone is gone
}

TEST_F(TimelineFileTest, LoopingClonesNeverFinish) {
    child(1);
    ZTActionTimeline* play = read(content(kTwoRanges, kRanges))->clone();
    root->runAction(play);
    play->play("in", true);
    // A hundred steps are more than three passes of the 30-frame range, so a loop that ended after
    // its first pass would be caught.
    harness.step(100);
    EXPECT_FALSE(play->isDone());
    EXPECT_EQ(root->getNumberOfRunningActions(), 1u);
}

TEST_F(TimelineFileTest, PlayingOneRangeOnlyLeavesOtherRangesElementsAlone) {
    ZTLayer* fader = child(2);
    fader->setOpacity(200);
    ZTActionTimeline* timeline = read(content(kTwoRanges, kRanges));
    // Played plainly, the fader's track (first key at 40) shows its first key meanwhile.
    ZTActionTimeline* plain = timeline->clone();
    root->runAction(plain);
    plain->play("in", false);
    // No step has run yet: play() applies the starting frame at once, and the fader goes from 200
    // to the 255 of its first key.
    EXPECT_EQ(fader->getOpacity(), 255);
    // The plain clone is stopped and the opacity put back, so that the second half measures only
    // the trimmed clone.
    root->stopAllActions();
    fader->setOpacity(200);
    ZTActionTimeline* only = timeline->clone();
    // Trimming comes before runAction, so the alpha track is gone by the time the clone touches
    // any node. Both its keys, 40 and 60, lie outside frames 0 to 30, and so the whole track is
    // dropped.
    only->removeOtherAnimationTimeline("in", false);
    EXPECT_EQ(only->getTimelines().size(), 1u);
    root->runAction(only);
    only->play("in", false);
    harness.step(40);
    EXPECT_EQ(fader->getOpacity(), 200);
    // The master is untouched by what its clones drop.
    EXPECT_EQ(timeline->getTimelines().size(), 2u);
}

TEST_F(TimelineFileTest, DroppingFramesKeepsOnlyTheRangesKeys) {
    const char* text = R"({"Duration":60,"Timelines":[{"ActionTag":1,"Property":"Position",
        "Frames":[{"FrameIndex":0,"X":0,"Y":0},{"FrameIndex":35,"X":5,"Y":0},
                  {"FrameIndex":50,"X":9,"Y":0},{"FrameIndex":60,"X":1,"Y":0}]}]})";
    ZTActionTimeline* timeline = read(content(text, kRanges));
    ZTActionTimeline* kept = timeline->clone();
    // With true, single keys are dropped as well. "out" covers 40 to 60 with its ends included, so
    // keys 0 and 35 go while 50 and 60 stay.
    kept->removeOtherAnimationTimeline("out", true);
    const auto& frames = kept->getTimelines()[0]->getFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0]->getFrameIndex(), 50);
    ZTActionTimeline* unnamed = timeline->clone();
    // A name that matches no range leaves the clone whole instead of emptying it.
    unnamed->removeOtherAnimationTimeline("nothing", true);
    EXPECT_EQ(unnamed->getTimelines()[0]->getFrames().size(), 4u);
}

TEST_F(TimelineFileTest, RelativePlayStartsFromWhereTheNodeStands) {
    ZTLayer* node = child(9);
    node->setPosition(100, 50);
    const char* text = R"({"Duration":30,"Timelines":[{"ActionTag":1,"Property":"Position",
        "Frames":[{"FrameIndex":0,"X":0,"Y":0},{"FrameIndex":30,"X":0,"Y":20}]}]})";
    ZTActionTimeline* play = read(content(text))->clone();
    // The node's tag is 9 and the track's is 1, so a lookup by tag would find nothing. Setting the
    // target ties the tracks to this node directly.
    play->setAnimationTarget(node);
    // This adds the node's present position to the keys, so it has to run before playing moves the
    // node. The keys (0, 0) and (0, 20) become (100, 50) and (100, 70).
    play->setPositionFrameRelative(node);
    node->runAction(play);
    play->gotoFrameAndPlay(0, 30, false);
    EXPECT_EQ(node->getPosition(), engine::Vec2(100, 50));
    harness.step(31);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);
    EXPECT_FLOAT_EQ(node->getPositionY(), 70);
}

TEST_F(TimelineFileTest, PositionKeyframesCanBeEditedOnAClone) {
    ZTLayer* a = child(1);
    a->setName("a");
    a->setPosition(7, 8);
    ZTActionTimeline* timeline = read(content(kTwoRanges, kRanges));
    ZTActionTimeline* edit = timeline->clone();
    // Besides showing frame 0, this connects the track to the node. The edits below need that,
    // since they read the node's position and look it up by name, and no action is running to do
    // it.
    edit->gotoFrame(root, 0);
    auto key = [&](size_t i) {
        return static_cast<engine::TimelinePositionFrame*>(
                   edit->getTimelines()[0]->getFrames()[i].get())
            ->getPosition();
    };
    EXPECT_EQ(a->getPosition(), engine::Vec2(0, 0));  // gotoFrame shows frame 0
    a->setPosition(7, 8);
    // Without an argument the first key takes the position the node has now, which is why (7, 8)
    // is set again after gotoFrame moved the node to (0, 0).
    edit->setFirstKeyframePosition();
    EXPECT_EQ(key(0), engine::Vec2(7, 8));
    edit->setLastKeyframePosition(engine::Vec2(1, 2));
    EXPECT_EQ(key(1), engine::Vec2(1, 2));
    edit->setKeyframePosition(0, engine::Vec2(3, 3));
    edit->setKeyframePosition(5, engine::Vec2(9, 9));  // out of range: nothing
    EXPECT_EQ(key(0), engine::Vec2(3, 3));
    // A named offset shifts every key of the tracks on that node: (3, 3) becomes (13, 3) and (1,
    // 2) becomes (11, 2). No animated node is called "b", so the next call changes nothing.
    edit->setPositionFrameOffset("a", engine::Vec2(10, 0));
    edit->setPositionFrameOffset("b", engine::Vec2(99, 0));
    EXPECT_EQ(key(0), engine::Vec2(13, 3));
    // Without a name the offset goes to all position tracks, which takes the last key from (11, 2)
    // to (11, 3).
    edit->setPositionFrameOffset(engine::Vec2(0, 1));
    EXPECT_EQ(key(1), engine::Vec2(11, 3));
}

TEST_F(TimelineFileTest, StopAllNodeActionStopsOnlyAnimatedElements) {
    ZTLayer* animated = child(1);
    ZTLayer* other = child(77);
    animated->runAction(engine::TimelineAction::create());
    other->runAction(engine::TimelineAction::create());
    // The master does this without ever having been run itself. Its tracks carry tags 1 and 2, so
    // the child tagged 77 keeps its action.
    read(content(kTwoRanges, kRanges))->stopAllNodeAction(root);
    EXPECT_EQ(animated->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u);
}

TEST_F(TimelineFileTest, FrameEventsReachTheHookOfTheCloneThatPlays) {
    child(1);
    const char* text = R"({"Duration":20,"Timelines":[{"ActionTag":1,"Property":"FrameEvent",
        "Frames":[{"FrameIndex":10,"Value":"ding"}]}]})";
    ZTActionTimeline* master = read(content(text));
    ZTActionTimeline* play = master->clone();
    std::vector<std::string> events;
    play->setFrameEventCallFunc(
        [&](engine::TimelineEventFrame* frame) { events.push_back(frame->getEvent()); });
    root->runAction(play);
    play->gotoFrameAndPlay(0, 20, false);
    // Twenty-five steps go past the end of the 20-frame play, so the single entry also shows that
    // the event at frame 10 fires once and is not repeated at the end.
    harness.step(25);
    EXPECT_EQ(events, (std::vector<std::string>{"ding"}));
}

TEST_F(TimelineFileTest, MangledTimelinesNeverCrashReadingOrPlaying) {
    const std::string good = content(R"({"Duration":40,"Speed":1.5,"Timelines":[
        {"ActionTag":1,"Property":"Position","Frames":[{"FrameIndex":0,"X":0,"Y":0,
          "EasingData":{"Type":-1},"Points":[{"X":0,"Y":0},{"X":1,"Y":1}]},
          {"FrameIndex":20,"X":5,"Y":5,"EasingData":{"Type":25}}]},
        {"ActionTag":1,"Property":"Scale","Frames":[{"FrameIndex":0,"X":1,"Y":1},
          {"FrameIndex":40,"X":2,"Y":2}]},
        {"ActionTag":2,"Property":"CColor","Frames":[{"FrameIndex":5,"Color":{"R":1}}]},
        {"ActionTag":2,"Property":"FrameEvent","Frames":[{"FrameIndex":7,"Value":"e"}]},
        {"ActionTag":2,"Property":"ZOrder","Frames":[{"FrameIndex":9,"Value":3}]},
        {"ActionTag":1,"Property":"ActionValue","Frames":[{"FrameIndex":3,
          "InnerActionType":"LoopAction"}]}]})",
                                     kRanges);
    child(1);
    child(2);
    // Reads and plays a mangled file; whether it made a timeline.
    auto playIfItReads = [this](rapidjson::Document& mangled, const std::string& what) {
        // This goes around read(), which would report unparsable text as a failure and hold on to
        // the timeline of every round.
        ZTActionTimeline* timeline = ZTActionTimeline::createActionTimeline(&mangled);
        if (timeline == nullptr) {
            return false;
        }
        // A timeline is only made from a file with frames to play.
        EXPECT_GT(timeline->getDuration(), 0) << what;
        ZTActionTimeline* play = timeline->clone();
        root->runAction(play);
        play->gotoFrameAndPlay(0, timeline->getDuration(), true);
        // The clone is stepped by hand, first by nothing to start it and then by half a second, so
        // hundreds of rounds need no harness frames.
        play->step(0);
        play->step(0.5f);
        EXPECT_GE(play->getCurrentFrame(), 0) << what;
        EXPECT_LE(play->getCurrentFrame(), timeline->getDuration()) << what;
        // The same two nodes serve every round, so the clone is stopped before the next one starts
        // on them.
        root->stopAllActions();
        return true;
    };
    rapidjson::Document base;
    base.Parse(good.c_str());
    ASSERT_FALSE(base.HasParseError());
    // Without this check a mistake in the sample file could leave the text rounds with nothing to
    // play, and they would pass without testing anything.
    ASSERT_TRUE(playIfItReads(base, good)) << "the unmangled file must read";

    // Text edits: most rounds break the JSON itself, the rest reach the reader.
    std::mt19937 random(20261223);
    // These are the characters JSON structure and numbers are made of, so a replacement has a fair
    // chance of leaving text that still parses.
    const char alphabet[] = "{}[]\",:0123456789-.e ";
    for (int round = 0; round < 300; ++round) {
        std::string text = good;
        for (int edit = 0; edit < 4; ++edit) {
            size_t at = random() % text.size();
            if (random() % 2 == 0) {
                // The array ends in a zero character, and the - 1 keeps that from being picked.
                text[at] = alphabet[random() % (sizeof(alphabet) - 1)];
            } else {
                // Four edits remove at most 24 characters, far fewer than the sample has, so the
                // size used in the modulo above never reaches zero. erase() stops at the end of
                // the text if fewer characters are left.
                text.erase(at, 1 + random() % 6);
            }
        }
        rapidjson::Document mangled;
        mangled.Parse(text.c_str());
        if (!mangled.HasParseError()) {
            // The answer is ignored because an edit may rightly cost the file its duration. These
            // rounds only ask that nothing crashes and that the frame stays in range.
            playIfItReads(mangled, text);
        }
    }

    // Value edits: the JSON stays well formed and the reader meets wrong types, signs and sizes
    // wherever they can stand.
    using Edit = void (*)(rapidjson::Value&);
    // The lambdas capture nothing, which lets them convert to plain function pointers. None of the
    // edits needs the document's allocator: the string is a literal that rapidjson refers to
    // without copying.
    const Edit kEdits[] = {
        [](rapidjson::Value& v) { v.SetInt(-1); },
        [](rapidjson::Value& v) { v.SetInt(1 << 30); },
        [](rapidjson::Value& v) { v.SetDouble(-0.5); },
        [](rapidjson::Value& v) { v.SetString("x"); },
        [](rapidjson::Value& v) { v.SetArray(); },
        [](rapidjson::Value& v) { v.SetObject(); },
        [](rapidjson::Value& v) { v.SetNull(); },
        [](rapidjson::Value& v) { v.SetBool(true); },
    };
    constexpr int kValueRounds = 300;
    // Counts the rounds that still gave a timeline. At least 150 of the 300 must, so a reader that
    // gave up on a whole file over one odd value would fail.
    int played = 0;
    for (int round = 0; round < kValueRounds; ++round) {
        rapidjson::Document mangled;
        // A deep copy keeps the base intact, so each round starts from the good file and damage
        // does not add up.
        mangled.CopyFrom(base, mangled.GetAllocator());
        std::string what = "round " + std::to_string(round) + ":";
        for (int edit = 0; edit < 3; ++edit) {
            // Gathered anew for each edit, because the edit before may have replaced an object or
            // array and everything under it.
            std::vector<rapidjson::Value*> values;
            collectValues(mangled, values);
            // Index 0 is the document itself and is skipped. It therefore keeps its three members,
            // and there is always something left to pick.
            rapidjson::Value& v = *values[1 + random() % (values.size() - 1)];
            const unsigned kind = random() % std::size(kEdits);
            kEdits[kind](v);
            what += " " + std::to_string(kind);
        }
        played += playIfItReads(mangled, what) ? 1 : 0;
    }
    // Only a broken duration or animation object stops a file from reading.
    EXPECT_GE(played, kValueRounds / 2);
    // One ordinary frame at the end shows that the scene still runs with the nodes the mangled
    // values were applied to.
    harness.step(1);
}

// ---- nested scenes ----

class NestedSceneTest : public TimelineFileTest {
protected:
    // Writes a scene to disk and loads it as a layer under the root. Its dot moves one unit a
    // frame, so the x a test reads is the nested timeline's current frame. A failed ASSERT here
    // keeps the test body from running.
    void SetUp() override {
        TimelineFileTest::SetUp();
        // The nested scene moves its own child (tag 3) from x 0 to x 30 over frames 0 to 30.
        std::string nested = R"({"Content":{"Content":{
            "ObjectData":{"ctype":"LayerObjectData","Name":"inner","Children":[
              {"ctype":"LayerObjectData","Name":"dot","ActionTag":3}]},
            "Animation":{"Duration":30,"Speed":1,"Timelines":[{"ActionTag":3,
              "Property":"Position","Frames":[{"FrameIndex":0,"X":0,"Y":0},
              {"FrameIndex":30,"X":30,"Y":0}]}]},
            "AnimationList":[{"Name":"go","StartIndex":0,"EndIndex":30}]}}})";
        // The process id keeps test processes running at the same time from writing over each
        // other's file.
        path = ::testing::TempDir() + "crumbvale_timeline_nested_" + std::to_string(getpid()) +
               ".json";
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(nested, path));
        layer = ZTLayerJson2x::create(path.c_str());
        ASSERT_NE(layer, nullptr);
        // Outer tracks reach the layer by tag 4, while tag 3 belongs to the dot inside it.
        layer->setAnimationActionTag(4);
        root->addChild(layer);
        dot = layer->getSubNode("dot");
        ASSERT_NE(dot, nullptr);
    }

    std::string path;
    ZTLayerJson2x* layer = nullptr;
    engine::Node* dot = nullptr;
};

TEST_F(NestedSceneTest, OuterTracksDoNotReachIntoANestedScene) {
    // The outer timeline has a tag-3 track too: it must not move the nested scene's dot.
    const char* text = R"({"Duration":10,"Timelines":[{"ActionTag":3,"Property":"Position",
        "Frames":[{"FrameIndex":0,"X":500,"Y":500}]}]})";
    ZTActionTimeline* play = read(content(text))->clone();
    root->runAction(play);
    play->gotoFrameAndPlay(0, 10, false);
    // The outer track has a single key at frame 0, which would show at once if it were tied to the
    // dot, so no step is needed.
    EXPECT_NE(dot->getPosition(), engine::Vec2(500, 500));
}

TEST_F(NestedSceneTest, AnInnerActionFramePlaysTheNestedTimeline) {
    const char* text = R"({"Duration":60,"Timelines":[{"ActionTag":4,"Property":"ActionValue",
        "Frames":[{"FrameIndex":5,"InnerActionType":"NoLoopAction",
                   "CurrentAniamtionName":"go"}]}]})";
    ZTActionTimeline* play = read(content(text))->clone();
    root->runAction(play);
    play->gotoFrameAndPlay(0, 60, false);
    // At frame 5 the outer timeline has 55 frames left, more than the 30 of "go", so the inner
    // play runs its full length.
    harness.step(1 + 5);  // the outer timeline reaches frame 5 and starts the inner play
    // The inner play needs a starting step of its own, and 15 more then put the dot at x 15. The
    // 20 after that go past frame 30, where it stays.
    harness.step(1 + 15);
    EXPECT_FLOAT_EQ(dot->getPositionX(), 15);
    harness.step(20);
    EXPECT_FLOAT_EQ(dot->getPositionX(), 30);
}

TEST_F(NestedSceneTest, AnInnerPlayIsCutToWhatIsLeftOfTheOuterTimeline) {
    const char* text = R"({"Duration":20,"Timelines":[{"ActionTag":4,"Property":"ActionValue",
        "Frames":[{"FrameIndex":10,"InnerActionType":"LoopAction"}]}]})";
    ZTActionTimeline* play = read(content(text))->clone();
    root->runAction(play);
    play->gotoFrameAndPlay(0, 20, false);
    harness.step(1 + 10);
    // Ten outer frames remain: the whole-timeline loop runs frames 0 to 10 only.
    harness.step(1 + 10);
    // The dot is at the last frame of the shortened loop. One more step wraps it to frame 0, where
    // an uncut loop would have gone on to 11.
    EXPECT_FLOAT_EQ(dot->getPositionX(), 10);
    harness.step(1);
    EXPECT_FLOAT_EQ(dot->getPositionX(), 0);
}

TEST_F(NestedSceneTest, ASingleFrameInnerActionHoldsThatFrame) {
    const char* text = R"({"Duration":20,"Timelines":[{"ActionTag":4,"Property":"ActionValue",
        "Frames":[{"FrameIndex":0,"InnerActionType":"SingleFrame","SingleFrameIndex":12}]}]})";
    ZTActionTimeline* play = read(content(text))->clone();
    root->runAction(play);
    play->gotoFrameAndPlay(0, 20, false);
    // Thirty steps outlast the 20 outer frames, and the dot still stands at 12: the inner timeline
    // neither plays on nor falls back when the outer one ends.
    harness.step(30);
    EXPECT_FLOAT_EQ(dot->getPositionX(), 12);
}

}  // namespace
