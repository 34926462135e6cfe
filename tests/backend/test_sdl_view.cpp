// SDL input as the game sees it: the mouse is one finger, SDL touches are more fingers, Escape is
// the back key and the chosen key the menu key. Synthetic SDL events on the offscreen view.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "backend/SdlView.h"
#include "backend/testing/GLHarness.h"
#include "engine/base/Application.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

using testing::GLHarness;
using testing::Harness;

constexpr int kWidth = 200;
constexpr int kHeight = 100;

Harness::Options frame() {
    return {.frameSize = Size(kWidth, kHeight),
            .designSize = Size(kWidth, kHeight),
            .policy = ResolutionPolicy::EXACT_FIT};
}

SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;  // normalised to the window
    e.tfinger.y = y;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode code, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = code;
    e.key.repeat = repeat;
    return e;
}

class SdlViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        gl = std::make_unique<GLHarness>(frame());
        if (!gl->hasGL()) {
            GTEST_SKIP() << "no offscreen SDL view on this machine";
        }
        Scene* scene = Scene::create();
        gl->harness().runScene(scene);
        auto* touches = EventListenerTouchAllAtOnce::create();
        auto record = [this](const char* phase) {
            return [this, phase](const std::vector<Touch*>& list, Event*) {
                for (Touch* t : list) {
                    Vec2 p = t->getLocation();
                    log.push_back(std::string(phase) + " " + std::to_string(t->getID()) + " " +
                                  std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
                }
            };
        };
        touches->onTouchesBegan = record("down");
        touches->onTouchesMoved = record("move");
        touches->onTouchesEnded = record("up");
        scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, scene);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](KeyCode k, Event*) {
            log.push_back("key " + std::to_string(int(k)));
        };
        keys->onKeyReleased = [this](KeyCode k, Event*) {
            log.push_back("release " + std::to_string(int(k)));
        };
        scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    }

    void send(const SDL_Event& e) { gl->view()->handleEvent(e); }

    std::unique_ptr<GLHarness> gl;
    std::vector<std::string> log;
};

TEST_F(SdlViewTest, TheLeftMouseButtonIsFingerZero) {
    send(mouseMotion(10, 10));  // no button: nothing
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 20, 30, SDL_BUTTON_RIGHT));
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 20, 30));
    send(mouseMotion(40, 30));
    send(mouseButton(SDL_MOUSEBUTTONUP, 50, 60));
    send(mouseButton(SDL_MOUSEBUTTONUP, 50, 60));  // a second up is no touch
    // Window y runs down, world y up.
    EXPECT_EQ(log, (std::vector<std::string>{"down 0 20,70", "move 0 40,70", "up 0 50,40"}));
}

TEST_F(SdlViewTest, TouchFingersAreOneAndUpAndTheirMouseEchoIsIgnored) {
    send(finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f));
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 50, 50, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    send(finger(SDL_FINGERDOWN, 88, 0.75f, 0.5f));
    send(finger(SDL_FINGERMOTION, 88, 0.75f, 0.25f));
    send(finger(SDL_FINGERMOTION, 99, 0.5f, 0.5f));  // never went down
    send(finger(SDL_FINGERUP, 77, 0.25f, 0.5f));
    send(finger(SDL_FINGERUP, 88, 0.75f, 0.25f));
    EXPECT_EQ(log, (std::vector<std::string>{"down 1 50,50", "down 2 150,50", "move 2 150,75",
                                             "up 1 50,50", "up 2 150,75"}));

    // With every finger up, the next touch is finger 1 again.
    log.clear();
    send(finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    send(finger(SDL_FINGERUP, 5, 0.5f, 0.5f));
    EXPECT_EQ(log, (std::vector<std::string>{"down 1 100,50", "up 1 100,50"}));
}

TEST_F(SdlViewTest, EscapeIsBackAndTheChosenKeyIsMenu) {
    send(key(SDL_KEYDOWN, SDLK_ESCAPE));
    send(key(SDL_KEYDOWN, SDLK_ESCAPE, 1));  // auto-repeat: no second press
    send(key(SDL_KEYUP, SDLK_ESCAPE));
    send(key(SDL_KEYDOWN, SDLK_F1));
    send(key(SDL_KEYDOWN, SDLK_PAUSE));  // no engine name: dropped
    const std::string back = std::to_string(int(KeyCode::BACK));
    const std::string menu = std::to_string(int(KeyCode::MENU));
    EXPECT_EQ(log, (std::vector<std::string>{"key " + back, "release " + back, "key " + menu}));

    EXPECT_EQ(backend::translateKey(SDLK_m, KeyCode::KEY_M), KeyCode::MENU);
    EXPECT_EQ(backend::translateKey(SDLK_F1, KeyCode::KEY_M), KeyCode::F1);
    EXPECT_EQ(backend::translateKey(SDLK_AC_BACK, KeyCode::F1), KeyCode::BACK);
}

TEST_F(SdlViewTest, QuitEndsThePolling) {
    EXPECT_TRUE(gl->view()->pollEvents());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    send(quit);
    EXPECT_FALSE(gl->view()->isOpen());
    EXPECT_FALSE(gl->view()->pollEvents());
}

// Minimising or hiding the window is the app going to the background; restoring or showing it
// brings it back. Nothing happens before the launch.
TEST_F(SdlViewTest, MinimiseAndRestoreAreBackgroundAndForeground) {
    struct Recorder : ApplicationDelegate {
        std::vector<std::string>* log;
        bool onLaunched() override { return true; }
        void onEnterBackground() override { log->push_back("background"); }
        void onEnterForeground() override { log->push_back("foreground"); }
    } recorder;
    recorder.log = &log;
    Application& app = Application::getInstance();
    app.setDelegate(&recorder);
    auto window = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    };
    send(window(SDL_WINDOWEVENT_MINIMIZED));  // not launched yet
    ASSERT_TRUE(app.launch());
    send(window(SDL_WINDOWEVENT_FOCUS_LOST));  // still on screen: no change
    send(window(SDL_WINDOWEVENT_MINIMIZED));
    send(window(SDL_WINDOWEVENT_HIDDEN));
    send(window(SDL_WINDOWEVENT_RESTORED));
    send(window(SDL_WINDOWEVENT_EXPOSED));
    send(window(SDL_WINDOWEVENT_HIDDEN));
    send(window(SDL_WINDOWEVENT_SHOWN));
    EXPECT_EQ(log,
              (std::vector<std::string>{"background", "foreground", "background", "foreground"}));
    send(window(SDL_WINDOWEVENT_CLOSE));
    EXPECT_FALSE(gl->view()->pollEvents());
    app.setDelegate(nullptr);
}

// The context the game asks for: 8-bit RGBA with 24-bit depth and 8-bit stencil.
TEST_F(SdlViewTest, TheContextHasTheAskedForBuffers) {
    gl->view()->makeCurrent();
    int red = 0, alpha = 0, depth = 0, stencil = 0;
    SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &red);
    SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alpha);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
    EXPECT_EQ(red, 8);
    EXPECT_EQ(alpha, 8);
    EXPECT_GE(depth, 24);
    EXPECT_GE(stencil, 8);
}

// A window asked for where there is only the offscreen driver (no display) is drawn offscreen too,
// so its frames are retired as a headless view's are; otherwise the driver keeps every frame.
TEST(SdlViewDriver, AWindowOnTheOffscreenDriverKnowsItIsOffscreen) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver == nullptr || std::string(driver) != "offscreen") {
        GTEST_SKIP() << "the suite runs on the offscreen driver";
    }
    backend::SdlViewOptions options;
    options.width = 64;
    options.height = 64;
    options.headless = false;
    auto view = backend::SdlView::create(options);
    if (!view) {
        GTEST_SKIP() << "no offscreen SDL view on this machine";
    }
    testing::keepLoadedLibraries();
    EXPECT_FALSE(view->isHeadless());
    EXPECT_TRUE(view->isOffscreen());
}

}  // namespace
}  // namespace engine
