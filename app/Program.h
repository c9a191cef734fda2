#pragma once
// One run of the `game` program, in a window or headless. RunFrame() is the whole frame (input,
// the engine's frame, drawing, showing it): the desktop loop calls it after WaitForNextFrame(), the
// headless driver calls it back to back, the web build will hand it to the browser's main loop.
//   Program program(options);
//   if (!program.Start(&why)) ...;
//   while (program.RunFrame()) program.WaitForNextFrame();
//   return program.Finish();
#include <memory>
#include <string>

#include "app/Autoplay.h"
#include "app/FramePacer.h"
#include "app/Options.h"

namespace dt {
class Engine;
class World;
class GlfwWindow;
namespace gfx {
class EglOffscreenContext;
}
}  // namespace dt

namespace dt::app {
class WorldPainter;

class Program {
 public:
  // Headless when options.headless is set, else with a window.
  explicit Program(Options options);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Opens the window (unless headless), the engine, its stores and devices, and loads the scene.
  // False, with `why` filled, when the window cannot be opened; nothing else makes it fail.
  bool Start(std::string* why);
  // One frame. False once the run is over: the game quit, the window was closed, --frames ran,
  // or the bot is done.
  bool RunFrame();
  // Desktop: sleeps until the next frame is due at the game's frame rate, handling window events
  // meanwhile; while paused it only waits for events. Headless: returns at once.
  void WaitForNextFrame();
  // Writes the --screenshot of the last frame when that has not happened yet, and ends the run.
  // The program's exit status: 0, or 1 when the screenshot could not be written or the bot failed.
  int Finish();

  bool headless() const { return options_.headless; }
  int framesRun() const { return framesRun_; }
  Engine& engine() { return *engine_; }
  GlfwWindow* window() { return window_.get(); }  // null when headless

  // Ends the run after the current frame; safe to call from a signal handler.
  static void RequestStop();

  // Scenes the program loads: "Game" from the game library when this build has it.
  using SceneRegistrar = void (*)(World&);
  static void SetSceneRegistrar(SceneRegistrar registrar);

 private:
  bool RunDone() const;
  void ApplyPause(bool paused);
  bool PaintWindow(bool mayKeep = false);  // true when it painted
  bool Idle() const;
  bool SaveHeadlessScreenshot();
  bool SaveWindowScreenshot();
  bool WriteScreenshot();
  bool ScreenshotFailed();  // logs it and marks the run failed; false

  struct WindowDeleter {
    void operator()(GlfwWindow* window) const;
  };

  Options options_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<GlfwWindow, WindowDeleter> window_;
  std::unique_ptr<WorldPainter> painter_;
  std::unique_ptr<Autoplay> bot_;
  FramePacer pacer_;
  int framesRun_ = 0;
  IdleRate idleRate_;
  int frameLimit_ = -1;  // -1: none
  bool botDone_ = false;
  bool paused_ = false;
  bool screenshotTaken_ = false;
  bool screenshotFailed_ = false;
  bool finished_ = false;
  bool soundAfterFirstFrame_ = false;  // the window's sound device opens once the first frame is up
};

// Where the fonts and other content live: $DT_CONTENT_DIR when set, else the source tree's.
std::string ContentDir();

}  // namespace dt::app
