#pragma once
// The player's level number ("LevelProgress", counting from 1) and its displays: the menus, the pair
// of numbers beside the in-level progress bar, the win and fail titles. During a normal level the
// bars fill with the share of passengers delivered. One per scene, reached through `instance`.
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneInstance.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class LevelProgress : public dt::Component {
 public:
  static inline dt::SceneInstance<LevelProgress> instance;

  std::vector<dt::Handle<dt::Text>> fromLevelText;  // the current number
  std::vector<dt::Handle<dt::Text>> toLevelText;    // the next number
  int currenetLevelNumber = 0;                      // as last loaded from the store
  std::vector<dt::Handle<dt::Image>> fillBar;       // the fuel station drives them in a fuel level
  int passengerCounter = 0;                         // delivered in this level, raised by the drop-off
  dt::Handle<dt::Text> winLevel;                    // "Level {0} Completed": the level just won
  dt::Handle<dt::Text> failLevel;                   // "Level {0}"
  std::vector<dt::Handle<dt::Text>> otherMenuLevelText;  // "Level {0}" on the menus

  void Awake() override;
  // Empty bars and the menu labels; in a fuel level also the number pair (nothing else loads it there).
  void Start() override;

  // Reads the level number, storing 1 on a fresh install, and refreshes the displays.
  void Load();
  // One level on, flushed at once, then shown.
  void SaveProgress();
  // Bars (normal levels only), number pairs, win and fail titles, menu labels.
  void UpdateUI();
  // One more passenger counted, then UpdateUI. Nothing calls or binds it yet: kept for a scene
  // control that a later screen may bind.
  void ChangePassengerValue();
  void UpdateExternalText();

 private:
  int completedLevelNumber_ = 0;  // the number SaveProgress moved on from; 0 before any win
};
