/*
 * Opens a window or an offscreen surface with a GL context, and feeds SDL's events to the engine.
 * create hands out a view only if start got both window and context. From then on pollEvents
 * drains the queue through handleEvent, which sends touches in drawable pixels and translated keys
 * to Input, and window changes to Application. open_ carries the end of the run: a quit, a close
 * or end clears it, and pollEvents returns it to the caller, while the window and context live on
 * until the destructor.
 */
#include "backend/SdlView.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "backend/GLDevice.h"
#include "engine/base/Application.h"
#include "engine/base/Log.h"
#include "engine/events/Input.h"
#include "engine/scene/Director.h"

namespace engine::backend {
namespace {

constexpr const char* TAG = "SdlView";

// The header names SDL's types by their underlying ones.
static_assert(std::is_same_v<SDL_Keycode, std::int32_t>);
static_assert(std::is_same_v<SDL_FingerID, std::int64_t>);
static_assert(std::is_same_v<SDL_GLContext, void*>);

// These attributes apply to windows and contexts created afterwards, so call this before
// SDL_CreateWindow.
void requestContext(bool es) {
    // Without the reset, the ES profile set by a first attempt would carry over to the desktop GL
    // attempt, which sets no profile of its own.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (es) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        // Whatever the driver gives; shaders stay GLSL ES 1.00 compatible.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    }
}

}  // namespace

namespace {

KeyCode nameOf(SDL_Keycode key) {
    // The range cases rely on both SDL and KeyCode numbering these keys in sequence: SDLK_c is 2
    // past SDLK_a, so it becomes KEY_A + 2.
    if (key >= SDLK_a && key <= SDLK_z) {
        return KeyCode(int(KeyCode::KEY_A) + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return KeyCode(int(KeyCode::KEY_0) + (key - SDLK_0));
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return KeyCode(int(KeyCode::F1) + (key - SDLK_F1));
    }
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::ENTER;
        case SDLK_SPACE:
            return KeyCode::SPACE;
        case SDLK_BACKSPACE:
            return KeyCode::BACKSPACE;
        case SDLK_TAB:
            return KeyCode::TAB;
        case SDLK_LEFT:
            return KeyCode::LEFT_ARROW;
        case SDLK_RIGHT:
            return KeyCode::RIGHT_ARROW;
        case SDLK_UP:
            return KeyCode::UP_ARROW;
        case SDLK_DOWN:
            return KeyCode::DOWN_ARROW;
        default:
            // handleEvent drops keys that come back as NONE.
            return KeyCode::NONE;
    }
}

}  // namespace

KeyCode translateKey(std::int32_t key, KeyCode menuKey) {
    // Tested before menuKey, so Escape stays BACK even if a menu key is configured.
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
        return KeyCode::BACK;
    }
    if (key == SDLK_MENU || key == SDLK_APPLICATION) {
        return KeyCode::MENU;
    }
    const KeyCode name = nameOf(key);
    // With F1 as menuKey, F1 arrives as MENU and no longer as F1. The NONE test comes first
    // because an unset menuKey of NONE would otherwise turn every unknown key into MENU.
    return name != KeyCode::NONE && name == menuKey ? KeyCode::MENU : name;
}

SdlView::SdlView(const SdlViewOptions& options) : options_(options) {}

std::unique_ptr<SdlView> SdlView::create(const SdlViewOptions& options) {
    std::unique_ptr<SdlView> view(new SdlView(options));
    if (!view->start()) {
        return nullptr;
    }
    return view;
}

bool SdlView::start() {
    if (options_.width <= 0 || options_.height <= 0) {
        ENGINE_LOGE(TAG, "bad surface size %dx%d", options_.width, options_.height);
        return false;
    }
    if (options_.headless) {
        // The hint must be in place before the video subsystem starts, as that is when SDL picks
        // its driver.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        ENGINE_LOGE(TAG, "SDL video does not start: %s", SDL_GetError());
        return false;
    }
    int width = options_.width;
    int height = options_.height;
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (!options_.headless) {
        flags |= SDL_WINDOW_ALLOW_HIGHDPI;
        if (options_.resizable) {
            flags |= SDL_WINDOW_RESIZABLE;
        }
        // A phone-sized surface on a laptop screen: shrink it, keep its shape.
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            // One factor for both sides keeps the shape, and the 1.0 in the list prevents
            // enlarging. A 1080x1920 surface on a usable area of 1440x900 gets min(1, 1.27, 0.42)
            // and opens at 455x810.
            float scale = std::min({1.0f, usable.w * 0.95f / width, usable.h * 0.9f / height});
            width = std::max(1, int(width * scale));
            height = std::max(1, int(height * scale));
        }
    }
    // GL ES 2 is tried first, then desktop GL. Each try makes its own window, because the pixel
    // format is fixed when a window is created.
    for (bool es : {true, false}) {
        requestContext(es);
        window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (window_ == nullptr) {
            ENGINE_LOGW(TAG, "no window (%s): %s", es ? "GL ES 2" : "GL", SDL_GetError());
            continue;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (context_ != nullptr) {
            gles_ = es;
            break;
        }
        ENGINE_LOGW(TAG, "no %s context: %s", es ? "GL ES 2" : "GL", SDL_GetError());
        SDL_DestroyWindow(window_);
        // Cleared so that no handle to a destroyed window remains if the second try fails as well.
        window_ = nullptr;
    }
    if (context_ == nullptr) {
        ENGINE_LOGE(TAG, "no GL context on the %s video driver",
                    SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "(none)");
        // Both handles are null at this point, so the destructor will not quit the subsystems a
        // second time.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // A window asked for with no display also lands on the offscreen driver.
    const char* driver = SDL_GetCurrentVideoDriver();
    offscreen_ = options_.headless || (driver != nullptr && std::strcmp(driver, "offscreen") == 0);
    // The interval applies to the current context, so this follows SDL_GL_MakeCurrent. Offscreen
    // there is no screen refresh to wait for, whatever the vsync option says.
    SDL_GL_SetSwapInterval(options_.vsync && !offscreen_ ? 1 : 0);
    open_ = true;
    ENGINE_LOGI(TAG, "%s %dx%d on %s", options_.headless ? "offscreen surface" : "window", width,
                height, getVideoDriver());
    return true;
}

SdlView::~SdlView() {
    // The context goes before the window it was created for, and the video subsystem last.
    if (context_ != nullptr) {
        SDL_GL_DeleteContext(context_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    // The handles are not cleared above, so here they still tell that start succeeded and its
    // SDL_InitSubSystem needs a matching quit.
    if (context_ != nullptr || window_ != nullptr) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

const char* SdlView::getVideoDriver() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver ? driver : "(none)";
}

Size SdlView::getFrameSize() const {
    if (window_ == nullptr) {
        return Size();
    }
    int w = 0, h = 0;
    // This is the size in pixels, which on a high-density display is larger than the window size
    // in SDL_GetWindowSize.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return Size(float(w), float(h));
}

void SdlView::swapBuffers() {
    if (window_ != nullptr) {
        if (offscreen_) {
            // The offscreen surface never shows a frame, so its swap never retires one: without
            // this the driver keeps every frame's buffers and memory grows each frame.
            glFinish();
        }
        SDL_GL_SwapWindow(window_);
    }
}

void SdlView::makeCurrent() {
    // Skips the switch when the context is already current on this thread.
    if (window_ != nullptr && context_ != nullptr && SDL_GL_GetCurrentContext() != context_) {
        SDL_GL_MakeCurrent(window_, context_);
    }
}

void SdlView::end() {
    // Tears nothing down, so GL calls still work until the view is destroyed.
    open_ = false;
}

std::unique_ptr<RenderDevice> SdlView::createRenderDevice() {
    if (context_ == nullptr) {
        return nullptr;
    }
    // GLDevice needs a current context when it is constructed.
    makeCurrent();
    // The callback captures the window pointer, not the view. The pointer dies with the view, so
    // the device must not ask for its size after that.
    SDL_Window* window = window_;
    return std::make_unique<GLDevice>(
        [window](int* w, int* h) { SDL_GL_GetDrawableSize(window, w, h); });
}

Input* SdlView::input() const {
    // An input set on the view wins over the Director's. The result may be null, which handleEvent
    // checks for.
    return input_ != nullptr ? input_ : Director::getInstance()->getInput();
}

bool SdlView::pollEvents() {
    SDL_Event event;
    // The queue is emptied even after a quit event, so events behind it are still delivered before
    // the caller sees false.
    while (SDL_PollEvent(&event)) {
        handleEvent(event);
    }
    return open_;
}

// Mouse positions come in window units, and the engine wants drawable pixels. In an 800x600 window
// with a 1600x1200 drawable, (100, 50) becomes (200, 100). A window side of zero leaves its
// coordinate unscaled, which avoids dividing by zero.
void SdlView::toFramePixels(float wx, float wy, float* px, float* py) const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    *px = ww > 0 ? wx * float(dw) / float(ww) : wx;
    *py = wh > 0 ? wy * float(dh) / float(wh) : wy;
}

// Maps SDL's 64-bit finger ids to small touch ids. With create false an unknown finger gives -1,
// so a move or lift without a known press can be ignored.
int SdlView::fingerId(std::int64_t finger, bool create) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) {
        return it->second;
    }
    if (!create) {
        return -1;
    }
    int id = nextFinger_++;
    fingers_[finger] = id;
    return id;
}

// A minimised or hidden window is an app in the background, as on a phone. Losing the focus is
// not: the game stays on screen beside the window in use, like a phone's split screen.
void SdlView::handleWindowEvent(std::uint8_t what) {
    Application& app = Application::getInstance();
    switch (what) {
        case SDL_WINDOWEVENT_CLOSE:
            open_ = false;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            // Minimising can bring both events; the background check lets only the first one
            // through. Before launch there is nothing to suspend.
            if (app.isLaunched() && !app.isInBackground()) {
                ENGINE_LOGI(TAG, "window %s: the game goes to the background",
                            what == SDL_WINDOWEVENT_MINIMIZED ? "minimised" : "hidden");
                app.enterBackground();
            }
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
            // The window's present flags are asked as well, because an expose or show event alone
            // does not prove that the window is visible now.
            if (app.isLaunched() && app.isInBackground() && !isMinimised()) {
                ENGINE_LOGI(TAG, "window back on screen: the game returns to the foreground");
                app.enterForeground();
            }
            break;
        default:
            break;
    }
}

bool SdlView::isMinimised() const {
    // Without a window there are no flags, so the answer is false.
    const Uint32 flags = window_ != nullptr ? SDL_GetWindowFlags(window_) : 0;
    return (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

void SdlView::handleEvent(const SDL_Event& event) {
    Input* in = input();
    switch (event.type) {
        case SDL_QUIT:
            open_ = false;
            break;
        case SDL_WINDOWEVENT:
            handleWindowEvent(event.window.event);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION: {
            // Touch screens also send mouse events; the finger events already carry them.
            Uint32 which = event.type == SDL_MOUSEMOTION ? event.motion.which : event.button.which;
            if (which == SDL_TOUCH_MOUSEID || in == nullptr) {
                break;
            }
            float x = 0, y = 0;
            if (event.type == SDL_MOUSEMOTION) {
                toFramePixels(float(event.motion.x), float(event.motion.y), &x, &y);
                // Motion counts as a touch only while the left button is held; plain hovering is
                // dropped. The mouse uses touch id 0.
                if (mouseDown_) {
                    in->handleTouch(TouchPhase::MOVED, 0, x, y);
                }
                break;
            }
            if (event.button.button != SDL_BUTTON_LEFT) {
                break;
            }
            toFramePixels(float(event.button.x), float(event.button.y), &x, &y);
            // mouseDown_ keeps BEGAN and ENDED paired: a second press, or a release with no press
            // before it, sends nothing.
            if (event.type == SDL_MOUSEBUTTONDOWN && !mouseDown_) {
                mouseDown_ = true;
                in->handleTouch(TouchPhase::BEGAN, 0, x, y);
            } else if (event.type == SDL_MOUSEBUTTONUP && mouseDown_) {
                mouseDown_ = false;
                in->handleTouch(TouchPhase::ENDED, 0, x, y);
            }
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (in == nullptr) {
                break;
            }
            // Finger positions are normalised to the window.
            Size frame = getFrameSize();
            // Multiplying by the drawable size gives pixels directly, so toFramePixels is not
            // needed: 0.5 across a 1080-pixel frame is 540.
            float x = event.tfinger.x * frame.width;
            float y = event.tfinger.y * frame.height;
            if (event.type == SDL_FINGERDOWN) {
                // A repeated down for a finger already tracked must not begin a second touch.
                if (fingers_.count(event.tfinger.fingerId) == 0) {
                    in->handleTouch(TouchPhase::BEGAN, fingerId(event.tfinger.fingerId, true), x,
                                    y);
                }
            } else if (event.type == SDL_FINGERMOTION) {
                int id = fingerId(event.tfinger.fingerId, false);
                if (id >= 0) {
                    in->handleTouch(TouchPhase::MOVED, id, x, y);
                }
            } else {
                int id = fingerId(event.tfinger.fingerId, false);
                if (id >= 0) {
                    in->handleTouch(TouchPhase::ENDED, id, x, y);
                    fingers_.erase(event.tfinger.fingerId);
                    // Numbering restarts at 1 only when no finger is left, so a touch id is not
                    // reused during a gesture. With fingers 1 and 2 down, lifting 1 and pressing
                    // again gives 3; after all are lifted the next one is 1 again.
                    if (fingers_.empty()) {
                        nextFinger_ = 1;
                    }
                }
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is dropped, so holding a key gives one press and one release.
            if (in == nullptr || event.key.repeat != 0) {
                break;
            }
            KeyCode key = translateKey(event.key.keysym.sym, options_.menuKey);
            if (key == KeyCode::NONE) {
                break;
            }
            if (event.type == SDL_KEYDOWN) {
                in->keyPressed(key);
            } else {
                in->keyReleased(key);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace engine::backend
