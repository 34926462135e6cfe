#pragma once

#include <string>

#include "zt/ZTButton.h"

namespace engine {
class EventListenerCustom;
}

// A button that follows the day/night theme like the blocks: its pictures are named by their
// day paths, and it re-themes itself on "notifiGameThemeReset".
class PuzzleButton : public ZTButton {
public:
    // `disabledFile` is the picture of the disabled and the selected look.
    static PuzzleButton* create(const char* file, const char* disabledFile = nullptr);

    virtual const std::string& getDefaultFileName() const { return defaultFileName_; }
    virtual void setDefaultFileName(const std::string& file) { defaultFileName_ = file; }
    virtual const std::string& getDefaultDisableFileName() const { return defaultDisableFileName_; }
    virtual void setDefaultDisableFileName(const std::string& file) {
        defaultDisableFileName_ = file;
    }
    virtual std::string getTextureFileFromTheme() const;
    virtual std::string getDisableTextureFileFromTheme() const;
    // Only when both themed pictures exist: shows the normal one and names all three looks.
    virtual void resetTextureFromGameTheme();

    using ZTButton::initWithFile;
    bool initWithFile(const char* file, bool premultiplied) override;
    void onEnter() override;
    void onExit() override;

protected:
    friend class engine::Creator;
    PuzzleButton() = default;
    ~PuzzleButton() override;

private:
    std::string defaultFileName_;
    std::string defaultDisableFileName_;
    engine::RefPtr<engine::EventListenerCustom> themeListener_;  // while in the scene
};
