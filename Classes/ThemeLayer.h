#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"
#include "zt/ZTLayer.h"

class ThemeItem;
class ZTSprite;
class ZTVScrollLayer;

// The theme picker: a full-screen panel that slides up over the play scene and lists the looks.
// The play scene places it below the screen and saves that position as its hidden one; show()
// and hide() move it only from one rest position to the other, so taps during a slide do nothing.
class ThemeLayer : public ZTLayer {
public:
    static constexpr float kWidth = 768;
    static constexpr float kHeight = 1363;
    static constexpr float kTallHeight = 1663;
    static constexpr float kShowTime = 0.5f;
    static constexpr float kHideTime = 0.4f;
    // Tag of the slide in or out.
    static constexpr int kMoveActionTag = 7311;
    static constexpr int kTitleZOrder = 10;
    static constexpr int kBackZOrder = 100;
    static constexpr int kListZOrder = 100;
    static constexpr float kBackX = 50;
    // Opacity and colour of the list's press look (its rows take no press look themselves).
    static constexpr uint8_t kListEffectOpacity = 180;
    static constexpr const char* kBackgroundFile = "game/icon_common/bg.png";
    static constexpr const char* kTitleFile = "game/icon_common/title.png";
    static constexpr const char* kTallTitleFile = "game/icon_common/title_x.png";
    static constexpr const char* kBackFile = "game/icon_common/back.png";
    static constexpr const char* kButtonSound = "Common:button";

    static ThemeLayer* create();
    bool init() override;

    virtual ZTVScrollLayer* getItemScroll() const { return itemScroll_; }
    virtual void setItemScroll(ZTVScrollLayer* scroll) { itemScroll_ = scroll; }
    virtual ZTSprite* getTitle() const { return title_; }
    virtual ZTSprite* getBackButton() const { return back_; }
    // Replaces the list with three new rows.
    virtual void initScroll();
    // From the hidden position only: slides up until the panel's top meets the top of the screen.
    virtual void show();
    // From the shown position only: slides back to the saved (hidden) position.
    virtual void hide();
    // The panel's top edge at the top of the visible area.
    virtual engine::Vec2 getShownPosition() const;
    virtual bool isAtShownPosition() const;
    virtual bool isAtHiddenPosition() const;
    // A click on a row: the row's look becomes the game's (nothing for the teaser row).
    virtual void pickItem(ThemeItem* item);

protected:
    friend class engine::Creator;
    ThemeLayer() = default;

    // The play scene follows a new look: the tray slots and the layout of the current state.
    virtual void resetSceneFromTheme();

private:
    bool isAt(const engine::Vec2& position) const;
    void slideTo(const engine::Vec2& position, float duration, bool in);
    // Every picture of the panel, kept or let go (boxes stay, so rows keep their places).
    void setPicturesLoaded(bool loaded);

    ZTSprite* title_ = nullptr;  // children of the panel
    ZTSprite* back_ = nullptr;
    ZTVScrollLayer* itemScroll_ = nullptr;
};
