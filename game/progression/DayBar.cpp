#include "game/progression/DayBar.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"

using namespace dt;

void DayBar::Start() {
  if (isItselfStart) InstantiateLvl_ICC();
}

void DayBar::InstantiateLvl_ICC() {
  if (PlayerPrefs::GetInt(SavedKeys::DayCounter) == 0) PlayerPrefs::SetInt(SavedKeys::DayCounter, 1);
  currentDay = PlayerPrefs::GetInt(SavedKeys::DayCounter);
  GameManger* gm = GameManger::instance;
  if (!gm) return;
  const auto& days = gm->dayData;
  // Days past the displayed ones repeat the sixth entry of the table.
  size_t entry = currentDay > gm->totalLvlIndicatorCanbeDisplayed ? 5 : size_t(std::max(currentDay, 1) - 1);
  if (entry >= days.size()) {
    Debug::LogError(Format("The day table has no entry for day {0}", currentDay));
    return;
  }
  fetchedDayDatalvl = days[entry].totallvl;
  gm->_checkDay = fetchedDayDatalvl;
}
