#pragma once
// The real scene "Game" through the real renderer, offscreen at a small portrait size. Skips on a
// machine without an OpenGL ES 3 context; the renderer reads its fonts and pictures from the content.
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Input.h"
#include "engine/render/EglOffscreenContext.h"
#include "engine/render/SceneRenderer.h"
#include "game_scene_fixture.h"

class GameSceneRenderTest : public GameSceneTest {
 protected:
  static constexpr int kWidth = 540, kHeight = 960;

  void SetUp() override {
    GameSceneTest::SetUp();
    std::string why;
    context_ = dt::gfx::EglOffscreenContext::Create(kWidth, kHeight, &why);
    if (!context_) GTEST_SKIP() << "no offscreen OpenGL ES 3 context on this machine: " << why;
    const char* content = std::getenv("DT_CONTENT_DIR");
    ASSERT_TRUE(content) << "the tests run with DT_CONTENT_DIR set";
    ASSERT_TRUE(scene_.Initialize(content));
  }
  void TearDown() override {
    GameSceneTest::TearDown();
    dt::Screen::SetSize(720, 1280);  // the harness's picture size must not leak into the next test
  }
  // BootScene at the picture's size.
  void BootPicture(const std::function<void()>& before = {}, int frames = 1) {
    dt::HarnessOptions options;
    options.width = kWidth;
    options.height = kHeight;
    BootScene(before, frames, std::move(options));
  }

  std::unique_ptr<dt::gfx::EglOffscreenContext> context_;
  dt::SceneRenderer scene_;
};
