#pragma once

#include <functional>

#include "zt/ZTLayer.h"

namespace engine {
class EventListenerCustom;
}

class ZTSprite;

// One row of the theme panel: the picture of a look and, on the look in use, a corner marker.
// Rows 0 and 1 stand for the day and the night look; row 2 is a teaser that picks nothing.
class ThemeItem : public ZTLayer {
public:
    using PickCallback = std::function<void(ThemeItem*)>;

    static constexpr float kWidth = 768;
    static constexpr float kHeight = 375;
    static constexpr int kItemCount = 3;
    // The theme of a row that cannot be picked.
    static constexpr int kNoTheme = -1;
    static constexpr const char* kPictureFormat = "game/icon_common/%02i.png";
    static constexpr const char* kMarkerFile = "game/icon_common/yeqian.png";

    // Null for an index outside 0..2 or when its pictures cannot be loaded.
    static ThemeItem* create(int index);
    virtual bool init(int index);
    using ZTLayer::init;

    virtual int getIndex() const { return index_; }
    virtual void setIndex(int index) { index_ = index; }
    virtual int getItemTheme() const { return itemTheme_; }
    virtual void setItemTheme(int theme) { itemTheme_ = theme; }
    virtual ZTSprite* getPicture() const { return picture_; }
    virtual ZTSprite* getMarker() const { return marker_; }
    // The marker shows exactly on the row of the current theme.
    virtual void resetMarkerFromTheme();
    // A click on the picture.
    void setOnPick(const PickCallback& fn) { onPick_ = fn; }

    void onEnter() override;
    void onExit() override;

protected:
    friend class engine::Creator;
    ThemeItem() = default;
    ~ThemeItem() override;

private:
    void removeThemeListener();

    int index_ = 0;
    int itemTheme_ = kNoTheme;
    ZTSprite* picture_ = nullptr;  // children of the row
    ZTSprite* marker_ = nullptr;
    PickCallback onPick_;
    engine::RefPtr<engine::EventListenerCustom> themeListener_;  // while in the scene
};
