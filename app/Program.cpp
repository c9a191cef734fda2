#include "app/Program.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/WorldPainter.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/Application.h"
#include "engine/prefs/SaveLocation.h"
#include "engine/runtime/Engine.h"
#ifdef DT_APP_RENDER
#include "engine/render/EglOffscreenContext.h"
#include "engine/render/Font.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Screenshot.h"
#endif
#ifdef DT_APP_WINDOW
#include "engine/platform/glfw/GlfwWindow.h"
#endif
#ifdef DT_APP_OPENAL
#include "engine/platform/openal/OpenAlAudioBackend.h"
#endif
#ifdef DT_HAVE_DESKTOP_PLATFORM
#include "engine/platform/desktop/DesktopPlatform.h"
#endif

namespace dt::app {
namespace {
Program::SceneRegistrar sceneRegistrar = nullptr;
volatile std::sig_atomic_t stopRequested = 0;
AutoplayFactory& Factory() {
  static AutoplayFactory factory;
  return factory;
}

// A run that gives neither a frame count nor a bot would never end headless: twenty seconds of
// game time at 30 frames a second.
constexpr int kDefaultHeadlessFrames = 600;

// The size the UI lays out in for a picture of width x height pixels.
void PictureSize(int width, int height, int& outWidth, int& outHeight) {
#ifdef DT_APP_RENDER
  gfx::Viewport v = gfx::LetterboxViewport(width, height, kPictureAspect);
  outWidth = v.width;
  outHeight = v.height;
#else
  outWidth = width;
  outHeight = height;
#endif
}
}  // namespace

void SetAutoplayFactory(AutoplayFactory factory) { Factory() = std::move(factory); }
const AutoplayFactory& autoplayFactory() { return Factory(); }

std::string ContentDir() {
  if (const char* env = std::getenv("DT_CONTENT_DIR"); env && *env) return env;
  return DT_APP_CONTENT_DIR;
}

void Program::WindowDeleter::operator()(GlfwWindow* window) const {
#ifdef DT_APP_WINDOW
  delete window;
#endif
}

void Program::RequestStop() { stopRequested = 1; }

void Program::SetSceneRegistrar(SceneRegistrar registrar) { sceneRegistrar = registrar; }

Program::Program(Options options) : options_(std::move(options)) {}

Program::~Program() {
  // The world's objects go before the window and its GL context that the painter draws with.
  engine_.reset();
  painter_.reset();
  window_.reset();
}

bool Program::Start(std::string* why) {
  EngineOptions eo;
  eo.seed = options_.seed;
  eo.tracePath = options_.tracePath;
  eo.prefs = SaveLocation::MakeBackend(options_.saveDir);
  PictureSize(options_.width, options_.height, eo.screenWidth, eo.screenHeight);

  if (!options_.headless) {
#ifdef DT_APP_WINDOW
    // Opening the window and its GL context needs no text, and the first frame's text would be
    // baked only once it is up: baked meanwhile on other cores, it is ready when the frame asks.
    gfx::FontAtlas::BakeAhead(ContentDir());
    WindowOptions wo;
    wo.width = options_.width;
    wo.height = options_.height;
    wo.maxAspect = kPictureAspect;
    wo.fitToMonitor = !options_.sizeGiven;
    // A scripted run (--frames, --autoplay) must not stall because another window took the focus.
    wo.pauseOnFocusLoss = options_.frames < 0 && options_.autoplay == 0;
    window_.reset(GlfwWindow::Create(wo, why).release());
    if (!window_) return false;
    gfx::Viewport v = window_->viewport();
    eo.screenWidth = v.width;
    eo.screenHeight = v.height;
    painter_ = std::make_unique<WorldPainter>();
    if (!painter_->Initialize(ContentDir())) Debug::LogError("the renderer could not start; the window stays empty");
#else
    if (why) *why = "this build has no window";
    return false;
#endif
#ifdef DT_APP_OPENAL
    // Opening a sound device can take a good part of the start-up (a sound server answers, or a
    // card is probed and fails): the window shows the home screen first, and the device opens right
    // after its first frame. The game's voices play on in the silent backend until then and move
    // over, at their places.
    soundAfterFirstFrame_ = true;
#endif
#ifdef DT_HAVE_DESKTOP_PLATFORM
    eo.platform = std::make_unique<DesktopPlatform>();
#endif
  }
  // Headless runs keep the headless platform and the silent audio backend: a bot must never open
  // a browser or make noise.

  engine_ = std::make_unique<Engine>(std::move(eo));
  if (sceneRegistrar) {
    sceneRegistrar(engine_->world());
  } else {
    engine_->world().RegisterScene("Game", [](World&) { Debug::LogWarning("this build has no game scene"); });
  }
  engine_->world().LoadSceneNow("Game");

  if (options_.autoplay > 0) {
    if (Factory()) bot_ = Factory()(AutoplayRequest{options_.autoplay, options_.progress});
    if (!bot_) Debug::LogWarning("this build has no autoplay bot; the game runs without one");
  }
  if (options_.frames >= 0) frameLimit_ = options_.frames;
  else if (options_.headless && !bot_) frameLimit_ = kDefaultHeadlessFrames;
  return true;
}

bool Program::RunDone() const {
  if (stopRequested || Application::quitRequested() || botDone_ || (frameLimit_ >= 0 && framesRun_ >= frameLimit_)) return true;
#ifdef DT_APP_WINDOW
  if (window_ && window_->closeRequested()) return true;
#endif
  return false;
}

void Program::ApplyPause(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  Application::SetPaused(paused);
  engine_->audio().SetPaused(paused);
  // The time spent in the background is not a frame step.
  if (!paused) pacer_.Reset();
}

bool Program::RunFrame() {
  if (finished_ || RunDone()) return false;
  double step = Engine::TargetStep();
#ifdef DT_APP_WINDOW
  if (window_) {
    window_->PollEvents();
    if (RunDone()) return false;
    ApplyPause(window_->pauseWanted());
    if (paused_) {
      // Still shown (only unfocused): the last picture again after a resize or an expose.
      if (window_->TakeRepaintRequest() && !window_->iconified()) {
        PaintWindow();
        window_->Present();
      }
      return true;
    }
    step = pacer_.BeginFrame(FramePacer::Clock::now(), idleRate_.Interval(Application::TargetFrameInterval(60)));
  }
#endif
  if (bot_) bot_->BeforeFrame(*engine_);
  engine_->RunFrame(step);
  ++framesRun_;
  if (bot_ && !bot_->AfterFrame(*engine_)) botDone_ = true;
  bool last = RunDone();
  if (window_) {
    // A picture like the one on screen is neither painted nor presented again (a still menu costs
    // next to nothing); after an expose, and for a screenshot, it is painted anyway.
    bool screenshot = last && !options_.screenshotPath.empty();
    bool mustPaint = screenshot;
#ifdef DT_APP_WINDOW
    if (window_->TakeRepaintRequest()) mustPaint = true;
#endif
    bool drawn = PaintWindow(!mustPaint);
    idleRate_.FrameShown(drawn);
    if (screenshot) SaveWindowScreenshot();
#ifdef DT_APP_WINDOW
    if (drawn) window_->Present();
#endif
    // The start-up measurement (bench/table.mjs) ends here: the first picture is on the screen.
    if (framesRun_ == 1) Trace::Event("first_frame");
#ifdef DT_APP_OPENAL
    if (soundAfterFirstFrame_) {
      soundAfterFirstFrame_ = false;
      engine_->audio().SetBackend(OpenAlAudioBackend::OpenDefaultOrNull());
    }
#endif
  } else if (last && !options_.screenshotPath.empty()) {
    SaveHeadlessScreenshot();
  }
  return !last;
}

void Program::WaitForNextFrame() {
#ifdef DT_APP_WINDOW
  if (!window_) return;
  if (paused_) {
    // Nothing to step: sleep until something happens to the window.
    window_->WaitEvents(0.5);
    return;
  }
  // Events that arrive while waiting are handled at once and belong to the next frame. While the
  // picture stands still the frames come slower, and an event (a touch) starts the next one at once.
  const bool idle = Idle();
  for (;;) {
    const auto now = FramePacer::Clock::now();
    double wait = pacer_.SecondsUntilNextFrame(now);
    if (wait <= 0 || RunDone()) break;
    window_->WaitEvents(wait);
    if (idle && FramePacer::Clock::now() < now + std::chrono::duration<double>(wait * 0.9)) break;
  }
#endif
}

bool Program::Idle() const { return window_ && idleRate_.idle(); }

bool Program::PaintWindow(bool mayKeep) {
#ifdef DT_APP_WINDOW
  if (!window_ || !painter_ || !painter_->ready()) return false;
  window_->MakeCurrent();
  return painter_->Paint(engine_->world(), window_->width(), window_->height(), mayKeep);
#else
  return false;
#endif
}

// The picture now in the current GL target goes to the screenshot file; false when it cannot.
bool Program::WriteScreenshot() {
#ifdef DT_APP_RENDER
  if (gfx::SaveScreenshotPng(options_.screenshotPath)) {
    std::printf("screenshot written to %s\n", options_.screenshotPath.c_str());
    return true;
  }
#endif
  return false;
}

bool Program::ScreenshotFailed() {
  Debug::LogError("cannot write the screenshot " + options_.screenshotPath);
  screenshotFailed_ = true;
  return false;
}

bool Program::SaveWindowScreenshot() {
  screenshotTaken_ = true;
#ifdef DT_APP_RENDER
  if (painter_ && painter_->ready() && WriteScreenshot()) return true;
#endif
  return ScreenshotFailed();
}

bool Program::SaveHeadlessScreenshot() {
  screenshotTaken_ = true;
#ifdef DT_APP_RENDER
  std::string why;
  auto context = gfx::EglOffscreenContext::Create(options_.width, options_.height, &why);
  if (!context) {
    Debug::LogError("cannot render the screenshot offscreen: " + why);
    screenshotFailed_ = true;
    return false;
  }
  WorldPainter painter;
  if (painter.Initialize(ContentDir())) {
    painter.Paint(engine_->world(), context->width(), context->height());
    if (WriteScreenshot()) return true;
  }
#endif
  return ScreenshotFailed();
}

int Program::Finish() {
  if (finished_) return screenshotFailed_ ? 1 : 0;
  finished_ = true;
  if (engine_ && !options_.screenshotPath.empty() && !screenshotTaken_) {
    // The run ended another way (window closed, the game quit): picture the world as it is.
    if (window_) {
      if (PaintWindow()) SaveWindowScreenshot();
      else Debug::LogError("cannot write the screenshot " + options_.screenshotPath + ": nothing was drawn");
    } else {
      SaveHeadlessScreenshot();
    }
  }
  if (options_.progress)
    std::printf("ran %d frames (%.1f s of game time) at %d fps\n", framesRun_, double(Time::time()),
                int(std::lround(1.0 / Application::TargetFrameInterval(60))));
  int status = screenshotFailed_ ? 1 : 0;
  if (bot_ && bot_->exitCode() != 0) status = 1;
  return status;
}

}  // namespace dt::app
