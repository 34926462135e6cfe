#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/KeyCode.h"
#include "zt/ZTLayer.h"

namespace engine {
class Event;
class EventListenerKeyboard;
}  // namespace engine

class ZTButton;

// A layer of buttons that also owns the hardware back and menu keys and the music on/off button.
// The back key acts as a click on the toolbar's back (or home, or close) button and then runs the
// back-key handler; one press is taken at most every 800 ms, counted across every toolbar, so
// the toolbars of a scene and of its dialogs never both act on one press.
class QNToolbar : public ZTLayer {
public:
    using ClickCallback = std::function<void(engine::Node*, ZTTouchEvent*)>;

    // Buttons with a fixed meaning.
    static constexpr int kTagMusic = 3102;
    static constexpr int kTagBack = 3103;
    static constexpr int kTagClose = 3104;
    static constexpr int kTagHome = 3105;
    // Presses of the back or the menu key closer together than this count once.
    static constexpr int64_t kKeyDebounceMs = 800;
    static constexpr const char* kDefaultMusicOnFile = "button/music_def_on.png";
    static constexpr const char* kDefaultMusicOffFile = "button/music_def_off.png";

    static QNToolbar* create(const ClickCallback& onClick = nullptr);
    // An empty toolbar whose only job is the back key.
    static QNToolbar* createBackKey(const std::function<void()>& onBackKey);

    // Stops every toolbar from acting on the back key (the menu key still works).
    static void setBackKeyEnabled(bool enabled) { s_backKeyEnabled = enabled; }
    static bool isBackKeyEnabled() { return s_backKeyEnabled; }

    virtual void onMenuButtonClick(engine::Node* node, ZTTouchEvent* event);
    virtual bool init(const ClickCallback& onClick);
    using ZTLayer::init;
    void onEnter() override;
    virtual void onKeyReleased(engine::KeyCode key, engine::Event* event);

    // A button from `file` at (x, y), clicks routed to onMenuButtonClick. `selectedSuffix` is
    // kept, not copied (a string literal). Null (one log line) when the picture does not load.
    ZTButton* addButton(const char* file, float x, float y, int tag, float scale = 1.0f,
                        const char* selectedSuffix = nullptr, const char* selectedFile = nullptr,
                        int zOrder = 0, int touchPriority = 0);
    ZTButton* getButtonByTag(int tag) const;

    // Pictures of the music button; "" means the default one.
    void setMusicButtonFile(const std::string& onFile, const std::string& offFile);
    // Shows the music button's picture for the current music mute.
    void musicButtonStatus();
    void resetMusicButtonStatus() { musicButtonStatus(); }

    // The back key clicks the back button even while that button is hidden.
    void setInvisibleBackKey(bool invisible) { invisibleBackKey_ = invisible; }
    bool getInvisibleBackKey() const { return invisibleBackKey_; }
    void setOnBackKey(const std::function<void()>& fn) { onBackKey_ = fn; }
    const ClickCallback& getOnMenuClick() const { return onClick_; }

    // For tests: the shared key times back to "never pressed" and the back key enabled.
    static void resetKeysForTesting();

protected:
    friend class engine::Creator;
    QNToolbar() = default;
    ~QNToolbar() override;

    void onBackKeyReleased();
    void onMenuKeyReleased();

    static bool s_backKeyEnabled;
    static int64_t s_keyBackClickedTime;
    static int64_t s_keyMenuClickedTime;

    std::string musicOnFile_;
    std::string musicOffFile_;
    ClickCallback onClick_;
    std::function<void()> onBackKey_;
    bool invisibleBackKey_ = false;
    engine::RefPtr<engine::EventListenerKeyboard> keyListener_;
};
