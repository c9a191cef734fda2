#pragma once
// The day bar of the home screen: the day's title and number pair, and one indicator per level of
// the day (won, current, to come, the fuel level last), rebuilt from the saved state at every scene
// load. Building it tells the game controller how many levels the current day has
// (GameManger::_checkDay), which the win sequence needs to end a day.
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Text.h"
#include "game/flow/GameManger.h"

class DayBar : public dt::Component {
 public:
  dt::Handle<dt::Text> fromText, toText;  // the current day's number and the next one's
  dt::Handle<dt::Text> dayDisplay;        // "DAY {0}"
  dt::Handle<dt::GameObject> lvlIndicatorContainer;  // parent of the indicators
  bool isItselfStart = true;                         // build when the scene starts
  std::vector<dt::Handle<dt::GameObject>> refuelingStuff;  // shown while the fuel level is to play
  std::vector<dt::Handle<dt::GameObject>> ridesStuff;      // shown otherwise

  void Start() override;
  // Starts day 1 on a fresh install, reads the day's level count from the day table (days past
  // totalLvlIndicatorCanbeDisplayed use the sixth entry), makes the indicators and shows them.
  void InstantiateLvl_ICC();
  // Marks the won levels, the current one and the fuel level from "DayInnerLevel".
  void UpdateUI();
  // Back to 0 levels won when the stored count has reached the day's length; flushes the store.
  // Nothing calls or binds it yet: kept for a scene control that a later screen may bind.
  void LoadInerLvlPref();

  // The indicators made by the last build, in day order.
  const std::vector<dt::Handle<dt::GameObject>>& indicators() const { return lvlIndicator; }

 private:
  void FuelingParentUIController(bool flag);

  std::vector<GameManger::DayClass> _dayData;
  dt::Prefab lvlIndicatorTemplate;
  std::vector<dt::Handle<dt::GameObject>> lvlIndicator;
  int currentDay = 0;
  int fetchedDayDatalvl = 0;
  int totalLvlIndicatorCanbeDisplayed = 0;
  int DayInnerLevel = 1;
};
