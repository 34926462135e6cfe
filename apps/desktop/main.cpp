// The desktop program: the demo scene (until the game exists) in a window, or headless.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "DemoScene.h"
#include "DesktopOptions.h"
#include "LocalNotificationMessages.h"
#include "backend/SdlView.h"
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

}  // namespace

int main(int argc, char** argv) {
    DesktopOptions options;
    std::string error;
    if (!parseDesktopOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "crumbvale: %s\n%s", error.c_str(), desktopUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(desktopUsage(), stdout);
        return 0;
    }
    bool noDisplay = !options.headless && !hasDisplay();
    if (noDisplay) {
        options.headless = true;
    }
    FileUtils::getInstance()->setDefaultResourceRootPath(CRUMBVALE_RESOURCES_DIR);
    // The desktop stands in for the phone's host: device answers from settings, no adverts.
    host::setHost(std::make_unique<host::DesktopHost>());
    LocalNotificationMessages::install();
    SorvaneHelper::configureFromEnvironment();

    backend::SdlViewOptions viewOptions;
    viewOptions.headless = options.headless;
    viewOptions.width = options.width > 0 ? options.width : DEFAULT_FRAME_WIDTH;
    viewOptions.height = options.height > 0 ? options.height : DEFAULT_FRAME_HEIGHT;
    std::unique_ptr<backend::SdlView> view = backend::SdlView::create(viewOptions);
    if (!view && !options.headless) {
        std::fprintf(stderr, "crumbvale: no window; running headless instead\n");
        options.headless = viewOptions.headless = true;
        view = backend::SdlView::create(viewOptions);
    }

    Director* director = Director::getInstance();
    if (view) {
        director->setView(view.get());
        director->getRenderer()->setDevice(view->createRenderDevice());
    } else {
        // Still run the scene (no pixels): tools and tests without GL get the same logic.
        director->setFrameSize(Size(float(viewOptions.width), float(viewOptions.height)));
    }
    director->setDesignResolutionSize(DESIGN_WIDTH, DESIGN_HEIGHT, ResolutionPolicy::NO_BORDER);
    director->setAnimationInterval(FRAME_TIME);
    director->getRenderer()->setClearColor(Color4F(0, 0, 0, 1));
    director->runWithScene(DemoScene::create());

    int frames = 0;
    if (options.headless) {
        director->setUseRealClock(false);
        int total = std::max(1, int(options.seconds / FRAME_TIME + 0.5f));
        for (; frames < total && !director->isEnded(); ++frames) {
            if (view) {
                view->pollEvents();
            }
            director->mainLoop(FRAME_TIME);
        }
    } else {
        director->setUseRealClock(true);
        while (view->pollEvents() && !director->isEnded() &&
               (options.seconds <= 0 || director->getTotalTime() < options.seconds)) {
            director->mainLoop();
            ++frames;
        }
    }

    int status = 0;
    if (!options.screenshot.empty()) {
        // Draw the final state once more and keep it before it is swapped away.
        bool saved = false;
        director->getRenderer()->requestFrameGrab(
            [&](const Image& frame) { saved = frame.saveToFile(options.screenshot, true); });
        if (director->getRunningScene() != nullptr && view) {
            director->drawScene();
        }
        if (!saved) {
            std::fprintf(stderr, "crumbvale: could not write the screenshot %s%s\n",
                         options.screenshot.c_str(), view ? "" : " (no GL context)");
            status = 1;
        }
    }

    double seconds = director->getTotalTime();
    if (options.headless) {
        std::printf(
            "crumbvale: %sran the demo scene headless for %.2f s (%d frames) at %dx%d on %s%s%s\n",
            noDisplay ? "no display; " : "", seconds, frames, viewOptions.width, viewOptions.height,
            view ? view->getVideoDriver() : "no GL",
            status == 0 && !options.screenshot.empty() ? "; screenshot: " : "",
            status == 0 && !options.screenshot.empty() ? options.screenshot.c_str() : "");
    }

    // The GL device goes while its context is still current, then the view.
    director->reset();
    if (view) {
        view->makeCurrent();
    }
    director->getRenderer()->setDevice(nullptr);
    AutoreleasePool::getInstance().clear();
    view.reset();
    return status;
}
