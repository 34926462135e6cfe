#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/scene/View.h"

namespace engine {

class Scene;

namespace backend {
class SdlView;
}

namespace testing {

// An offscreen GL view that times every frame a Harness steps through it, phase by phase, for
// the benchmarks and the bot's frame log. The harness calls pollEvents right before a frame, the
// director calls makeCurrent once the scheduler and any scene switch are done, the renderer calls
// the device for every GL command, and swapBuffers ends the frame: the clocks are read there.
//
//   TimedView* timed = nullptr;
//   Harness::Options o;
//   o.makeView = TimedView::maker(&timed);
//   Harness harness(o);
//   harness.step();
//   double gl = timed->lastFrame().ms[TimedView::GL];
class TimedView : public View {
public:
    enum Phase {
        Update,  // the scheduler (game logic, actions, timers) and a scene switch
        Visit,   // the scene visited into commands, and their sort
        Batch,   // the renderer merging commands into draw calls, GL calls left out
        GL,      // inside the GL device's calls: the driver's own work on this thread
        Swap,    // waiting for the frame to be drawn (glFinish) and the swap
        kPhases
    };

    struct Frame {
        long long index = 0;  // frames timed so far, this one included
        double ms[kPhases] = {};
        double wallMs = 0;  // the frame's start to the end of its swap
        // From the end of the previous frame to the start of this one: what the caller did
        // between frames (touches sent, anything else), and the autorelease pool's drain.
        double betweenMs = 0;
        double cpuMs = 0;        // the calling thread's CPU time over the frame
        double engineCpuMs = 0;  // that up to the swap, less its CPU time inside GL calls
        uint32_t drawCalls = 0;  // device draw calls
        // Of the GL time: draws that first uploaded their texture's pixels, and how long they
        // took; binds of a render texture; reads of pixels back.
        uint32_t uploads = 0;
        double uploadMs = 0;
        uint32_t targetBinds = 0;
        uint32_t pixelReads = 0;
        bool sceneSwitched = false;
        long long nodesMade = 0;  // live nodes at the end less at the start
    };

    // Null when no GL context can be made.
    static std::unique_ptr<TimedView> create(const Size& frameSize);
    // For Harness::Options::makeView; `made` is told the view.
    static std::function<std::unique_ptr<View>(const Size&)> maker(TimedView** made);
    static const char* phaseName(Phase phase);

    ~TimedView() override;
    TimedView(const TimedView&) = delete;
    TimedView& operator=(const TimedView&) = delete;

    Size getFrameSize() const override;
    void swapBuffers() override;
    bool pollEvents() override;
    bool isOpen() const override;
    void end() override;
    void makeCurrent() override;

    backend::SdlView* sdl() const { return view_.get(); }
    const Frame& lastFrame() const { return last_; }
    // Called at the end of every frame with its figures.
    void setFrameListener(std::function<void(const Frame&)> fn) { listener_ = std::move(fn); }

    // The device's clock, read by its calls.
    struct Clock {
        double glMs = 0;     // time inside GL calls since the view was made
        double glCpuMs = 0;  // the calling thread's CPU time inside them
        uint32_t draws = 0;
        uint32_t uploads = 0;
        double uploadMs = 0;
        uint32_t targetBinds = 0;
        uint32_t pixelReads = 0;
        double firstDrawAt = -1;  // when the frame's first draw call began (ms since made)
        double glAtFirstDraw = 0;
    };

private:
    explicit TimedView(std::unique_ptr<backend::SdlView> view);
    double nowMs() const;

    std::unique_ptr<backend::SdlView> view_;
    std::shared_ptr<Clock> clock_;
    std::function<void(const Frame&)> listener_;
    Frame last_;
    long long frames_ = 0;
    bool inFrame_ = false;
    bool drawing_ = false;
    double lastEnd_ = -1;
    double start_ = 0;
    double drawStart_ = 0;
    double glAtDraw_ = 0;
    double cpuAtStart_ = 0;
    Clock atStart_;
    size_t nodesAtStart_ = 0;
    Scene* sceneAtStart_ = nullptr;
};

}  // namespace testing
}  // namespace engine
