#pragma once
// The seam between the renderer and whatever owns the GL context: an EGL offscreen context (tests,
// benchmarks, headless screenshots), a GLFW window (desktop) or a WebGL2 canvas (web). The renderer
// only needs a current context and the framebuffer to draw the frame into.
#include <string>

namespace dt::gfx {

class GraphicsContext {
 public:
  virtual ~GraphicsContext();
  // Makes this context current on the calling thread and publishes it as Current().
  virtual bool MakeCurrent() = 0;
  // Size in pixels of the framebuffer the frame is drawn into.
  virtual int width() const = 0;
  virtual int height() const = 0;
  // GL name of that framebuffer: 0 for a window or canvas, an FBO for offscreen contexts.
  virtual unsigned framebuffer() const { return 0; }
  // Shows the finished frame (swap buffers); offscreen contexts do nothing.
  virtual void Present() {}
  // "OpenGL ES 3.2 Mesa ... | llvmpipe ...", for logs; needs the context current.
  static std::string DescribeCurrentGl();

  // The context most recently made current, or null (cleared when that context is destroyed).
  static GraphicsContext* Current() { return current_; }

 protected:
  static void SetCurrent(GraphicsContext* context) { current_ = context; }

 private:
  static inline GraphicsContext* current_ = nullptr;
};

}  // namespace dt::gfx
