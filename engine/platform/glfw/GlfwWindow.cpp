#include "engine/platform/glfw/GlfwWindow.h"

#include "engine/core/Utf8.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/render/Gl.h"

namespace dt {
namespace {
// GLFW reports errors through one callback. While a context is being tried the errors are only
// kept (a failed EGL attempt followed by a working GLX one is not worth a warning); otherwise
// they are logged.
std::string lastGlfwError;
bool quietErrors = false;
bool windowOpen = false;

void OnGlfwError(int code, const char* description) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%05X", unsigned(code));
  lastGlfwError = std::string(description ? description : "?") + " (" + buf + ")";
  if (!quietErrors) Debug::LogWarning("GLFW: " + lastGlfwError);
}

void Fail(std::string* why, const std::string& text) {
  if (why) *why = text;
}

bool StartGlfw(std::string* why) {
  glfwSetErrorCallback(OnGlfwError);
  lastGlfwError.clear();
  quietErrors = true;
  bool ok = glfwInit() == GLFW_TRUE;
  quietErrors = false;
  if (!ok) Fail(why, "GLFW cannot start: " + (lastGlfwError.empty() ? std::string("no reason given") : lastGlfwError));
  return ok;
}

// A window with an OpenGL ES 3.0 context through EGL, else through the native API. Null when
// neither works; the last GLFW error says why.
GLFWwindow* OpenEs3Window(int width, int height, const char* title, bool visible, bool resizable) {
  quietErrors = true;
  GLFWwindow* window = nullptr;
  for (int api : {GLFW_EGL_CONTEXT_API, GLFW_NATIVE_CONTEXT_API}) {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, api);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_VISIBLE, visible ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_RESIZABLE, resizable ? GLFW_TRUE : GLFW_FALSE);
    window = glfwCreateWindow(width, height, title, nullptr, nullptr);
    if (window) break;
  }
  quietErrors = false;
  return window;
}

// Keeps a margin for the window frame and panels that the work area does not account for.
void FitToMonitor(int& width, int& height) {
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  if (!monitor) return;
  int x = 0, y = 0, areaWidth = 0, areaHeight = 0;
  glfwGetMonitorWorkarea(monitor, &x, &y, &areaWidth, &areaHeight);
  if (areaWidth <= 0 || areaHeight <= 0) return;
  double scale = std::min({1.0, 0.9 * areaWidth / width, 0.9 * areaHeight / height});
  if (scale >= 1) return;
  width = std::max(16, int(width * scale));
  height = std::max(16, int(height * scale));
}

GlfwWindow* Self(GLFWwindow* w) { return static_cast<GlfwWindow*>(glfwGetWindowUserPointer(w)); }

// Loading the GL driver (for Mesa: its DRI module and the LLVM it compiles shaders with) is the
// largest part of making the window's context, and most of it is the dynamic linker's work. An
// EGL display of the driver's own, without a window system, has it loaded on another thread while
// glfwInit talks to the X server and reads the input method's compose tables; the window's
// display then finds the libraries in place. This display is let go once the window has its own.
class DriverWarmUp {
 public:
  DriverWarmUp() {
    try {
      thread_ = std::thread([this] { Load(); });
    } catch (const std::system_error&) {
      // No thread to spare: the window loads the driver itself, as it would anyway.
    }
  }
  ~DriverWarmUp() {
    if (thread_.joinable()) thread_.join();
    if (display_ != EGL_NO_DISPLAY) eglTerminate(display_);
  }
  DriverWarmUp(const DriverWarmUp&) = delete;
  DriverWarmUp& operator=(const DriverWarmUp&) = delete;

 private:
  void Load() {
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!extensions || !std::strstr(extensions, "EGL_MESA_platform_surfaceless")) return;
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display != EGL_NO_DISPLAY && eglInitialize(display, &major, &minor)) display_ = display;
  }

  EGLDisplay display_ = EGL_NO_DISPLAY;  // written by the thread, read after it is joined
  std::thread thread_;
};
}  // namespace


bool GlfwWindow::CanOpen(std::string* why) {
  if (windowOpen) return true;
  if (!StartGlfw(why)) return false;
  GLFWwindow* window = OpenEs3Window(64, 64, "probe", false, false);
  if (!window) Fail(why, "no window with an OpenGL ES 3 context: " + lastGlfwError);
  if (window) glfwDestroyWindow(window);
  glfwTerminate();
  return window != nullptr;
}

std::unique_ptr<GlfwWindow> GlfwWindow::Create(const WindowOptions& options, std::string* why) {
  if (windowOpen) {
    Fail(why, "a window is already open (one per process)");
    return nullptr;
  }
  const DriverWarmUp warmUp;  // until the window is made (or could not be)
  if (!StartGlfw(why)) return nullptr;
  int width = std::max(options.width, 16), height = std::max(options.height, 16);
  if (options.fitToMonitor) FitToMonitor(width, height);
  GLFWwindow* window = OpenEs3Window(width, height, options.title.c_str(), options.visible, options.resizable);
  if (!window) {
    Fail(why, "no window with an OpenGL ES 3 context: " + lastGlfwError);
    glfwTerminate();
    return nullptr;
  }
  std::unique_ptr<GlfwWindow> self(new GlfwWindow());
  self->window_ = window;
  self->options_ = options;
  windowOpen = true;
  glfwSetWindowUserPointer(window, self.get());
  glfwSetCursorPosCallback(window, OnCursor);
  glfwSetMouseButtonCallback(window, OnButton);
  glfwSetCharCallback(window, OnChar);
  glfwSetKeyCallback(window, OnKey);
  glfwSetWindowFocusCallback(window, OnFocus);
  glfwSetWindowIconifyCallback(window, OnIconify);
  glfwSetWindowRefreshCallback(window, OnRefresh);
  glfwSetFramebufferSizeCallback(window, OnFramebufferSize);
  glfwSetWindowSizeCallback(window, OnWindowSize);
  // Sizes are asked of the X server once and then follow its notices: a query is a round trip,
  // and the loop needs the size several times a frame.
  glfwGetFramebufferSize(window, &self->framebufferWidth_, &self->framebufferHeight_);
  glfwGetWindowSize(window, &self->windowWidth_, &self->windowHeight_);
  self->focused_ = glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_TRUE;
  self->hadFocus_ = self->focused_;
  self->MakeCurrent();
  // The program paces its frames itself (Application::targetFrameRate); a blocking swap would
  // fight that pacing.
  glfwSwapInterval(0);
  self->PublishScreen();
  Debug::Log("window " + std::to_string(width) + "x" + std::to_string(height) + ": " +
             GraphicsContext::DescribeCurrentGl());
  return self;
}

GlfwWindow::~GlfwWindow() {
  if (window_) glfwDestroyWindow(window_);
  glfwTerminate();
  windowOpen = false;
}

bool GlfwWindow::MakeCurrent() {
  // Asked every frame, also for the still ones that paint nothing: making the context current
  // again is a trip through GLX for nothing.
  if (glfwGetCurrentContext() != window_) glfwMakeContextCurrent(window_);
  SetCurrent(this);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

int GlfwWindow::width() const { return framebufferWidth_; }

int GlfwWindow::height() const { return framebufferHeight_; }

void GlfwWindow::Present() { glfwSwapBuffers(window_); }

void GlfwWindow::PollEvents() {
  glfwPollEvents();
  PublishScreen();
}

void GlfwWindow::WaitEvents(double seconds) {
  if (seconds > 0) glfwWaitEventsTimeout(seconds);
  else glfwPollEvents();
  PublishScreen();
}

bool GlfwWindow::closeRequested() const { return glfwWindowShouldClose(window_) == GLFW_TRUE; }

bool GlfwWindow::pauseWanted() const {
  return iconified_ || (options_.pauseOnFocusLoss && hadFocus_ && !focused_);
}

gfx::Viewport GlfwWindow::viewport() const {
  const int w = framebufferWidth_, h = framebufferHeight_;
  if (w <= 0 || h <= 0) return {};
  if (options_.maxAspect <= 0) return {0, 0, w, h};
  return gfx::LetterboxViewport(w, h, options_.maxAspect);
}

void GlfwWindow::PublishScreen() {
  // An iconified window can report a 0 x 0 framebuffer; the UI keeps the last real size.
  if (framebufferWidth_ <= 0 || framebufferHeight_ <= 0) return;
  gfx::Viewport v = viewport();
  Screen::SetSize(v.width, v.height);
}

Vector2 GlfwWindow::ToScreen(double windowX, double windowY) const {
  const int ww = windowWidth_, wh = windowHeight_, fw = framebufferWidth_, fh = framebufferHeight_;
  if (ww <= 0 || wh <= 0) return {float(windowX), float(windowY)};
  double sx = double(fw) / ww, sy = double(fh) / wh;
  gfx::Viewport v = viewport();
  return {float(windowX * sx - v.x), float((wh - windowY) * sy - v.y)};
}

void GlfwWindow::OnCursor(GLFWwindow* w, double x, double y) {
  GlfwWindow* self = Self(w);
  Input::SetMouse(self->ToScreen(x, y), self->leftHeld_);
}

void GlfwWindow::OnButton(GLFWwindow* w, int button, int action, int mods) {
  if (button != GLFW_MOUSE_BUTTON_LEFT) return;
  GlfwWindow* self = Self(w);
  self->leftHeld_ = action == GLFW_PRESS;
  double x = 0, y = 0;
  glfwGetCursorPos(w, &x, &y);
  Input::SetMouse(self->ToScreen(x, y), self->leftHeld_);
}

void GlfwWindow::OnChar(GLFWwindow* w, unsigned codepoint) {
  // Control characters never reach a text field; backspace and return come through OnKey.
  if (codepoint < 0x20 || codepoint == 0x7F) return;
  Input::AddTyped(utf8::Encode(codepoint));
}

void GlfwWindow::OnKey(GLFWwindow* w, int key, int scancode, int action, int mods) {
  if (action != GLFW_PRESS && action != GLFW_REPEAT) return;
  if (key == GLFW_KEY_BACKSPACE) Input::PressBackspace();
  if ((key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER) && action == GLFW_PRESS) Input::PressReturn();
}

void GlfwWindow::OnFocus(GLFWwindow* w, int focused) {
  GlfwWindow* self = Self(w);
  self->focused_ = focused == GLFW_TRUE;
  if (self->focused_) self->hadFocus_ = true;
  // A button released while another window had the pointer never reaches us: let the finger go.
  if (!self->focused_ && self->leftHeld_) {
    self->leftHeld_ = false;
    Input::SetMouse(Input::mousePosition(), false);
  }
}

void GlfwWindow::OnIconify(GLFWwindow* w, int iconified) { Self(w)->iconified_ = iconified == GLFW_TRUE; }

void GlfwWindow::OnRefresh(GLFWwindow* w) { Self(w)->repaint_ = true; }

void GlfwWindow::OnFramebufferSize(GLFWwindow* w, int width, int height) {
  GlfwWindow* self = Self(w);
  self->framebufferWidth_ = width;
  self->framebufferHeight_ = height;
  OnRefresh(w);
}

void GlfwWindow::OnWindowSize(GLFWwindow* w, int width, int height) {
  GlfwWindow* self = Self(w);
  self->windowWidth_ = width;
  self->windowHeight_ = height;
}

bool GlfwWindow::TakeRepaintRequest() {
  bool wanted = repaint_;
  repaint_ = false;
  return wanted;
}

}  // namespace dt
