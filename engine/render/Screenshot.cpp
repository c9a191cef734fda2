#include "engine/render/Screenshot.h"

// The implementation is compiled here with internal linkage, so that another library defining its
// own stb_image_write (or linking libstb) never collides with it.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "engine/core/Log.h"
#include "engine/render/Gl.h"
#include "engine/render/GraphicsContext.h"

namespace dt::gfx {

std::vector<uint8_t> ReadPixelsRgba(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  while (glGetError() != GL_NO_ERROR) {
  }
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  if (GLenum err = glGetError(); err != GL_NO_ERROR) {
    Debug::LogError(Format("ReadPixelsRgba: glReadPixels failed (GL error {0}); a multisampled "
                           "framebuffer must be resolved first", int(err)));
    return {};
  }
  return pixels;
}

bool WritePngRgba(const std::string& path, int width, int height, const std::vector<uint8_t>& bottomUpRgba) {
  if (width <= 0 || height <= 0 || bottomUpRgba.size() != size_t(width) * size_t(height) * 4) {
    Debug::LogError(Format("WritePngRgba: {0}x{1} pixels do not match a buffer of {2} bytes", width, height,
                           bottomUpRgba.size()));
    return false;
  }
  // A negative stride from the last row writes the image top row first without a copy.
  const int stride = width * 4;
  const uint8_t* lastRow = bottomUpRgba.data() + size_t(height - 1) * size_t(stride);
  if (!stbi_write_png(path.c_str(), width, height, 4, lastRow, -stride)) {
    Debug::LogError("WritePngRgba: cannot write " + path);
    return false;
  }
  return true;
}

bool SaveScreenshotPng(const std::string& path) {
  int width = 0, height = 0;
  if (GraphicsContext* ctx = GraphicsContext::Current()) {
    width = ctx->width();
    height = ctx->height();
  } else {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    width = viewport[0] + viewport[2];
    height = viewport[1] + viewport[3];
  }
  if (width <= 0 || height <= 0) {
    Debug::LogError("SaveScreenshotPng: no current framebuffer to read");
    return false;
  }
  std::vector<uint8_t> pixels = ReadPixelsRgba(0, 0, width, height);
  if (pixels.empty()) return false;
  // The framebuffer has no meaningful alpha for a picture: store it opaque.
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  return WritePngRgba(path, width, height, pixels);
}

}  // namespace dt::gfx
