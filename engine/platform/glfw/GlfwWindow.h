#pragma once
// The desktop window: GLFW 3.3 with an OpenGL ES 3 context (EGL first, the native GLX path when EGL
// cannot make one), the renderer's GraphicsContext for the window's default framebuffer.
// Between frames it turns window events into engine input:
//   - the mouse is the first touch: left button held = finger down, its position in screen pixels
//     of the game's picture (origin bottom-left, y up; the letterbox bars lie outside 0..size);
//   - typed text, backspace and return go to Input for the focused input field;
//   - iconify and focus changes are reported as a wanted pause (pauseWanted()).
// What it cannot do: multi-touch (there is one mouse), vibration, or run without an X display (GLFW
// 3.3 has no headless platform): Create then fails and the program runs headless.
#include <memory>
#include <string>

#include "engine/render/GraphicsContext.h"
#include "engine/render/RenderTypes.h"

struct GLFWwindow;

namespace dt {

struct WindowOptions {
  std::string title = "Delivery Town";
  int width = 720, height = 1280;  // window size in screen coordinates
  bool resizable = true;
  // Shrinks the window (keeping its shape) when it would not fit on the primary monitor's work
  // area: a portrait window is taller than most desktop screens.
  bool fitToMonitor = false;
  bool visible = true;
  // Width / height of the widest picture (the renderer's letterboxAspect); 0: the whole window.
  float maxAspect = 9.0f / 16.0f;
  // Losing the focus pauses the game, as going to the background does on a phone. Iconifying
  // always pauses.
  bool pauseOnFocusLoss = true;
};

class GlfwWindow final : public gfx::GraphicsContext {
 public:
  // Null, with `why` filled, when GLFW cannot start (no display) or no ES 3 context can be made.
  // The new window's context is current. One window per process.
  static std::unique_ptr<GlfwWindow> Create(const WindowOptions& options, std::string* why = nullptr);
  // Whether a window with an ES 3 context can be opened here: opens a hidden one and closes it.
  static bool CanOpen(std::string* why = nullptr);
  ~GlfwWindow() override;
  GlfwWindow(const GlfwWindow&) = delete;
  GlfwWindow& operator=(const GlfwWindow&) = delete;

  bool MakeCurrent() override;
  int width() const override;   // framebuffer pixels (larger than the window on HiDPI screens)
  int height() const override;
  void Present() override;

  // Handles pending events without waiting. Call once before each frame: it also publishes the
  // picture's size as the Screen size the UI lays out in.
  void PollEvents();
  // Sleeps until an event arrives or `seconds` pass (also handles it): a paced or paused loop.
  void WaitEvents(double seconds);

  // The user closed the window.
  bool closeRequested() const;
  // Iconified, or (with pauseOnFocusLoss) unfocused after having had the focus once.
  bool pauseWanted() const;
  bool iconified() const { return iconified_; }
  // True once after the window was resized or uncovered: a loop that is not drawing every frame
  // (paused) draws again then.
  bool TakeRepaintRequest();
  // Where the game's picture lies in the framebuffer (the letterbox rule of the renderer).
  gfx::Viewport viewport() const;

  // The GLFW window, for what this class does not wrap (tests resize it, for one).
  GLFWwindow* handle() const { return window_; }

  // Window coordinates (GLFW's: origin top-left, y down, screen units) to the game's screen pixels.
  // Public so the conversion can be checked without moving a real pointer.
  Vector2 ToScreen(double windowX, double windowY) const;

 private:
  GlfwWindow() = default;
  static void OnCursor(GLFWwindow* w, double x, double y);
  static void OnButton(GLFWwindow* w, int button, int action, int mods);
  static void OnChar(GLFWwindow* w, unsigned codepoint);
  static void OnKey(GLFWwindow* w, int key, int scancode, int action, int mods);
  static void OnFocus(GLFWwindow* w, int focused);
  static void OnIconify(GLFWwindow* w, int iconified);
  static void OnRefresh(GLFWwindow* w);
  static void OnFramebufferSize(GLFWwindow* w, int width, int height);
  static void OnWindowSize(GLFWwindow* w, int width, int height);
  void PublishScreen();

  GLFWwindow* window_ = nullptr;
  WindowOptions options_;
  bool leftHeld_ = false;
  bool iconified_ = false;
  bool hadFocus_ = false;
  bool focused_ = false;
  bool repaint_ = false;
  int framebufferWidth_ = 0, framebufferHeight_ = 0;  // pixels
  int windowWidth_ = 0, windowHeight_ = 0;            // screen units
};


}  // namespace dt
