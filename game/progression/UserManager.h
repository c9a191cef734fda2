#pragma once
// The player's name: asked for on first use, then shown in every name label. One per scene,
// reached through `instance`; it must sit on an object that stays active, since the result label's
// timed hide runs on it. The name is stored as typed and escaped only where a label shows it.
#include "engine/scene/Component.h"
#include "engine/scene/SceneInstance.h"
#include "engine/tasks/Routine.h"

class UserManager : public dt::Component {
 public:
  static inline dt::SceneInstance<UserManager> instance;

  void Awake() override { instance.Claim(this); }
  void Start() override { UserLoad(); }

  // A returning player sees the name; a new one gets the name panel.
  void UserLoad();
  // Every name label shows the stored name (escaped, so markup in a name shows as typed); the name
  // panel closes.
  void UpdateUI();
  // The panel's confirm control. Only an empty field is refused; anything else is kept as typed.
  void RegisterName();

 private:
  // The result label for two seconds of real time.
  dt::Routine Deactivate();
};
