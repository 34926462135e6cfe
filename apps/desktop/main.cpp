// The desktop program: the game (a splash, then the play scene) in a window or headless, and
// the demos and single layouts behind --demo and --layout.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include "AppDelegate.h"
#include "AutoPlayer.h"
#include "DemoScene.h"
#include "DesktopOptions.h"
#include "Gallery.h"
#include "GameDemos.h"
#include "LocalNotificationMessages.h"
#include "P001.h"
#include "RunTheme.h"
#include "Splash.h"
#include "backend/MixerAudioBackend.h"
#include "backend/SdlView.h"
#include "backend/testing/GLHarness.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Application.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/data/FileUtils.h"
#include "engine/drawables/Sprite.h"
#include "engine/image/Image.h"
#include "engine/renderer/RenderDevice.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "host/DesktopHost.h"
#include "host/HostCodes.h"
#include "sorvane/SorvaneHelper.h"
#include "zt/ZTUtils.h"

using namespace engine;

namespace {

constexpr float DESIGN_WIDTH = 768;
constexpr float DESIGN_HEIGHT = 1363;
constexpr float FRAME_TIME = 1.0f / 60;
constexpr const char* LAUNCH_PICTURE = "game/launch/launch.png";
constexpr const char* LAUNCH_PICTURE_NAME = "launchPicture";
constexpr int LAUNCH_PICTURE_Z = 1 << 30;
// A window in the background draws nothing: its loop only waits for events.
constexpr auto BACKGROUND_POLL = std::chrono::milliseconds(20);

const auto PROCESS_START = std::chrono::steady_clock::now();

// Ctrl+C and a polite kill end the run through the background sequence, window or not.
std::atomic<bool> g_quitSignal{false};

void onQuitSignal(int) {
    g_quitSignal = true;
}

void catchQuitSignals() {
    std::signal(SIGINT, onQuitSignal);
    std::signal(SIGTERM, onQuitSignal);
}

long long millisecondsSinceStart() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 PROCESS_START)
        .count();
}

bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && std::string(driver) == "offscreen") {
        return false;
    }
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// A screenshot is what the screen shows, and a screen has no see-through pixels: the frame's
// alpha (left over from blending translucent layers) is dropped.
bool saveFrame(Image* frame, const std::string& file) {
    const std::size_t slash = file.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        FileUtils* files = FileUtils::getInstance();
        const std::string folder = file.substr(0, slash + 1);
        if (!files->isDirectoryExist(folder)) {
            files->createDirectory(folder);
        }
    }
    if (frame != nullptr) {
        uint8_t* pixels = frame->getData();
        for (size_t i = 3; i < frame->getDataLen(); i += 4) {
            pixels[i] = 255;
        }
        if (frame->saveToFile(file, false)) {
            return true;
        }
    }
    std::fprintf(stderr, "crumbvale: could not write the screenshot %s%s\n", file.c_str(),
                 frame != nullptr ? "" : " (no GL context)");
    return false;
}

// A window's last frame: the final state drawn once more and kept before it is swapped away.
bool saveLastFrame(Director* director, const std::string& file) {
    std::unique_ptr<Image> last;
    director->getRenderer()->requestFrameGrab(
        [&last](const Image& frame) { last = std::make_unique<Image>(frame); });
    director->drawScene();
    return saveFrame(last.get(), file);
}

// Records and the saved game go to `folder` (made when missing).
bool useDataFolder(const std::string& folder) {
    FileUtils* files = FileUtils::getInstance();
    std::string path = folder.back() == '/' ? folder : folder + "/";
    if (!files->isDirectoryExist(path) && !files->createDirectory(path)) {
        std::fprintf(stderr, "crumbvale: cannot make the data folder %s\n", path.c_str());
        return false;
    }
    files->setWritablePath(path);
    return true;
}

// ---- The game ---------------------------------------------------------------------------------

// What the desktop host hears that the program itself must act on.
struct GameRun {
    bool quit = false;        // back on the play scene: the player leaves the game
    bool launchDone = false;  // the splash has handed over
};

// The phone's launch screen stands over the splash until the host hears that it is over; here it
// is a picture covering the splash scene's screen.
void showLaunchPicture() {
    Director* director = Director::getInstance();
    Scene* splash = director->getNextScene() != nullptr ? director->getNextScene()
                                                        : director->getRunningScene();
    Sprite* picture = splash != nullptr ? Sprite::create(LAUNCH_PICTURE) : nullptr;
    if (picture == nullptr) {
        return;
    }
    const Rect visible = director->getVisibleRect();
    const Size size = picture->getContentSize();
    picture->setScale(std::max(visible.size.width / size.width, visible.size.height / size.height));
    picture->setPosition(Vec2(visible.getMidX(), visible.getMidY()));
    splash->addChild(picture, LAUNCH_PICTURE_Z, LAUNCH_PICTURE_NAME);
}

void hideLaunchPicture() {
    if (Scene* scene = Director::getInstance()->getRunningScene()) {
        scene->removeChildByName(LAUNCH_PICTURE_NAME);
    }
}

void installHost(GameRun* run) {
    auto desktop = std::make_unique<host::DesktopHost>();
    desktop->setActionListener([run](int code, const std::string&) {
        if (code == host::code::kSplashFinished) {
            run->launchDone = true;
            hideLaunchPicture();
        } else if (code == host::code::kBackKey) {
            std::printf("crumbvale: back on the play scene: leaving the game\n");
            run->quit = true;
        }
    });
    host::setHost(std::move(desktop));
}

// Closing, Ctrl+C, the back key or the end of --seconds: the game is sent to the background
// first, as a phone does before it stops an app, so play time and reminders are written.
void endGame() {
    Application& app = Application::getInstance();
    app.enterBackground();
    std::printf("crumbvale: play time and reminders written\n");
    app.setDelegate(nullptr);
}

// The launch as a player sees it: the splash's first frame, then the play scene's, told less the
// splash's fixed wait (from the frame the play scene was ready in to the hand-over), so the figure
// is the work of the launch alone, with a window or headless.
class LaunchClock {
public:
    // After every frame.
    void frameDrawn() {
        const long long now = millisecondsSinceStart();
        if (!splashShown_) {
            splashShown_ = true;
            std::printf("crumbvale: first frame %lld ms after the program started\n", now);
            std::fflush(stdout);
        }
        if (!playShown_) {
            Scene* scene = Director::getInstance()->getRunningScene();
            Splash* splash = scene != nullptr ? childOf<Splash>(scene) : nullptr;
            if (splash != nullptr && readyAt_ < 0 && splash->getNextScene() != nullptr) {
                readyAt_ = now;
            } else if (splash == nullptr && readyAt_ >= 0 && scene != nullptr &&
                       childOf<P001>(scene) != nullptr) {
                playShown_ = true;
                const long long wait = lastFrameAt_ - readyAt_;
                std::printf(
                    "crumbvale: the play scene's first frame %lld ms after the program started, "
                    "%lld ms less the splash's fixed wait (built by %lld ms, drawn in %lld ms)\n",
                    now, now - wait, readyAt_, now - lastFrameAt_);
                std::fflush(stdout);
            }
        }
        lastFrameAt_ = now;
    }

private:
    template <typename T>
    static T* childOf(Node* parent) {
        for (Node* child : parent->getChildren()) {
            if (T* found = dynamic_cast<T*>(child)) {
                return found;
            }
        }
        return nullptr;
    }

    bool splashShown_ = false;
    bool playShown_ = false;
    long long readyAt_ = -1;
    long long lastFrameAt_ = 0;
};

int runGameHeadless(const DesktopOptions& options, int width, int height, bool noDisplay) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const testing::Harness::Options o{.frameSize = Size(float(width), float(height)),
                                      .designSize = Size(float(width), float(height)),
                                      .frameInterval = FRAME_TIME};
    int status = 0;
    {
        testing::GLHarness gl(o);
        testing::Harness& harness = gl.harness();
        gl.renderer()->setClearColor(Color4F(0, 0, 0, 1));
        // The game's clock follows the simulated frames, so a run is the same every time.
        const int64_t wallStart = int64_t(std::time(nullptr)) * 1000;
        ZTUtils::setMillisecondClock([&harness, wallStart] {
            return wallStart + int64_t(std::llround(harness.now() * 1000));
        });
        GameRun run;
        installHost(&run);
        AppDelegate delegate;
        Application::getInstance().setDelegate(&delegate);
        Application::getInstance().launch();
        showLaunchPicture();
        harness.step();
        LaunchClock launch;
        launch.frameDrawn();
        const int total = std::max(1, int(std::lround(options.seconds / FRAME_TIME)));
        const bool grab = !options.screenshot.empty();
        for (int frame = 1; frame < total - (grab ? 1 : 0) && !run.quit && !g_quitSignal &&
                            !harness.director()->isEnded();
             ++frame) {
            harness.step();
            launch.frameDrawn();
        }
        if (grab) {
            std::unique_ptr<Image> last = gl.grabFrame();
            status = saveFrame(last.get(), options.screenshot) ? 0 : 1;
        }
        const bool handedOver = run.launchDone;
        if (g_quitSignal) {
            std::printf("crumbvale: interrupted\n");
        }
        endGame();
        std::printf(
            "crumbvale: %sran the game headless for %.2f s (%llu frames, %s) at %dx%d "
            "on %s%s%s\n",
            noDisplay ? "no display; " : "", harness.now(),
            static_cast<unsigned long long>(harness.director()->getTotalFrames()),
            handedOver ? "the play scene" : "still the splash", width, height,
            gl.view() != nullptr ? gl.view()->getVideoDriver() : "no GL",
            status == 0 && grab ? "; screenshot: " : "",
            status == 0 && grab ? options.screenshot.c_str() : "");
        ZTUtils::setMillisecondClock(nullptr);
    }
    AutoreleasePool::getInstance().clear();
    return status;
}

int runGameWindow(const DesktopOptions& options, std::unique_ptr<backend::SdlView> view) {
    Director* director = Director::getInstance();
    director->setView(view.get());
    director->getRenderer()->setDevice(view->createRenderDevice());
    director->getRenderer()->setClearColor(Color4F(0, 0, 0, 1));
    GameRun run;
    installHost(&run);
    AppDelegate delegate;
    Application& app = Application::getInstance();
    app.setDelegate(&delegate);
    app.launch();
    showLaunchPicture();
    director->setUseRealClock(true);
    LaunchClock launch;
    while (view->pollEvents() && !run.quit && !g_quitSignal && !director->isEnded() &&
           (options.seconds <= 0 || director->getTotalTime() < options.seconds)) {
        director->mainLoop();
        if (director->isAnimating()) {
            launch.frameDrawn();
        } else {
            std::this_thread::sleep_for(BACKGROUND_POLL);
        }
    }
    if (g_quitSignal) {
        std::printf("crumbvale: interrupted\n");
    }
    int status = 0;
    if (!options.screenshot.empty() && director->getRunningScene() != nullptr) {
        status = saveLastFrame(director, options.screenshot) ? 0 : 1;
    }
    endGame();
    director->reset();
    view->makeCurrent();
    director->getRenderer()->setDevice(nullptr);
    AutoreleasePool::getInstance().clear();
    view.reset();
    return status;
}

// ---- Demos and layouts ------------------------------------------------------------------------

// Headless: the test harness's simulated clock in fixed frames on an offscreen GL view, so a
// run is the same every time; the last frame is the screenshot.
int runDemoHeadless(const DesktopOptions& options, int width, int height, bool noDisplay) {
    // Nobody hears a headless run: SDL's dummy sound device, unless another one is asked for.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    LocalNotificationMessages::install();
    SorvaneHelper::configureFromEnvironment();
    const testing::Harness::Options o{.frameSize = Size(float(width), float(height)),
                                      .designSize = Size(DESIGN_WIDTH, DESIGN_HEIGHT),
                                      .policy = ResolutionPolicy::NO_BORDER,
                                      .frameInterval = FRAME_TIME};
    int status = 0;
    {
        testing::GLHarness gl(o);
        testing::Harness& harness = gl.harness();
        gl.renderer()->setClearColor(Color4F(0, 0, 0, 1));
        std::string error;
        Scene* scene = createDesktopScene(options, &error);
        if (scene == nullptr) {
            std::fprintf(stderr, "crumbvale: %s\n", error.c_str());
            return 1;
        }
        harness.runScene(scene);  // the first frame
        const int total = std::max(1, int(std::lround(options.seconds / FRAME_TIME)));
        const bool grab = !options.screenshot.empty();
        for (int frame = 1;
             frame < total - (grab ? 1 : 0) && !harness.director()->isEnded() && !g_quitSignal;
             ++frame) {
            harness.step();
        }
        if (grab) {
            std::unique_ptr<Image> last = gl.grabFrame();  // the last frame
            status = saveFrame(last.get(), options.screenshot) ? 0 : 1;
        }
        std::printf("crumbvale: %sran %s headless for %.2f s (%llu frames) at %dx%d on %s%s%s\n",
                    noDisplay ? "no display; " : "", describeDesktopScene(options).c_str(),
                    harness.now(),
                    static_cast<unsigned long long>(harness.director()->getTotalFrames()), width,
                    height, gl.view() != nullptr ? gl.view()->getVideoDriver() : "no GL",
                    status == 0 && grab ? "; screenshot: " : "",
                    status == 0 && grab ? options.screenshot.c_str() : "");
    }
    AutoreleasePool::getInstance().clear();
    return status;
}

// In a window: the real clock, until the window closes, the back key ends the scene or the
// asked seconds have passed.
int runDemoWindow(const DesktopOptions& options, std::unique_ptr<backend::SdlView> view) {
    LocalNotificationMessages::install();
    SorvaneHelper::configureFromEnvironment();
    Director* director = Director::getInstance();
    director->setView(view.get());
    director->getRenderer()->setDevice(view->createRenderDevice());
    director->setAnimationInterval(FRAME_TIME);
    director->getRenderer()->setClearColor(Color4F(0, 0, 0, 1));
    std::string error;
    Scene* scene = createDesktopScene(options, &error);
    if (scene == nullptr) {
        std::fprintf(stderr, "crumbvale: %s\n", error.c_str());
        director->reset();
        view->makeCurrent();
        director->getRenderer()->setDevice(nullptr);
        return 1;
    }
    director->runWithScene(scene);
    director->setUseRealClock(true);
    while (view->pollEvents() && !director->isEnded() && !g_quitSignal &&
           (options.seconds <= 0 || director->getTotalTime() < options.seconds)) {
        director->mainLoop();
    }
    int status = 0;
    if (!options.screenshot.empty() && director->getRunningScene() != nullptr) {
        status = saveLastFrame(director, options.screenshot) ? 0 : 1;
    }
    // The GL device goes while its context is still current, then the view.
    director->reset();
    view->makeCurrent();
    director->getRenderer()->setDevice(nullptr);
    AutoreleasePool::getInstance().clear();
    view.reset();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    DesktopOptions options;
    std::string error;
    if (!parseDesktopOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "crumbvale: %s (try --help)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(desktopUsage(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("crumbvale %s\n", kDesktopVersion);
        return 0;
    }
    catchQuitSignals();
    // Sound through SDL's mixer, opened at the first sound (on the dummy device when headless).
    AudioEngine::setBackend(std::make_unique<backend::MixerAudioBackend>());
    if (options.autoplay > 0 || !options.replay.empty() || options.probe) {
        FileUtils::getInstance()->setDefaultResourceRootPath(CRUMBVALE_RESOURCES_DIR);
        if (!options.dataDir.empty() && !useDataFolder(options.dataDir)) {
            return 1;
        }
        return runAutoPlay(options, [] { return g_quitSignal.load(); });
    }
    if (!options.gallery.empty()) {
        FileUtils::getInstance()->setDefaultResourceRootPath(CRUMBVALE_RESOURCES_DIR);
        return runGallery(options, [] { return g_quitSignal.load(); });
    }
    const bool game = options.demo.empty() && options.layout.empty();
    bool noDisplay = !options.headless && !hasDisplay();
    if (noDisplay) {
        options.headless = true;
    }
    FileUtils::getInstance()->setDefaultResourceRootPath(CRUMBVALE_RESOURCES_DIR);
    if (!options.dataDir.empty() && !useDataFolder(options.dataDir)) {
        return 1;
    }
    RunTheme runTheme(options.theme);
    if (!game) {
        // The desktop stands in for the phone's host: device answers from settings, no adverts.
        host::setHost(std::make_unique<host::DesktopHost>());
    }

    const int width = options.width > 0 ? options.width : DEFAULT_FRAME_WIDTH;
    const int height = options.height > 0 ? options.height : DEFAULT_FRAME_HEIGHT;
    if (!options.headless) {
        backend::SdlViewOptions viewOptions;
        viewOptions.title = AppDelegate::Settings().windowTitle;
        viewOptions.width = width;
        viewOptions.height = height;
        std::unique_ptr<backend::SdlView> view = backend::SdlView::create(viewOptions);
        // SDL falls back to its offscreen driver when no display answers: nothing to see.
        const std::string driver = view ? view->getVideoDriver() : "";
        if (view && driver != "offscreen" && driver != "dummy") {
            return game ? runGameWindow(options, std::move(view))
                        : runDemoWindow(options, std::move(view));
        }
        view.reset();
        noDisplay = true;
        std::fprintf(stderr, "crumbvale: no window on a display; running headless instead\n");
    }
    return game ? runGameHeadless(options, width, height, noDisplay)
                : runDemoHeadless(options, width, height, noDisplay);
}
