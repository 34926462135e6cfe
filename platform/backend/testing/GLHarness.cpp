/*
 * Gives a test harness real GL drawing: a view factory put into its options makes a headless SDL
 * view, and a wrapper plugs that view's GL device into the director's renderer. The factory runs
 * while the harness starts, so the device is in place before the first frame, and it runs again on
 * a reset. Where no context can be made the harness carries on without a view.
 */
#include "backend/testing/GLHarness.h"

#include <dlfcn.h>
#include <link.h>

#include "backend/SdlView.h"
#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/renderer/RenderDevice.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Director.h"

namespace engine {
namespace testing {
namespace {

// Owns the SDL view and takes the renderer's GL device down with it, while its context is still
// current (the device deletes GL objects on the way out).
class DeviceView : public View {
public:
    explicit DeviceView(std::unique_ptr<backend::SdlView> view) : view_(std::move(view)) {
        // Reads the member, as the initialiser has already emptied the parameter.
        Director::getInstance()->getRenderer()->setDevice(view_->createRenderDevice());
    }
    ~DeviceView() override {
        view_->makeCurrent();
        Director::getInstance()->getRenderer()->setDevice(nullptr);
    }

    Size getFrameSize() const override { return view_->getFrameSize(); }
    void swapBuffers() override { view_->swapBuffers(); }
    bool pollEvents() override { return view_->pollEvents(); }
    bool isOpen() const override { return view_->isOpen(); }
    void end() override { view_->end(); }
    void makeCurrent() override { view_->makeCurrent(); }
    backend::SdlView* sdl() const { return view_.get(); }

private:
    std::unique_ptr<backend::SdlView> view_;
};

// Replaces any makeView the caller set and leaves the other options alone; view() counts on
// finding a DeviceView.
Harness::Options withGLView(Harness::Options options) {
    options.makeView = [](const Size& frameSize) -> std::unique_ptr<View> {
        auto view = makeHeadlessView(frameSize, "Crumbvale test", "GLHarness");
        if (!view) {
            return nullptr;
        }
        return std::make_unique<DeviceView>(std::move(view));
    };
    return options;
}

}  // namespace

void keepLoadedLibraries() {
    static bool kept = false;
    if (kept) {
        return;
    }
    kept = true;
    // RTLD_NOLOAD limits this to libraries already in the process, so the walk loads nothing new.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
                // Never closed: the extra reference is the point.
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            }
            // Zero carries the walk on to the next library; any other value would end it here.
            return 0;
        },
        nullptr);
}

std::unique_ptr<backend::SdlView> makeHeadlessView(const Size& frameSize, const char* title,
                                                   const char* tag) {
    backend::SdlViewOptions o;
    o.headless = true;
    o.width = int(frameSize.width);
    o.height = int(frameSize.height);
    o.title = title;
    auto view = backend::SdlView::create(o);
    if (!view) {
        ENGINE_LOGW(tag, "no GL view; frames will not draw");
        return nullptr;
    }
    // Comes after create because the GL driver arrives with the context. An earlier call would
    // miss it, and the run-once flag would stop a later call from catching it.
    keepLoadedLibraries();
    return view;
}

GLHarness::GLHarness() : GLHarness(Harness::Options()) {}

GLHarness::GLHarness(Harness::Options options)
    : harness_(std::make_unique<Harness>(withGLView(std::move(options)))) {}

GLHarness::~GLHarness() = default;

bool GLHarness::hasGL() const {
    return harness_->view() != nullptr;
}

Renderer* GLHarness::renderer() const {
    return Director::getInstance()->getRenderer();
}

backend::SdlView* GLHarness::view() const {
    auto* view = dynamic_cast<DeviceView*>(harness_->view());
    return view ? view->sdl() : nullptr;
}

std::unique_ptr<Image> GLHarness::grabFrame() {
    std::unique_ptr<Image> frame;
    // The image is copied because the callback only gets a reference. The result stays null if the
    // callback does not run during the step.
    renderer()->requestFrameGrab(
        [&frame](const Image& image) { frame = std::make_unique<Image>(image); });
    harness_->step(1);
    return frame;
}

}  // namespace testing
}  // namespace engine
