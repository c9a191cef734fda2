/*
 * Runs one current state at a time, tracked as an index into states_ and a normalized time. Play,
 * OnEnable and the builder calls all change state through Enter, which poses the object at once.
 * Each Update either takes the first matching bool transition, or advances time, applies the
 * motion and then looks for an exit transition. Float parameters are only stored for callers; no
 * transition reads them.
 */
#include "engine/fx/Animator.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"

namespace dt {

void Animator::AddState(std::string name, float length, bool loop, Motion motion) {
  if (Find(name)) {
    Debug::LogWarning(Format("Animator '{0}': state '{1}' declared twice; the first is kept", gameObject().name, name));
    return;
  }
  // Written as a negation so that NaN is caught as well as negative lengths.
  if (!(length >= 0) || !std::isfinite(length)) {
    Debug::LogWarning(Format("Animator '{0}': state '{1}' has length {2}; using 0", gameObject().name, name, length));
    length = 0;
  }
  states_.push_back({std::move(name), length, loop, std::move(motion)});
  // An animator already running without states picks up its first one.
  if (current_ < 0 && isActiveAndEnabled()) Enter(default_, speed < 0 ? 1.0f : 0.0f);
}

void Animator::SetDefaultState(std::string_view name) {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) {
      // Builders call this after adding states, when the first state may already have been entered.
      bool enterNow = isActiveAndEnabled() && current_ == default_;
      default_ = int(i);
      if (enterNow) Enter(default_, speed < 0 ? 1.0f : 0.0f);
      return;
    }
  Debug::LogWarning(Format("Animator '{0}': no state '{1}' to make the default", gameObject().name, name));
}

void Animator::AddTransition(std::string from, std::string to, std::string parameter, bool value) {
  // An empty parameter is what marks an exit transition, so it cannot be accepted here.
  if (parameter.empty()) {
    Debug::LogWarning(Format("Animator '{0}': transition to '{1}' without a parameter ignored", gameObject().name, to));
    return;
  }
  transitions_.push_back({std::move(from), std::move(to), std::move(parameter), value});
}

void Animator::AddExitTransition(std::string from, std::string to) {
  transitions_.push_back({std::move(from), std::move(to), std::string(), true});
}

bool Animator::HasState(std::string_view name) const { return Find(name) != nullptr; }

const Animator::State* Animator::Find(std::string_view name) const {
  for (const State& s : states_)
    if (s.name == name) return &s;
  return nullptr;
}

// The map's transparent comparison looks up the view directly; a string is built only for a new
// name.
void Animator::SetBool(std::string_view name, bool value) {
  auto it = bools_.find(name);
  if (it == bools_.end()) bools_.emplace(std::string(name), value);
  else it->second = value;
}

bool Animator::GetBool(std::string_view name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void Animator::SetFloat(std::string_view name, float value) {
  auto it = floats_.find(name);
  if (it == floats_.end()) floats_.emplace(std::string(name), value);
  else it->second = value;
}

float Animator::GetFloat(std::string_view name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  // Both -1 and 0 mean the single layer. Playing the state that is already current restarts it.
  if (layer != -1 && layer != 0) {
    Debug::LogWarning(Format("Animator '{0}': layer {1} does not exist", gameObject().name, layer));
    return;
  }
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == stateName) {
      Enter(int(i), std::isfinite(normalizedTime) ? normalizedTime : 0.0f);
      return;
    }
  Debug::LogWarning(Format("Animator '{0}': no state '{1}' to play", gameObject().name, stateName));
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  // Unlike Play, this logs -1 as well.
  if (layer != 0) Debug::LogWarning(Format("Animator '{0}': layer {1} does not exist, reading layer 0", gameObject().name, layer));
  AnimatorStateInfo info;
  if (current_ < 0 || current_ >= int(states_.size())) return info;
  const State& s = states_[size_t(current_)];
  info.name = s.name;
  info.length = s.length;
  info.loop = s.loop;
  info.normalizedTime = normalizedTime_;
  return info;
}

void Animator::Enter(int state, float normalizedTime) {
  if (state < 0 || state >= int(states_.size())) return;
  current_ = state;
  // Looping states keep whole passes in the stored time; others stay in 0..1.
  normalizedTime_ = states_[size_t(state)].loop ? normalizedTime : math::Clamp01(normalizedTime);
  ApplyMotion();
}

void Animator::ApplyMotion() {
  // Callers make sure current_ is a valid index. The reference points into states_, so a motion
  // must not add states while it runs.
  const State& s = states_[size_t(current_)];
  if (!s.motion) return;
  float t = normalizedTime_;
  // Keeps only the position within the pass: 2.25 becomes 0.25, and -0.25 becomes 0.75 when
  // playing backwards.
  if (s.loop) t -= std::floor(t);
  s.motion(gameObject(), t);
}

void Animator::OnEnable() {
  // With no states yet, current_ stays -1, which lets the first AddState enter the default later.
  if (!states_.empty()) Enter(default_, speed < 0 ? 1.0f : 0.0f);
}

void Animator::Update() {
  if (current_ < 0 || current_ >= int(states_.size())) return;
  // Bool transitions first: a state entered this frame starts from its beginning.
  const std::string& here = states_[size_t(current_)].name;
  for (const Transition& t : transitions_) {
    // Skipping the current state as a target keeps a parameter that stays set from restarting it
    // every frame.
    if (t.parameter.empty() || t.to == here) continue;
    if (!t.from.empty() && t.from != here) continue;
    if (GetBool(t.parameter) != t.value) continue;
    Play(t.to, 0, speed < 0 ? 1.0f : 0.0f);
    // Declaration order decides between several matches. The new state's time first advances in
    // the next Update.
    return;
  }

  const State& s = states_[size_t(current_)];
  const float dt = updateMode == UpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  // Also keeps the division below from dividing by zero.
  if (s.length <= 0) {
    normalizedTime_ = speed >= 0 ? 1.0f : 0.0f;  // an instant state is over as soon as it runs
  } else {
    // At speed -1 and length 0.5, a 0.1 s frame takes the time from 1 to 0.8.
    normalizedTime_ += speed * dt / s.length;
    if (!s.loop) normalizedTime_ = math::Clamp01(normalizedTime_);
  }
  ApplyMotion();

  // The end depends on direction: 1 forwards, 0 backwards. Speed 0 counts as forwards. Without an
  // exit transition the state holds its last pose.
  const bool atEnd = !s.loop && (speed >= 0 ? normalizedTime_ >= 1 : normalizedTime_ <= 0);
  if (atEnd)
    for (const Transition& t : transitions_)
      if (t.parameter.empty() && t.from == s.name) {
        Play(t.to, 0, speed < 0 ? 1.0f : 0.0f);
        break;
      }
}

}  // namespace dt
