#pragma once
// The saved state of a returning player who has won `completeLevel` levels and drives the cab: no
// first-run panels, no daily reward waiting, a delivery level next. The benchmarks measure the game
// a player meets most of the time, not its first minutes.
#include <memory>

#include "engine/harness/Harness.h"
#include "engine/platform/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/flow/SavedKeys.h"
#include "game/scene/GameScene.h"

namespace dt::bench {

inline void SeedReturningPlayer(int completeLevel) {
  PlayerPrefs::SetInt(SavedKeys::FirstTime, 1);
  PlayerPrefs::SetInt(SavedKeys::LevelProgress, completeLevel + 1);
  PlayerPrefs::SetInt(SavedKeys::CompleteLevel, completeLevel);
  PlayerPrefs::SetInt(SavedKeys::PlayerCar, 2);
  PlayerPrefs::SetInt(SavedKeys::UnlockCar(2), 1);
  PlayerPrefs::SetInt(SavedKeys::GuidStatusLevel, 1);
  PlayerPrefs::SetInt(SavedKeys::GuidStatusShop, 1);
  PlayerPrefs::SetInt(SavedKeys::WelcomeScreen, 1);
  PlayerPrefs::SetInt(SavedKeys::FirstTimeClaim, 1);
  PlayerPrefs::SetString(SavedKeys::PolicyPopupApear, "true");
  PlayerPrefs::SetString(SavedKeys::UserName, "Sam");
  PlayerPrefs::SetString(SavedKeys::LastClaimedDate, LocalDate::Today());
  PlayerPrefs::SetInt(SavedKeys::HasClaimedTodayButton1, 1);
}

// The scene "Game" loaded in a headless harness of the given size; the player is seeded after it.
inline std::unique_ptr<Harness> BootGame(int width, int height) {
  HarnessOptions options;
  options.width = width;
  options.height = height;
  auto h = std::make_unique<Harness>(options);
  h->RegisterScene("Game", BuildGameScene);
  h->LoadScene("Game");
  return h;
}

}  // namespace dt::bench
