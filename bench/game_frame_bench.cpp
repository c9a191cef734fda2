// One 720x1280 frame of the real game while driving, on the offscreen EGL context: the scene
// "Game" as a returning player builds it (town, traffic, route dots, vehicle, HUD, the banner), a
// few seconds into a level with the finger on the pad. The time is the painter's whole frame with
// glFinish, so it is what the (software) GPU needs; the game's own frame step is measured apart.
//   BM_GameDrivingPaint  painting the frame
//   BM_GameDrivingStep   one game frame of simulation (no painting), for comparison
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/WorldPainter.h"
#include "bench/ReturningPlayer.h"
#include "engine/harness/Harness.h"
#include "engine/platform/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/EglOffscreenContext.h"
#include "engine/render/Gl.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
#include "game/scene/GameScene.h"

namespace {
using namespace dt;

constexpr int kWidth = 720, kHeight = 1280;

std::string ContentDir() {
  if (const char* env = std::getenv("DT_CONTENT_DIR")) return env;
  return DT_BENCH_CONTENT_DIR;
}

struct Game {
  std::unique_ptr<gfx::EglOffscreenContext> gl;
  std::unique_ptr<Harness> h;
  app::WorldPainter painter;
  std::string error;

  Game() {
    setenv("DT_CONTENT_DIR", ContentDir().c_str(), 0);
    gl = gfx::EglOffscreenContext::Create(kWidth, kHeight, &error);
    if (!gl) return;
    if (!painter.Initialize(ContentDir())) {
      error = "the painter did not start";
      return;
    }
    h = bench::BootGame(kWidth, kHeight);
    // A returning player on level 4 with the cab: no first-run panels, a delivery level.
    bench::SeedReturningPlayer(3);
    h->Step();
    h->StepSeconds(2);
    GameManger* gm = GameManger::instance;
    if (!gm) {
      error = "the scene did not start";
      return;
    }
    gm->Play();
    h->StepSeconds(1.2);
    if (gm->touchpad) h->PressAt(Harness::CenterOf(gm->touchpad->gameObject()));
    h->StepSeconds(4);
    if (gm->gameStatus != GameStaus::Gameplay) error = "the level did not start driving";
  }
};

Game& Shared() {
  static Game* game = new Game();
  return *game;
}

void BM_GameDrivingPaint(benchmark::State& state) {
  Game& g = Shared();
  if (!g.error.empty()) {
    state.SkipWithError(g.error.c_str());
    return;
  }
  g.painter.Paint(g.h->world(), kWidth, kHeight);  // warm-up: glyph bakes, buffer growth
  glFinish();
  for (auto _ : state) {
    g.painter.Paint(g.h->world(), kWidth, kHeight);
    glFinish();
  }
}

void BM_GameDrivingStep(benchmark::State& state) {
  Game& g = Shared();
  if (!g.error.empty()) {
    state.SkipWithError(g.error.c_str());
    return;
  }
  for (auto _ : state) g.h->Step();
}

BENCHMARK(BM_GameDrivingPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameDrivingStep)->Unit(benchmark::kMicrosecond);
}  // namespace
