#include "game/progression/LevelProgress.h"

#include <string>

#include "engine/core/Saturating.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"

using namespace dt;

void LevelProgress::Awake() { instance.Claim(this); }

void LevelProgress::Start() {
  for (auto& bar : fillBar)
    if (bar) bar->fillAmount = 0;
  // A fuel level has no passenger counters to load the number, so the pair beside the bar would
  // keep the scene's placeholder; the bars stay empty for the station to fill.
  if (PlayerPrefs::GetInt(SavedKeys::FuelLevel) != 0) Load();
  UpdateExternalText();
}

void LevelProgress::Load() {
  if (PlayerPrefs::GetInt(SavedKeys::LevelProgress) == 0) PlayerPrefs::SetInt(SavedKeys::LevelProgress, 1);
  currenetLevelNumber = PlayerPrefs::GetInt(SavedKeys::LevelProgress);
  UpdateUI();
}

void LevelProgress::SaveProgress() {
  // A fuel level loads no passengers, so nothing has read the number yet in that scene: read it
  // first, or the win of a fuel level would set the player back to level 1.
  if (currenetLevelNumber == 0) Load();
  completedLevelNumber_ = currenetLevelNumber;
  PlayerPrefs::SetInt(SavedKeys::LevelProgress, SaturatingAdd(currenetLevelNumber, 1));
  PlayerPrefs::Save();
  Load();
}

void LevelProgress::UpdateUI() {
  GameManger* gm = GameManger::instance;
  // A level without passengers has no share to show (the fuel station fills the bars itself).
  if (PlayerPrefs::GetInt(SavedKeys::FuelLevel) == 0 && gm && gm->totalPassenger > 0) {
    float ratio = float(passengerCounter) / float(gm->totalPassenger);
    Debug::Log(Format("total {0} {1} {2}", gm->totalPassenger, passengerCounter, ratio));
    for (auto& bar : fillBar)
      if (bar) bar->fillAmount = ratio;
  }
  for (auto& label : toLevelText)
    if (label) label->text = std::to_string(SaturatingAdd(currenetLevelNumber, 1));
  for (auto& label : fromLevelText)
    if (label) label->text = std::to_string(currenetLevelNumber);
  // The win screen shows after the number has moved on: it names the level that was won, not the
  // next one (which the number pair and the menus show).
  if (winLevel) winLevel->text = Format("Level {0} Completed", completedLevelNumber_ ? completedLevelNumber_ : currenetLevelNumber);
  if (failLevel) failLevel->text = Format("Level {0}", currenetLevelNumber);
  UpdateExternalText();
}

void LevelProgress::ChangePassengerValue() {
  passengerCounter += 1;
  UpdateUI();
}

void LevelProgress::UpdateExternalText() {
  std::string text = Format("Level {0}", PlayerPrefs::GetInt(SavedKeys::LevelProgress));
  for (auto& label : otherMenuLevelText)
    if (label) label->text = text;
}
