#pragma once
// The headless test driver: one fresh engine per Harness, a fixed real step per frame, scripted
// pointer input, and easy reads of labels and saved keys. Link it with one CMake line:
//   target_link_libraries(my_test PRIVATE engine_harness)
//
// Example:
//   dt::Harness h;                                  // in-memory saved state, headless platform, seed 1
//   h.world().RegisterScene("Game", BuildGameScene);
//   h.LoadScene("Game");                            // built now; Start runs in the next frame
//   h.Step();                                       // one frame of 1/30 s
//   h.Tap(*playButton);                             // press on its centre for a frame, release
//   h.HoldAt(h.CenterOf(*touchpad), 2.0);           // finger down for two seconds, then up
//   EXPECT_EQ(h.PrefInt("coin"), 10);
//   h.Restart();                                    // a new run on the same saved state
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/prefs/PrefsBackend.h"
#include "engine/runtime/Engine.h"

namespace dt {
class HeadlessPlatform;

struct HarnessOptions {
  double step = 1.0 / 30;  // real seconds per frame
  uint64_t seed = 1;
  int width = 720, height = 1280;
  std::string tracePath;
  // The saved state; a new one when empty. Share it between harnesses to model a restart.
  std::shared_ptr<MemoryPrefsBackend::Storage> storage;
};

class Harness {
 public:
  explicit Harness(HarnessOptions options = {});
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  Engine& engine() { return *engine_; }
  World& world() { return engine_->world(); }
  HeadlessPlatform& platform() { return *platform_; }
  const std::shared_ptr<MemoryPrefsBackend::Storage>& storage() const { return options_.storage; }

  // Scenes registered here are registered again after Restart().
  void RegisterScene(const std::string& name, World::SceneBuilder builder);
  void LoadScene(const std::string& name);

  void Step(int frames = 1);
  // Steps whole frames until at least `seconds` of real time have passed; returns the frames run.
  int StepSeconds(double seconds);
  // Steps until `done()` holds (checked after each frame) or `maxSeconds` pass; true when it held.
  bool StepUntil(const std::function<bool()>& done, double maxSeconds);
  double step() const { return options_.step; }
  void SetStep(double seconds) { options_.step = seconds; }

  // Mouse button 0 (what the desktop uses as the first touch).
  void PressAt(Vector2 screen);
  void MoveTo(Vector2 screen);
  void Release();
  // Touches by finger id; the first finger down is the first touch.
  void TouchDown(int finger, Vector2 screen);
  void TouchMove(int finger, Vector2 screen);
  void TouchUp(int finger);

  // Centre of a widget's rect in screen pixels (its RectTransform); (-1, -1) and a logged error without.
  static Vector2 CenterOf(const GameObject& widget);
  void Tap(const GameObject& widget);     // press one frame, release one frame
  void TapAt(Vector2 screen);
  void HoldAt(Vector2 screen, double seconds);  // press, step `seconds`, release (one more frame)
  void Hold(const GameObject& widget, double seconds) { HoldAt(CenterOf(widget), seconds); }

  // The text of the first Text on the object or below it; empty when none.
  static std::string TextOf(const GameObject& object);
  int PrefInt(const std::string& key, int fallback = 0) const;
  float PrefFloat(const std::string& key, float fallback = 0) const;
  std::string PrefString(const std::string& key, const std::string& fallback = "") const;
  bool HasPref(const std::string& key) const;
  int SaveCount() const;  // flushes of the store in this run

  // Ends this run (the store is closed, which flushes it as the platform does on quit) and starts a
  // new engine on the same saved state, with the scenes registered again. Engine state starts over;
  // the game's own statics live on in this process, so a test that models a new process resets them.
  void Restart();

 private:
  void Boot();
  void PushTouches();

  HarnessOptions options_;
  std::unique_ptr<Engine> engine_;
  HeadlessPlatform* platform_ = nullptr;  // owned by the engine's platform slot
  std::vector<std::pair<std::string, World::SceneBuilder>> scenes_;
  std::vector<Touch> touches_;
  bool mouseHeld_ = false;
  Vector2 mouse_{0, 0};
};
}  // namespace dt
