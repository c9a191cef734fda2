#pragma once
// One running game: the world and every engine system it needs, wired once. The desktop program, the
// web page, the headless program and the test harness all make one Engine and call RunFrame; only they
// know which platform backend, preference store and audio backend are plugged in.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/platform/PlatformBackend.h"
#include "engine/prefs/PrefsBackend.h"
#include "engine/scene/World.h"

namespace dt {
class PhysicsWorld;
class EventSystem;
class AudioSystem;

struct EngineOptions {
  std::optional<uint64_t> seed;             // none: the generator stays unseeded
  std::string tracePath;                    // empty: no trace
  std::unique_ptr<PrefsBackend> prefs;      // null: an in-memory store
  std::unique_ptr<PlatformBackend> platform;  // null: the headless platform
  std::unique_ptr<AudioBackend> audio;      // null: silent
  int screenWidth = 720, screenHeight = 1280;
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  World& world() { return *world_; }
  PhysicsWorld& physics() { return *physics_; }
  EventSystem& events() { return *events_; }
  AudioSystem& audio() { return *audio_; }

  void RunFrame(double realStep);
  // The real step of one frame at the frame rate the game asked for (Application.targetFrameRate),
  // 1/60 s when it asked for none.
  static double TargetStep();

 private:
  std::unique_ptr<World> world_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<EventSystem> events_;
  std::unique_ptr<AudioSystem> audio_;
};
}  // namespace dt
