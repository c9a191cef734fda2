#include "game/economy/CoinSystem.h"

#include <string>

#include "engine/core/Saturating.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/ads/AdsHandler.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
#include "game/flow/SoundManager.h"

using namespace dt;

namespace {
int Balance() { return PlayerPrefs::GetInt(SavedKeys::Coin); }
void SetBalance(int coins) { PlayerPrefs::SetInt(SavedKeys::Coin, coins); }
}  // namespace

void CoinSystem::Awake() {
  if (!instance) instance = this;
  if (Balance() == 0) SetBalance(0);
  updateCoin();
}

void CoinSystem::OnDestroy() {
  if (instance == this) instance = nullptr;
}

bool CoinSystem::checkAmount(int amount) const { return Balance() >= amount; }

void CoinSystem::CashSound() {
  if (SoundManager* sound = SoundManager::instance) sound->PlayGeneralAudioClip(sound->cashAudioClip);
}

void CoinSystem::AddCoin(int amount) {
  SetBalance(SaturatingAdd(Balance(), amount));
  CashSound();
  StartCoroutine(CashAnimationController(1));
  updateCoin();
}

void CoinSystem::removeCoin(int amount) {
  SetBalance(SaturatingSub(Balance(), amount));
  CashSound();
  updateCoin();
}

void CoinSystem::updateCoin() {
  std::string balance = std::to_string(Balance());
  for (auto& label : coinText)
    if (label) label->text = balance;
  std::string earned = std::to_string(totalEarningLevel);
  for (auto& label : totalEarningText)
    if (label) label->text = earned;
}

Routine CoinSystem::CashAnimationController(float waitTime) {
  if (cashAnimate) cashAnimate->SetActive(true);
  co_await WaitForSecondsRealtime(waitTime);
  // Two quick rewards share the object: the first to end hides it.
  if (cashAnimate) cashAnimate->SetActive(false);
}

void CoinSystem::rewardcoin() {
  // The facade outlives scene loads: the reward finds this scene's coins through a handle.
  Handle<CoinSystem> self(this);
  if (AdsHandler::Instance) AdsHandler::Instance->ShowRewardedAds([self] {
      if (self) self->yesRewarded();
    });
}

void CoinSystem::yesRewarded() {
  SetBalance(SaturatingAdd(Balance(), rewardCoinAmount));
  CashSound();
  updateCoin();
}

void CoinSystem::DoubleEarningReward() {
  Handle<CoinSystem> self(this);
  if (AdsHandler::Instance) AdsHandler::Instance->ShowRewardedAds([self] {
      if (self) self->DoubleEarningSuccess();
    });
}

void CoinSystem::DoubleEarningSuccess() {
  totalEarningLevel = SaturatingMul(totalEarningLevel, 3);
  AddCoin(totalEarningLevel);
  if (GameManger::instance) GameManger::instance->Retry();
}
