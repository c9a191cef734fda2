/*
 * Drives an engine frame by frame with scripted input. Boot creates the engine on the in-memory
 * storage and registers the remembered scenes; the constructor and Restart both go through it.
 * Press, move and touch calls only change the harness's own state, which Step hands to Input
 * before each frame, so the game notices nothing until a step runs.
 */
#include "engine/harness/Harness.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace dt {

Harness::Harness(HarnessOptions options) : options_(std::move(options)) {
  // Kept in the options so that a later Boot finds the same saved state.
  if (!options_.storage) options_.storage = std::make_shared<MemoryPrefsBackend::Storage>();
  Boot();
}

Harness::~Harness() = default;

void Harness::Boot() {
  EngineOptions eo;
  eo.seed = options_.seed;
  eo.tracePath = options_.tracePath;
  eo.prefs = std::make_unique<MemoryPrefsBackend>(options_.storage);
  auto platform = std::make_unique<HeadlessPlatform>();
  // The raw pointer is taken before ownership moves on; each Boot replaces it along with the
  // engine.
  platform_ = platform.get();
  eo.platform = std::move(platform);
  eo.screenWidth = options_.width;
  eo.screenHeight = options_.height;
  engine_.reset();  // the old run ends before the new one starts: statics are shared
  engine_ = std::make_unique<Engine>(std::move(eo));
  for (auto& [name, builder] : scenes_) engine_->world().RegisterScene(name, builder);
  // A finger or button held before a restart is not down in the new run; the mouse position
  // carries over.
  touches_.clear();
  mouseHeld_ = false;
}

void Harness::Restart() { Boot(); }

void Harness::RegisterScene(const std::string& name, World::SceneBuilder builder) {
  // The list takes its copy first, because the next line moves builder away.
  scenes_.emplace_back(name, builder);
  engine_->world().RegisterScene(name, std::move(builder));
}

void Harness::LoadScene(const std::string& name) { engine_->world().LoadSceneNow(name); }

void Harness::PushTouches() { Input::SetTouches(touches_); }

void Harness::Step(int frames) {
  for (int i = 0; i < frames; ++i) {
    Input::SetMouse(mouse_, mouseHeld_);
    PushTouches();
    engine_->RunFrame(options_.step);
    // Mirror what the frame did to the touch list: ended touches are gone, the rest stand still.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) { return t.phase == TouchPhase::Ended; }),
                   touches_.end());
    for (auto& t : touches_) t.phase = TouchPhase::Stationary;
  }
}

int Harness::StepSeconds(double seconds) {
  // The small allowance absorbs rounding: 2 s at 1/30 s is 60 frames, even if the quotient lands a
  // hair above 60.
  int frames = int(std::ceil(seconds / options_.step - 1e-9));
  if (frames < 0) frames = 0;
  Step(frames);
  return frames;
}

bool Harness::StepUntil(const std::function<bool()>& done, double maxSeconds) {
  double elapsed = 0;
  // A limit of 0 still runs one frame before giving up.
  while (elapsed < maxSeconds + 1e-9) {
    Step();
    elapsed += options_.step;
    if (done()) return true;
  }
  return false;
}

void Harness::PressAt(Vector2 screen) {
  mouse_ = screen;
  mouseHeld_ = true;
}
void Harness::MoveTo(Vector2 screen) { mouse_ = screen; }
void Harness::Release() { mouseHeld_ = false; }

void Harness::TouchDown(int finger, Vector2 screen) {
  touches_.push_back(Touch{finger, screen, TouchPhase::Began});
}
void Harness::TouchMove(int finger, Vector2 screen) {
  for (auto& t : touches_)
    if (t.fingerId == finger) {
      t.position = screen;
      t.phase = TouchPhase::Moved;
    }
}
// The touch stays listed as Ended so that the next frame sees it lift; Step removes it afterwards.
void Harness::TouchUp(int finger) {
  for (auto& t : touches_)
    if (t.fingerId == finger) t.phase = TouchPhase::Ended;
}

Vector2 Harness::CenterOf(const GameObject& widget) {
  auto* rt = widget.GetComponent<RectTransform>();
  if (!rt) {
    Debug::LogError("Harness: '" + widget.name + "' has no RectTransform to tap");
    return {-1, -1};
  }
  return rt->ScreenRect().center();
}

void Harness::TapAt(Vector2 screen) {
  PressAt(screen);
  // Without a step between press and release, no frame would see the button held.
  Step();
  Release();
  Step();
}

void Harness::Tap(const GameObject& widget) { TapAt(CenterOf(widget)); }

void Harness::HoldAt(Vector2 screen, double seconds) {
  PressAt(screen);
  StepSeconds(seconds);
  Release();
  Step();
}

std::string Harness::TextOf(const GameObject& object) {
  if (auto* t = object.GetComponentInChildren<Text>(true)) return t->text;
  return "";
}

int Harness::PrefInt(const std::string& key, int fallback) const { return PlayerPrefs::GetInt(key, fallback); }
float Harness::PrefFloat(const std::string& key, float fallback) const { return PlayerPrefs::GetFloat(key, fallback); }
std::string Harness::PrefString(const std::string& key, const std::string& fallback) const {
  return PlayerPrefs::GetString(key, fallback);
}
bool Harness::HasPref(const std::string& key) const { return PlayerPrefs::HasKey(key); }
int Harness::SaveCount() const { return PlayerPrefs::SaveCount(); }
}  // namespace dt
