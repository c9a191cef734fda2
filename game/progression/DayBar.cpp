/*
 * Builds the row of indicators for the current day and marks them from two saved counters, the day
 * and the levels won in it. InstantiateLvl_ICC comes first: it fills the day number, the level
 * count and the indicator list that UpdateUI then reads. It is meant to run once per object,
 * because building appends to that list.
 */
#include "game/progression/DayBar.h"

#include <algorithm>
#include <string>

#include "engine/core/Saturating.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/World.h"
#include "game/flow/SavedKeys.h"
#include "game/progression/Level_Indicator.h"

using namespace dt;

namespace {
void Show(const Handle<Image>& image, bool shown) {
  if (image) image->gameObject().SetActive(shown);
}
Level_Indicator* IndicatorOf(const Handle<GameObject>& go) { return go ? go->GetComponent<Level_Indicator>() : nullptr; }
}  // namespace

void DayBar::Start() {
  if (isItselfStart) InstantiateLvl_ICC();
}

void DayBar::InstantiateLvl_ICC() {
  // An unset counter reads as 0. The 1 is stored, not just used here, because UpdateUI reads the
  // counter again for the title.
  if (PlayerPrefs::GetInt(SavedKeys::DayCounter) == 0) PlayerPrefs::SetInt(SavedKeys::DayCounter, 1);
  currentDay = PlayerPrefs::GetInt(SavedKeys::DayCounter);
  GameManger* gm = GameManger::instance;
  if (!gm) {
    Debug::LogError("The day bar has no game controller to read the day table from");
    return;
  }
  _dayData = gm->dayData;
  lvlIndicatorTemplate = gm->lvlIndicatorTemplate;
  totalLvlIndicatorCanbeDisplayed = gm->totalLvlIndicatorCanbeDisplayed;

  // A hand-edited counter below 1 reads as day 1 rather than indexing before the table.
  size_t entry = currentDay > totalLvlIndicatorCanbeDisplayed ? 5 : size_t(std::max(currentDay, 1) - 1);
  // With a display limit of 5, day 3 reads entry 2 and day 9 reads entry 5. A table too short for
  // the chosen entry ends the build here, before any indicator is made.
  if (entry >= _dayData.size()) {
    Debug::LogError(Format("The day table has no entry for day {0}", currentDay));
    return;
  }
  fetchedDayDatalvl = _dayData[entry].totallvl;
  // Passed on before the container check, so the game controller knows the day's length even when
  // no indicator can be shown.
  gm->_checkDay = fetchedDayDatalvl;

  if (!lvlIndicatorContainer || !lvlIndicatorTemplate) {
    Debug::LogWarning("The day bar has no indicator container or template: the day's levels are not shown");
  } else {
    World& world = gameObject().world();
    for (int i = 0; i < fetchedDayDatalvl; ++i)
      lvlIndicator.emplace_back(world.Instantiate(lvlIndicatorTemplate, &lvlIndicatorContainer->transform()));
  }
  UpdateUI();
}

void DayBar::UpdateUI() {
  DayInnerLevel = PlayerPrefs::GetInt(SavedKeys::DayInnerLevel);
  const int k = DayInnerLevel;
  const int n = fetchedDayDatalvl;
  if (fromText) fromText->text = std::to_string(currentDay);
  if (toText) toText->text = std::to_string(SaturatingAdd(currentDay, 1));
  if (dayDisplay) dayDisplay->text = Format("DAY {0}", PlayerPrefs::GetInt(SavedKeys::DayCounter));
  if (lvlIndicator.empty()) return;

  if (k > 0) {
    for (int i = 0; i < k && i < int(lvlIndicator.size()); ++i)
      if (Level_Indicator* ind = IndicatorOf(lvlIndicator[size_t(i)])) {
        ind->NoramlLevel(true);
        Show(ind->fillImage, true);
      }
    // The ordinary state, which the last step below reverses when only the fuel level is left.
    // With no level won in a day of several levels, neither call is made and both groups stay as
    // they were.
    FuelingParentUIController(false);
  }
  // A count at or past the day's length (only a hand-edited save) has no current indicator.
  if (k >= 0 && k < int(lvlIndicator.size())) {
    if (Level_Indicator* ind = IndicatorOf(lvlIndicator[size_t(k)])) {
      ind->CurrentLevel(true);
      Show(ind->fillImage, true);
    }
  } else {
    Debug::LogWarning(Format("Day bar: {0} levels won of a day of {1}, no level to mark as current", k, n));
  }
  // Has to come last, because it replaces the mark set above. With 5 levels and 4 won, entry 4 is
  // both current and last, so CurrentLevel(false) follows CurrentLevel(true) and the refuelling
  // group appears. With 2 won, the last one gets NoramlLevel(false).
  if (Level_Indicator* last = IndicatorOf(lvlIndicator.back())) {
    if (n == SaturatingAdd(k, 1)) {
      last->CurrentLevel(false);
      FuelingParentUIController(true);
    } else {
      last->NoramlLevel(false);
    }
    Show(last->fillImage, true);
  }
}

void DayBar::LoadInerLvlPref() {
  // Needs a finished build: until then fetchedDayDatalvl is 0, and only a stored 0 would match.
  if (PlayerPrefs::GetInt(SavedKeys::DayInnerLevel) == fetchedDayDatalvl) PlayerPrefs::SetInt(SavedKeys::DayInnerLevel, 0);
  PlayerPrefs::Save();
}

// The two groups are always set to opposite states, so one call is enough to switch between them.
void DayBar::FuelingParentUIController(bool flag) {
  for (auto& go : ridesStuff)
    if (go) go->SetActive(!flag);
  for (auto& go : refuelingStuff)
    if (go) go->SetActive(flag);
}
