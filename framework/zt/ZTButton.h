#pragma once

#include <string>

#include "zt/ZTSpriteImageView.h"

namespace engine {
class Label;
}

// A picture button with a click sound, a title label and canned press and idle animations.
// Every animation scales around the saved scale: call saveCurrentScale() after changing it.
class ZTButton : public ZTSpriteImageView {
public:
    // Press animations: 0 none, 1 bounce on click, 2 squash while held.
    enum ClickAniType { CLICK_ANI_NONE = 0, CLICK_ANI_BOUNCE = 1, CLICK_ANI_SQUASH = 2 };
    // Idle animations: 0 none, 1 bounce every 5 s, 2 breathing, 3 wobble.
    enum NormalAniType {
        NORMAL_ANI_NONE = 0,
        NORMAL_ANI_BOUNCE = 1,
        NORMAL_ANI_BREATHE = 2,
        NORMAL_ANI_WOBBLE = 3
    };
    // Action tags, fixed so the animations can stop each other.
    static constexpr int kTagClickBounce = 6387;
    static constexpr int kTagNormalAni = 6388;
    static constexpr int kTagJump = 6389;
    static constexpr int kTagPressSquash = 6390;
    static constexpr int kTagReleaseBounce = 6391;

    static ZTButton* create();
    static ZTButton* create(const char* file);

    // Apply to buttons made afterwards.
    static void setDefaultClickAniType(int type) { s_defaultClickAniType = type; }
    static void setDefaultNormalAniType(int type) { s_defaultNormalAniType = type; }
    static void setDefaultClickSoundName(const std::string& name) {
        s_defaultClickSoundName = name;
    }

    virtual int getClickAniType() const { return clickAniType_; }
    virtual int getNormalAniType() const { return normalAniType_; }
    virtual const std::string& getClickSoundName() const { return clickSoundName_; }
    virtual void setClickSoundName(const std::string& name) { clickSoundName_ = name; }

    void doEventClick(engine::Node* node, ZTTouchEvent* event) override;
    bool doEventTouchAble(engine::Node* node, ZTTouchEvent* event) override;
    bool doEventWillMoveTo(engine::Node* node, ZTTouchEvent* event) override;
    void doEventTouchEnded(engine::Node* node, ZTTouchEvent* event) override;
    void onEnterTransitionDidFinish() override;

    void setClickAniType(int type);
    void setNormalAniType(int type);
    void playNormalAni();
    // False (and nothing done) while a click bounce still runs.
    bool playClickAniScale();
    void playJumpAni();
    bool isPressed() const { return pressed_; }

    void setTitle(const char* text);
    void setTitle(const char* text, const std::string& fontFile, float size,
                  const engine::Color3B& color);
    void setTitleSystemFont(const char* text, const std::string& fontName, float size,
                            const engine::Color3B& color);
    void setTitleFont(const std::string& fontFile);
    void setTitleFontSize(float size);
    void setTitleColor(const engine::Color3B& color);
    engine::Label* getTitleControl() const { return titleLabel_; }
    // Makes the hidden system-font title label when there is none.
    void checkLabelControl();

    // How the click sound is played; empty = through the sound layer when it has playEffect.
    static void setClickSoundPlayer(std::function<void(const std::string&)> player);

protected:
    friend class engine::Creator;
    ZTButton();
    void addTitleLabel(engine::Label* label, const engine::Color3B& color);
    void playClickSound();

    static int s_defaultClickAniType;
    static int s_defaultNormalAniType;
    static std::string s_defaultClickSoundName;

    engine::Label* titleLabel_ = nullptr;  // a child of the protected node
    int clickAniType_;
    int normalAniType_;
    std::string clickSoundName_;
    bool pressed_ = false;
};
