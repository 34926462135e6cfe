/*
 * Runs the theme picker: builds the panel, slides it between two rest positions and applies a
 * picked look. show and hide start a slide only from the matching rest position; slideTo restores
 * the pictures before the panel comes in and releases them after it has gone. A click on a row
 * arrives in pickItem, which closes the panel, stores the theme, loads its atlas and then updates
 * the play scene and the sprites. The hidden position is the node's saved position, so the owner
 * has to save it before the first show.
 */
#include "ThemeLayer.h"

#include <cmath>
#include <vector>

#include "Common.h"
#include "GameState.h"
#include "P001.h"
#include "PUtils.h"
#include "PuzzleSound.h"
#include "PuzzleSprite.h"
#include "ThemeItem.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Color.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "zt/ZTScrollItem.h"
#include "zt/ZTSprite.h"
#include "zt/ZTVScrollLayer.h"

namespace {
// A rest position is where a finished slide put the panel; allow for float rounding only.
constexpr float kRestTolerance = 0.5f;
}  // namespace

ThemeLayer* ThemeLayer::create() {
    return engine::create<ThemeLayer>();
}

bool ThemeLayer::init() {
    if (!ZTLayer::init()) {
        return false;
    }
    const bool tall = Common::isIPhoneXOrHeigherDevice();
    const engine::Size size(kWidth, tall ? kTallHeight : kHeight);
    setContentSize(size);
    // With this anchor the panel's position is the middle of its top edge, the point
    // getShownPosition computes.
    setAnchorPoint(engine::Vec2(0.5f, 1));
    setIgnoreAnchorPointForPosition(false);

    if (ZTSprite* background = ZTSprite::create(kBackgroundFile)) {
        background->setPosition(size.width / 2, size.height / 2);
        addChild(background);
    }

    title_ = ZTSprite::create(tall ? kTallTitleFile : kTitleFile);
    // The title is required, since the list's height and place are derived from it; the background
    // and the back button may be missing.
    if (title_ == nullptr) {
        return false;
    }
    title_->setAnchorPoint(engine::Vec2(0.5f, 1));
    title_->setPosition(size.width / 2, size.height);
    // The title covers the score and the pause button: taps on it go no further.
    title_->noClickMoveEffect();
    title_->setClickAble(true);
    addChild(title_, kTitleZOrder);

    back_ = ZTSprite::create(kBackFile);
    if (back_ != nullptr) {
        back_->setAnchorPoint(engine::Vec2(0, 0.5f));
        back_->setPosition(kBackX, title_->getContentSize().height / 2);
        back_->setOnClick([this](engine::Node*, ZTTouchEvent*) {
            PuzzleSound::playIfKnown(kButtonSound);
            hide();
        });
        title_->addChild(back_, kBackZOrder);
    }

    // Needs the content size and title_ set above, as both enter into the list's geometry.
    initScroll();
    // Parked out of view until the first show.
    setPicturesLoaded(false);
    return itemScroll_ != nullptr;
}

void ThemeLayer::setPicturesLoaded(bool loaded) {
    // Walks the whole tree with an explicit stack, starting at the panel itself. Nodes that are
    // not a ZTSprite are passed through, so pictures nested inside the scroll list are reached as
    // well.
    std::vector<engine::Node*> pending{this};
    while (!pending.empty()) {
        engine::Node* node = pending.back();
        pending.pop_back();
        if (auto* sprite = dynamic_cast<ZTSprite*>(node)) {
            if (loaded) {
                PUtils::restorePicture(sprite);
            } else {
                PUtils::releasePicture(sprite);
            }
        }
        for (engine::Node* child : node->getChildren()) {
            pending.push_back(child);
        }
    }
}

void ThemeLayer::initScroll() {
    if (itemScroll_ != nullptr) {
        itemScroll_->removeFromParentAndCleanup(true);
        // The panel's child list owned the old scroll layer; clearing the pointer keeps it from
        // dangling if the creation below fails.
        itemScroll_ = nullptr;
    }
    std::vector<ZTScrollItem*> items;
    for (int i = 0; i < ThemeItem::kItemCount; ++i) {
        ThemeItem* row = ThemeItem::create(i);
        // A row that cannot be created is left out, and the list is simply shorter.
        if (row == nullptr) {
            continue;
        }
        row->setOnPick([this](ThemeItem* picked) { pickItem(picked); });
        items.push_back(ZTScrollItem::create(row, ThemeItem::kWidth, ThemeItem::kHeight));
    }

    ZTVScrollLayer* scroll = ZTVScrollLayer::create();
    if (scroll == nullptr) {
        return;
    }
    const float titleHeight = title_ != nullptr ? title_->getContentScaleSize().height : 0;
    const engine::Size& size = getContentSize();
    scroll->setAnchorPoint(engine::Vec2::ZERO);
    scroll->setIgnoreAnchorPointForPosition(false);
    scroll->setPosition(0, -titleHeight);
    scroll->setTouchSwallowsTouches(true);
    scroll->noClickMoveEffect();
    // The view is the height the title leaves free: a title 163 high on the 1363 panel gives a
    // view of 768 by 1200.
    scroll->initWithItems(items, engine::Rect(0, 0, size.width, size.height - titleHeight), nullptr,
                          false, kListEffectOpacity, engine::Color3B::GRAY, false, false, true, 0,
                          0);
    // Entering shows the first page, which lifts the list right under the title.
    scroll->setFirstPageLoaded(false);
    addChild(scroll, kListZOrder);
    itemScroll_ = scroll;
}

// The y value is the window height less the visible origin's y: a window 1363 high with an origin
// at 100 puts the panel's top edge at 1263.
engine::Vec2 ThemeLayer::getShownPosition() const {
    engine::Director* director = engine::Director::getInstance();
    return engine::Vec2(Common::getVisibleRect().getMidX(),
                        director->getWinSize().height - director->getVisibleOrigin().y);
}

bool ThemeLayer::isAt(const engine::Vec2& position) const {
    const engine::Vec2& at = getPosition();
    // A panel with a slide still running is at neither rest position. The position alone would not
    // tell, because the ease out overshoots its target and so passes through it before the slide
    // is over.
    return getActionByTag(kMoveActionTag) == nullptr &&
           std::fabs(at.x - position.x) <= kRestTolerance &&
           std::fabs(at.y - position.y) <= kRestTolerance;
}

bool ThemeLayer::isAtShownPosition() const {
    return isAt(getShownPosition());
}

bool ThemeLayer::isAtHiddenPosition() const {
    return isAt(getSavedPosition());
}

void ThemeLayer::slideTo(const engine::Vec2& position, float duration, bool in) {
    engine::ActionInterval* move = engine::MoveTo::create(duration, position);
    engine::Action* slide = nullptr;
    if (in) {
        // The pictures cost memory only while the panel can be seen.
        setPicturesLoaded(true);
        // Once in view, the other look is a tap away: its pictures decode while the player
        // looks. Not sooner: on a first start the panel comes in while the play scene is still
        // being built.
        slide = engine::Sequence::create(
            engine::EaseBackOut::create(move), engine::CallFunc::create([this] {
                // The theme is read when the slide has ended, not when it was started, so the
                // preload is for the look not in use at that moment.
                const bool day = PUtils::getGameTheme() == static_cast<int>(GameTheme::Day);
                const int other = static_cast<int>(day ? GameTheme::Night : GameTheme::Day);
                PUtils::preloadThemePictures(getParent(), other,
                                             GameState::getThemePicturesSetInCode(other));
            }));
    } else {
        // The release comes after the move, so the panel keeps its pictures while it is still in
        // view. A preload still under way is cancelled, as the other look is no longer a tap away.
        slide = engine::Sequence::create(engine::EaseBackIn::create(move),
                                         engine::CallFunc::create([this] {
                                             setPicturesLoaded(false);
                                             PUtils::cancelThemePreload();
                                         }));
    }
    // The tag belongs on the whole sequence: isAt looks it up on the panel, which knows only the
    // action it runs and not the move inside it.
    slide->setTag(kMoveActionTag);
    runAction(slide);
}

void ThemeLayer::show() {
    if (isAtHiddenPosition()) {
        slideTo(getShownPosition(), kShowTime, true);
    }
}

void ThemeLayer::hide() {
    if (isAtShownPosition()) {
        slideTo(getSavedPosition(), kHideTime, false);
    }
}

void ThemeLayer::pickItem(ThemeItem* item) {
    if (item == nullptr || item->getItemTheme() == ThemeItem::kNoTheme) {
        return;
    }
    PuzzleSound::playIfKnown(kButtonSound);
    hide();
    const int theme = item->getItemTheme();
    // Picking the look already in use only closes the panel.
    if (theme == PUtils::getGameTheme()) {
        return;
    }
    PUtils::addThemeChangeTime();
    // The order matters: the theme is stored before the reset event because the rows compare
    // themselves with the stored value, and its atlas is loaded before the scene and the sprites
    // switch to it.
    PUtils::setGameTheme(static_cast<GameTheme>(theme));
    PUtils::loadThemeAtlas();
    resetSceneFromTheme();
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
        PuzzleSprite::kThemeResetEvent);
    // Every sprite shows the new look now; the old look's pictures go.
    PUtils::releaseUnusedThemePictures();
}

void ThemeLayer::resetSceneFromTheme() {
    auto* scene = dynamic_cast<P001*>(getParent());
    // Under a parent that is not a P001 the theme still changes; only the scene's layout step is
    // skipped.
    if (scene == nullptr) {
        return;
    }
    scene->resetPuzzleLayerPositionFromTheme();
    if (GameState* state = scene->getState()) {
        state->resetGameTextureAndPosFromTheme();
    }
}
