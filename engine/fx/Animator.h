#pragma once
// A state machine of timed states that the renderer (or a state's own motion) turns into movement.
//
// A builder declares the states (name, length in seconds, loop) and bool-driven transitions; the game
// sets parameters and plays states. Time advances in Update by speed * (scaled or real) frame time;
// a negative speed plays backwards. Re-enabling the animator restarts its default state: from the
// start when speed >= 0, from the end when it is negative, so "disable, set speed, enable" replays a
// state forwards or backwards. Parameters survive disable and enable. There is one layer, layer 0.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"

namespace dt {

struct AnimatorStateInfo {
  std::string name;          // empty when the animator has no states
  float length = 0;          // seconds for one pass at speed 1
  float normalizedTime = 0;  // 0..1 over one pass; counts on past 1 (and below 0) for looping states
  bool loop = false;
  bool IsName(std::string_view n) const { return name == n; }
};

class Animator : public Component {
 public:
  enum class UpdateMode {
    Normal,        // scaled time: stands still at time scale 0
    UnscaledTime,  // real time: screens shown while the game is frozen still animate
  };
  // Poses the object for a state at a normalized time in 0..1 (optional; set by the builder).
  using Motion = std::function<void(GameObject&, float normalizedTime)>;

  float speed = 1;
  UpdateMode updateMode = UpdateMode::Normal;

  // Builder side. The first state added is the default unless SetDefaultState says otherwise.
  void AddState(std::string name, float length, bool loop = false, Motion motion = {});
  void SetDefaultState(std::string_view name);
  // When `parameter` reads `value` while in `from` ("" = any other state), go to `to` from its start.
  void AddTransition(std::string from, std::string to, std::string parameter, bool value = true);
  // When the non-looping `from` has played to its end, go on to `to`.
  void AddExitTransition(std::string from, std::string to);
  bool HasState(std::string_view name) const;

  // Parameters need no declaration; unknown ones read false / 0.
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;

  // Starts a state at a normalized time. An unknown name or a layer other than 0 or -1 is logged
  // and ignored.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0);
  // The current state of layer 0 (other layers are logged and answered with layer 0).
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;

  void OnEnable() override;
  void Update() override;

 private:
  struct State {
    std::string name;
    float length = 0;
    bool loop = false;
    Motion motion;
  };
  struct Transition {
    std::string from, to, parameter;  // empty parameter: exit transition
    bool value = true;
  };
  const State* Find(std::string_view name) const;
  void Enter(int state, float normalizedTime);
  void ApplyMotion();

  std::vector<State> states_;
  std::vector<Transition> transitions_;
  std::map<std::string, bool, std::less<>> bools_;
  std::map<std::string, float, std::less<>> floats_;
  int default_ = 0;
  int current_ = -1;
  float normalizedTime_ = 0;
};

}  // namespace dt
