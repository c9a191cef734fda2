#pragma once
// The player's level number ("LevelProgress", from 1). One per scene.
// TODO: filled in with the level progress: labels, progress bars.
#include "engine/scene/Component.h"

class LevelProgress : public dt::Component {
 public:
  static inline LevelProgress* instance = nullptr;

  int currenetLevelNumber = 0;
  int passengerCounter = 0;

  void Awake() override;
  void OnDestroy() override;

  // Reads the level number, storing 1 on a fresh install.
  void Load();
  // One level on, flushed at once.
  void SaveProgress();
};
