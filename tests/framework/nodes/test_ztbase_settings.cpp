// Settings of the framework mixin: what a fresh node starts with, how the callback setters turn
// input on, and the press and selected looks.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "NodeTestSupport.h"
#include "engine/base/Color.h"
#include "zt/ZTBase.h"
#include "zt/ZTLayer.h"
#include "zt/ZTSprite.h"

namespace nodetest {
namespace {

using engine::Color3B;
using engine::Node;
using engine::Rect;

// Checks the ZTBase settings through real nodes: first the values straight after creation, then
// how the setters change the click able and move able flags, and last the colour and opacity of a
// held or selected box. The default and press-look tests run tables of lambdas through one shared
// body, while the others walk a single box through a fixed sequence of calls. Looks depend on
// input, so those tests put a finger down or tap through the harness and step a frame before
// reading the node.
const Vec2 kCenter(300, 400);

TEST_F(ZTNodeTest, AFreshNodeStartsWithTheGamesDefaults) {
    // The check takes a ZTBase pointer so that one table serves both node classes.
    struct Case {
        const char* what;
        std::function<bool(ZTBase*)> holds;
    };
    const Case cases[] = {
        {"not click able", [](ZTBase* z) { return !z->isClickAble(); }},
        {"not move able", [](ZTBase* z) { return !z->isMoveAble(); }},
        {"not zoom able", [](ZTBase* z) { return !z->isZoomAble(); }},
        {"not rotate able", [](ZTBase* z) { return !z->isRotateAble(); }},
        {"no pivot", [](ZTBase* z) { return !z->isPivotBetweenFingers(); }},
        {"swallows", [](ZTBase* z) { return z->isTouchSwallowsTouches(); }},
        {"priority 0", [](ZTBase* z) { return z->getTouchPriority() == 0; }},
        {"relative move", [](ZTBase* z) { return z->isRelativeMove(); }},
        {"no touch", [](ZTBase* z) { return z->getTouchId() == -1 && !z->isTouching(); }},
        {"not a click", [](ZTBase* z) { return !z->isClick(); }},
        {"not selected", [](ZTBase* z) { return !z->isSelected(); }},
        {"no custom rect", [](ZTBase* z) { return !z->isCustomizeTouchRect(); }},
        {"enabled", [](ZTBase* z) { return z->isEnabled(); }},
        {"hidden refuses", [](ZTBase* z) { return !z->isInvisibleTouchAble(); }},
        {"not grey", [](ZTBase* z) { return !z->isGrayEnabled(); }},
        {"no suffixes",
         [](ZTBase* z) {
             // The two suffixes must start as null pointers, while the texts and the file name
             // start as empty strings.
             return z->getSelectedSuffix() == nullptr && z->getDisabledSuffix() == nullptr &&
                    z->getSelectedText().empty() && z->getDisabledText().empty() &&
                    !z->getSelectedFlag() && z->getNormalFileName().empty();
         }},
        {"user data",
         [](ZTBase* z) {
             return z->getUserTag() == -1.0f && z->getUserString().empty() &&
                    z->getUserRef() == nullptr;
         }},
        {"saved state",
         [](ZTBase* z) {
             // Scales start at 1, opacity at 255 and both flags at true, so zeroing all the saved
             // fields would fail here.
             return z->getSavedPosition() == Vec2::ZERO && z->getSavedScaleX() == 1.0f &&
                    z->getSavedScaleY() == 1.0f && z->getSavedZOrder() == 0 &&
                    z->getSavedGlobalZOrder() == 0 && z->getSavedRotation() == 0 &&
                    z->getSavedEnabled() && z->getSavedVisible() && z->getSavedOpacity() == 255;
         }},
        {"not following", [](ZTBase* z) { return z->getFollowingNode() == nullptr; }},
        {"auto register", [](ZTBase* z) { return z->isAutoRegisterTouchEventListener(); }},
        {"double click 250 ms", [](ZTBase* z) { return z->getDoubleClickSpeed() == 250; }},
        {"press effects on",
         [](ZTBase* z) {
             return z->getClickEffect() && z->getMoveEffect() && z->getEffectOpacityEnabled() &&
                    z->getEffectColorEnabled();
         }},
        {"both axes", [](ZTBase* z) { return z->getHorizontalMove() && z->getVerticalMove(); }},
        {"no move limit", [](ZTBase* z) { return z->getMoveAbleRect().equals(Rect::ZERO); }},
        {"zoom 0.5 to 2",
         [](ZTBase* z) { return z->getZoomMinScale() == 0.5f && z->getZoomMaxScale() == 2.0f; }},
        {"effect opacity 200", [](ZTBase* z) { return z->getEffectOpacity() == 200; }},
        {"effect grey", [](ZTBase* z) { return z->getEffectColor() == Color3B::GRAY; }},
        {"one node once", [](ZTBase* z) { return z->getTouchOneNodeOnce(); }},
        {"animation tag 0", [](ZTBase* z) { return z->getAnimationActionTag() == 0; }},
    };
    // Neither node is added to the scene, so the values come from creation alone and not from
    // entering a scene.
    ZTBase* nodes[] = {ZTSprite::create(), ZTLayer::create()};
    for (ZTBase* z : nodes) {
        for (const Case& c : cases) {
            // A failed EXPECT does not stop the loop, so one run reports each wrong default
            // together with the node type it belongs to.
            EXPECT_TRUE(c.holds(z)) << c.what << " (type " << z->getZTInstanceType() << ")";
        }
    }
}

TEST_F(ZTNodeTest, CallbackSettersTurnInputOnAndOff) {
    ZTSprite* box = addBox(kCenter);
    auto touch = [](Node*, ZTTouchEvent*) {};
    // The will-move callback has to answer whether the step may happen, so it needs a lambda that
    // returns bool.
    auto veto = [](Node*, ZTTouchEvent*) { return true; };

    // A double-click callback alone is enough to make the node click able.
    box->setOnDoubleClick(touch);
    EXPECT_TRUE(box->isClickAble());
    box->setOnClick(touch);
    // Empty braces clear the callback. The flag may drop only when neither the click nor the
    // double-click callback is left.
    box->setOnDoubleClick({});
    EXPECT_TRUE(box->isClickAble()) << "the click callback still wants clicks";
    box->setOnClick({});
    EXPECT_FALSE(box->isClickAble());

    // Each round sets just one of the three move callbacks, which shows that any of them turns
    // moving on by itself.
    for (int which = 0; which < 3; ++which) {
        if (which == 0) {
            box->setOnMoving(touch);
        } else if (which == 1) {
            box->setOnMoveEnded(touch);
        } else {
            box->setOnWillMoveTo(veto);
        }
        EXPECT_TRUE(box->isMoveAble()) << which;
        // Clearing all three, including the two that were not set, brings the box back to not move
        // able for the next round.
        box->setOnMoving({});
        box->setOnMoveEnded({});
        box->setOnWillMoveTo({});
        EXPECT_FALSE(box->isMoveAble()) << which;
    }

    // The other callbacks only store.
    box->setOnTouchAble([](Node*, ZTTouchEvent*) { return true; });
    box->setOnTouchEnded(touch);
    box->setOnTouchCancelled(touch);
    box->setOnSelected([](Node*, bool) {});
    // Both flags were already false before the four setters above, so a true here could only come
    // from one of them.
    EXPECT_FALSE(box->isClickAble());
    EXPECT_FALSE(box->isMoveAble());

    // Zoom and rotate need touches at all, so they make the node click able.
    box->setRotateAble(true, true);
    EXPECT_TRUE(box->isClickAble());
    EXPECT_TRUE(box->isPivotBetweenFingers());
    // Without this reset the flag left by setRotateAble() would make the zoom check pass on its
    // own.
    box->setClickAble(false);
    box->setZoomAble(true);
    EXPECT_TRUE(box->isClickAble());
    // Both setters write the same pivot setting: the second argument above turned it on, and
    // setZoomAble() with one argument turns it off again.
    EXPECT_FALSE(box->isPivotBetweenFingers());
}

TEST_F(ZTNodeTest, ClickAbleSetFalseKeepsTheListener) {
    ZTSprite* box = addBox(kCenter);
    int touched = 0;
    // Counts how often a touch begin gets as far as asking the node, and accepts it each time.
    box->setOnTouchAble([&](Node*, ZTTouchEvent*) {
        ++touched;
        return true;
    });
    box->setClickAble(true);
    harness.tap(kCenter);
    EXPECT_EQ(touched, 1);
    // Still listening, but touch begin refuses a node that is neither click nor move able.
    box->setClickAble(false);
    harness.tap(kCenter);
    // The count stays at 1 because the refusal comes before the touch-able callback is asked.
    EXPECT_EQ(touched, 1);
    box->setClickAble(true);
    harness.tap(kCenter);
    // Input works again without adding the box to the scene a second time.
    EXPECT_EQ(touched, 2);
}

// What a held node looks like under each press-effect setting.
TEST_F(ZTNodeTest, PressLookFollowsTheEffectSettings) {
    // setUp changes the effect settings before the press; held and heldOpacity are the look
    // expected while the finger is down.
    struct Case {
        const char* what;
        std::function<void(ZTBase*)> setUp;
        Color3B held;
        int heldOpacity;
    };
    // The constructor and defaultClickMoveEffect() differ in opacity, 200 against 180, so calling
    // the latter on a fresh node does change its look.
    const Case cases[] = {
        {"constructor", [](ZTBase*) {}, Color3B::GRAY, 200},
        {"default effect", [](ZTBase* z) { z->defaultClickMoveEffect(); }, Color3B::GRAY, 180},
        {"no effect", [](ZTBase* z) { z->noClickMoveEffect(); }, Color3B::WHITE, 255},
        {"colour only",
         [](ZTBase* z) {
             // With the opacity effect off the held box stays at 255, although the effect opacity
             // itself is still 200.
             z->setEffectOpacityEnabled(false);
             z->setEffectColor(Color3B(10, 20, 30));
         },
         Color3B(10, 20, 30), 255},
        {"opacity only",
         [](ZTBase* z) {
             z->setEffectColorEnabled(false);
             z->setEffectOpacity(90);
         },
         Color3B::WHITE, 90},
        {"click effect off", [](ZTBase* z) { z->setClickEffect(false); }, Color3B::WHITE, 255},
    };
    for (const Case& c : cases) {
        ZTSprite* box = addBox(kCenter);
        // The click callback makes the box click able; without it the touch would be refused and
        // no press look would appear.
        box->setOnClick([](Node*, ZTTouchEvent*) {});
        c.setUp(box);
        harness.touchDown(0, kCenter);
        harness.step();
        EXPECT_EQ(box->getColor(), c.held) << c.what;
        EXPECT_EQ(box->getOpacity(), c.heldOpacity) << c.what;
        harness.touchUp(0, kCenter);
        harness.step();
        // Whatever the setting, the release must bring back plain white at full opacity.
        EXPECT_EQ(box->getColor(), Color3B::WHITE) << c.what;
        EXPECT_EQ(box->getOpacity(), 255) << c.what;
        // The next case puts its box on the same spot, so this one must not stay there to compete
        // for the touch.
        box->removeFromParent();
    }
}

TEST_F(ZTNodeTest, ASelectedNodeKeepsItsLookAfterATapAndReportsTheChange) {
    ZTSprite* box = addBox(kCenter);
    int clicks = 0;
    // Logs one character per report, so the final "+-" proves the order and also that the tap in
    // between reported nothing.
    std::string seen;
    box->setOnClick([&](Node*, ZTTouchEvent*) { ++clicks; });
    box->setOnSelected([&](Node* node, bool on) {
        EXPECT_EQ(node, box);
        seen += on ? "+" : "-";
    });
    box->setIsSelected(true);
    EXPECT_EQ(box->getColor(), Color3B::GRAY);
    // Pressed and selected looks share the same grey, so what this tap tests is the release, which
    // must not fall back to white.
    harness.tap(kCenter);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(box->getColor(), Color3B::GRAY) << "released back to the selected look";
    box->setIsSelected(false);
    EXPECT_EQ(box->getColor(), Color3B::WHITE);
    EXPECT_EQ(box->getOpacity(), 255);
    EXPECT_EQ(seen, "+-");
}

}  // namespace
}  // namespace nodetest
