/*
 * Drives a picture button's press and idle animations, click sound and title label. Touch handlers
 * start tagged scale actions, then pass the event on to the base class. A tag lets a new animation
 * stop the one it replaces, since two running at once would both write the node's scale. The click
 * bounce and the release bounce end with a callback that restarts the idle loop. Scale targets are
 * multiples of the saved scale, so that must be stored before an animation starts. The title label
 * is created on first use and reused by later title calls.
 */
#include "zt/ZTButton.h"

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Sequence.h"
#include "engine/drawables/Label.h"
#include "zt/ZTUtils.h"

using engine::Color3B;
using engine::FiniteTimeAction;
using engine::Vec2;

int ZTButton::s_defaultClickAniType = 0;
int ZTButton::s_defaultNormalAniType = 0;
std::string ZTButton::s_defaultClickSoundName;

namespace {

constexpr const char* kTitleSystemFont = "Arial";
constexpr float kTitleSystemFontSize = 24;

// The function object is allocated on first use and never deleted, so it can be used during static
// construction and at program exit, whatever the order of other statics.
std::function<void(const std::string&)>& clickSoundPlayer() {
    static auto* player = new std::function<void(const std::string&)>();
    return *player;
}

// The sound layer gains playEffect when the audio work lands; until then buttons stay silent.
template <typename U, typename = void>
struct HasPlayEffectString : std::false_type {};
// Chosen only when U::playEffect accepts a std::string, a bool and a float; otherwise substitution
// fails quietly and the false primary template applies.
template <typename U>
struct HasPlayEffectString<
    U, std::void_t<decltype(U::playEffect(std::declval<std::string>(), false, 1.0f))>>
    : std::true_type {};
template <typename U, typename = void>
struct HasPlayEffectChars : std::false_type {};
// A playEffect taking const std::string& also matches here, because a const char* converts to it.
// The string test therefore has to come first where the two are used.
template <typename U>
struct HasPlayEffectChars<
    U, std::void_t<decltype(U::playEffect(std::declval<const char*>(), false, 1.0f))>>
    : std::true_type {};

// Must stay a template: the branches not taken are discarded only because they depend on U, so
// this compiles even when U has no playEffect at all.
template <typename U>
void playThroughSoundLayer(const std::string& name) {
    if constexpr (HasPlayEffectString<U>::value) {
        U::playEffect(name, false, 1.0f);
    } else if constexpr (HasPlayEffectChars<U>::value) {
        U::playEffect(name.c_str(), false, 1.0f);
    } else {
        (void)name;
    }
}

// One leg of a scale animation. The factors multiply the saved scale and are not absolute scales.
struct ScaleStep {
    float seconds;
    float factorX;
    float factorY;
};

}  // namespace

// The defaults are copied here, so changing them later leaves existing buttons as they are.
ZTButton::ZTButton()
    : clickAniType_(s_defaultClickAniType),
      normalAniType_(s_defaultNormalAniType),
      clickSoundName_(s_defaultClickSoundName) {
    keepContentSize_ = true;
}

ZTButton* ZTButton::create() {
    return engine::create<ZTButton>();
}

// A null file fails the init callback before initWithFile is reached.
ZTButton* ZTButton::create(const char* file) {
    return engine::create<ZTButton>(
        [file](ZTButton& button) { return file != nullptr && button.initWithFile(file, true); });
}

void ZTButton::setClickSoundPlayer(std::function<void(const std::string&)> player) {
    clickSoundPlayer() = std::move(player);
}

// An empty name means silence. An installed player takes precedence over the sound layer.
void ZTButton::playClickSound() {
    if (clickSoundName_.empty()) {
        return;
    }
    if (clickSoundPlayer()) {
        clickSoundPlayer()(clickSoundName_);
    } else {
        playThroughSoundLayer<ZTUtils>(clickSoundName_);
    }
}

// ---- Animations ------------------------------------------------------------------------------

namespace {

// Scale-to steps around (sx, sy), optionally followed by one more action.
engine::Sequence* scaleSequence(const std::vector<ScaleStep>& steps, float sx, float sy,
                                FiniteTimeAction* last = nullptr) {
    std::vector<FiniteTimeAction*> actions;
    // With a saved scale of 2, the factors 1.2, 1, 1.15, 1, 1.1, 1 give targets 2.4, 2, 2.3, 2,
    // 2.2, 2. Ending on factor 1 brings the node back to its saved scale.
    for (const ScaleStep& s : steps) {
        actions.push_back(engine::ScaleTo::create(s.seconds, sx * s.factorX, sy * s.factorY));
    }
    // The extra action joins the same sequence, so it runs only after the last scale step, and
    // stopping the sequence by its tag cancels it too.
    if (last != nullptr) {
        actions.push_back(last);
    }
    return engine::Sequence::create(actions);
}

const std::vector<ScaleStep> kBounce = {{0.1f, 1.2f, 1.2f},   {0.1f, 1, 1},
                                        {0.1f, 1.15f, 1.15f}, {0.1f, 1, 1},
                                        {0.1f, 1.1f, 1.1f},   {0.1f, 1, 1}};
const std::vector<ScaleStep> kLeaveBounce = {{0.1f, 1.2f, 1.2f},   {0.1f, 1, 1},
                                             {0.1f, 1.12f, 1.12f}, {0.1f, 1, 1},
                                             {0.1f, 1.05f, 1.05f}, {0.1f, 1, 1}};
const std::vector<ScaleStep> kReleaseBounce = {{0.07f, 1.2f, 1.2f},   {0.1f, 1, 1},
                                               {0.08f, 1.1f, 1.1f},   {0.1f, 1, 1},
                                               {0.09f, 1.05f, 1.05f}, {0.1f, 1, 1}};

// Returns the same action, so it can be tagged and passed to runAction in one expression.
engine::Action* tagged(engine::Action* action, int tag) {
    action->setTag(tag);
    return action;
}

}  // namespace

void ZTButton::playNormalAni() {
    // Stopping comes before the switch, so a restart never stacks two loops, and a type without an
    // animation simply ends the current one.
    stopActionByTag(kTagNormalAni);
    float sx = getSavedScaleX();
    float sy = getSavedScaleY();
    engine::ActionInterval* loop = nullptr;
    switch (normalAniType_) {
        case NORMAL_ANI_BOUNCE:
            // One round lasts 5.6 s: the 5 s wait, then six steps of 0.1 s.
            loop = engine::Sequence::create(engine::DelayTime::create(5.0f),
                                            scaleSequence(kBounce, sx, sy));
            break;
        case NORMAL_ANI_BREATHE:
            loop = engine::Sequence::create(engine::ScaleTo::create(1.0f, 0.8f * sx, 0.8f * sy),
                                            engine::ScaleTo::create(1.0f, sx, sy));
            break;
        case NORMAL_ANI_WOBBLE:
            // The axes shrink in turn: at saved scale 1 the targets alternate between (0.95, 1)
            // and (1, 0.95).
            loop = engine::Sequence::create(engine::ScaleTo::create(1.0f, 0.95f * sx, sy),
                                            engine::ScaleTo::create(1.0f, sx, 0.95f * sy));
            break;
        default:
            return;
    }
    runAction(tagged(engine::RepeatForever::create(loop), kTagNormalAni));
}

bool ZTButton::playClickAniScale() {
    // The tagged sequence doubles as the busy flag, so no separate state has to be reset when the
    // 0.6 s bounce ends.
    if (getActionByTag(kTagClickBounce) != nullptr) {
        return false;
    }
    stopActionByTag(kTagNormalAni);
    stopActionByTag(kTagJump);
    runAction(tagged(scaleSequence(kBounce, getSavedScaleX(), getSavedScaleY(),
                                   engine::CallFunc::create([this] { playNormalAni(); })),
                     kTagClickBounce));
    return true;
}

void ZTButton::playJumpAni() {
    stopActionByTag(kTagNormalAni);
    // The offsets run +5, 0, -5, 0, so a full hop ends where it began and repeats do not drift.
    // Three hops of 1.2 s plus the 3 s pause make a 6.6 s cycle.
    auto* hop = engine::Sequence::create(
        engine::MoveBy::create(0.3f, Vec2(0, 5)), engine::MoveBy::create(0.3f, Vec2(0, -5)),
        engine::MoveBy::create(0.3f, Vec2(0, -5)), engine::MoveBy::create(0.3f, Vec2(0, 5)));
    auto* loop =
        engine::Sequence::create(engine::Repeat::create(hop, 3), engine::DelayTime::create(3.0f));
    runAction(tagged(engine::RepeatForever::create(loop), kTagJump));
}

void ZTButton::setClickAniType(int type) {
    clickAniType_ = type;
    // Before the button is running only the type is stored; onEnterTransitionDidFinish then turns
    // on move handling.
    if (type == CLICK_ANI_SQUASH && isRunning()) {
        setMoveAble(true);
    }
}

void ZTButton::setNormalAniType(int type) {
    normalAniType_ = type;
    // A button not yet running starts its idle loop on entering, once the scale has been saved.
    if (isRunning()) {
        playNormalAni();
    }
}

void ZTButton::onEnterTransitionDidFinish() {
    ZTSpriteImageView::onEnterTransitionDidFinish();
    // Must precede playNormalAni, which reads the saved scale to build its targets.
    saveCurrentScale();
    playNormalAni();
    if (clickAniType_ == CLICK_ANI_SQUASH) {
        // The squash follows the finger in and out of the button.
        setMoveAble(true);
    }
}

// ---- Input -----------------------------------------------------------------------------------

void ZTButton::doEventClick(engine::Node* node, ZTTouchEvent* event) {
    // A click during a running bounce is dropped whole: no sound and no base class handling, so a
    // quick double tap counts once. Other click types never start the bounce, because the test
    // short-circuits.
    if (clickAniType_ == CLICK_ANI_BOUNCE && !playClickAniScale()) {
        return;
    }
    playClickSound();
    ZTSpriteImageView::doEventClick(node, event);
}

bool ZTButton::doEventTouchAble(engine::Node* node, ZTTouchEvent* event) {
    if (clickAniType_ == CLICK_ANI_SQUASH) {
        // The idle loop and any earlier press or release animation must stop first, or they would
        // pull the scale away from the squash target.
        stopActionByTag(kTagNormalAni);
        stopActionByTag(kTagReleaseBounce);
        stopActionByTag(kTagPressSquash);
        pressed_ = true;
        runAction(
            tagged(engine::ScaleTo::create(0.1f, 1.1f * getSavedScaleX(), 0.8f * getSavedScaleY()),
                   kTagPressSquash));
    }
    return ZTSpriteImageView::doEventTouchAble(node, event);
}

bool ZTButton::doEventWillMoveTo(engine::Node* node, ZTTouchEvent* event) {
    if (clickAniType_ != CLICK_ANI_SQUASH) {
        return ZTSpriteImageView::doEventWillMoveTo(node, event);
    }
    // A null event counts as outside.
    bool inside = event != nullptr && containsTouchLocation(event->touch);
    // Comparing with pressed_ makes only a crossing of the edge start an animation; moves that
    // stay on one side leave the current one running.
    if (inside && !pressed_) {
        pressed_ = true;
        stopActionByTag(kTagReleaseBounce);
        stopActionByTag(kTagPressSquash);
        runAction(
            tagged(engine::ScaleTo::create(0.1f, 1.1f * getSavedScaleX(), 0.8f * getSavedScaleY()),
                   kTagPressSquash));
    } else if (!inside && pressed_) {
        pressed_ = false;
        stopActionByTag(kTagReleaseBounce);
        stopActionByTag(kTagPressSquash);
        runAction(tagged(scaleSequence(kLeaveBounce, getSavedScaleX(), getSavedScaleY()),
                         kTagReleaseBounce));
    }
    ZTSpriteImageView::doEventWillMoveTo(node, event);
    // The button itself never moves.
    return false;
}

void ZTButton::doEventTouchEnded(engine::Node* node, ZTTouchEvent* event) {
    // A finger that has already slid out had its bounce in doEventWillMoveTo, so there is no
    // second one here.
    if (clickAniType_ == CLICK_ANI_SQUASH && pressed_) {
        stopActionByTag(kTagReleaseBounce);
        stopActionByTag(kTagPressSquash);
        runAction(tagged(scaleSequence(kReleaseBounce, getSavedScaleX(), getSavedScaleY(),
                                       engine::CallFunc::create([this] { playNormalAni(); })),
                         kTagReleaseBounce));
    }
    ZTSpriteImageView::doEventTouchEnded(node, event);
}

// ---- Title -----------------------------------------------------------------------------------

void ZTButton::addTitleLabel(engine::Label* label, const Color3B& color) {
    titleLabel_ = label;
    label->setTextColor(engine::Color4B(color.r, color.g, color.b, 255));
    label->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Centred on the content size at this moment: 200 by 80 puts the label at (100, 40).
    label->setPosition(Vec2(getContentSize().width / 2, getContentSize().height / 2));
    getProtectedNode()->addChild(label, 1);
}

void ZTButton::checkLabelControl() {
    if (titleLabel_ != nullptr) {
        return;
    }
    titleLabel_ = engine::Label::createWithSystemFont("", kTitleSystemFont, kTitleSystemFontSize);
    titleLabel_->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    titleLabel_->setPosition(Vec2(getContentSize().width / 2, getContentSize().height / 2));
    // Hidden until setTitle supplies some text.
    titleLabel_->setVisible(false);
    getProtectedNode()->addChild(titleLabel_, 1);
}

void ZTButton::setTitle(const char* text) {
    checkLabelControl();
    // A std::string must not be built from a null pointer, so null becomes empty text, which hides
    // the label below.
    std::string value = text != nullptr ? text : "";
    titleLabel_->setString(value);
    titleLabel_->setVisible(!value.empty());
}

void ZTButton::setTitle(const char* text, const std::string& fontFile, float size,
                        const Color3B& color) {
    std::string value = text != nullptr ? text : "";
    // Font file and size count only when the label is created; an existing label keeps its font
    // and takes just the new text and colour.
    if (titleLabel_ == nullptr) {
        addTitleLabel(engine::Label::createWithTTF(value, fontFile, size), color);
    } else {
        titleLabel_->setString(value);
        titleLabel_->setTextColor(engine::Color4B(color.r, color.g, color.b, 255));
    }
    titleLabel_->setVisible(true);
}

void ZTButton::setTitleSystemFont(const char* text, const std::string& fontName, float size,
                                  const Color3B& color) {
    std::string value = text != nullptr ? text : "";
    // As with the TTF variant, the font name and size are ignored once a label exists.
    if (titleLabel_ == nullptr) {
        addTitleLabel(engine::Label::createWithSystemFont(value, fontName, size), color);
    } else {
        titleLabel_->setString(value);
        titleLabel_->setTextColor(engine::Color4B(color.r, color.g, color.b, 255));
    }
    titleLabel_->setVisible(true);
}

void ZTButton::setTitleFont(const std::string& fontFile) {
    if (titleLabel_ == nullptr) {
        return;
    }
    // Works on a copy of the config, so the other font settings are kept and the change takes
    // effect through setTTFConfig.
    engine::TTFConfig config = titleLabel_->getTTFConfig();
    config.fontFilePath = fontFile;
    titleLabel_->setTTFConfig(config);
}

void ZTButton::setTitleFontSize(float size) {
    if (titleLabel_ == nullptr) {
        return;
    }
    engine::TTFConfig config = titleLabel_->getTTFConfig();
    // An empty font path marks a system-font label, whose size is set directly instead of through
    // the TTF config.
    if (!config.fontFilePath.empty()) {
        config.fontSize = size;
        titleLabel_->setTTFConfig(config);
    } else {
        titleLabel_->setSystemFontSize(size);
    }
}

// Without a label the colour is not remembered for one created later.
void ZTButton::setTitleColor(const Color3B& color) {
    if (titleLabel_ != nullptr) {
        titleLabel_->setColor(color);
    }
}
