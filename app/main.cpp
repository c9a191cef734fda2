// The `game` program. Desktop window (when built with one) or headless: the same game either way.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Options.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/prefs/SaveLocation.h"
#include "engine/runtime/Engine.h"
#ifdef DT_HAVE_GAME
#include "game/scene/GameScene.h"
#endif

namespace {
using namespace dt;

void RegisterScenes(World& world) {
#ifdef DT_HAVE_GAME
  RegisterGameScenes(world);
#else
  world.RegisterScene("Game", [](World&) { Debug::LogWarning("this build has no game scene"); });
#endif
}

int RunHeadless(const app::Options& o) {
  EngineOptions eo;
  eo.seed = o.seed;
  eo.tracePath = o.tracePath;
  eo.prefs = SaveLocation::MakeBackend(o.saveDir);
  eo.screenWidth = o.width;
  eo.screenHeight = o.height;
  Engine engine(std::move(eo));
  RegisterScenes(engine.world());
  engine.world().LoadSceneNow("Game");
  // Without a frame count or a bot the run would never end: twenty seconds of game time then.
  int frames = o.frames >= 0 ? o.frames : 600;
  for (int i = 0; i < frames && !Application::quitRequested(); ++i) engine.RunFrame(Engine::TargetStep());
  if (o.progress) std::printf("ran %d frames (%.1f s of game time)\n", int(Time::frameCount()), Time::realtimeSinceStartup());
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = app::ParseOptions(args, error);
  if (!options) {
    if (!error.empty()) std::fprintf(stderr, "game: %s\n", error.c_str());
    std::fputs(app::UsageText().c_str(), error.empty() ? stdout : stderr);
    return error.empty() ? 0 : 2;
  }
  if (options->canOpenWindow) return 1;  // this build has no window yet
  if (!options->headless) {
    std::fprintf(stderr, "game: this build has no window yet; running headless\n");
    options->headless = true;
  }
  return RunHeadless(*options);
}
