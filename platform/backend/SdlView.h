#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/base/Geometry.h"
#include "engine/events/KeyCode.h"
#include "engine/scene/View.h"

// SDL stays behind this header: whoever includes it gets no SDL, and only the backend links it.
struct SDL_Window;
union SDL_Event;

namespace engine {
class Input;
class RenderDevice;
}  // namespace engine

namespace engine::backend {

struct SdlViewOptions {
    std::string title = "Crumbvale";
    // Size of the drawing surface in pixels. Windowed, it shrinks (keeping its shape) to fit the
    // usable screen area.
    int width = 1080;
    int height = 1920;
    // No window on screen: SDL's offscreen video driver with a pbuffer-backed GL context.
    bool headless = false;
    bool resizable = false;
    // Escape is always the back key; this key is the menu key.
    KeyCode menuKey = KeyCode::F1;
    bool vsync = true;
};

// An SDL2 window (x11 or wayland) or an offscreen surface with a GL ES 2.0 context of 8-bit
// RGBA, 24-bit depth and 8-bit stencil. Translates SDL input into the director's Input: the
// mouse is finger 0, SDL touch events are fingers 1 and up, Escape is BACK. Minimising or hiding
// the window sends the launched application to the background, restoring it brings it back.
class SdlView : public View {
public:
    // Null (with the reason logged) when SDL or the context cannot start.
    static std::unique_ptr<SdlView> create(const SdlViewOptions& options);
    ~SdlView() override;

    Size getFrameSize() const override;
    void swapBuffers() override;
    bool pollEvents() override;
    bool isOpen() const override { return open_; }
    void end() override;
    void makeCurrent() override;

    // A GL device for the renderer, bound to this view's context.
    std::unique_ptr<RenderDevice> createRenderDevice();
    bool isHeadless() const { return options_.headless; }
    // Drawing on the offscreen driver: asked for headless, or a window with no display to show
    // it. Such a view retires each frame itself, as no screen ever does.
    bool isOffscreen() const { return offscreen_; }
    bool isGLES() const { return gles_; }
    // Where input goes; the director's by default.
    void setInput(Input* input) { input_ = input; }
    // Handles one event as pollEvents would (tests feed synthetic events through it).
    void handleEvent(const SDL_Event& event);
    SDL_Window* getWindow() const { return window_; }
    const char* getVideoDriver() const;

private:
    explicit SdlView(const SdlViewOptions& options);
    bool start();
    Input* input() const;
    // Window coordinates -> frame pixels (HiDPI drawables are larger than the window).
    void toFramePixels(float wx, float wy, float* px, float* py) const;
    int fingerId(std::int64_t finger, bool create);
    // Window shown, hidden, minimised, restored, closed: the app's lifecycle on the desktop.
    void handleWindowEvent(std::uint8_t what);
    bool isMinimised() const;

    SdlViewOptions options_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    bool open_ = false;
    bool offscreen_ = false;  // on the offscreen driver, asked for or not
    bool gles_ = true;
    bool mouseDown_ = false;
    Input* input_ = nullptr;
    std::unordered_map<std::int64_t, int> fingers_;  // SDL_FingerID -> finger
    int nextFinger_ = 1;
};

// SDL key (an SDL_Keycode) -> engine key; NONE for keys the engine has no name for. The key that
// translates to `menuKey` is MENU.
KeyCode translateKey(std::int32_t key, KeyCode menuKey);

}  // namespace engine::backend
