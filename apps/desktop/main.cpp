// The desktop program: the demo scene (until the game exists) in a window, or headless.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "DemoScene.h"
#include "DesktopOptions.h"
#include "GameDemos.h"
#include "LocalNotificationMessages.h"
#include "PUtils.h"
#include "backend/SdlView.h"
#include "backend/testing/GLHarness.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/data/FileUtils.h"
#include "engine/image/Image.h"
#include "engine/renderer/RenderDevice.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Director.h"
#include "host/DesktopHost.h"
#include "sorvane/SorvaneHelper.h"

using namespace engine;

namespace {

constexpr float DESIGN_WIDTH = 768;
constexpr float DESIGN_HEIGHT = 1363;
constexpr float FRAME_TIME = 1.0f / 60;

bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && std::string(driver) == "offscreen") {
        return false;
    }
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// --theme picks the look for this run only: the stored choice comes back at the end, unless the
// player chose a look of their own meanwhile.
class RunTheme {
public:
    explicit RunTheme(const std::string& theme) {
        if (theme.empty()) {
            return;
        }
        active_ = true;
        stored_ = PUtils::getGameTheme();
        forced_ = theme == "night" ? int(GameTheme::Night) : int(GameTheme::Day);
        PUtils::setGameTheme(GameTheme(forced_));
    }
    ~RunTheme() {
        if (active_ && PUtils::getGameTheme() == forced_) {
            PUtils::setGameTheme(GameTheme(stored_));
        }
    }
    RunTheme(const RunTheme&) = delete;
    RunTheme& operator=(const RunTheme&) = delete;

private:
    bool active_ = false;
    int stored_ = 0;
    int forced_ = 0;
};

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

bool saveFrame(const Image* frame, const std::string& file) {
    if (frame != nullptr && frame->saveToFile(file, true)) {
        return true;
    }
    std::fprintf(stderr, "crumbvale: could not write the screenshot %s%s\n", file.c_str(),
                 frame != nullptr ? "" : " (no GL context)");
    return false;
}

// Headless: the test harness's simulated clock in fixed frames on an offscreen GL view, so a
// run is the same every time; the last frame is the screenshot.
int runHeadless(const DesktopOptions& options, int width, int height, bool noDisplay) {
    // Nobody hears a headless run: SDL's dummy sound device, unless another one is asked for.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testing::Harness::Options o;
    o.frameSize = Size(float(width), float(height));
    o.designSize = Size(DESIGN_WIDTH, DESIGN_HEIGHT);
    o.policy = ResolutionPolicy::NO_BORDER;
    o.frameInterval = FRAME_TIME;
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
        for (int frame = 1; frame < total - (grab ? 1 : 0) && !harness.director()->isEnded();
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
int runWindow(const DesktopOptions& options, std::unique_ptr<backend::SdlView> view) {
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
    while (view->pollEvents() && !director->isEnded() &&
           (options.seconds <= 0 || director->getTotalTime() < options.seconds)) {
        director->mainLoop();
    }
    int status = 0;
    if (!options.screenshot.empty() && director->getRunningScene() != nullptr) {
        // Draw the final state once more and keep it before it is swapped away.
        std::unique_ptr<Image> last;
        director->getRenderer()->requestFrameGrab(
            [&last](const Image& frame) { last = std::make_unique<Image>(frame); });
        director->drawScene();
        status = saveFrame(last.get(), options.screenshot) ? 0 : 1;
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
    if (options.demo.empty() && options.layout.empty()) {
        options.demo = "engine";  // until the play scene exists
    }
    bool noDisplay = !options.headless && !hasDisplay();
    if (noDisplay) {
        options.headless = true;
    }
    FileUtils::getInstance()->setDefaultResourceRootPath(CRUMBVALE_RESOURCES_DIR);
    if (!options.dataDir.empty() && !useDataFolder(options.dataDir)) {
        return 1;
    }
    RunTheme runTheme(options.theme);
    // The desktop stands in for the phone's host: device answers from settings, no adverts.
    host::setHost(std::make_unique<host::DesktopHost>());
    LocalNotificationMessages::install();
    SorvaneHelper::configureFromEnvironment();

    const int width = options.width > 0 ? options.width : DEFAULT_FRAME_WIDTH;
    const int height = options.height > 0 ? options.height : DEFAULT_FRAME_HEIGHT;
    if (!options.headless) {
        backend::SdlViewOptions viewOptions;
        viewOptions.width = width;
        viewOptions.height = height;
        std::unique_ptr<backend::SdlView> view = backend::SdlView::create(viewOptions);
        // SDL falls back to its offscreen driver when no display answers: nothing to see.
        const std::string driver = view ? view->getVideoDriver() : "";
        if (view && driver != "offscreen" && driver != "dummy") {
            return runWindow(options, std::move(view));
        }
        view.reset();
        noDisplay = true;
        std::fprintf(stderr, "crumbvale: no window on a display; running headless instead\n");
    }
    return runHeadless(options, width, height, noDisplay);
}
