/*
 * Builds a GL ES 3 context that has no EGL surface and draws into its own framebuffer object.
 * Create takes the process-wide display, picks a config, makes the context current and only then
 * allocates the targets, because GL calls need a current context. MakeCurrent rebinds the
 * framebuffer on each later switch, and Resize swaps the targets for new ones. Failure text
 * travels through the optional `why` pointer.
 */
#include "engine/render/EglOffscreenContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Gl.h"

namespace dt::gfx {
namespace {

// One display for the process, initialised on first use and never terminated: eglTerminate is not
// reference counted across users, and Mesa leaks a little on every initialise/terminate cycle.
EGLDisplay sharedDisplay = EGL_NO_DISPLAY;

// Matches whole space-separated names, so "EGL_KHR_image" is not found inside
// "EGL_KHR_image_base". A null list, which eglQueryString returns on failure, counts as having no
// extensions.
bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  const size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)); p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

std::string Hex(unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", v);
  return buf;
}

void Fail(std::string* why, const std::string& text) {
  if (why) *why = text;
}

// The display is stored only after eglInitialize succeeds, so a failed attempt is tried afresh by
// the next Create.
EGLDisplay AcquireDisplay(std::string* why) {
  if (sharedDisplay != EGL_NO_DISPLAY) return sharedDisplay;
  EGLDisplay display = EGL_NO_DISPLAY;
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
    display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  // Without the surfaceless platform, the default display still works where EGL_PLATFORM is set.
  if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display == EGL_NO_DISPLAY) {
    Fail(why, "no EGL display (neither the surfaceless platform nor a default display)");
    return EGL_NO_DISPLAY;
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) {
    Fail(why, "eglInitialize failed (" + Hex(eglGetError()) + ")");
    return EGL_NO_DISPLAY;
  }
  sharedDisplay = display;
  return display;
}

}  // namespace

std::unique_ptr<EglOffscreenContext> EglOffscreenContext::Create(int width, int height, std::string* why) {
  EGLDisplay display = AcquireDisplay(why);
  if (display == EGL_NO_DISPLAY) return nullptr;
  std::unique_ptr<EglOffscreenContext> ctx(new EglOffscreenContext());
  ctx->display_ = display;

  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    Fail(why, "eglBindAPI(EGL_OPENGL_ES_API) failed");
    return nullptr;
  }
  // EGL_SURFACE_TYPE is not given, so its default, EGL_WINDOW_BIT, applies. Finding no match is
  // not an error to eglChooseConfig, hence the separate test of `count`; a context without a
  // config is then the fallback.
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
    if (!HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_no_config_context")) {
      Fail(why, "no EGL config renders OpenGL ES 3");
      return nullptr;
    }
    config = EGL_NO_CONFIG_KHR;
  }
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT) {
    Fail(why, "eglCreateContext for OpenGL ES 3.0 failed (" + Hex(eglGetError()) + ")");
    return nullptr;
  }
  // Stored before anything else can fail: from here on, an early return lets the destructor
  // release the context. Before this, context_ is null and the destructor does nothing.
  ctx->context_ = context;
  if (!ctx->MakeCurrent()) {
    Fail(why, "eglMakeCurrent without a surface failed (" + Hex(eglGetError()) + ")");
    return nullptr;
  }
  // CreateTargets reads the size from these members, so they are set first.
  ctx->width_ = width < 1 ? 1 : width;
  ctx->height_ = height < 1 ? 1 : height;
  if (!ctx->CreateTargets(why)) return nullptr;
  return ctx;
}

EglOffscreenContext::~EglOffscreenContext() {
  if (context_) {
    // The framebuffer and renderbuffers belong to this context, so it must be current to delete
    // them. It is then released, since EGL puts off destroying a context that is still current.
    // The shared display stays initialised.
    if (eglGetCurrentContext() == context_ || MakeCurrent()) DestroyTargets();
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
  }
}

bool EglOffscreenContext::MakeCurrent() {
  if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) return false;
  SetCurrent(this);
  // fbo_ is still 0 when Create calls this, before the targets exist.
  if (fbo_) glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  return true;
}

void EglOffscreenContext::Resize(int width, int height) {
  // Raised before the comparison, so Resize(0, 0) on a 1x1 context returns without reallocating.
  width = width < 1 ? 1 : width;
  height = height < 1 ? 1 : height;
  if (width == width_ && height == height_) return;
  MakeCurrent();
  DestroyTargets();
  width_ = width;
  height_ = height;
  std::string why;
  if (!CreateTargets(&why)) Debug::LogError("EglOffscreenContext: " + why);
}

// Needs the context current and width_ and height_ set. On failure the names made so far stay in
// the members, for DestroyTargets to delete.
bool EglOffscreenContext::CreateTargets(std::string* why) {
  glGenRenderbuffers(1, &color_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    Fail(why, Format("offscreen framebuffer {0}x{1} incomplete (status {2})", width_, height_, Hex(status)));
    return false;
  }
  // A context first made current without a surface starts with an empty viewport.
  glViewport(0, 0, width_, height_);
  return true;
}

void EglOffscreenContext::DestroyTargets() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteRenderbuffers(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  // Zeroed names make a repeated call harmless and keep MakeCurrent from binding a deleted
  // framebuffer.
  fbo_ = color_ = depth_ = 0;
}

}  // namespace dt::gfx
