#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "backend/testing/GLHarness.h"
#include "engine/base/Color.h"
#include "engine/image/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace testing {

// A fixture whose frames draw for real: a GL harness cleared to black, a running scene, and
// pixel checks at world points (y up; with the design size equal to the frame size a point is a
// pixel). Where no GL context can be made the test is skipped. `Base` is a fixture of the test's
// own, set up first and torn down last; a fixture that extends SetUp returns when IsSkipped().
//
//   class BoardPixels : public engine::testing::PixelTest {
//   protected:
//       BoardPixels() : PixelTest({.frameSize = {64, 64}, .designSize = {64, 64}}) {}
//   };
//   TEST_F(BoardPixels, TheBoxIsRed) {
//       scene->addChild(box);
//       expectPixel(*gl->grabFrame(), 10, 10, kRed);
//   }
template <class Base = ::testing::Test>
class PixelTestOn : public Base {
protected:
    // Per channel: blending and filtering round differently on different GL drivers.
    static constexpr int kPixelTolerance = 3;

    explicit PixelTestOn(Harness::Options options) : options_(std::move(options)) {}

    void SetUp() override {
        Base::SetUp();
        if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped()) {
            return;
        }
        gl = std::make_unique<GLHarness>(options_);
        if (!gl->hasGL()) {
            GTEST_SKIP() << "no GL context on this machine";
        }
        gl->renderer()->setClearColor(Color4F(0, 0, 0, 1));
        scene = Scene::create();
        gl->harness().runScene(scene);
    }

    void TearDown() override {
        gl.reset();
        Base::TearDown();
    }

    // The grab's rows run top first; the scene has y up.
    static Color4B pixelAt(const Image& frame, int x, int y) {
        return frame.getPixel(x, frame.getHeight() - 1 - y);
    }

    static bool near(const Color4B& got, const Color4B& want, int tolerance) {
        return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
               std::abs(got.b - want.b) <= tolerance;
    }

    // Fails at the caller's line when the pixel at world (x, y) is not `want` (alpha aside).
    static void expectPixel(const Image& frame, int x, int y, const Color4B& want,
                            int tolerance = kPixelTolerance, const char* file = __builtin_FILE(),
                            int line = __builtin_LINE()) {
        const Color4B got = pixelAt(frame, x, y);
        if (!near(got, want, tolerance)) {
            ADD_FAILURE_AT(file, line)
                << "pixel at (" << x << "," << y << "): got (" << int(got.r) << "," << int(got.g)
                << "," << int(got.b) << ") want (" << int(want.r) << "," << int(want.g) << ","
                << int(want.b) << ") within " << tolerance;
        }
    }

    std::unique_ptr<GLHarness> gl;
    Scene* scene = nullptr;

private:
    Harness::Options options_;
};

using PixelTest = PixelTestOn<>;

}  // namespace testing
}  // namespace engine
