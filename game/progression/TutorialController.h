#pragma once
// The first-level guidance. One per scene.
// TODO: filled in with the tutorial.
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tasks/Routine.h"

class TutorialController : public dt::Component {
 public:
  static inline TutorialController* instance = nullptr;

  dt::Handle<dt::GameObject> objectiveBox;

  void Awake() override {
    if (!instance) instance = this;
  }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }

  // TODO: filled in with the tutorial (ends at once).
  dt::Routine GuidController(int CaseNo, float _time, bool flag) { co_return; }
};
