// The window under a private X server (ctest runs this under xvfb-run). Pointer and keys come from
// the XTEST extension, so they travel the same path as a real mouse and keyboard.
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <X11/keysym.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include "engine/core/Input.h"
#include "engine/platform/glfw/GlfwWindow.h"
#include "engine/render/Gl.h"
#include "engine/render/Screenshot.h"

// From glfw3native.h, which with X11 also wants the Xrandr headers this test has no use for.
extern "C" Display* glfwGetX11Display(void);
// C linkage is required: with C++ name mangling the linker would look for another symbol than the
// one GLFW exports.
extern "C" Window glfwGetX11Window(GLFWwindow* window);

namespace dt {
namespace {

// libXtst is on every X machine, its headers often are not: the three calls are declared here.
struct XTest {
  int (*motion)(Display*, int screen, int x, int y, unsigned long delay) = nullptr;
  int (*button)(Display*, unsigned button, int press, unsigned long delay) = nullptr;
  int (*key)(Display*, unsigned keycode, int press, unsigned long delay) = nullptr;
  // Succeeds only when the library and all three functions are found. The library handle is not
  // closed, because the pointers are valid only while it stays loaded.
  bool Load() {
    void* lib = dlopen("libXtst.so.6", RTLD_NOW);
    if (!lib) return false;
    motion = reinterpret_cast<decltype(motion)>(dlsym(lib, "XTestFakeMotionEvent"));
    button = reinterpret_cast<decltype(button)>(dlsym(lib, "XTestFakeButtonEvent"));
    key = reinterpret_cast<decltype(key)>(dlsym(lib, "XTestFakeKeyEvent"));
    return motion && button && key;
  }
};

// Each test calls Open first and then checks `window_`: a skip or a fatal assertion inside Open
// leaves only Open, not the test, and the window is then still null.
class GlfwWindowTest : public ::testing::Test {
 protected:
  void Open(int width, int height, bool pauseOnFocusLoss = true) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (ctest runs this under xvfb-run when it is installed)";
    WindowOptions o;
    o.width = width;
    o.height = height;
    o.pauseOnFocusLoss = pauseOnFocusLoss;
    std::string why;
    window_ = GlfwWindow::Create(o, &why);
    ASSERT_TRUE(window_) << why;
    // This is GLFW's own connection, borrowed and not to be closed here. Requests sent on it keep
    // their order with those GLFW makes.
    display_ = glfwGetX11Display();
    xwindow_ = glfwGetX11Window(window_->handle());
    // Input is static, so buttons or text left by an earlier test would otherwise show up in this
    // one.
    Input::Reset();
    Settle();
  }
  // The window has to be gone before the next test, since a process can hold only one at a time.
  void TearDown() override { window_.reset(); }

  // Handles events until `done` holds (true) or ten seconds pass (false): the X server of a busy
  // machine may take a while.
  bool PumpUntil(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Xlib buffers requests; the flush sends the fake input on its way before the waiting begins.
    XFlush(display_);
    while (std::chrono::steady_clock::now() < end) {
      // The short wait keeps the loop checking both `done` and the deadline even when no event
      // arrives.
      window_->WaitEvents(0.01);
      if (done()) return true;
    }
    return false;
  }
  // For steps with no condition to wait on, such as checking that nothing happened. XSync returns
  // once the server has processed every request so far, and False keeps the queued events, which
  // the five rounds then handle.
  void Settle() {
    XSync(display_, False);
    for (int i = 0; i < 5; ++i) window_->WaitEvents(0.01);
  }
  // Moves the pointer to window coordinates.
  void PointAt(int x, int y) {
    int wx = 0, wy = 0;
    // XTEST takes positions relative to the root window, so the window's own position is added.
    // Screen -1 means the screen the pointer is already on.
    glfwGetWindowPos(window_->handle(), &wx, &wy);
    xtest_.motion(display_, -1, wx + x, wy + y, 0);
  }
  void Key(KeySym sym) {
    unsigned code = XKeysymToKeycode(display_, sym);
    // Press and release go out as a pair, so no key stays down on the server to repeat or to reach
    // a later test. The key code is looked up because it depends on the keyboard mapping.
    xtest_.key(display_, code, True, 0);
    xtest_.key(display_, code, False, 0);
  }
  // A missing library counts as a failure, not a skip; the caller still has to return, because the
  // function pointers cannot be used.
  bool NeedXTest() {
    if (xtest_.Load()) return true;
    ADD_FAILURE() << "libXtst.so.6 cannot be loaded";
    return false;
  }

  std::unique_ptr<GlfwWindow> window_;
  Display* display_ = nullptr;
  Window xwindow_ = 0;
  XTest xtest_;
};

TEST_F(GlfwWindowTest, TheMouseIsTheFirstTouchInScreenPixels) {
  Open(360, 640);
  if (!window_ || !NeedXTest()) return;
  EXPECT_EQ(Screen::width(), 360);
  EXPECT_EQ(Screen::height(), 640);
  PointAt(90, 160);
  // Window y counts down from the top and Input counts up from the bottom: 640 - 160 = 480.
  ASSERT_TRUE(PumpUntil([] { return Input::mousePosition() == Vector2(90, 480); }))
      << "pointer at " << Input::mousePosition().x << ", " << Input::mousePosition().y << ": y counts up from the bottom";
  EXPECT_FALSE(Input::GetMouseButton(0));
  xtest_.button(display_, 1, True, 0);
  ASSERT_TRUE(PumpUntil([] { return Input::GetMouseButton(0); }));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  // Ends the frame of the press, so what follows sees a button that is held, not newly pressed.
  Input::EndFrame();
  PointAt(100, 600);  // a drag
  // 640 - 600 = 40, with the button still down from before.
  ASSERT_TRUE(PumpUntil([] { return Input::mousePosition() == Vector2(100, 40); }));
  EXPECT_TRUE(Input::GetMouseButton(0)) << "still held while moving";
  xtest_.button(display_, 1, False, 0);
  ASSERT_TRUE(PumpUntil([] { return Input::GetMouseButtonUp(0); }));
  EXPECT_FALSE(Input::GetMouseButton(0));
  Input::EndFrame();
  xtest_.button(display_, 3, True, 0);  // the right button is no finger
  xtest_.button(display_, 3, False, 0);
  // Nothing is expected to change, so there is no condition for PumpUntil to wait on.
  Settle();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
}

TEST_F(GlfwWindowTest, AWideWindowPutsTheScreenInsideTheLetterbox) {
  Open(1280, 720);
  if (!window_ || !NeedXTest()) return;
  // At 9:16 a height of 720 leaves a picture 405 wide, with bars of roughly 437 pixels on each
  // side.
  gfx::Viewport v = gfx::LetterboxViewport(1280, 720, 9.0f / 16.0f);
  EXPECT_EQ(window_->viewport(), v);
  EXPECT_EQ(Screen::width(), v.width) << "the UI lays out in the picture, not the whole window";
  EXPECT_EQ(Screen::height(), 720);
  // Ten pixels right of the picture's left edge is x 10 on the screen, and 720 - 700 = 20 is y.
  PointAt(v.x + 10, 700);
  ASSERT_TRUE(PumpUntil([] { return Input::mousePosition() == Vector2(10, 20); }))
      << Input::mousePosition().x << ", " << Input::mousePosition().y;
  PointAt(5, 700);  // on the left bar: outside the screen
  // Positions on the bar are not clamped: 5 minus the bar's width gives a negative x.
  ASSERT_TRUE(PumpUntil([] { return Input::mousePosition().x < 0; }));

  // Made portrait, the whole window is the picture again, and a paused loop is told to redraw.
  window_->TakeRepaintRequest();
  // 400 / 800 = 0.5 is narrower than 9/16 = 0.5625, and no bars are expected for such a shape.
  glfwSetWindowSize(window_->handle(), 400, 800);
  ASSERT_TRUE(PumpUntil([] { return Screen::width() == 400 && Screen::height() == 800; }))
      << Screen::width() << "x" << Screen::height();
  EXPECT_TRUE(window_->TakeRepaintRequest());
  EXPECT_FALSE(window_->TakeRepaintRequest()) << "once per change";
}

TEST_F(GlfwWindowTest, TypedTextAndEditKeysReachInput) {
  Open(360, 640);
  if (!window_ || !NeedXTest()) return;
  PointAt(100, 100);  // without a window manager the keyboard follows the pointer
  XSetInputFocus(display_, xwindow_, RevertToParent, CurrentTime);
  Settle();
  Key(XK_h);
  Key(XK_i);
  // Text gathers until EndFrame, so both letters are found together however many rounds of events
  // they take. The backspace check below relies on the same text still being there.
  ASSERT_TRUE(PumpUntil([] { return Input::inputString() == "hi"; })) << "typed: '" << Input::inputString() << "'";
  EXPECT_FALSE(Input::backspacePressed());
  Key(XK_BackSpace);
  ASSERT_TRUE(PumpUntil([] { return Input::backspacePressed(); }));
  EXPECT_EQ(Input::inputString(), "hi") << "backspace is not text";
  Key(XK_Return);
  ASSERT_TRUE(PumpUntil([] { return Input::returnPressed(); }));
  Input::EndFrame();
  EXPECT_EQ(Input::inputString(), "");
}

TEST_F(GlfwWindowTest, LosingFocusAndIconifyingAskForAPause) {
  Open(360, 640);
  if (!window_) return;
  XSetInputFocus(display_, xwindow_, RevertToParent, CurrentTime);
  // The window must really have the focus first; otherwise the later loss would be no change and
  // would prove nothing.
  ASSERT_TRUE(PumpUntil([&] { return glfwGetWindowAttrib(window_->handle(), GLFW_FOCUSED) == GLFW_TRUE; }));
  EXPECT_FALSE(window_->pauseWanted());
  // Another window takes the focus.
  Window other = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 50, 50, 0, 0, 0);
  // X refuses to focus a window that is not viewable, so the other one is mapped and given time
  // before it gets the focus.
  XMapWindow(display_, other);
  Settle();
  XSetInputFocus(display_, other, RevertToParent, CurrentTime);
  ASSERT_TRUE(PumpUntil([&] { return window_->pauseWanted(); })) << "focus lost";
  XSetInputFocus(display_, xwindow_, RevertToParent, CurrentTime);
  ASSERT_TRUE(PumpUntil([&] { return !window_->pauseWanted(); })) << "focus back";
  // Destroyed only after the focus is back, so its removal does not move the focus again.
  XDestroyWindow(display_, other);

  // Iconified the way a window manager does it: the WM_STATE property says so.
  Atom wmState = XInternAtom(display_, "WM_STATE", False);
  // Xlib takes format 32 properties as an array of long even where long has 64 bits; a 32-bit
  // array would be misread. The two values are the state and the icon window.
  long iconic[2] = {IconicState, None};
  XChangeProperty(display_, xwindow_, wmState, wmState, 32, PropModeReplace, reinterpret_cast<unsigned char*>(iconic), 2);
  ASSERT_TRUE(PumpUntil([&] { return window_->iconified() && window_->pauseWanted(); }));
  long normal[2] = {NormalState, None};
  XChangeProperty(display_, xwindow_, wmState, wmState, 32, PropModeReplace, reinterpret_cast<unsigned char*>(normal), 2);
  ASSERT_TRUE(PumpUntil([&] { return !window_->iconified(); }));
  // The focus never left during the iconify step, so restoring the state is enough to end the
  // pause.
  EXPECT_FALSE(window_->pauseWanted());
}

TEST_F(GlfwWindowTest, ScriptedRunsIgnoreTheFocus) {
  Open(360, 640, /*pauseOnFocusLoss=*/false);
  if (!window_) return;
  XSetInputFocus(display_, xwindow_, RevertToParent, CurrentTime);
  Settle();
  // Focusing the root window takes the keyboard away from the test window without needing a second
  // one.
  XSetInputFocus(display_, DefaultRootWindow(display_), RevertToParent, CurrentTime);
  Settle();
  EXPECT_FALSE(window_->pauseWanted());
}

TEST_F(GlfwWindowTest, TheRendererDrawsIntoTheWindow) {
  Open(200, 300);
  if (!window_) return;
  EXPECT_EQ(gfx::GraphicsContext::Current(), window_.get());
  EXPECT_EQ(window_->width(), 200);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Read before Present, because the back buffer's content is undefined after a swap.
  auto px = gfx::ReadPixelsRgba(100, 150, 1, 1);
  ASSERT_EQ(px.size(), 4u);
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[1], 0);
  window_->Present();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GlfwWindowFit, ATallWindowShrinksToTheMonitorKeepingItsShape) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  WindowOptions o;
  o.width = 900;
  o.height = 3200;
  o.fitToMonitor = true;
  auto window = GlfwWindow::Create(o);
  ASSERT_TRUE(window);
  int areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
  glfwGetMonitorWorkarea(glfwGetPrimaryMonitor(), &areaX, &areaY, &areaWidth, &areaHeight);
  int w = 0, h = 0;
  // On a work area 1080 high, for example, the height may be at most 1080, and the width would
  // then be about 1080 * 900 / 3200 = 304.
  glfwGetWindowSize(window->handle(), &w, &h);
  EXPECT_LE(h, areaHeight);
  EXPECT_LT(h, 3200);
  // The tolerance leaves room for sizes rounded to whole pixels; the wanted ratio is 0.28125.
  EXPECT_NEAR(double(w) / h, 900.0 / 3200, 0.01);
}

TEST(GlfwWindowOnce, OneWindowPerProcess) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  auto first = GlfwWindow::Create({});
  ASSERT_TRUE(first);
  std::string why;
  // `first` is still alive here, which is what makes the second Create fail and fill in the
  // reason.
  EXPECT_FALSE(GlfwWindow::Create({}, &why));
  EXPECT_EQ(why, "a window is already open (one per process)");
  EXPECT_TRUE(GlfwWindow::CanOpen()) << "asked while a window is open";
}

}  // namespace
}  // namespace dt
