#pragma once
// A GL ES 3 context with no window and no X display: EGL on Mesa's surfaceless platform, drawing
// into an FBO (surfaceless has no default framebuffer). Used by tests, benchmarks and headless
// screenshots. Not available in the web build.
#include <memory>
#include <string>

#include "engine/render/GraphicsContext.h"

namespace dt::gfx {

class EglOffscreenContext final : public GraphicsContext {
 public:
  // Null when no EGL display or ES 3 context can be had; `why` then says what failed. The new
  // context is current and its FBO bound.
  static std::unique_ptr<EglOffscreenContext> Create(int width, int height, std::string* why = nullptr);
  ~EglOffscreenContext() override;

  bool MakeCurrent() override;
  int width() const override { return width_; }
  int height() const override { return height_; }
  unsigned framebuffer() const override { return fbo_; }
  // Reallocates the colour and depth buffers; sizes below 1 are raised to 1.
  void Resize(int width, int height);

 private:
  EglOffscreenContext() = default;
  bool CreateTargets(std::string* why);
  void DestroyTargets();

  void* display_ = nullptr;
  void* context_ = nullptr;
  int width_ = 0, height_ = 0;
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
};

}  // namespace dt::gfx
