#include "game/economy/CoinSystem.h"

#include "engine/prefs/PlayerPrefs.h"
#include "game/flow/SavedKeys.h"

using namespace dt;

void CoinSystem::Awake() {
  if (!instance) instance = this;
}

void CoinSystem::OnDestroy() {
  if (instance == this) instance = nullptr;
}

bool CoinSystem::checkAmount(int amount) const { return PlayerPrefs::GetInt(SavedKeys::Coin) >= amount; }

void CoinSystem::AddCoin(int amount) { PlayerPrefs::SetInt(SavedKeys::Coin, PlayerPrefs::GetInt(SavedKeys::Coin) + amount); }

void CoinSystem::removeCoin(int amount) {
  PlayerPrefs::SetInt(SavedKeys::Coin, PlayerPrefs::GetInt(SavedKeys::Coin) - amount);
}
