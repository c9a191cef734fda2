#pragma once
// Shared set-up for the renderer tests: the content folder and an offscreen GL context with a
// renderer, skipped (not failed) on machines without any EGL display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/EglOffscreenContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"

namespace dt::gfx::test {

inline std::string ContentDir() {
  if (const char* env = std::getenv("DT_CONTENT_DIR")) return env;
  return DT_TEST_CONTENT_DIR;
}

struct Rgba {
  int r, g, b, a;
};

// A pixel of RGBA8 rows read back bottom-up; y up from the bottom row, like the UI.
inline Rgba PixelAt(const std::vector<uint8_t>& pixels, int width, int height, int x, int y) {
  if (x < 0 || y < 0 || x >= width || y >= height) {
    ADD_FAILURE() << "pixel " << x << "," << y << " is outside the picture";
    return {0, 0, 0, 0};
  }
  const size_t i = (size_t(y) * width + x) * 4;
  return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

class RenderTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 360, kHeight = 640;

  void SetUp() override {
    std::string why;
    context_ = EglOffscreenContext::Create(kWidth, kHeight, &why);
    if (!context_) GTEST_SKIP() << "no offscreen OpenGL ES 3 context on this machine: " << why;
    ASSERT_TRUE(renderer_.Initialize(ContentDir()));
  }
  void TearDown() override {
    pixels_.clear();
  }

  // Starts a frame with a plain, unfogged world so that colours can be predicted.
  void Begin(int width = kWidth, int height = kHeight) {
    if (width != context_->width() || height != context_->height()) context_->Resize(width, height);
    renderer_.BeginFrame(width, height);
    Lighting flat;
    flat.fogEnd = flat.fogStart;  // no fog
    renderer_.SetLighting(flat);
    GroundStyle noGround;
    noGround.visible = false;
    renderer_.SetGround(noGround);
  }
  // Sky and fog of one colour, so that anything drawn stands out against it.
  void PlainSky(const Color& c) {
    Lighting l;
    l.fogEnd = l.fogStart;
    l.zenithColor = l.horizonColor = c;
    renderer_.SetLighting(l);
  }
  void End() {
    renderer_.EndFrame();
    width_ = context_->width();
    height_ = context_->height();
    pixels_ = ReadPixelsRgba(0, 0, width_, height_);
    ASSERT_EQ(pixels_.size(), size_t(width_) * height_ * 4);
    // DT_RENDER_TEST_SHOTS=<folder> keeps every frame as a PNG, to look at when a check fails.
    if (const char* dir = std::getenv("DT_RENDER_TEST_SHOTS")) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      SaveScreenshotPng(std::string(dir) + "/" + info->test_suite_name() + "." + info->name() + "." +
                        std::to_string(frame_++) + ".png");
    }
  }
  // A pixel of the last frame.
  Rgba At(int x, int y) const { return PixelAt(pixels_, width_, height_, x, y); }
  // How many pixels of a rectangle satisfy a predicate.
  template <class F>
  int Count(int x0, int y0, int x1, int y1, F&& pred) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pred(At(x, y)) ? 1 : 0;
    return n;
  }

  std::unique_ptr<EglOffscreenContext> context_;
  Renderer renderer_;
  std::vector<uint8_t> pixels_;
  int width_ = 0, height_ = 0;
  int frame_ = 0;
};

}  // namespace dt::gfx::test
