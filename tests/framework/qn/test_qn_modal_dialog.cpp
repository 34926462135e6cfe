// The modal dialog: show and close animations, touch blocking, outside clicks and the back key.
#include <gtest/gtest.h>

#include <ostream>

#include "QNTestWorld.h"
#include "engine/base/Ref.h"
#include "engine/drawables/LayerColor.h"
#include "qn/QNModalDialog.h"
#include "zt/ZTButton.h"
#include "zt/ZTLayer.h"

namespace {

using engine::Node;
using engine::RefPtr;
using engine::Vec2;

// The panel's half size is 150, and kOutside lies 324 to the left of this centre and 700 above it,
// so a tap there misses the content.
const Vec2 kPanelCenter(384, 600);
const Vec2 kOutside(60, 1300);
// Differs from 1 on purpose: a show that always ended at full size would fail the check against
// this value.
const float kContentScale = 0.8f;

class QNModalDialogTest : public QNTestWorld {
protected:
    // A 300 x 300 panel at the middle of the screen; with a back button (tag 3103) at its
    // centre when asked.
    ZTLayer* makeContent(bool withBackButton) {
        ZTLayer* content = ZTLayer::create();
        ZTSprite* panel = ZTSprite::create();
        panel->setContentSize(engine::Size(300, 300));
        panel->setPosition(kPanelCenter);
        content->addChild(panel);
        if (withBackButton) {
            backButton = ZTButton::create("button/music_def_on.png");
            backButton->setTag(QNModalDialog::kTagBackButton);
            backButton->setPosition(kPanelCenter);
            backButton->setOnClick([this](Node*, ZTTouchEvent*) { ++backClicks; });
            content->addChild(backButton);
        }
        return content;
    }

    // The scene holds the dialog. A test that looks at a dialog after it has removed itself must
    // keep it in a RefPtr.
    QNModalDialog* addDialog(bool withBackButton, bool removeOnClose = true) {
        QNModalDialog* dialog = QNModalDialog::create(makeContent(withBackButton), removeOnClose);
        dialog->setOnDialogShown([this](QNModalDialog*) { ++shownCalls; });
        dialog->setOnDialogClose([this](QNModalDialog*) { ++closeCalls; });
        scene->addChild(dialog, 9999);
        return dialog;
    }

    Node* contentOf(QNModalDialog* dialog) { return dialog->getContentNode()->nodeInstance(); }

    // Not owned: the button lives in the content's tree, so the pointer is good only as long as
    // that dialog is.
    ZTButton* backButton = nullptr;
    int backClicks = 0;
    int shownCalls = 0;
    int closeCalls = 0;
};

struct AnimationCase {
    int type;
    float midScale;  // content scale 0.2 s into the show
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AnimationCase. Without it the trace would print raw bytes.
void PrintTo(const AnimationCase& c, std::ostream* os) {
    *os << "animation type " << c.type;
}

TEST_F(QNModalDialogTest, EveryShowEndsAtTheContentsScaleAndReportsShownOnce) {
    const AnimationCase cases[] = {
        {QN_DIALOG_ANI_POP, 1.2f * kContentScale},
        {QN_DIALOG_ANI_ZOOM, -1},  // eased: only its end is checked
        {QN_DIALOG_ANI_NONE, kContentScale},
    };
    for (const AnimationCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        shownCalls = 0;
        ZTLayer* content = makeContent(false);
        // The scale is set before the dialog gets the content, because 0.8 is the size the show
        // has to come back to.
        content->setScale(kContentScale);
        QNModalDialog* dialog = QNModalDialog::create(content, true);
        dialog->setOnDialogShown([this](QNModalDialog*) { ++shownCalls; });
        scene->addChild(dialog, 9999);
        EXPECT_FALSE(dialog->isShowing());

        dialog->show(c.type);
        harness.step();
        EXPECT_TRUE(dialog->isShowing());
        EXPECT_TRUE(content->isVisible());
        // Without an animation the show may already be complete after one frame, so only the
        // animated types are checked for being under way.
        if (c.type != QN_DIALOG_ANI_NONE) {
            EXPECT_FALSE(dialog->isShown());
            EXPECT_LT(content->getScale(), kContentScale);
        }
        harness.advance(0.2f);
        // The negative entry skips this check. For the pop the content overshoots: 1.2 * 0.8 =
        // 0.96, so 0.94 to 0.98 passes.
        if (c.midScale > 0) {
            EXPECT_NEAR(content->getScale(), c.midScale, 0.02f);
        }
        harness.advance(0.4f);
        EXPECT_TRUE(dialog->isShown());
        EXPECT_EQ(shownCalls, 1);
        EXPECT_FLOAT_EQ(content->getScale(), kContentScale);
        EXPECT_EQ(content->getOpacity(), 255);
        EXPECT_EQ(dialog->getMaskLayer()->getOpacity(), QNModalDialog::kDefaultMaskOpacity);

        dialog->show(c.type);  // already showing: nothing
        harness.advance(0.6f);
        EXPECT_EQ(shownCalls, 1);
        // Takes the dialog and its content out, so the next type starts on a scene without them.
        dialog->removeFromParent();
    }
}

TEST_F(QNModalDialogTest, SecondCloseDoesNothingAndTheDialogHidesThenGoes) {
    RefPtr<QNModalDialog> dialog(addDialog(false));
    dialog->show(QN_DIALOG_ANI_ZOOM);
    harness.advance(0.6f);

    // -1 names no animation: the close keeps the type given to show, here the zoom. The second
    // call comes while the first is running and must not report again.
    dialog->close(-1);
    dialog->close(-1);
    EXPECT_EQ(closeCalls, 1);
    EXPECT_EQ(dialog->getAnimationType(), QN_DIALOG_ANI_ZOOM);
    harness.advance(0.55f);
    EXPECT_TRUE(dialog->isShowing()) << "still closing";
    EXPECT_LT(contentOf(dialog.get())->getScale(), 1.0f);
    // The dialog goes in two stages. At 0.65 s it no longer counts as showing but is still in the
    // scene, and at 0.75 s it has left it.
    harness.advance(0.1f);
    EXPECT_FALSE(dialog->isShowing());
    EXPECT_NE(dialog->getParent(), nullptr);
    harness.advance(0.1f);
    EXPECT_EQ(dialog->getParent(), nullptr) << "removed 0.7 s after the close";
    EXPECT_EQ(closeCalls, 1);
}

TEST_F(QNModalDialogTest, AKeptDialogShowsAgainAndAnEarlyCloseNeverReportsShown) {
    QNModalDialog* dialog = addDialog(false, false);
    dialog->show(QN_DIALOG_ANI_POP);
    harness.advance(0.1f);
    dialog->close(-1);
    // One second is longer than the 0.7 s after which a dialog removed on close would be gone, so
    // the parent check below means something.
    harness.advance(1.0f);
    EXPECT_EQ(shownCalls, 0) << "closed before its show had finished";
    EXPECT_FALSE(dialog->isShowing());
    EXPECT_EQ(dialog->getParent(), scene);

    dialog->show(QN_DIALOG_ANI_POP);
    harness.advance(0.6f);
    EXPECT_TRUE(dialog->isShown());
    EXPECT_EQ(shownCalls, 1);
    // The early close caught the content partly scaled. That size must not become the target of
    // the next show, which ends at 1 again.
    EXPECT_FLOAT_EQ(contentOf(dialog)->getScale(), 1.0f);
    dialog->close(QN_DIALOG_ANI_ZOOM);
    // Each accepted close reports at the call itself, before any frame has run.
    EXPECT_EQ(closeCalls, 2);
}

TEST_F(QNModalDialogTest, BackButtonWithAHandlerTakesTheBackKeyAndOutsideClicks) {
    QNModalDialog* dialog = addDialog(true);
    dialog->setClickOutsideClose(true);
    dialog->show(QN_DIALOG_ANI_ZOOM);
    harness.advance(0.6f);

    pressBack();
    EXPECT_EQ(backClicks, 1);
    // With a back button present, an outside click is passed on to that button's handler instead
    // of closing the dialog.
    harness.tap(kOutside);
    EXPECT_EQ(backClicks, 2);
    EXPECT_TRUE(dialog->isShown()) << "the handler decides; the dialog did not close itself";
    EXPECT_EQ(closeCalls, 0);

    // A button that a tap made unclickable is not clicked again by the key.
    backButton->setClickAble(false);
    // Waits longer than the 800 ms back key debounce, so the press can be ignored only because of
    // the button's state.
    harness.advance(1.0f);
    pressBack();
    EXPECT_EQ(backClicks, 2);
    EXPECT_EQ(closeCalls, 0);

    // Closing: neither the key nor an outside click acts any more.
    backButton->setClickAble(true);
    // The button is clickable again, so it cannot be the reason for the silence. After the wait
    // the dialog has left the scene, hence only counters are read from here on.
    dialog->close(-1);
    harness.advance(1.0f);
    harness.tap(kOutside);
    EXPECT_EQ(backClicks, 2);
}

TEST_F(QNModalDialogTest, WithoutABackButtonTheBackKeyOrAnOutsideClickCloses) {
    for (bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "back key" : "outside click");
        closeCalls = 0;
        RefPtr<QNModalDialog> dialog(addDialog(false));
        // Each round leaves one way to close: the key with outside clicks off, or outside clicks
        // with the key off.
        dialog->setClickOutsideClose(!byKey);
        if (!byKey) {
            dialog->setKeyEscapeClose(false);
        }
        dialog->show(QN_DIALOG_ANI_POP);
        harness.advance(0.6f);
        pressBack();
        EXPECT_EQ(closeCalls, byKey ? 1 : 0);
        harness.tap(kPanelCenter);
        EXPECT_EQ(closeCalls, byKey ? 1 : 0) << "a tap on the content is no outside click";
        // In the key round the dialog is already closing and the count stays 1. In the other round
        // this tap is what raises it from 0 to 1.
        harness.tap(kOutside);
        EXPECT_EQ(closeCalls, 1);
        harness.advance(1.0f);
        EXPECT_EQ(dialog->getParent(), nullptr);
    }
}

TEST_F(QNModalDialogTest, WhileShownNoTouchReachesTheSceneBelow) {
    nodetest::Recorder below;
    ZTSprite* boardPiece = addBox(kOutside);
    below.attach(boardPiece, true, false);
    ZTSprite* underPanel = addBox(kPanelCenter + Vec2(130, 80));
    nodetest::Recorder underPanelTouches;
    underPanelTouches.attach(underPanel, true, false);

    QNModalDialog* dialog = addDialog(true);
    dialog->setPosition(50, 80);  // the mask still covers the whole window
    dialog->show(QN_DIALOG_ANI_ZOOM);
    harness.advance(0.6f);
    // The bounding box is in the dialog's coordinates, so both corners are converted through the
    // dialog before they are compared with the window's 768 x 1363.
    engine::Rect mask = dialog->getMaskLayer()->getBoundingBox();
    Vec2 low = dialog->convertToWorldSpace(mask.origin);
    Vec2 high = dialog->convertToWorldSpace(Vec2(mask.getMaxX(), mask.getMaxY()));
    EXPECT_LE(low.x, 0);
    EXPECT_LE(low.y, 0);
    EXPECT_GE(high.x, 768);
    EXPECT_GE(high.y, 1363);

    harness.tap(kOutside);
    // The dialog's offset of (50, 80) moves the panel's centre to (434, 680). This tap at (534,
    // 680) is 100 to the right of it, inside the half width of 150 and near underPanel at (514,
    // 680).
    harness.tap(kPanelCenter + Vec2(150, 80));  // on the panel, beside its button
    harness.drag(kOutside, kOutside + Vec2(200, 0));
    // This lands on (434, 680), the shifted centre of the button, and gives the single back click.
    harness.tap(kPanelCenter + Vec2(50, 80));
    EXPECT_EQ(backButton->getParent()->getParent(), dialog);
    EXPECT_EQ(below.touchAble + underPanelTouches.touchAble, 0);
    EXPECT_EQ(backClicks, 1) << "the dialog's own button still takes its touches";

    dialog->close(-1);
    // No time passes after the close call, so the tap falls at the very start of the closing
    // animation.
    harness.tap(kPanelCenter + Vec2(150, 80));
    EXPECT_EQ(underPanelTouches.touchAble, 0) << "nor while it closes";
    harness.advance(0.8f);
    harness.tap(kOutside);
    EXPECT_EQ(below.clicks, 1) << "the scene gets its touches back";
}

}  // namespace
