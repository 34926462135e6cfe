// Saved properties, action recipes, following and cloning of framework nodes.
#include <gtest/gtest.h>

#include "NodeTestSupport.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Sequence.h"
#include "engine/drawables/Label.h"
#include "engine/drawables/LayerColor.h"
#include "engine/drawables/Sprite.h"
#include "engine/renderer/TextureCache.h"
#include "zt/ZTActionSetEnabled.h"
#include "zt/ZTBase.h"
#include "zt/ZTLayer.h"
#include "zt/ZTSprite.h"

namespace nodetest {
namespace {

using engine::Node;
using engine::Size;

const Vec2 kCenter(300, 400);

// Runs the same restore with no duration and with half a second. With 0 the values are checked
// without a frame in between, so the setters must act directly and not through an action.
TEST_F(ZTNodeTest, RestoresReturnTheSavedStateAtOnceOrThroughActions) {
    for (float t : {0.0f, 0.5f}) {
        ZTSprite* box = addBox(kCenter);
        box->setOpacity(200);
        box->setLocalZOrder(3);
        // Saved after the opacity and z order were changed, so 200 and 3 have to come back and not
        // the defaults. The changes that follow only give the restores something to undo.
        box->saveCurrentProperties();
        box->setPosition(Vec2(10, 20));
        box->setScale(2.5f);
        box->setRotation(30);
        box->setVisible(false);
        box->setOpacity(40);
        box->setLocalZOrder(7);
        box->restoreSavedPosition(t);
        box->restoreSavedScale(t);
        box->restoreSavedRotation(t);
        box->restoreSavedOpacity(t);
        // Visibility and z order take no duration, so they are back at once in both passes.
        box->restoreSavedVisible();
        box->restoreSavedZOrder();
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->getLocalZOrder(), 3);
        // Halfway through, the values must lie strictly between the changed and the saved ones,
        // which shows that they really move over time.
        if (t > 0) {
            harness.advance(t / 2);
            EXPECT_GT(box->getPositionX(), 10);
            EXPECT_LT(box->getPositionX(), kCenter.x);
            EXPECT_GT(box->getScale(), 1.0f);
            EXPECT_GT(box->getOpacity(), 40);
            EXPECT_LT(box->getOpacity(), 200);
            // The extra 0.05 s lets the actions finish even if the frames do not add up exactly to
            // the duration.
            harness.advance(t / 2 + 0.05f);
        }
        EXPECT_EQ(box->getPosition(), kCenter) << t;
        EXPECT_FLOAT_EQ(box->getScaleX(), 1.0f);
        EXPECT_FLOAT_EQ(box->getScaleY(), 1.0f);
        EXPECT_FLOAT_EQ(box->getRotation(), 0.0f);
        EXPECT_EQ(box->getOpacity(), 200);
        box->removeFromParent();
    }
}

TEST_F(ZTNodeTest, SavedEnabledReachesOneLevelButRestoringGoesAllTheWayDown) {
    ZTSprite* box = addBox(kCenter);
    ZTSprite* child = addBox(Vec2(50, 50), box);
    ZTSprite* grandchild = addBox(Vec2(50, 50), child);
    // Changes the saved flag of the box and its direct child only, and the grandchild keeps its
    // saved value of true.
    box->setSavedEnabled(false, true);
    EXPECT_FALSE(box->getSavedEnabled());
    EXPECT_FALSE(child->getSavedEnabled());
    EXPECT_TRUE(grandchild->getSavedEnabled());
    // Goes down the whole subtree, but each node takes its own saved flag. That is why the
    // grandchild ends up enabled below two disabled nodes.
    box->restoreSavedEnabled(true);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(child->isEnabled());
    EXPECT_TRUE(grandchild->isEnabled());
}

TEST_F(ZTNodeTest, SetEnabledActionsKeepASubtreeUntouchableDuringAMove) {
    ZTSprite* box = addBox(kCenter);
    ZTSprite* child = addBox(Vec2(50, 50), box);
    int clicks = 0;
    box->setOnClick([&](Node*, ZTTouchEvent*) { ++clicks; });
    child->setOnClick([&](Node*, ZTTouchEvent*) { ++clicks; });
    // The move by zero only fills half a second between switching off and switching on. The second
    // argument of the set-enabled actions takes the child along.
    box->runAction(engine::Sequence::create(ZTActionSetEnabled::create(false, true),
                                            engine::MoveBy::create(0.5f, Vec2(0, 0)),
                                            ZTActionSetEnabled::create(true, true)));
    // The first action needs a frame to run, so the flags are read only after this step.
    harness.step();
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(child->isEnabled());
    harness.tap(kCenter);
    EXPECT_EQ(clicks, 0);
    harness.advance(0.5f);
    EXPECT_TRUE(child->isEnabled());
    // The child covers the middle of the box, so both lie under the tap, but only one of them gets
    // the click.
    harness.tap(kCenter);
    EXPECT_EQ(clicks, 1);

    // On a plain node the action does nothing.
    Node* plain = Node::create();
    scene->addChild(plain);
    // A plain node has no enabled flag to set. The action must still finish and leave the node's
    // action list.
    plain->runAction(ZTActionSetEnabled::create(false, true));
    harness.step(2);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}

TEST_F(ZTNodeTest, RestorePositionSequenceDisablesMovesAndCallsBack) {
    ZTSprite* box = addBox(kCenter);
    box->saveCurrentPosition();
    box->setPosition(Vec2(0, 0));
    int called = 0;
    // Moves for 0.4 s after a delay of 0.2 s, so the whole sequence lasts 0.6 s. The checks fall
    // at 0.1 s in the delay, at 0.4 s in the middle of the move and at 0.65 s after the end. The
    // box is already disabled during the delay and is enabled again by the time the callback has
    // run.
    box->restoreSavedPosition(0.4f, false, true, false, 0.2f, [&] { ++called; });
    harness.advance(0.1f);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(box->getPosition(), Vec2(0, 0)) << "still in the delay";
    harness.advance(0.3f);
    EXPECT_NE(box->getPosition(), Vec2(0, 0));
    EXPECT_EQ(called, 0);
    harness.advance(0.25f);
    EXPECT_EQ(box->getPosition(), kCenter);
    EXPECT_TRUE(box->isEnabled());
    EXPECT_EQ(called, 1);
}

TEST_F(ZTNodeTest, FadeOutReachesTheWholeSubtreeButHidesOnlyToTheDepth) {
    ZTSprite* box = addBox(kCenter);
    // With cascading off, a parent does not pass its opacity down. A zero on the children can then
    // only come from fading each of them.
    box->setCascadeOpacityEnabled(false);
    // A plain engine sprite, as is the grandchild below, so the fade must also reach nodes without
    // framework methods.
    Node* plain = engine::Sprite::create();
    box->addChild(plain);
    ZTSprite* zchild = addBox(Vec2(0, 0), box);
    zchild->setCascadeOpacityEnabled(false);
    Node* grand = engine::Sprite::create();
    zchild->addChild(grand);

    // The fourth argument is the depth for hiding and does not limit the fading. With 0, only the
    // box becomes invisible while all its descendants reach zero opacity.
    box->runActionFadeOut(0.3f, 0, true, 0, false);
    harness.advance(0.4f);
    EXPECT_FALSE(box->isVisible());
    for (Node* n : {static_cast<Node*>(zchild), plain, grand}) {
        EXPECT_EQ(n->getOpacity(), 0);
        EXPECT_TRUE(n->isVisible()) << "depth 0 hides only the node itself";
    }

    // Depth 1: the children are hidden as well, not the grandchildren.
    box->setVisible(true);
    // The opacities go back to full before the second run, so the zero read at the end belongs to
    // that run.
    box->setOpacityAndChildren(255);
    grand->setOpacity(255);
    box->runActionFadeOut(0.3f, 0, true, 1, false);
    harness.advance(0.4f);
    EXPECT_FALSE(zchild->isVisible());
    EXPECT_FALSE(plain->isVisible());
    EXPECT_TRUE(grand->isVisible());
    EXPECT_EQ(grand->getOpacity(), 0);
}

TEST_F(ZTNodeTest, FadeInSavedOpacityStartsFromZeroAndPlainChildrenEndOpaque) {
    ZTSprite* box = addBox(kCenter);
    box->setCascadeOpacityEnabled(false);
    Node* plain = engine::Sprite::create();
    box->addChild(plain);
    box->setOpacity(128);
    box->saveCurrentOpacity();
    // The opacities are set to zero inside the call, so no full picture shows before the first
    // frame. The checks below run without a step for that reason.
    box->runActionFadeInSavedOpacity(0.5f, 0, true, 0, false);
    EXPECT_EQ(box->getOpacity(), 0);
    EXPECT_EQ(plain->getOpacity(), 0);
    harness.advance(0.6f);
    // The box returns to its saved 128. The plain child has no saved opacity, so it goes to full.
    EXPECT_EQ(box->getOpacity(), 128);
    EXPECT_EQ(plain->getOpacity(), 255);

    // Fade in from nothing to full, and a delayed start.
    box->runActionFadeIn(0.2f, 0.3f, true, 0, true);
    harness.advance(0.25f);
    EXPECT_EQ(box->getOpacity(), 0);
    harness.advance(0.35f);
    EXPECT_EQ(box->getOpacity(), 255);
}

TEST_F(ZTNodeTest, AFlatLayerOnlyShowsOrHidesWhileItsContentFades) {
    ZTLayer* layer = ZTLayer::create();
    layer->setCascadeOpacityEnabled(false);
    scene->addChild(layer);
    ZTSprite* box = addBox(kCenter, layer);
    // A delay of 0.1 s and a fade of 0.3 s end at 0.4 s. The layer must be visible at 0.3 s and
    // hidden at 0.45 s, since it may only disappear once its content has faded.
    layer->runActionFadeOut(0.3f, 0.1f, true, 0, false);
    harness.advance(0.3f);
    EXPECT_TRUE(layer->isVisible());
    harness.advance(0.15f);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(layer->getOpacity(), 255) << "nothing of its own to fade";
    EXPECT_EQ(box->getOpacity(), 0);
    // Fading in has to show the layer again as well, or its content would stay hidden even at full
    // opacity.
    layer->runActionFadeIn(0.2f, 0, true, 0, false);
    harness.advance(0.3f);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(box->getOpacity(), 255);
}

TEST_F(ZTNodeTest, MoveInAndOutComeBackToTheStartingPlace) {
    ZTSprite* box = addBox(kCenter);
    // The offset says where the move starts, and the place held at the time of the call is its
    // target. The box is put there at once and stays hidden during the 0.1 s delay, so it does not
    // flash at the wrong spot. Everything is over at 0.5 s.
    box->runActionMoveIn(0.4f, Vec2(200, 0), 0.1f);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->getPosition(), kCenter + Vec2(200, 0));
    harness.advance(0.55f);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->getPosition(), kCenter);
    // The reverse case: the box leaves towards the offset, is hidden at the end and is then put
    // back where it started. The next show therefore finds it in its usual place.
    box->runActionMoveOut(0.4f, Vec2(0, -300), 0);
    harness.advance(0.2f);
    EXPECT_LT(box->getPositionY(), kCenter.y);
    EXPECT_TRUE(box->isVisible());
    harness.advance(0.3f);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->getPosition(), kCenter);

    // A plain move to a fixed point that begins after 0.2 s and ends at 0.4 s. The checks at 0.15
    // s and 0.45 s lie on either side of it.
    box->runActionMoveTo(0.2f, Vec2(10, 10), 0.2f);
    harness.advance(0.15f);
    EXPECT_EQ(box->getPosition(), kCenter);
    harness.advance(0.3f);
    EXPECT_EQ(box->getPosition(), Vec2(10, 10));
}

// The three timers run side by side on one node without disturbing each other. After 0.15 s only
// the first repeat at 0.1 s is due. After 1.1 s the single call has run, the limited repeat has
// stopped at three and the endless one has fired at 0.25, 0.5, 0.75 and 1.0.
TEST_F(ZTNodeTest, DelayedCallsRepeatsAndRemoval) {
    ZTSprite* box = addBox(kCenter);
    int once = 0, thrice = 0, forever = 0;
    box->runActionDelay(0.2f, [&] { ++once; });
    box->runActionRepeat(0.1f, 3, [&] { ++thrice; });
    box->runActionRepeatForever(0.25f, [&] { ++forever; });
    harness.advance(0.15f);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(thrice, 1);
    harness.advance(0.95f);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(thrice, 3);
    EXPECT_EQ(forever, 4);
    // At 0.2 s the box is still in the scene and at 0.4 s it is gone. The last check asks the
    // scene, because the box may no longer exist by then.
    box->runActionDelayRemoveSelf(0.3f);
    harness.advance(0.2f);
    EXPECT_EQ(box->getParent(), scene);
    harness.advance(0.2f);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// The target sits in a scaled and turned holder, while the follower hangs directly in the scene.
// Following therefore has to convert the target's place, scale and turn instead of copying its
// local values.
TEST_F(ZTNodeTest, AFollowerKeepsItsOffsetScaleAndTurnUntilReleased) {
    Node* holder = Node::create();
    holder->setPosition(Vec2(100, 100));
    holder->setScale(2);
    holder->setRotation(10);
    scene->addChild(holder);
    Node* target = Node::create();
    holder->addChild(target);
    ZTSprite* follower = addBox(Vec2(0, 0));
    // The offset is added after the conversion and is not enlarged by the holder's scale of 2,
    // which is why the checks expect exactly 5 points.
    follower->followNode(target, Vec2(5, -5), true, true);
    target->setPosition(Vec2(50, 0));
    // Following is updated by running frames, so the new target position shows only after
    // stepping.
    harness.step(2);
    Vec2 world = holder->convertToWorldSpace(Vec2(50, 0));
    EXPECT_NEAR(follower->getPositionX(), world.x + 5, 1e-3);
    EXPECT_NEAR(follower->getPositionY(), world.y - 5, 1e-3);
    EXPECT_FLOAT_EQ(follower->getScaleX(), 2);
    EXPECT_FLOAT_EQ(follower->getRotation(), 10);
    target->setPosition(Vec2(0, 80));
    harness.step(2);
    world = holder->convertToWorldSpace(Vec2(0, 80));
    EXPECT_NEAR(follower->getPositionX(), world.x + 5, 1e-3);
    // Passing null ends the following, and the follower stays where it was last placed.
    follower->followNode(nullptr);
    EXPECT_EQ(follower->getFollowingNode(), nullptr);
    Vec2 kept = follower->getPosition();
    target->setPosition(Vec2(-60, -60));
    harness.step(2);
    EXPECT_EQ(follower->getPosition(), kept);
}

// ---- Cloning ---------------------------------------------------------------------------------

TEST_F(ZTNodeTest, CloneCopiesNodeMixinAndChildren) {
    // The original never gets a parent, so this reference keeps it alive while the harness runs
    // frames further down.
    engine::RefPtr<ZTSprite> box(ZTSprite::create("base/none.png"));
    ASSERT_NE(box.get(), nullptr);
    box->setContentSize(Size(100, 100));
    box->setPosition(kCenter);
    box->setScale(1.5f, 0.5f);
    // The two skews differ so that copying one into both, or swapping them, would be noticed.
    box->setRotationSkewX(12);
    box->setRotationSkewY(15);
    box->setAnchorPoint(Vec2(0.2f, 0.7f));
    box->setName("original");
    box->setOpacity(99);
    box->setColor(engine::Color3B(10, 20, 30));
    box->setFlippedX(true);
    box->setUserTag(4.5f);
    box->setSelectedSpriteSuffix("_s", nullptr, false);
    box->setEffectOpacity(50);
    box->setTouchSwallowsTouches(false);
    box->setDoubleClickSpeed(999);
    int clicks = 0;
    box->setOnClick([&](Node*, ZTTouchEvent*) { ++clicks; });
    box->setEnabled(false);
    // Four children of different kinds: a framework sprite, a plain sprite, a colour layer and a
    // label. They carry the tags 7 to 10, by which the copies are found again.
    ZTSprite* zchild = ZTSprite::create();
    zchild->setTag(7);
    box->addChild(zchild, 3);
    engine::Sprite* plain = engine::Sprite::create("base/none.png");
    plain->setPosition(Vec2(9, 8));
    box->addChild(plain, -2, 8);
    box->addChild(engine::LayerColor::create(engine::Color4B(1, 2, 3, 4), 20, 30), 1, 9);
    box->addChild(engine::Label::createWithSystemFont("skip", "Arial", 12), 1, 10);

    struct Case {
        bool withTouch;
        bool cloneChildren;
        size_t children;
    };
    // With everything on, three of the four children are copied, since the label is left out. With
    // both flags off, only the framework sprite with tag 7 comes along.
    for (const Case& c : {Case{.withTouch = true, .cloneChildren = true, .children = 3},
                          Case{.withTouch = false, .cloneChildren = false, .children = 1}}) {
        auto* copy = dynamic_cast<ZTSprite*>(box->clone(c.withTouch, c.cloneChildren));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getTexture(), box->getTexture());
        EXPECT_EQ(copy->getSpriteFileName(), "base/none.png");
        EXPECT_EQ(copy->getPosition(), kCenter);
        EXPECT_FLOAT_EQ(copy->getScaleX(), 1.5f);
        EXPECT_FLOAT_EQ(copy->getScaleY(), 0.5f);
        EXPECT_FLOAT_EQ(copy->getRotationSkewX(), 12);
        EXPECT_FLOAT_EQ(copy->getRotationSkewY(), 15);
        EXPECT_EQ(copy->getAnchorPoint(), Vec2(0.2f, 0.7f));
        EXPECT_EQ(copy->getName(), "original");
        EXPECT_EQ(copy->getOpacity(), 99);
        EXPECT_EQ(copy->getColor(), engine::Color3B(10, 20, 30));
        EXPECT_TRUE(copy->isFlippedX());
        EXPECT_FLOAT_EQ(copy->getUserTag(), 4.5f);
        EXPECT_STREQ(copy->getSelectedSuffix(), "_s");
        EXPECT_FALSE(copy->isEnabled());
        EXPECT_EQ(copy->getDoubleClickSpeed(), ZTBase::kDefaultDoubleClickSpeedMs) << "not copied";
        // The touch settings follow the first flag. Without it the clone has no click callback and
        // keeps the defaults, an effect opacity of 200 and swallowing switched on, although the
        // original has 50 and off.
        EXPECT_EQ(copy->isClickAble(), c.withTouch);
        EXPECT_EQ(copy->getEffectOpacity(), c.withTouch ? 50 : 200);
        EXPECT_EQ(copy->isTouchSwallowsTouches(), !c.withTouch);
        ASSERT_EQ(copy->getChildrenCount(), c.children);
        EXPECT_NE(copy->getChildByTag(7), nullptr) << "framework children always come along";
        if (c.cloneChildren) {
            auto* plainCopy = dynamic_cast<engine::Sprite*>(copy->getChildByTag(8));
            ASSERT_NE(plainCopy, nullptr);
            EXPECT_EQ(plainCopy->getLocalZOrder(), -2);
            EXPECT_EQ(plainCopy->getPosition(), Vec2(9, 8));
            EXPECT_EQ(plainCopy->getTexture(), plain->getTexture());
            auto* colour = dynamic_cast<engine::LayerColor*>(copy->getChildByTag(9));
            ASSERT_NE(colour, nullptr);
            EXPECT_EQ(colour->getContentSize(), Size(20, 30));
            // The alpha of the layer's colour serves as its opacity, so the 4 from the colour
            // shows up here.
            EXPECT_EQ(colour->getOpacity(), 4);
        }
        if (c.withTouch) {
            // The clone took over the disabled state, the odd anchor and the unequal scales. They
            // are reset so that the tap at (600, 900) surely hits an enabled node.
            copy->setEnabled(true);
            copy->setScale(1);
            copy->setRotation(0);
            copy->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
            copy->setPosition(Vec2(600, 900));
            scene->addChild(copy);
            harness.tap(Vec2(600, 900));
            EXPECT_EQ(clicks, 1) << "the clone calls the same callback";
        }
    }
}

// The original and the overlay have different parents, scales and turns, so equal local values
// would put the clone elsewhere. To cover a box drawn at scale 1.5 from inside an overlay of 0.5,
// the clone needs a scale of 3.
TEST_F(ZTNodeTest, CloneToNodeCoversTheOriginalOnScreen) {
    Node* holder = Node::create();
    holder->setPosition(Vec2(200, 300));
    holder->setScale(1.5f);
    holder->setRotation(20);
    scene->addChild(holder);
    ZTSprite* box = addBox(Vec2(40, 30), holder);
    box->setLocalZOrder(6);
    box->setRotation(15);
    ZTLayer* overlay = ZTLayer::create();
    overlay->setPosition(Vec2(-50, 70));
    overlay->setScale(0.5f);
    scene->addChild(overlay);

    // The constant asks for the original's z order of 6. An ordinary number, like the 2 further
    // down, is used as it is.
    ZTBase* copy = box->cloneToNode(overlay, ZTBase::kSameZOrder, false, true);
    ASSERT_NE(copy, nullptr);
    Node* node = copy->nodeInstance();
    EXPECT_EQ(node->getParent(), overlay);
    EXPECT_EQ(node->getLocalZOrder(), 6);
    // Compared in world space, the only space both nodes share, with a small tolerance for the
    // rounding in the chained transforms.
    engine::Rect want = box->getContentRectInWorld();
    engine::Rect got = copy->getContentRectInWorld();
    EXPECT_NEAR(got.getMinX(), want.getMinX(), 1e-2);
    EXPECT_NEAR(got.getMinY(), want.getMinY(), 1e-2);
    EXPECT_NEAR(got.getMaxX(), want.getMaxX(), 1e-2);
    EXPECT_NEAR(got.getMaxY(), want.getMaxY(), 1e-2);
    ZTBase* other = box->cloneToNode(overlay, 2, false, false);
    EXPECT_EQ(other->nodeInstance()->getLocalZOrder(), 2);
}

TEST_F(ZTNodeTest, InstanceTypesAndUserRefs) {
    // Null and plain engine nodes both answer with no type, so callers can ask about any node
    // before converting it.
    EXPECT_EQ(ZTBase::nodeZTInstanceType(nullptr), ZTBase::kInstanceNone);
    EXPECT_EQ(ZTBase::nodeZTInstanceType(Node::create()), ZTBase::kInstanceNone);
    ZTSprite* sprite = ZTSprite::create();
    EXPECT_EQ(ZTBase::nodeZTInstanceType(sprite), ZTBase::kInstanceSprite);
    EXPECT_EQ(sprite->getZTInstanceType(), ZTBase::kInstanceSprite);
    EXPECT_EQ(ZTBase::nodeZTInstanceType(ZTLayer::create()), ZTBase::kInstanceLayer);
    EXPECT_EQ(ZTBase::convertToZTBase(sprite)->nodeInstance(), sprite);

    // Holding a reference of its own keeps the node alive after the sprite lets go, so the count
    // can still be read.
    engine::RefPtr<Node> held(Node::create());
    unsigned before = held->getReferenceCount();
    sprite->setUserRef(held.get());
    EXPECT_EQ(held->getReferenceCount(), before + 1);
    // Setting the same object again must leave exactly one reference from the sprite, neither
    // adding one nor dropping the one it has.
    sprite->setUserRef(held.get());
    EXPECT_EQ(held->getReferenceCount(), before + 1) << "re-setting the same ref is safe";
    sprite->setUserRef(nullptr);
    EXPECT_EQ(held->getReferenceCount(), before);
}

// ---- Coordinates across nodes ----------------------------------------------------------------

TEST_F(ZTNodeTest, PositionsScalesAndTurnsMeasuredAcrossNodes) {
    Node* holder = Node::create();
    holder->setPosition(Vec2(100, 100));
    holder->setScale(2);
    scene->addChild(holder);
    ZTSprite* box = addBox(Vec2(10, 20), holder);
    box->setScale(3);
    Node* other = Node::create();
    other->setPosition(Vec2(40, 0));
    other->setScale(0.5f);
    scene->addChild(other);

    // The holder sits at 100 with scale 2, so the box at (10, 20) is at (120, 140) in the world.
    // Seen from the other node that is (80, 140) away, and its scale of 0.5 doubles this to (160,
    // 280).
    EXPECT_EQ(box->getPositionWorld(), Vec2(120, 140));
    EXPECT_EQ(box->getPositionInNode(other), Vec2(160, 280));
    // Scales multiply down to the box and are divided by the other node's: 2 * 3 / 0.5 = 12.
    EXPECT_EQ(box->getScaleInNode(other), Vec2(12, 12));
    // The opposite direction: the value the box would need in its own parent to match the other
    // node. That is 0.5 / 2 = 0.25, and the box's own scale of 3 plays no part. The position works
    // the same way, (40 - 100) / 2 = -30 and (0 - 100) / 2 = -50.
    EXPECT_EQ(box->getScaleFromNode(other), Vec2(0.25f, 0.25f));
    EXPECT_EQ(box->getPositionFromNode(other), Vec2(-30, -50));
    box->setPositionFromNode(other);
    EXPECT_EQ(box->getPositionWorld(), Vec2(40, 0));
    // Converted into the holder's space before it is stored: (200 - 100) / 2 = 50 on each axis.
    box->setPositionWorld(Vec2(200, 200));
    EXPECT_EQ(box->getPosition(), Vec2(50, 50));

    // A node without a parent: its own position, and the setters leave it alone.
    engine::RefPtr<ZTSprite> loose(ZTSprite::create());
    loose->setPosition(Vec2(7, 8));
    EXPECT_EQ(loose->getPositionWorld(), Vec2(7, 8));
    loose->setPositionWorld(Vec2(1, 1));
    // The scene has no parent either, so it gives no position to take over and the box stays at
    // (50, 50).
    box->setPositionFromNode(scene);
    EXPECT_EQ(loose->getPosition(), Vec2(7, 8));
    EXPECT_EQ(box->getPosition(), Vec2(50, 50));

    holder->setRotationSkewX(30);
    holder->setRotationSkewY(20);
    box->setRotationSkewX(10);
    box->setRotationSkewY(4);
    other->setRotationSkewX(5);
    other->setRotationSkewY(1);
    // Turns add up and the other node's is taken off: 30 + 10 - 5 = 35. The opposite direction
    // leaves out the box's own turn, 5 - 30 = -25. The single value is the x skew, and the XY
    // forms do the same for y with 20 + 4 - 1 = 23 and 1 - 20 = -19.
    EXPECT_FLOAT_EQ(box->getRotationInNode(other), 35);
    EXPECT_FLOAT_EQ(box->getRotationFromNode(other), -25);
    EXPECT_EQ(box->getRotationInNodeXY(other), Vec2(35, 23));
    EXPECT_EQ(box->getRotationFromNodeXY(other), Vec2(-25, -19));
}

}  // namespace
}  // namespace nodetest
