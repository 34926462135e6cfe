#pragma once

#include <string>

#include "PuzzleState.h"
#include "PuzzleTypes.h"
#include "StateControl.h"
#include "zt/ZTSprite.h"

namespace engine {
class EventListenerCustom;
}

// One block, on the board or inside a piece, and also a board cell's shadow. Its pictures are
// named by their day path; the current theme picks the folder (see applyThemeRule).
class PuzzleSprite : public ZTSprite, public StateControl<PuzzleState> {
public:
    static constexpr const char* kThemeResetEvent = "notifiGameThemeReset";

    // Null when the picture cannot be loaded; the file becomes the default file name.
    static PuzzleSprite* create(const std::string& file, bool premultipliedAlpha);
    // The block picture of a colour.
    static PuzzleSprite* create(ItemColor color);
    // No picture.
    static PuzzleSprite* create();

    // "icon_day" -> "icon_night" (first occurrence) unless the day theme is on.
    static std::string applyThemeRule(const std::string& dayPath);
    // The picture of the current theme, or the day one when the theme lacks it.
    static std::string getExistingThemeFile(const std::string& dayPath);

    virtual const std::string& getDefaultFileName() const { return defaultFileName_; }
    virtual void setDefaultFileName(const std::string& file) { defaultFileName_ = file; }
    virtual ItemColor getBlockColor() const { return blockColor_; }
    virtual void setBlockColor(ItemColor color) { blockColor_ = color; }
    virtual const CellCoord& getTileCoordinate() const { return tileCoordinate_; }
    virtual void setTileCoordinate(const CellCoord& cell) { tileCoordinate_ = cell; }
    virtual bool getIsCompletedClean() const { return isCompletedClean_; }
    virtual void setIsCompletedClean(bool on) { isCompletedClean_ = on; }
    virtual bool getIsPushNotifiIfClean() const { return isPushNotifiIfClean_; }
    virtual void setIsPushNotifiIfClean(bool on) { isPushNotifiIfClean_ = on; }
    virtual const CellCoord& getMovingPreCoordinate() const { return movingPreCoordinate_; }
    virtual void setMovingPreCoordinate(const CellCoord& cell) { movingPreCoordinate_ = cell; }
    virtual std::string getTextureFileFromTheme() const;
    // Forwards to the current state (a clear state animates); nothing without a state.
    virtual void clean();
    virtual void resetTextureFromDefaultFile();
    // Reloads the themed picture when it exists; otherwise keeps the current one.
    virtual void resetTextureFromGameTheme();

    using ZTSprite::initWithFile;
    bool initWithFile(const char* file, bool premultiplied) override;
    void onEnter() override;
    void onExit() override;

    // Whether the sprite shows this picture now.
    bool isShowingFile(const std::string& file) const;
    // Shows a picture (premultiplied, as every block picture); false when it cannot be loaded.
    bool loadTextureFile(const std::string& file);

protected:
    friend class engine::Creator;
    PuzzleSprite();
    ~PuzzleSprite() override;

private:
    engine::RefPtr<engine::EventListenerCustom> themeListener_;
    std::string defaultFileName_;
    ItemColor blockColor_ = 4;
    CellCoord tileCoordinate_;
    bool isCompletedClean_ = false;
    bool isPushNotifiIfClean_ = false;
    CellCoord movingPreCoordinate_ = puzzle::noCell();
};
