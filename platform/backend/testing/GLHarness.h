#pragma once

#include <memory>

#include "backend/testing/Harness.h"

namespace engine {

class Image;
class Renderer;

namespace backend {
class SdlView;
}

namespace testing {

// A Harness whose frames really draw: an offscreen SDL view with a GL ES 2 context, its device
// plugged into the director's renderer, and frame grabs.
//
//   engine::testing::GLHarness gl({.frameSize = {64, 64}, .designSize = {64, 64}});
//   if (!gl.hasGL()) GTEST_SKIP() << "no GL";
//   gl.harness().runScene(scene);
//   std::unique_ptr<Image> frame = gl.grabFrame();
class GLHarness {
public:
    GLHarness();
    explicit GLHarness(Harness::Options options);
    ~GLHarness();
    GLHarness(const GLHarness&) = delete;
    GLHarness& operator=(const GLHarness&) = delete;

    // False when no GL context could be made (the harness then runs without a device).
    bool hasGL() const;
    Harness& harness() { return *harness_; }
    Renderer* renderer() const;
    backend::SdlView* view() const;

    // Steps one frame and returns what it drew (top row first, frame size).
    std::unique_ptr<Image> grabFrame();

private:
    std::unique_ptr<Harness> harness_;
};

// SDL loads the GL driver with the first context and unloads it with its video subsystem. The
// driver keeps a few allocations for the life of the process; once it is unloaded the leak checker
// cannot name it, so its suppressions miss. This keeps every library loaded by then for good: a
// test that makes its own SDL view calls it.
void keepLoadedLibraries();

// A headless SDL view of `frameSize` for the testing world's views; null (a warning under `tag`)
// when no GL context can be made. It keeps the GL driver loaded to the end of the process, so the
// leak checker can still name the driver's allocations.
std::unique_ptr<backend::SdlView> makeHeadlessView(const Size& frameSize, const char* title,
                                                   const char* tag);

}  // namespace testing
}  // namespace engine
