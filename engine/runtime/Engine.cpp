#include "engine/runtime/Engine.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlatformBackend.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsBackend.h"
#include "engine/tasks/DeferredTasks.h"
#include "engine/ui/EventSystem.h"

namespace dt {

Engine::Engine(EngineOptions options) {
  // Statics that belong to one run start fresh: the clock, input, deferred tasks, the app facade.
  Time::Reset();
  Input::Reset();
  DeferredTasks::Clear();
  Application::Reset();
  Debug::SetLogEnabled(true);
  AudioListener::SetVolume(1);
  Screen::SetSize(options.screenWidth, options.screenHeight);
  if (options.seed) Random::InitState(*options.seed);
  if (!options.tracePath.empty()) Trace::Open(options.tracePath);
  if (options.platform)
    Platform::Install(std::move(options.platform));
  else
    Platform::Install(std::make_unique<HeadlessPlatform>());
  PlayerPrefs::Open(options.prefs ? std::move(options.prefs) : std::make_unique<MemoryPrefsBackend>());

  world_ = std::make_unique<World>();
  events_ = std::make_unique<EventSystem>(*world_);
  physics_ = std::make_unique<PhysicsWorld>(*world_);
  audio_ = std::make_unique<AudioSystem>(std::move(options.audio));
  world_->AddSystem(audio_.get());
}

Engine::~Engine() {
  // Objects go first, while the systems they talk to still exist; the systems unhook from the world
  // before the world itself goes.
  world_->DestroyAllObjects();
  world_->RemoveSystem(audio_.get());
  audio_.reset();
  physics_.reset();
  events_.reset();
  world_.reset();
  PlayerPrefs::Close();
  DeferredTasks::Clear();
  Trace::Close();
}

void Engine::RunFrame(double realStep) { world_->RunFrame(realStep); }

double Engine::TargetStep() { return Application::TargetFrameInterval(60); }
}  // namespace dt
