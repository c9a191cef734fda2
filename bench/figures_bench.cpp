// The in-process figures of the speed table, one JSON object per line on stdout (bench/table.mjs
// reads them and prints the table):
//   next_level_ms       a level won and the win screen's next button pressed: from the start of the
//                       frame that carries out the scene load to the first frame of the new level
//                       painted offscreen at 720x1280 and finished (glFinish); next_level_headless_ms
//                       without the paint
//   step_us             one game frame (no painting) on the densest level while driving
//   step_growth         the same with two more levels switched on beside it: time ratio and object ratio
//   driving_frame_ms    painting one 720x1280 frame of the same level driven after taking an order
//                       (the table sets LP_NUM_THREADS=2)
// Times are medians of repeated samples; the machine is shared, so the table compares ratios.
// Run: build/release/bench/bench_figures
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/WorldPainter.h"
#include "bench/ReturningPlayer.h"
#include "engine/harness/Harness.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/EglOffscreenContext.h"
#include "engine/render/Gl.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "game/ads/AdsHandler.h"
#include "game/economy/VehicleGates.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
#include "game/orders/OrderButton.h"
#include "game/orders/OrderMassageHandler.h"
#include "game/scene/GameScene.h"

namespace {
using namespace dt;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 720, kHeight = 1280;
constexpr int kDensestLevel = 12;  // 0-based: level 13

std::string ContentDir() {
  if (const char* env = std::getenv("DT_CONTENT_DIR")) return env;
  return DT_BENCH_CONTENT_DIR;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void CountActive(const Transform& t, int& n) {
  if (!t.gameObject().activeInHierarchy()) return;
  ++n;
  for (const Transform* c : t.children()) CountActive(*c, n);
}

int ActiveObjects(World& w) {
  int n = 0;
  for (GameObject* g : w.RootGameObjects()) CountActive(g->transform(), n);
  return n;
}

struct Game {
  std::unique_ptr<Harness> h;
  std::string error;

  explicit Game(int level) {
    h = bench::BootGame(kWidth, kHeight);
    bench::SeedReturningPlayer(level);
    h->Step();
    // Built again on the saved state above, as after a win.
    h->world().LoadSceneNow("Game");
    h->Step();
    h->StepSeconds(1);
  }

  bool Drive() {
    GameManger* gm = GameManger::instance;
    if (!gm) return Fail("the scene did not start");
    gm->Play();
    h->StepSeconds(1.2);
    if (gm->touchpad) h->PressAt(Harness::CenterOf(gm->touchpad->gameObject()));
    h->StepSeconds(3);
    if (gm->gameStatus != GameStaus::Gameplay) return Fail("the level did not start driving");
    return true;
  }

  // What a player (and the bot) does once the board is up: tap ACCEPT on the first free order,
  // then keep the finger on the pad.
  bool AcceptOrder() {
    GameManger* gm = GameManger::instance;
    const OrderButton* card = FreeCard();
    if (!card) return Fail("no free order on the board");
    h->Release();
    h->Step();
    h->Tap(*card->normalAcceptBtn);
    h->StepSeconds(1);
    if (FreeCard()) return Fail("the board is still up after accepting an order");
    if (gm->touchpad) h->PressAt(Harness::CenterOf(gm->touchpad->gameObject()));
    h->StepSeconds(3);
    if (gm->gameStatus != GameStaus::Gameplay) return Fail("the level stopped driving after the order");
    return true;
  }

  // The first order card with a free accept button on the board, as the bot finds it.
  static const OrderButton* FreeCard() {
    const OrderMassageHandler* board = OrderMassageHandler::instance;
    if (!board) return nullptr;
    const OrderButton* card = nullptr;
    for (const auto& copy : board->instantiatedOrder)
      if (const GameObject* go = copy.Get(); go && go->activeInHierarchy())
        for (const OrderButton* c : go->GetComponents<OrderButton>())
          if (c->normalAcceptBtn && c->normalAcceptBtn->activeInHierarchy() && (!card || c->btnID < card->btnID))
            card = c;
    return card;
  }

  bool Fail(const char* why) {
    error = why;
    return false;
  }

  // Median time of one frame step over `frames` frames, sampled in blocks.
  double StepSeconds(int blocks, int frames) {
    std::vector<double> samples;
    for (int b = 0; b < blocks; ++b) {
      auto t0 = Clock::now();
      h->Step(frames);
      samples.push_back(Seconds(t0, Clock::now()) / frames);
    }
    return Median(samples);
  }
};

// The game logs on stdout; the figures go to their own file.
FILE* g_out = stdout;

void Emit(const char* name, double value, const char* extra = "") {
  std::fprintf(g_out, "{\"figure\":\"%s\",\"value\":%.6g%s}\n", name, value, extra);
  std::fflush(g_out);
}

void EmitError(const char* name, const std::string& why) {
  std::fprintf(g_out, "{\"figure\":\"%s\",\"error\":\"%s\"}\n", name, why.c_str());
  std::fflush(g_out);
}

// With DT_BENCH_PICTURES=<dir>, the last painted frame of a figure goes to <dir>/<name>.png, to see
// what was measured and to compare pictures before and after a change to the renderer.
void SavePicture(const char* name) {
  const char* dir = std::getenv("DT_BENCH_PICTURES");
  if (!dir || !*dir) return;
  gfx::WritePngRgba(std::string(dir) + "/" + name + ".png", kWidth, kHeight,
                    gfx::ReadPixelsRgba(0, 0, kWidth, kHeight));
}

void CountAll(const Transform& t, int& n) {
  ++n;
  for (const Transform* c : t.children()) CountAll(*c, n);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && !(g_out = std::fopen(argv[1], "w"))) {
    std::fprintf(stderr, "bench_figures: cannot write %s\n", argv[1]);
    return 1;
  }
  setenv("DT_CONTENT_DIR", ContentDir().c_str(), 0);
  std::string why;
  auto gl = gfx::EglOffscreenContext::Create(kWidth, kHeight, &why);
  app::WorldPainter painter;
  bool canPaint = gl && painter.Initialize(ContentDir());
  if (!canPaint) std::fprintf(stderr, "bench_figures: no offscreen painting (%s)\n", why.c_str());

  // --- the densest level: the step and its growth
  {
    Game g(kDensestLevel);
    if (!g.Drive()) {
      EmitError("step_us", g.error);
    } else {
      World& w = g.h->world();
      int objects = ActiveObjects(w);
      int colliders = int(w.FindObjectsOfType<Collider>().size());
      double step = g.StepSeconds(9, 30);
      char extra[96];
      std::snprintf(extra, sizeof extra, ",\"objects\":%d,\"colliders\":%d", objects, colliders);
      Emit("step_us", step * 1e6, extra);

      // Two more levels switched on beside the one driven: about three times the active objects.
      GameManger* gm = GameManger::instance;
      // The two largest of the others; the game builds only the level it plays, so they are built
      // here (hidden) and the rest go again.
      std::vector<std::pair<int, GameObject*>> others;
      for (size_t i = 0; i < gm->levels.size(); ++i) {
        GameObject* level = int(i) == kDensestLevel ? nullptr : gm->levels.Build(i);
        if (!level) continue;
        int n = 0;
        CountAll(level->transform(), n);
        others.emplace_back(n, level);
      }
      std::sort(others.begin(), others.end(), [](auto& a, auto& b) { return a.first > b.first; });
      for (size_t i = 2; i < others.size(); ++i) w.Destroy(others[i].second);
      others.resize(std::min<size_t>(others.size(), 2));
      // Blocks alternate between one level and three, so both see the same load on this shared
      // machine; the figure is the median of the paired ratios.
      auto setOthers = [&](bool on) {
        for (size_t i = 0; i < others.size() && i < 2; ++i) others[i].second->SetActive(on);
        g.h->Step(3);
      };
      std::vector<double> ratios;
      int bigObjects = 0, bigColliders = 0;
      for (int b = 0; b < 9; ++b) {
        setOthers(false);
        double one = g.StepSeconds(1, 30);
        setOthers(true);
        bigObjects = ActiveObjects(w);
        bigColliders = int(w.FindObjectsOfType<Collider>().size());
        double three = g.StepSeconds(1, 30);
        ratios.push_back(three / one);
      }
      double growth = Median(ratios);
      std::snprintf(extra, sizeof extra, ",\"objects\":%d,\"colliders\":%d,\"objectRatio\":%.4g", bigObjects,
                    bigColliders, double(bigObjects) / objects);
      Emit("step_growth", growth, extra);
    }
  }

  // --- the densest level: the driving frame, on its own game so that the step figures above keep
  // their state. A player takes an order from the board before driving, and the board goes; the
  // frame painted is the road with the driving controls over it, as a player sees it.
  if (canPaint) {
    Game g(kDensestLevel);
    if (!g.Drive() || !g.AcceptOrder()) {
      EmitError("driving_frame_ms", g.error);
    } else {
      World& w = g.h->world();
      std::vector<double> paints;
      painter.Paint(w, kWidth, kHeight);  // warm-up: glyph bakes, buffer growth
      glFinish();
      for (int i = 0; i < 15; ++i) {
        g.h->Step();
        auto t0 = Clock::now();
        painter.Paint(w, kWidth, kHeight);
        glFinish();
        paints.push_back(Seconds(t0, Clock::now()));
      }
      Emit("driving_frame_ms", Median(paints) * 1e3);
      SavePicture("driving");
    }
  }

  // --- next level ready: a level driven and won, the win screen up for its seconds, its next button
  // pressed; from the start of the frame that carries out the load to the new level's first frame
  // painted. Each sample is a level not shown before in this process, as after a real win.
  {
    Game g(3);
    // No interstitial: one would cover the win screen's button on the next win until closed.
    if (AdsHandler::Instance) AdsHandler::Instance->pacing.rules.firstInterstitialAfterWins = 1 << 30;
    std::vector<double> withPaint, headless, clickFrame;
    std::string error;
    auto paint = [&] {
      if (!canPaint) return;
      painter.Paint(g.h->world(), kWidth, kHeight);
      glFinish();
    };
    for (int i = 0; i < 7 && error.empty(); ++i) {
      if (!g.Drive()) {
        error = g.error;
        break;
      }
      GameManger* gm = GameManger::instance;
      // Early in a day and between two vehicle gifts (the gift truck owned, the bar far from full):
      // the win screen stays up and leads to a delivery level like this one.
      PlayerPrefs::SetInt(SavedKeys::DayInnerLevel, 0);
      PlayerPrefs::SetFloat(SavedKeys::DisplayCarProgress, 0);
      if (int truck = vehicle_gates::GiftTruck(gm->vehicleModels); truck >= 0)
        PlayerPrefs::SetInt(SavedKeys::UnlockCar(truck), 1);
      const int won = PlayerPrefs::GetInt(SavedKeys::CompleteLevel);
      g.h->Release();
      gm->StartCoroutine(gm->LevelWin(true, 3));  // what the last drop-off starts
      // The win screen until its button shows; the window paints every frame, here one in 30.
      int frame = 0;
      const bool shown = g.h->StepUntil(
          [&] {
            if (++frame % 30 == 0) paint();
            return !gm->noThanksButton.empty() && gm->noThanksButton[0] &&
                   gm->noThanksButton[0]->activeInHierarchy();
          },
          15);
      if (!shown || PlayerPrefs::GetInt(SavedKeys::FuelLevel) != 0 ||
          PlayerPrefs::GetInt(SavedKeys::CompleteLevel) == won) {
        error = "the win screen did not offer a next delivery level";
        break;
      }
      // Repaired between levels, as a player does before the wear stops the vehicle.
      PlayerPrefs::SetInt(SavedKeys::VehicleHealth(PlayerPrefs::GetInt(SavedKeys::PlayerCar)), gm->maxHealth);
      paint();
      g.h->PressAt(Harness::CenterOf(*gm->noThanksButton[0]));
      g.h->Step();
      paint();
      const int loads = g.h->world().sceneLoadCount();
      // The release clicks: the button asks for the load, which the next frame carries out.
      auto c0 = Clock::now();
      g.h->Release();
      g.h->Step();
      paint();
      auto t0 = Clock::now();
      g.h->Step();
      auto t1 = Clock::now();
      paint();
      auto t2 = Clock::now();
      if (canPaint) SavePicture(("next_level_" + std::to_string(i + 1)).c_str());
      if (g.h->world().sceneLoadCount() != loads + 1) {
        error = "the next button did not load the scene in the frame after its click";
        break;
      }
      clickFrame.push_back(Seconds(c0, t0));
      headless.push_back(Seconds(t0, t1));
      withPaint.push_back(Seconds(t0, t2));
      g.h->StepSeconds(1);
    }
    if (!error.empty()) {
      EmitError("next_level_ms", error);
    } else {
      Emit("next_level_headless_ms", Median(headless) * 1e3);
      char extra[64];
      std::snprintf(extra, sizeof extra, ",\"clickFrameMs\":%.4g", Median(clickFrame) * 1e3);
      if (canPaint) Emit("next_level_ms", Median(withPaint) * 1e3, extra);
    }
  }
  return 0;
}
