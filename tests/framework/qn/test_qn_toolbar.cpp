// The toolbar: the back and menu keys with their shared debounce, and the music button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QNTestWorld.h"
#include "qn/QNToolbar.h"
#include "zt/ZTButton.h"

namespace {

using engine::Node;
using engine::Vec2;

class QNToolbarTest : public QNTestWorld {
protected:
    // A toolbar in the scene whose clicks are written down by tag.
    QNToolbar* addToolbar() {
        QNToolbar* toolbar = QNToolbar::create([this](Node* node, ZTTouchEvent*) {
            // A call without a node is written down as -1, which keeps it apart from a click on a
            // button.
            clicked.push_back(node != nullptr ? node->getTag() : -1);
        });
        scene->addChild(toolbar);
        return toolbar;
    }

    std::vector<int> clicked;
    // Raised only by the back key handlers that the tests set themselves.
    int backKeys = 0;
};

TEST_F(QNToolbarTest, BackPressesCloserThan800MsActOnceAcrossEveryToolbar) {
    QNToolbar* bar = addToolbar();
    // The lower toolbar gets a back button as well, so an empty click list at the end shows that
    // it never took a press.
    bar->addButton("button/music_def_on.png", 100, 100, QNToolbar::kTagBack);
    bar->setOnBackKey([this] { ++backKeys; });
    // A second toolbar (a dialog's) hears the same presses.
    int otherBackKeys = 0;
    scene->addChild(QNToolbar::createBackKey([&] { ++otherBackKeys; }));
    harness.step();

    pressBack();
    EXPECT_EQ(backKeys + otherBackKeys, 1) << "one press, one toolbar acts";
    harness.advance(0.5f);
    pressBack();
    EXPECT_EQ(backKeys + otherBackKeys, 1) << "500 ms later: still the same press";
    // The third press comes 0.9 s after the first but only 0.4 s after the ignored one. It acts,
    // so an ignored press does not restart the 800 ms.
    harness.advance(0.4f);
    pressBack();
    EXPECT_EQ(backKeys + otherBackKeys, 2) << "more than 800 ms after the first";
    EXPECT_EQ(otherBackKeys, 2) << "the toolbar on top (added last) acts each time";
    EXPECT_TRUE(clicked.empty());
}

TEST_F(QNToolbarTest, BackKeyPicksBackThenHomeThenCloseAndSkipsHiddenOrDisabledButtons) {
    QNToolbar* bar = addToolbar();
    // Close is added before home, so home winning the first press comes from the tags and not from
    // the order of adding.
    ZTButton* close = bar->addButton("button/music_def_on.png", 100, 100, QNToolbar::kTagClose);
    ZTButton* home = bar->addButton("button/music_def_on.png", 200, 100, QNToolbar::kTagHome);
    bar->setOnBackKey([this] { ++backKeys; });
    harness.step();

    pressBack();
    EXPECT_EQ(clicked, std::vector<int>{QNToolbar::kTagHome});
    // Every wait of a second here outlasts the debounce, so a press without effect is due to the
    // state under test.
    harness.advance(1.0f);
    // The visible close button does not step in: a hidden home still ends the search, and the
    // press clicks nothing.
    home->setVisible(false);
    pressBack();
    EXPECT_EQ(clicked.size(), 1u) << "a hidden button is not clicked";
    EXPECT_EQ(backKeys, 2) << "the handler still runs";
    harness.advance(1.0f);
    bar->setInvisibleBackKey(true);
    pressBack();
    EXPECT_EQ(clicked.size(), 2u) << "unless the toolbar clicks hidden buttons";
    harness.advance(1.0f);
    // With home gone the choice falls on close, which is disabled. The handler runs for this press
    // too, its fourth.
    home->removeFromParent();
    close->setEnabled(false);
    pressBack();
    EXPECT_EQ(clicked.size(), 2u) << "a disabled button is not clicked";
    EXPECT_EQ(backKeys, 4);

    harness.advance(1.0f);
    QNToolbar::setBackKeyEnabled(false);
    pressBack();
    harness.advance(1.0f);
    // The switch is shared by all toolbars. It is turned on again first, so that the second press
    // is stopped by the hidden toolbar alone.
    QNToolbar::setBackKeyEnabled(true);
    bar->setVisible(false);
    pressBack();
    EXPECT_EQ(backKeys, 4) << "switched off, or the toolbar hidden: nothing";
}

TEST_F(QNToolbarTest, AClockSetBackDoesNotSilenceTheBackKey) {
    int64_t now = 5000000;
    // Replaces the simulated clock, so time moves only when the test changes now.
    ZTUtils::setMillisecondClock([&now] { return now; });
    scene->addChild(QNToolbar::createBackKey([this] { ++backKeys; }));
    harness.step();
    pressBack();
    // The time since the last press becomes -3600000 ms. A plain check for less than 800 would
    // swallow presses for the next hour.
    now -= 3600 * 1000;  // the player set the phone's clock an hour back
    pressBack();
    EXPECT_EQ(backKeys, 2);
}

TEST_F(QNToolbarTest, MenuKeyAsksTheHostAtMostEvery800Ms) {
    addToolbar();
    harness.step();
    harness.pressKey(engine::KeyCode::MENU);
    // The presses fall at 0, 0.5 and 0.9 s. The middle one is dropped, and the last is measured
    // from the first, so two requests go out.
    harness.advance(0.5f);
    harness.pressKey(engine::KeyCode::MENU);
    harness.advance(0.4f);
    harness.pressKey(engine::KeyCode::MENU);
    harness.step();
    EXPECT_EQ(hostLog->sent, (std::vector<std::string>{"16 ", "16 "}));
    EXPECT_TRUE(clicked.empty());
}

TEST_F(QNToolbarTest, MusicButtonMutesMusicAndEffectsTogetherAndShowsIt) {
    ZTUtils::setIsEffectMute(true);  // out of step with the music: one tap brings both in line
    QNToolbar* bar = addToolbar();
    bar->setMusicButtonFile("", "button/music_def_off.png");
    ZTButton* music = bar->addButton("button/music_def_on.png", 384, 600, QNToolbar::kTagMusic);
    harness.step();
    EXPECT_EQ(music->getSpriteFileName(), QNToolbar::kDefaultMusicOnFile);

    // Music goes from on to muted and effects take the same value. Flipping each by itself would
    // have turned the effects on here.
    harness.tap(Vec2(384, 600));
    EXPECT_TRUE(ZTUtils::getIsBGMusicMute());
    EXPECT_TRUE(ZTUtils::getIsEffectMute());
    EXPECT_EQ(music->getSpriteFileName(), "button/music_def_off.png");
    EXPECT_EQ(clicked, std::vector<int>{QNToolbar::kTagMusic});

    harness.advance(1.0f);
    harness.tap(Vec2(384, 600));
    EXPECT_FALSE(ZTUtils::getIsBGMusicMute());
    EXPECT_FALSE(ZTUtils::getIsEffectMute());
    EXPECT_EQ(music->getSpriteFileName(), QNToolbar::kDefaultMusicOnFile);

    // A toolbar made later (another scene) shows the stored state when it enters.
    ZTUtils::setIsBGMusicMute(true);
    // No tap touches this button. It is made with the picture for music on, and entering the scene
    // swaps that for the muted one.
    QNToolbar* later = QNToolbar::create();
    ZTButton* laterMusic = later->addButton("button/music_def_on.png", 0, 0, QNToolbar::kTagMusic);
    scene->addChild(later);
    harness.step();
    EXPECT_EQ(laterMusic->getSpriteFileName(), QNToolbar::kDefaultMusicOffFile);
}

TEST_F(QNToolbarTest, AMissingButtonPictureGivesNoButton) {
    QNToolbar* bar = addToolbar();
    // A failed add returns null and leaves nothing under the tag, so callers have to check the
    // result before using it.
    EXPECT_EQ(bar->addButton("button/no_such_picture.png", 0, 0, QNToolbar::kTagBack), nullptr);
    EXPECT_EQ(bar->getButtonByTag(QNToolbar::kTagBack), nullptr);
}

}  // namespace
