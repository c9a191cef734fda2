#pragma once
// A dot group: its direct children are the dots of one stretch, in driving order. When the group is
// first shown it hides every dot and reveals them one by one, every 0.05 s of game time, as a
// running light: the newest dot red, the ones behind it gray. Forward, the head starts on dot 0 and
// leaves it at once, so dot 0 is never shown; in reverse the head runs from the last dot to dot 0.
#include <vector>

#include "engine/core/Object.h"
#include "engine/fx/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tasks/Routine.h"

class DotActivator : public dt::Component {
 public:
  dt::MaterialRef redMaterial;   // copied from GameManger at start
  dt::MaterialRef grayMaterial;  // copied from GameManger at start
  std::vector<dt::Handle<dt::GameObject>> dots;  // the children, in child order
  int currentIndex = 0;  // the reveal head; may stand one past either end
  bool isReverse = false;

  // Runs once, when the group is first shown; showing it again does not restart the reveal.
  void Start() override;
  void GetMaterials();
  void CreateIndex();

 private:
  dt::Routine ActivateDots();
  void Light(int i);
  void Gray(int i);
};
