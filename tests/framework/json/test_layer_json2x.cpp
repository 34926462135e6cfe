/*
 * Loads fixture scenes through the common factory and checks the nodes they become, how those are
 * found and replaced by name, and how their timelines play. Each test loads its own copy into the
 * running scene, so edits to one tree do not reach another test and stepping the harness also
 * advances the animations. Expected numbers mirror the fixture files, so a change to a fixture
 * needs the matching change here. Playing goes through clones of the layer's timeline, and the
 * tests look at the nodes after the clock has moved past the range's end.
 */
#include <cmath>

#include "JsonSceneTestSupport.h"
#include "engine/drawables/Label.h"
#include "engine/drawables/LayerColor.h"
#include "engine/drawables/ParticleSystem.h"
#include "engine/drawables/TMXTiledMap.h"
#include "engine/scene/Node.h"
#include "zt/ZTActionTimeline.h"
#include "zt/ZTButton.h"
#include "zt/ZTHScrollLayer.h"
#include "zt/ZTLayer.h"
#include "zt/ZTLayerJson1x.h"
#include "zt/ZTLayerJson2x.h"
#include "zt/ZTSkeletonAnimation.h"
#include "zt/ZTSprite.h"
#include "zt/ZTSpriteImageView.h"

namespace {

using engine::Vec2;
using jsontest::JsonSceneTest;

class LayerJson2xTest : public JsonSceneTest {
protected:
    // Returns null when the file does not load, so callers assert before using the layer. Being a
    // child of the running scene keeps the layer alive and lets its actions advance with the
    // harness.
    ZTLayerJson* load(const char* file) {
        ZTLayerJson* layer = ZTLayerJson::create(file);
        if (layer != nullptr) {
            scene->addChild(layer);
        }
        return layer;
    }
};

TEST_F(LayerJson2xTest, ElementsBecomeFrameworkNodesFoundByNameAndKind) {
    ZTLayerJson* layer = load("scene2x_elements.json");
    ASSERT_NE(layer, nullptr);
    // The factory picks the class from the file's content; this cast shows which format it chose.
    EXPECT_NE(dynamic_cast<ZTLayerJson2x*>(layer), nullptr);
    EXPECT_EQ(layer->getJsonFileName(), "scene2x_elements.json");
    EXPECT_FLOAT_EQ(layer->getContentSize().width, 768);

    EXPECT_NE(layer->getSubSprite("logo"), nullptr);
    EXPECT_EQ(layer->getSubButton("logo"), nullptr);
    EXPECT_NE(layer->getSubButton("ok"), nullptr);
    EXPECT_NE(layer->getSubSprite("ok"), nullptr);  // a button is a sprite too
    EXPECT_NE(layer->getSubImageView("frame"), nullptr);
    EXPECT_NE(layer->getSubLabel("title"), nullptr);
    EXPECT_EQ(layer->getSubBase("title"), nullptr);  // labels are plain engine nodes
    EXPECT_NE(layer->getSubLayer("panel"), nullptr);
    EXPECT_NE(layer->getSubLayer("group"), nullptr);
    EXPECT_NE(layer->getSubParticle("sparks"), nullptr);
    EXPECT_NE(layer->getSubTMXTiledMap("board"), nullptr);
    EXPECT_EQ(layer->getSubNode("missing"), nullptr);
    // A null name is a valid question and finds nothing.
    EXPECT_EQ(layer->getSubNode(nullptr), nullptr);
    EXPECT_EQ(layer->getSubNodeIndexByKey("Logo"), -1);  // names are case-sensitive

    // Dropped: unknown kinds with their subtree, editor-only elements, particles whose file
    // does not load.
    for (const char* gone : {"unknown", "under_unknown", "editor_only", "no_sparks"}) {
        // The index is checked rather than the node, so an entry left behind with a null node
        // would also fail.
        EXPECT_EQ(layer->getSubNodeIndexByKey(gone), -1) << gone;
    }
    EXPECT_TRUE(logged("particles/missing.plist"));

    // A layout-only element is an empty plain node.
    engine::Node* placeholder = layer->getSubNode("layout_only");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(ZTBase::convertToZTBase(placeholder), nullptr);
    // The user data slot holds the number 13 itself, not an address, so it must never be
    // dereferenced.
    EXPECT_EQ(reinterpret_cast<intptr_t>(placeholder->getUserData()), 13);
}

TEST_F(LayerJson2xTest, RegistryKeepsFileOrderAndTheFirstOfTwoNames) {
    ZTLayerJson* layer = load("scene2x_elements.json");
    ASSERT_NE(layer, nullptr);
    std::vector<std::string> keys;
    for (int i = 0; i < layer->getSubNodeCount(); ++i) {
        keys.emplace_back(layer->getSubKeyByIndex(i));
    }
    // The order is depth first, each parent before its children: "panel" comes before "dup",
    // "inner" and "third", then the walk returns to the outer "dup". Both entries named "dup" are
    // kept, and "nested" is listed without its own elements.
    std::vector<std::string> expected = {
        "logo",   "ok",    "same",  "title",       "plain", "panel",  "dup",
        "inner",  "third", "dup",   "layout_only", "tap",   "group",  "frame",
        "sparks", "board", "pages", "page1",       "page2", "nested", "hat"};
    EXPECT_EQ(keys, expected);
    // An index just below or just past the valid range gives null instead of reading outside the
    // list.
    EXPECT_EQ(layer->getSubKeyByIndex(-1), nullptr);
    EXPECT_EQ(layer->getSubNodeByIndex(layer->getSubNodeCount()), nullptr);

    // The first "dup" is the one inside the panel.
    engine::Node* dup = layer->getSubNode("dup");
    ASSERT_NE(dup, nullptr);
    // Depth-first order decides this: the panel is visited before the outer "dup" that follows it
    // in the file.
    EXPECT_EQ(dup->getParent(), layer->getSubNode("panel"));
    EXPECT_STREQ(layer->getSubKeyByNode(dup), "dup");
    // The scene is the layer's parent, not one of its registered elements, so the reverse lookup
    // has no name for it.
    EXPECT_EQ(layer->getSubKeyByNode(scene), nullptr);
}

TEST_F(LayerJson2xTest, GeneralOptionsFollowTheFormat) {
    ZTLayerJson* layer = load("scene2x_elements.json");
    ASSERT_NE(layer, nullptr);
    ZTSprite* logo = layer->getSubSprite("logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->getName(), "logo");
    EXPECT_EQ(logo->getTag(), 7);
    // Two decimals, cut toward zero on both sides of zero.
    EXPECT_FLOAT_EQ(logo->getPositionX(), 12.34f);
    // The negative value tells cutting from flooring: -12.345 cut toward zero is -12.34, while
    // flooring would give -12.35.
    EXPECT_FLOAT_EQ(logo->getPositionY(), -12.34f);
    EXPECT_FLOAT_EQ(logo->getScaleX(), 2);
    EXPECT_FLOAT_EQ(logo->getScaleY(), 3);
    EXPECT_FLOAT_EQ(logo->getAnchorPoint().y, 0.25f);
    EXPECT_EQ(logo->getOpacity(), 128);
    EXPECT_EQ(logo->getColor(), engine::Color3B(10, 20, 30));
    EXPECT_TRUE(logo->isFlippedX());
    EXPECT_EQ(logo->getAnimationActionTag(), 11);
    EXPECT_EQ(logo->getUserString(), "shiny");
    EXPECT_FLOAT_EQ(logo->getContentSize().width, 87);  // the picture's size
    // Skews closer than 0.25 degrees are one rotation; further apart they stay apart.
    EXPECT_FLOAT_EQ(logo->getRotationSkewX(), 30.1f);
    EXPECT_FLOAT_EQ(logo->getRotationSkewY(), 30.1f);
    ZTButton* ok = layer->getSubButton("ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_FLOAT_EQ(ok->getRotationSkewY(), 30.4f);

    // Children of the root get z 10, 20, 30 ... in file order, whatever the file says.
    EXPECT_EQ(logo->getLocalZOrder(), 10);
    EXPECT_EQ(ok->getLocalZOrder(), 20);
    // The numbering starts again inside each parent, so the panel's first child has z 10 although
    // the root already used it.
    EXPECT_EQ(layer->getSubNode("dup")->getLocalZOrder(), 10);
    EXPECT_EQ(layer->getSubNode("inner")->getLocalZOrder(), 20);
    EXPECT_EQ(layer->getSubNode("third")->getLocalZOrder(), 30);
    // Saved properties are taken once the child is in place.
    EXPECT_EQ(ok->getSavedPosition(), Vec2(100, 200));
    // The saved z is the assigned 20, which shows that saving happens after the z order is set;
    // saving earlier would keep a stale value.
    EXPECT_EQ(ok->getSavedZOrder(), 20);
}

TEST_F(LayerJson2xTest, KindOptions) {
    ZTLayerJson* layer = load("scene2x_elements.json");
    ASSERT_NE(layer, nullptr);

    // A pressed picture of its own replaces the press effect; the same picture keeps it.
    ZTButton* ok = layer->getSubButton("ok");
    ZTButton* same = layer->getSubButton("same");
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(ok->getNormalFileName(), "game/icon_day/btn_pause.png");
    // Despite its name, this getter returns the file name of the pressed picture.
    EXPECT_EQ(ok->getSelectedText(), "game/icon_night/btn_pause.png");
    EXPECT_FALSE(ok->getClickEffect());
    EXPECT_TRUE(same->getClickEffect());
    ASSERT_NE(ok->getTitleControl(), nullptr);
    EXPECT_EQ(ok->getTitleControl()->getString(), "OK");
    EXPECT_FLOAT_EQ(ok->getContentSize().width, 104);

    // Any horizontal alignment but "HT_Center" is right; none at all is left.
    engine::Label* title = layer->getSubLabel("title");
    engine::Label* plain = layer->getSubLabel("plain");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(title->getHorizontalAlignment(), engine::TextHAlignment::RIGHT);
    EXPECT_EQ(title->getVerticalAlignment(), engine::TextVAlignment::TOP);
    EXPECT_EQ(plain->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
    EXPECT_EQ(plain->getVerticalAlignment(), engine::TextVAlignment::CENTER);
    EXPECT_EQ(title->getString(), "Hello");
    // The text colour is separate from the node's own colour, which tints the whole label. Setting
    // both would apply the colour twice, so the node colour stays white.
    EXPECT_EQ(title->getTextColor(), engine::Color4B(200, 100, 50, 255));
    EXPECT_EQ(title->getColor(), engine::Color3B::WHITE);  // labels take CColor as text colour

    // A panel: its size, a clip area, and a colour background behind its content.
    ZTLayer* panel = layer->getSubLayer("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isClipAreaEnabled());
    // The clip area starts at the panel's own origin and has exactly its size, 200 x 100.
    EXPECT_EQ(panel->getClipArea(), engine::Rect(0, 0, 200, 100));
    EXPECT_FALSE(panel->isIgnoreAnchorPointForPosition());
    ASSERT_TRUE(panel->hasProtectedNode());
    // The background is a protected child, found by its tag. It is kept apart from the ordinary
    // children, so it takes no z number from them and has no entry in the name registry.
    auto* background = dynamic_cast<engine::LayerColor*>(
        panel->getProtectedNode()->getChildByTag(ZTLayerJson2x::kBackgroundTag));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getOpacity(), 100);
    // This is the middle of the 200 x 100 panel, half of each side.
    EXPECT_EQ(background->getPosition(), Vec2(100, 50));
    // Positions inside a panel are used as they are.
    EXPECT_EQ(layer->getSubNode("inner")->getPosition(), Vec2(0, 0));

    ZTSpriteImageView* frame = layer->getSubImageView("frame");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isScale9Enabled());
    // The insets are the stretchable middle as x, y, width and height. In a picture 87 wide,
    // starting at 10 and being 67 wide leaves a fixed border of 10 on the right too, since 10 + 67
    // + 10 = 87.
    EXPECT_EQ(frame->getCapInsets(), engine::Rect(10, 10, 67, 67));
    EXPECT_FLOAT_EQ(frame->getContentSize().width, 300);

    // A tap target takes taps in its whole content rectangle, transparent or not.
    ZTSprite* tap = layer->getSubSprite("tap");
    ASSERT_NE(tap, nullptr);
    EXPECT_TRUE(tap->isClickAble());
    EXPECT_TRUE(tap->isCustomizeTouchRect());
    EXPECT_EQ(tap->getCustomizeTouchRect(), engine::Rect(0, 0, 87, 87));
    int clicks = 0;
    // The handler captures the counter by reference, so the counter must live until the tap has
    // been delivered. The -1 leaves the press effect as the file set it.
    layer->setSubNodeOnClick(
        "tap", [&clicks](engine::Node*, ZTTouchEvent*) { ++clicks; }, -1, 0, true);
    harness.step();
    // The harness taps in world coordinates, so a point near the middle of the 87 x 87 rectangle
    // is converted from the sprite's own space first.
    harness.tap(tap->convertToWorldSpace(Vec2(43, 43)));
    EXPECT_EQ(clicks, 1);

    // A page view is a horizontal scroll layer over its children, paging on.
    auto* pages = dynamic_cast<ZTHScrollLayer*>(layer->getSubScrollLayer("pages"));
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(pages->isPageViewMode());
    EXPECT_TRUE(pages->isBuiltFromSubNodes());
    // A lookup by kind gives null for an element that exists but is of another kind, just as it
    // does for a missing name.
    EXPECT_EQ(layer->getSubScrollLayer("panel"), nullptr);

    // A skeleton: atlas named after the skeleton file, skin and animation as written.
    ZTSkeletonAnimation* hat = layer->getSubSkeleton("hat");
    ASSERT_NE(hat, nullptr);
    // The scene gives only the skeleton file; the atlas name is derived from it by swapping the
    // extension.
    EXPECT_EQ(hat->getAtlasFile(), "game/skeleton/chef_hat.atlas");
    EXPECT_EQ(hat->getPlayingAnimationName(0), "wave");
    EXPECT_FALSE(hat->isAnimationLoop(0));
    EXPECT_EQ(layer->getSubSkeleton("logo"), nullptr);
    EXPECT_EQ(layer->getSubNode("no_hat"), nullptr);
    EXPECT_EQ(layer->getSubNode("editor_hat"), nullptr);
    EXPECT_TRUE(logged("no_such_hat"));

    // A nested scene has its own registry.
    auto* nested = dynamic_cast<ZTLayerJson2x*>(layer->getSubLayerJson("nested"));
    ASSERT_NE(nested, nullptr);
    EXPECT_NE(nested->getSubSprite("inner_sprite"), nullptr);
    // Names do not leak outward: an inner element is reachable only through the nested layer, so
    // the same name can be used in both scenes.
    EXPECT_EQ(layer->getSubNode("inner_sprite"), nullptr);
}

TEST_F(LayerJson2xTest, SceneNestedInItselfStopsWithALogLine) {
    ZTLayerJson* layer = load("scene2x_self.json");
    ASSERT_NE(layer, nullptr);
    auto* inner = dynamic_cast<ZTLayerJson2x*>(layer->getSubLayerJson("me_again"));
    ASSERT_NE(inner, nullptr);
    // The guard cuts only the repeated level: the inner layer exists and can be looked up but
    // stays empty, and loading goes on with the element after it.
    EXPECT_EQ(inner->getSubNodeCount(), 0);
    EXPECT_NE(layer->getSubNode("after"), nullptr);
    EXPECT_TRUE(logged("nested inside itself"));
}

TEST_F(LayerJson2xTest, SubNodesAreReplacedInPlace) {
    ZTLayerJson* layer = load("scene2x_elements.json");
    ASSERT_NE(layer, nullptr);
    ZTSprite* old = layer->getSubSprite("logo");
    ASSERT_NE(old, nullptr);
    // Replacing takes the old sprite out of both its parent and the registry, which could free it.
    // This reference keeps it readable for the comparisons below.
    engine::RefPtr<ZTSprite> keepOld(old);
    engine::Node* parent = old->getParent();

    ZTSprite* fresh = ZTSprite::create("game/icon_day/s04.png");
    ASSERT_NE(fresh, nullptr);
    layer->replaceSubNode("logo", fresh, true);
    EXPECT_EQ(layer->getSubNode("logo"), fresh);
    EXPECT_EQ(fresh->getParent(), parent);
    EXPECT_EQ(old->getParent(), nullptr);
    // Name, tag, z order, position, opacity and colour come from the old sprite, so code that
    // searches by name or tag still finds the element.
    EXPECT_EQ(fresh->getName(), "logo");
    EXPECT_EQ(fresh->getTag(), 7);
    EXPECT_EQ(fresh->getLocalZOrder(), 10);
    EXPECT_EQ(fresh->getPosition(), old->getPosition());
    EXPECT_EQ(fresh->getOpacity(), 128);
    EXPECT_EQ(fresh->getColor(), engine::Color3B(10, 20, 30));
    EXPECT_FLOAT_EQ(fresh->getScale(), 2);

    // Without copying, the new node keeps its own look; an unknown key changes nothing.
    ZTSprite* plain = ZTSprite::create();
    layer->replaceSubNode("ok", plain, false);
    EXPECT_EQ(plain->getPosition(), Vec2::ZERO);
    // The z order is taken over even without copying, because it belongs to the place in the tree
    // and not to the look; otherwise the new node would be drawn out of order.
    EXPECT_EQ(plain->getLocalZOrder(), 20);
    // The count is taken after two replacements and serves as the baseline for the rest of the
    // test.
    int count = layer->getSubNodeCount();
    layer->replaceSubNode("nobody", ZTSprite::create(), true);
    EXPECT_EQ(layer->getSubNodeCount(), count);

    // Click set-up: effect 1 is the default press look, 0 none, others leave it.
    ZTBase* same = layer->setSubNodeOnClick("same", nullptr, 0, 5, false);
    ASSERT_NE(same, nullptr);
    EXPECT_FALSE(same->getClickEffect());
    EXPECT_EQ(same->getTouchPriority(), 5);
    EXPECT_FALSE(same->isTouchSwallowsTouches());
    EXPECT_TRUE(layer->setSubNodeOnClick("same", nullptr, 1, 0, true)->getClickEffect());
    // This depends on the call before it: the effect was just switched on, and -1 must leave it
    // on.
    EXPECT_TRUE(layer->setSubNodeOnClick("same", nullptr, -1, 0, true)->getClickEffect());
    // "title" exists but is a plain label that cannot take clicks this way, so the result is null,
    // as for an unknown name. Callers must check before chaining.
    EXPECT_EQ(layer->setSubNodeOnClick("title", nullptr, -1, 0, true), nullptr);
    EXPECT_EQ(layer->setSubNodeOnClick("nobody", nullptr, -1, 0, true), nullptr);

    layer->removeSubNode("logo", true);
    EXPECT_EQ(layer->getSubNode("logo"), nullptr);
    EXPECT_EQ(fresh->getParent(), nullptr);
    EXPECT_EQ(layer->getSubNodeCount(), count - 1);
    layer->removeSubNode("logo", true);  // already gone: nothing

    engine::Node* extra = engine::Node::create();
    layer->setSubNode("extra", extra);
    EXPECT_EQ(layer->getSubNode("extra"), extra);
    engine::Node* other = engine::Node::create();
    layer->setSubNode("extra", other);
    // Setting a name that is already registered replaces its entry. The removed "logo" took one
    // off the count and "extra" adds one, so the total is back at the baseline.
    EXPECT_EQ(layer->getSubNode("extra"), other);
    EXPECT_EQ(layer->getSubNodeCount(), count);
}

TEST_F(LayerJson2xTest, RegisteredNodeOutlivesItsRemovalByGameCode) {
    ZTLayerJson* layer = load("scene2x_elements.json");
    ASSERT_NE(layer, nullptr);
    // This removes the sprite from the tree behind the registry's back. The registry holds its own
    // reference, so the node survives the pool drain; without that the next lookup would return a
    // dangling pointer.
    layer->getSubSprite("logo")->removeFromParentAndCleanup(true);
    harness.step();  // the autorelease pool drains
    ZTSprite* logo = layer->getSubSprite("logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->getName(), "logo");
}

// ---- Timeline ----

TEST_F(LayerJson2xTest, SceneWithoutTimelineIgnoresPlays) {
    ZTLayerJson* layer = load("scene2x_elements.json");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getActionTimeline(), nullptr);
    // With no timeline every play call returns null, so callers must check the result before using
    // it.
    EXPECT_EQ(layer->playAnimation("anything", true, false, nullptr, nullptr), nullptr);
    EXPECT_EQ(layer->playAllAnimation(true, false, nullptr, nullptr), nullptr);
    EXPECT_FLOAT_EQ(layer->getAnimationDuration(nullptr), 0);
}

TEST_F(LayerJson2xTest, ElementsStartInTheirFrameZeroPose) {
    ZTLayerJson* layer = load("scene2x_timeline.json");
    ASSERT_NE(layer, nullptr);
    // No frame is run in this test, so the positions below must have been set by the load itself.
    // Otherwise elements would show their layout pose until the first play.
    ASSERT_NE(layer->getActionTimeline(), nullptr);
    // "a" and the label "c" share the action tag of the position track.
    EXPECT_EQ(layer->getSubNode("a")->getPosition(), Vec2(0, 0));
    EXPECT_EQ(layer->getSubNode("c")->getPosition(), Vec2(0, 0));
    EXPECT_EQ(layer->getSubNode("b")->getPosition(), Vec2(300, 300));
}

TEST_F(LayerJson2xTest, RangesPlayByNameOnAFreshClone) {
    ZTLayerJson* layer = load("scene2x_timeline.json");
    ASSERT_NE(layer, nullptr);
    EXPECT_FLOAT_EQ(layer->getAnimationDuration("up"), 0.5f);
    // An empty name means the whole timeline, here 1 second, while an unknown name gives 0.
    EXPECT_FLOAT_EQ(layer->getAnimationDuration(""), 1.0f);
    EXPECT_FLOAT_EQ(layer->getAnimationDuration("none"), 0);

    int calls = 0;
    ZTActionTimeline* seen = nullptr;
    ZTActionTimeline* played =
        layer->playAnimation("up", true, false, nullptr, [&](ZTActionTimeline* timeline) {
            ++calls;
            seen = timeline;
        });
    ASSERT_NE(played, nullptr);
    // No frame has run yet, so the callback was made during the play call itself, once, with the
    // same timeline that is returned. It can therefore adjust the clone before it first advances.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, played);
    // The layer's own timeline is only a template; playing a clone leaves it untouched for later
    // plays.
    EXPECT_NE(played, layer->getActionTimeline());
    EXPECT_EQ(played->getTag(), ZTLayerJson2x::kTimelineActionTag);
    // The range lasts 0.5 seconds, so 0.6 passes its end and the nodes rest on the last frame.
    harness.advance(0.6f);
    EXPECT_EQ(layer->getSubNode("a")->getPosition(), Vec2(0, 20));
    EXPECT_EQ(layer->getSubNode("c")->getPosition(), Vec2(0, 20));

    EXPECT_EQ(layer->playAnimation("no-such-range", true, false, nullptr, nullptr), nullptr);
}

TEST_F(LayerJson2xTest, PlayingOneRangeOnlyLeavesOtherRangesElementsAlone) {
    ZTLayerJson* layer = load("scene2x_timeline.json");
    ASSERT_NE(layer, nullptr);
    engine::Node* b = layer->getSubNode("b");
    // The 77 is a marker: it survives only if the play writes nothing to the opacity of "b".
    b->setOpacity(77);
    ASSERT_NE(layer->playAnimationOnly("up", true, false, nullptr, nullptr), nullptr);
    harness.advance(0.6f);
    EXPECT_EQ(b->getOpacity(), 77);
    EXPECT_EQ(layer->getSubNode("a")->getPosition(), Vec2(0, 20));
}

TEST_F(LayerJson2xTest, RelativePlayMovesFromWhereTheNodeStands) {
    ZTLayerJson* layer = load("scene2x_timeline.json");
    ASSERT_NE(layer, nullptr);
    engine::Node* a = layer->getSubNode("a");
    a->setPosition(100, 50);
    ASSERT_NE(layer->playAnimationRelative(a, "up", true, false, nullptr), nullptr);
    harness.advance(0.6f);
    // The range moves by (0, 20), which is added to the starting point: (100, 50) becomes (100,
    // 70). An absolute play would have ended at (0, 20).
    EXPECT_EQ(a->getPosition(), Vec2(100, 70));
    // "c" shares the tag but was not the target.
    EXPECT_EQ(layer->getSubNode("c")->getPosition(), Vec2(0, 0));
}

// The outer timeline starts the nested scene's own range; its tracks never reach inside it,
// even where the nested elements share their action tags.
TEST_F(LayerJson2xTest, NestedScenesPlayTheirOwnTimeline) {
    ZTLayerJson* layer = load("scene2x_outer.json");
    ASSERT_NE(layer, nullptr);
    ZTLayerJson* inner = layer->getSubLayerJson("inner");
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(inner->getActionTimeline(), nullptr);
    // The spinner has to be fetched through the inner layer, since the outer registry does not
    // list it.
    engine::Node* spinner = inner->getSubNode("spinner");
    ASSERT_NE(spinner, nullptr);
    ASSERT_NE(layer->playAnimation("all", true, false, nullptr, nullptr), nullptr);
    harness.advance(0.7f);
    // One advance moves both levels: the outer track moves "mover" and the inner range it started
    // moves the spinner. The nested layer itself stays at (300, 300).
    EXPECT_EQ(layer->getSubNode("mover")->getPosition(), Vec2(0, 90));
    EXPECT_EQ(spinner->getPosition(), Vec2(50, 0));
    EXPECT_EQ(inner->getPosition(), Vec2(300, 300));
}

TEST_F(LayerJson2xTest, StopAllAnimationStopsTheLayersClones) {
    ZTLayerJson* layer = load("scene2x_timeline.json");
    ASSERT_NE(layer, nullptr);
    layer->playAnimation("up", false, true, nullptr, nullptr);
    layer->playAnimation("fade", false, true, nullptr, nullptr);
    // Clones share one tag, and the lookup returns any action that carries it. The null result
    // after stopping therefore covers both ranges: had one clone been left running, it would still
    // be found.
    EXPECT_NE(layer->getActionByTag(ZTLayerJson2x::kTimelineActionTag), nullptr);
    layer->stopAllAnimation();
    EXPECT_EQ(layer->getActionByTag(ZTLayerJson2x::kTimelineActionTag), nullptr);
}

}  // namespace
