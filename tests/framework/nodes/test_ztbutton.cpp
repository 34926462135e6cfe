// Buttons: press and idle animations, click sound and title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NodeTestSupport.h"
#include "engine/drawables/Label.h"
#include "zt/ZTButton.h"

namespace nodetest {
namespace {

using engine::Node;

const Vec2 kCenter(384, 600);

// The click sound player and the default animation types and sound are static on ZTButton and
// outlive a test, so the fixture puts them back afterwards. The counters need no reset, as gtest
// builds a new fixture object for each test.
class ZTButtonTest : public ZTNodeTest {
protected:
    void SetUp() override {
        ZTNodeTest::SetUp();
        ZTButton::setClickSoundPlayer([this](const std::string& name) { sounds.push_back(name); });
    }
    void TearDown() override {
        // The player captured this fixture object, which is destroyed after the test, so it must
        // be replaced before then.
        ZTButton::setClickSoundPlayer({});
        ZTButton::setDefaultClickAniType(0);
        ZTButton::setDefaultNormalAniType(0);
        ZTButton::setDefaultClickSoundName("");
        ZTNodeTest::TearDown();
    }

    // Sets both animation types before the button enters the scene, so the idle animation is
    // chosen by the first frame.
    ZTButton* addButton(int clickType, int normalType) {
        ZTButton* button = ZTButton::create("button/music_def_on.png");
        EXPECT_NE(button, nullptr);
        button->setPosition(kCenter);
        button->setClickAniType(clickType);
        button->setNormalAniType(normalType);
        button->setOnClick([this](Node*, ZTTouchEvent*) { ++clicks; });
        scene->addChild(button);
        return button;
    }

    // Animations are told apart by action tag; a null lookup means that the action never started,
    // has ended or was stopped.
    bool running(ZTButton* b, int tag) { return b->getActionByTag(tag) != nullptr; }

    std::vector<std::string> sounds;
    int clicks = 0;
};

TEST_F(ZTButtonTest, BounceButtonDropsClicksWhileItsBounceRuns) {
    ZTButton::setDefaultClickSoundName("Common:click");
    ZTButton* button = addButton(ZTButton::CLICK_ANI_BOUNCE, ZTButton::NORMAL_ANI_NONE);
    EXPECT_EQ(button->getClickSoundName(), "Common:click");
    harness.tap(kCenter);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(running(button, ZTButton::kTagClickBounce));
    harness.step(2);
    EXPECT_GT(button->getScale(), 1.0f);
    harness.advance(0.2f);
    harness.tap(kCenter);
    EXPECT_EQ(clicks, 1) << "second click inside the 0.6 s bounce is dropped";
    EXPECT_EQ(sounds.size(), 1u);
    // 0.2 s + 0.5 s = 0.7 s since the first tap, past the 0.6 s bounce, so the button takes clicks
    // again.
    harness.advance(0.5f);
    EXPECT_FALSE(running(button, ZTButton::kTagClickBounce));
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    harness.tap(kCenter);
    EXPECT_EQ(clicks, 2);
    // Three taps give two sounds: the dropped click is silent too.
    EXPECT_EQ(sounds, (std::vector<std::string>{"Common:click", "Common:click"}));
}

TEST_F(ZTButtonTest, SquashButtonDraggedOutBouncesOnceAndStaysQuiet) {
    ZTButton* button = addButton(ZTButton::CLICK_ANI_SQUASH, ZTButton::NORMAL_ANI_BREATHE);
    harness.step();
    EXPECT_TRUE(button->isMoveAble());
    EXPECT_TRUE(running(button, ZTButton::kTagNormalAni));
    // With the button centred on kCenter, half + 40 puts the finger 40 units beyond its right
    // edge.
    float half = button->getContentSize().width / 2;
    harness.touchDown(0, kCenter);
    harness.step();
    EXPECT_FALSE(running(button, ZTButton::kTagNormalAni));
    EXPECT_TRUE(running(button, ZTButton::kTagPressSquash));
    EXPECT_TRUE(button->isPressed());
    harness.advance(0.15f);
    EXPECT_NEAR(button->getScaleX(), 1.1f, 1e-3);
    EXPECT_NEAR(button->getScaleY(), 0.8f, 1e-3);
    // Leaving the button starts the release bounce at once, while the finger is still down; the
    // later touch-up outside adds no click.
    harness.touchMove(0, kCenter + Vec2(half + 40, 0));
    harness.step();
    EXPECT_FALSE(button->isPressed());
    EXPECT_TRUE(running(button, ZTButton::kTagReleaseBounce));
    EXPECT_EQ(button->getPosition(), kCenter) << "the button never moves";
    harness.touchUp(0, kCenter + Vec2(half + 40, 0));
    // Far longer than the 0.7 s that brings the idle animation back after a release inside, so its
    // absence here is not a matter of timing.
    harness.advance(1.5f);
    EXPECT_FALSE(running(button, ZTButton::kTagNormalAni)) << "no idle animation after leaving";
    EXPECT_FLOAT_EQ(button->getScaleX(), 1.0f);
    EXPECT_EQ(clicks, 0);
    // Pressed and released inside: the release bounce, a click, then the idle animation.
    harness.tap(kCenter);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(running(button, ZTButton::kTagReleaseBounce));
    harness.advance(0.7f);
    EXPECT_TRUE(running(button, ZTButton::kTagNormalAni));
}

TEST_F(ZTButtonTest, IdleAnimationsAndJumpUseTheirTags) {
    struct Case {
        int type;
        bool runs;
    };
    // Type 0 is the one case without an idle animation; the jump must work from either state.
    for (const Case& c : {Case{.type = 0, .runs = false}, Case{.type = 1, .runs = true},
                          Case{.type = 2, .runs = true}, Case{.type = 3, .runs = true}}) {
        ZTButton* button = addButton(ZTButton::CLICK_ANI_NONE, c.type);
        harness.step();
        EXPECT_EQ(running(button, ZTButton::kTagNormalAni), c.runs) << c.type;
        button->playJumpAni();
        EXPECT_FALSE(running(button, ZTButton::kTagNormalAni));
        EXPECT_TRUE(running(button, ZTButton::kTagJump));
        harness.advance(0.3f);
        EXPECT_GT(button->getPositionY(), kCenter.y + 4);
        button->removeFromParent();
    }
    // The breathing idle shrinks to 0.8 of the saved scale in a second.
    ZTButton* button = addButton(ZTButton::CLICK_ANI_NONE, ZTButton::NORMAL_ANI_NONE);
    button->setScale(2);
    // The idle animation works from the saved scale: 2 * 0.8 = 1.6, where starting from 1 would
    // give 0.8.
    button->saveCurrentScale();
    button->setNormalAniType(ZTButton::NORMAL_ANI_BREATHE);
    harness.advance(1.0f);
    EXPECT_NEAR(button->getScale(), 1.6f, 0.05f);
}

TEST_F(ZTButtonTest, TitleIsCentredAndHiddenWhenEmpty) {
    ZTButton* button = addButton(ZTButton::CLICK_ANI_NONE, ZTButton::NORMAL_ANI_NONE);
    EXPECT_EQ(button->getTitleControl(), nullptr);
    button->setTitle("Play");
    engine::Label* label = button->getTitleControl();
    ASSERT_NE(label, nullptr);
    // The label sits in the protected node, apart from the children that callers add.
    EXPECT_EQ(label->getParent(), button->getProtectedNode());
    EXPECT_EQ(label->getLocalZOrder(), 1);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->getPosition(),
              Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));
    // Null is a valid title: the label is hidden but kept, and the next title shows the same
    // object again.
    button->setTitle(nullptr);
    EXPECT_FALSE(label->isVisible());
    button->setTitleSystemFont("Go", "Arial", 30, engine::Color3B::RED);
    EXPECT_EQ(button->getTitleControl(), label) << "one label per button";
    EXPECT_TRUE(label->isVisible());
    button->setTitleColor(engine::Color3B::BLUE);
    EXPECT_EQ(label->getColor(), engine::Color3B::BLUE);
    // A click without a sound name plays nothing.
    harness.tap(kCenter);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(sounds.empty());
}

}  // namespace
}  // namespace nodetest
