/*
 * Unpublishes a destroyed context and describes the current GL for logs.
 */
#include "engine/render/GraphicsContext.h"

#include "engine/render/Gl.h"

namespace dt::gfx {

GraphicsContext::~GraphicsContext() {
  // Another context may have been published since; that one stays.
  if (current_ == this) current_ = nullptr;
}

std::string GraphicsContext::DescribeCurrentGl() {
  auto str = [](GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return str(GL_VERSION) + " | " + str(GL_RENDERER);
}

}  // namespace dt::gfx
