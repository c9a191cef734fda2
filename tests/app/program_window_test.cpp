// The program in a window (ctest runs this under xvfb-run): losing the focus pauses the game the
// way going to the background does on a phone, and coming back does not count the pause as a step.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/Program.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/glfw/GlfwWindow.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/World.h"

// Last: Xlib's macros (None, Status, Bool) would rewrite the engine's headers.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

extern "C" Display* glfwGetX11Display(void);
extern "C" Window glfwGetX11Window(GLFWwindow* window);

namespace dt::app {
namespace {

struct PauseProbe : Component {
  static inline int pauses = 0, resumes = 0;
  void OnApplicationPause(bool paused) override { ++(paused ? pauses : resumes); }
};

void RegisterProbe(World& world) {
  world.RegisterScene("Game", [](World& w) { w.CreateGameObject("probe")->AddComponent<PauseProbe>(); });
}

TEST(ProgramWindow, FocusLossPausesAndTheStepAfterwardsIsOneFrame) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (ctest runs this under xvfb-run when it is installed)";
  Program::SetSceneRegistrar(&RegisterProbe);
  Options o;
  o.width = 270;
  o.height = 480;
  o.saveDir = (std::filesystem::temp_directory_path() / "dt_program_window_test").string();
  Program p(o);
  std::string why;
  ASSERT_TRUE(p.Start(&why)) << why;
  ASSERT_NE(p.window(), nullptr);
  Display* display = glfwGetX11Display();
  Window mine = glfwGetX11Window(p.window()->handle());
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(p.RunFrame());
      p.WaitForNextFrame();
    }
  };

  XSetInputFocus(display, mine, RevertToParent, CurrentTime);
  XSync(display, False);
  frames(5);
  EXPECT_FALSE(Application::isPaused());
  int before = p.framesRun();
  EXPECT_GE(before, 4);

  Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 40, 40, 0, 0, 0);
  XMapWindow(display, other);
  XSync(display, False);
  XSetInputFocus(display, other, RevertToParent, CurrentTime);
  XSync(display, False);
  frames(3);
  ASSERT_TRUE(Application::isPaused()) << "focus went to another window";
  EXPECT_TRUE(p.engine().audio().paused());
  EXPECT_EQ(PauseProbe::pauses, 1);
  int paused = p.framesRun();
  frames(3);
  EXPECT_EQ(p.framesRun(), paused) << "no frames while in the background";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  XSetInputFocus(display, mine, RevertToParent, CurrentTime);
  XSync(display, False);
  // The first frame that runs again steps one frame interval, however long the last one took to paint.
  for (int i = 0; i < 50 && p.framesRun() == paused; ++i) {
    ASSERT_TRUE(p.RunFrame());
    p.WaitForNextFrame();
  }
  ASSERT_GT(p.framesRun(), paused) << "focus came back";
  EXPECT_LT(Time::unscaledDeltaTime(), 0.1f) << "the 300 ms in the background are not a step";
  frames(1);
  EXPECT_FALSE(Application::isPaused());
  EXPECT_FALSE(p.engine().audio().paused());
  EXPECT_EQ(PauseProbe::resumes, 1);
  XDestroyWindow(display, other);

  glfwSetWindowShouldClose(p.window()->handle(), GLFW_TRUE);
  EXPECT_FALSE(p.RunFrame()) << "closing the window ends the run";
  EXPECT_EQ(p.Finish(), 0);
  Program::SetSceneRegistrar(nullptr);
}

}  // namespace
}  // namespace dt::app
