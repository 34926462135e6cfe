/*
 * Splits each frame a harness steps into timed phases while drawing through a real GL device. A
 * device wrapper forwards the renderer's calls and keeps running totals in a clock shared with the
 * view. pollEvents opens a frame and copies those totals, the first makeCurrent after it marks
 * where drawing begins, and swapBuffers closes the frame and works out its figures by subtraction.
 * A swap with no frame open is passed on untimed.
 */
#include "backend/testing/TimedView.h"

#include "backend/testing/GLHarness.h"

#include <time.h>

#include <algorithm>
#include <chrono>

#include "backend/SdlView.h"
#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/renderer/RenderDevice.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace testing {
namespace {

using Ms = std::chrono::duration<double, std::milli>;

// Counts from the steady clock's own starting point, so only the difference between two readings
// means anything. Changes to the system's time of day do not affect it.
double steadyMs() {
    return Ms(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// CPU time of the calling thread: the GL driver's rasterizer threads are not in it.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Seconds and nanoseconds both become milliseconds: 2 s and 500000 ns give 2000.5.
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Passes every call to the GL device and adds the time spent inside to the view's clock.
class TimedDevice : public RenderDevice {
public:
    // The clock is shared because the renderer owns this device while the view reads the same
    // totals.
    TimedDevice(std::unique_ptr<RenderDevice> inner, std::shared_ptr<TimedView::Clock> clock)
        : inner_(std::move(inner)), clock_(std::move(clock)) {}

    void setViewport(int x, int y, int width, int height) override {
        timed([&] { inner_->setViewport(x, y, width, height); });
    }
    void clear(const Color4F& color, bool depth, bool stencil) override {
        timed([&] { inner_->clear(color, depth, stencil); });
    }
    void setScissor(bool enabled, int x, int y, int width, int height) override {
        timed([&] { inner_->setScissor(enabled, x, y, width, height); });
    }
    bool bindRenderTarget(Texture2D* target) override {
        if (target != nullptr) {
            ++clock_->targetBinds;
        }
        bool bound = false;
        timed([&] { bound = inner_->bindRenderTarget(target); });
        return bound;
    }
    void draw(const Material& material, const Mat4& projection, const Vertex* vertices,
              size_t vertexCount, const uint16_t* indices, size_t indexCount) override {
        // A negative time means no draw has been seen yet. Both values are taken before this draw
        // is timed, so its GL time falls after the visit phase.
        if (clock_->firstDrawAt < 0) {
            clock_->firstDrawAt = steadyMs();
            clock_->glAtFirstDraw = clock_->glMs;
        }
        ++clock_->draws;
        // The device uploads a texture's pixels the first time it draws with them.
        Texture2D* texture = material.texture;
        // Worked out before the draw, which may bring the handle up to date. A texture counts when
        // it has no device handle yet or its handle is behind: version 3 on the device against 4
        // on the texture.
        const bool upload = texture != nullptr && !texture->isRenderTarget() &&
                            (texture->deviceHandle().device == nullptr ||
                             texture->deviceHandle().version != texture->getVersion());
        const double ms = timed([&] {
            inner_->draw(material, projection, vertices, vertexCount, indices, indexCount);
        });
        if (upload) {
            ++clock_->uploads;
            // Takes in the whole draw call, the drawing as well as the upload.
            clock_->uploadMs += ms;
        }
    }
    std::unique_ptr<Image> readPixels(int x, int y, int width, int height) override {
        ++clock_->pixelReads;
        std::unique_ptr<Image> pixels;
        timed([&] { pixels = inner_->readPixels(x, y, width, height); });
        return pixels;
    }
    void finish() override {
        timed([&] { inner_->finish(); });
    }
    // Releases are not timed, so their cost stays with the phase that triggers them instead of
    // going to GL.
    void releaseTexture(Texture2D* texture) override { inner_->releaseTexture(texture); }
    void releaseProgram(Program* program) override { inner_->releaseProgram(program); }
    void getDrawableSize(int* width, int* height) const override {
        inner_->getDrawableSize(width, height);
    }

private:
    // Runs the call once, adds its wall and CPU time to the totals and returns the wall time,
    // which draw() uses for uploads. Wall time can exceed CPU time when the thread waits inside
    // the driver.
    template <typename Fn>
    double timed(Fn&& fn) {
        const double begin = steadyMs();
        const double cpu = threadCpuMs();
        fn();
        clock_->glCpuMs += threadCpuMs() - cpu;
        const double ms = steadyMs() - begin;
        clock_->glMs += ms;
        return ms;
    }

    std::unique_ptr<RenderDevice> inner_;
    std::shared_ptr<TimedView::Clock> clock_;
};

}  // namespace

TimedView::TimedView(std::unique_ptr<backend::SdlView> view)
    : view_(std::move(view)), clock_(std::make_shared<Clock>()) {
    Director::getInstance()->getRenderer()->setDevice(
        std::make_unique<TimedDevice>(view_->createRenderDevice(), clock_));
}

// The GL device goes while its context is still current.
TimedView::~TimedView() {
    view_->makeCurrent();
    Director::getInstance()->getRenderer()->setDevice(nullptr);
}

std::unique_ptr<TimedView> TimedView::create(const Size& frameSize) {
    auto view = makeHeadlessView(frameSize, "Crumbvale timed", "TimedView");
    if (!view) {
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<TimedView>(new TimedView(std::move(view)));
}

std::function<std::unique_ptr<View>(const Size&)> TimedView::maker(TimedView** made) {
    return [made](const Size& frameSize) -> std::unique_ptr<View> {
        std::unique_ptr<TimedView> view = create(frameSize);
        // Harness::reset runs the factory again and this pointer is rewritten, so `made` must
        // outlive the harness's use of the factory. The view belongs to whoever called the
        // factory; the caller's pointer is null if creation failed.
        if (made != nullptr) {
            *made = view.get();
        }
        return view;
    };
}

const char* TimedView::phaseName(Phase phase) {
    switch (phase) {
        case Update:
            return "update";
        case Visit:
            return "visit";
        case Batch:
            return "batch";
        case GL:
            return "gl";
        case Swap:
            return "swap";
        default:
            return "?";
    }
}

double TimedView::nowMs() const {
    return steadyMs();
}

Size TimedView::getFrameSize() const {
    return view_->getFrameSize();
}

bool TimedView::isOpen() const {
    return view_->isOpen();
}

void TimedView::end() {
    view_->end();
}

// The harness pumps events right before each frame: the frame starts here.
bool TimedView::pollEvents() {
    // Events are pumped before the start time is read, so their cost counts as time between
    // frames.
    const bool open = view_->pollEvents();
    inFrame_ = true;
    drawing_ = false;
    start_ = nowMs();
    cpuAtStart_ = threadCpuMs();
    clock_->firstDrawAt = -1;
    // The totals are not zeroed for each frame. With 100 draws here and 120 at the swap, the frame
    // made 20.
    atStart_ = *clock_;
    nodesAtStart_ = Node::getLiveCount();
    sceneAtStart_ = Director::getInstance()->getRunningScene();
    return open;
}

// The director makes the context current once the scheduler and a scene switch are done.
void TimedView::makeCurrent() {
    view_->makeCurrent();
    // Only the first call in a frame sets the boundary; a later one would move drawing time into
    // the update phase.
    if (inFrame_ && !drawing_) {
        drawing_ = true;
        drawStart_ = nowMs();
        glAtDraw_ = clock_->glMs;
        // Forgets draws made during the update, which would otherwise pass for the first draw of
        // the visit. Their time still counts as GL.
        clock_->firstDrawAt = -1;
    }
}

void TimedView::swapBuffers() {
    if (!inFrame_) {
        view_->swapBuffers();
        return;
    }
    // Read before the swap, so the swap's cost stays out of the GL and engine figures.
    const double swapStart = nowMs();
    const double cpuAtSwap = threadCpuMs();
    const double glAtSwap = clock_->glMs;
    view_->swapBuffers();
    const double end = nowMs();
    inFrame_ = false;

    Frame f;
    f.index = ++frames_;
    // If makeCurrent was not called, drawing is taken to start at the swap: visit and batch come
    // to zero and update covers the rest.
    const double drawStart = drawing_ ? drawStart_ : swapStart;
    const double glAtDraw = drawing_ ? glAtDraw_ : glAtSwap;
    // With no draw call since drawing began, visit runs up to the swap and batch is zero.
    const bool drew = drawing_ && clock_->firstDrawAt >= 0;
    const double firstDraw = drew ? clock_->firstDrawAt : swapStart;
    const double glAtFirstDraw = drew ? clock_->glAtFirstDraw : glAtSwap;
    // Each phase is its wall time less the GL time inside it. Say drawing starts at 4 ms with 1 ms
    // of GL so far, the first draw comes at 9 with 1.5, and the swap at 20 with 7.5. Update is
    // then 3, visit 4.5, batch 5 and GL 7.5, which add up to 20. The floor at zero keeps a phase
    // from going negative.
    f.ms[Update] = std::max(0.0, (drawStart - start_) - (glAtDraw - atStart_.glMs));
    f.ms[Visit] = std::max(0.0, (firstDraw - drawStart) - (glAtFirstDraw - glAtDraw));
    f.ms[Batch] = std::max(0.0, (swapStart - firstDraw) - (glAtSwap - glAtFirstDraw));
    f.ms[GL] = glAtSwap - atStart_.glMs;
    f.ms[Swap] = end - swapStart;
    f.wallMs = end - start_;
    // lastEnd_ is negative until one frame has been timed, so the first frame reports no gap.
    f.betweenMs = lastEnd_ >= 0 ? start_ - lastEnd_ : 0;
    f.cpuMs = threadCpuMs() - cpuAtStart_;
    f.engineCpuMs = std::max(0.0, (cpuAtSwap - cpuAtStart_) - (clock_->glCpuMs - atStart_.glCpuMs));
    f.drawCalls = clock_->draws - atStart_.draws;
    f.uploads = clock_->uploads - atStart_.uploads;
    f.uploadMs = clock_->uploadMs - atStart_.uploadMs;
    f.targetBinds = clock_->targetBinds - atStart_.targetBinds;
    f.pixelReads = clock_->pixelReads - atStart_.pixelReads;
    f.sceneSwitched = Director::getInstance()->getRunningScene() != sceneAtStart_;
    // Signed, because a frame can end with fewer nodes than it began with: 50 down to 40 gives
    // -10.
    f.nodesMade =
        static_cast<long long>(Node::getLiveCount()) - static_cast<long long>(nodesAtStart_);
    last_ = f;
    // `end` was read before the figures were worked out, so that work and the listener's count
    // towards the next frame's betweenMs.
    lastEnd_ = end;
    if (listener_) {
        listener_(last_);
    }
}

}  // namespace testing
}  // namespace engine
