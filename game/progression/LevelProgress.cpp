#include "game/progression/LevelProgress.h"

#include "engine/prefs/PlayerPrefs.h"
#include "game/flow/SavedKeys.h"

using namespace dt;

void LevelProgress::Awake() {
  if (!instance) instance = this;
}

void LevelProgress::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void LevelProgress::Load() {
  if (PlayerPrefs::GetInt(SavedKeys::LevelProgress) == 0) PlayerPrefs::SetInt(SavedKeys::LevelProgress, 1);
  currenetLevelNumber = PlayerPrefs::GetInt(SavedKeys::LevelProgress);
}

void LevelProgress::SaveProgress() {
  // A fuel level loads no passengers, so nothing has read the number yet in that scene: read it
  // first, or the win of a fuel level would set the player back to level 1.
  Load();
  PlayerPrefs::SetInt(SavedKeys::LevelProgress, currenetLevelNumber + 1);
  PlayerPrefs::Save();
  Load();
}
