/*
 * Moves coins in one fixed order: the new balance is stored, the ledger line written, the cash
 * sound played and the labels redrawn. Game code pays and charges through AddCoin and removeCoin,
 * while the two ad offers hand a callback to the ad facade and pay only when it runs. Nothing here
 * calls PlayerPrefs::Save, so a caller that wants a payment flushed together with its own keys
 * does that itself, as the daily reward does.
 */
#include "game/economy/CoinSystem.h"

#include <string>

#include "engine/core/Saturating.h"
#include "engine/core/Trace.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/ads/AdsHandler.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
#include "game/flow/SoundManager.h"

using namespace dt;

namespace {
int Balance() { return PlayerPrefs::GetInt(SavedKeys::Coin); }
void SetBalance(int coins) { PlayerPrefs::SetInt(SavedKeys::Coin, coins); }
// One ledger line per payment or charge; `amount` is signed, as asked for (before saturation).
void Ledger(int amount, std::string_view kind) {
  Trace::Event("coins", {{"amount", amount}, {"kind", kind}, {"balance", Balance()}});
}
}  // namespace

void CoinSystem::Awake() {
  instance.Claim(this);
  // A missing key and a stored 0 both read as 0, so this creates the key without touching a real
  // balance.
  if (Balance() == 0) SetBalance(0);
  // The ledger opens once per run, with the balance the save brought.
  static bool opened = false;
  if (!opened) {
    opened = true;
    Trace::Event("coins", {{"amount", 0}, {"kind", "open"}, {"balance", Balance()}});
  }
  updateCoin();
}

std::string_view CoinSystem::JobKind(PickUpTypes job) {
  switch (job) {
    case PickUpTypes::UBER: return "ride";
    case PickUpTypes::FOOD: return "food";
    case PickUpTypes::CARGO: return "cargo";
    case PickUpTypes::FURNITURE: return "furniture";
    default: return "order";
  }
}

bool CoinSystem::checkAmount(int amount) const { return Balance() >= amount; }

void CoinSystem::CashSound() {
  SoundManager* sound = SoundManager::instance;
  sound->PlayGeneralAudioClip(sound->cashAudioClip);
}

void CoinSystem::AddCoin(int amount, std::string_view kind) {
  // Stored before Ledger runs, because Ledger reads the balance back: 50 added to 300 logs amount
  // 50, balance 350.
  SetBalance(SaturatingAdd(Balance(), amount));
  Ledger(amount, kind);
  CashSound();
  StartCoroutine(CashAnimationController(1));
  updateCoin();
}

// A caller that must not overdraw asks checkAmount first: charging 150 against 100 stores -50 and
// logs amount -150.
void CoinSystem::removeCoin(int amount, std::string_view kind) {
  SetBalance(SaturatingSub(Balance(), amount));
  Ledger(-amount, kind);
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
  Ledger(rewardCoinAmount, "ad_coins");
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
  // Tripled before AddCoin, whose updateCoin redraws the earnings labels too: 200 becomes 600 on
  // the labels, and 600 is added to the balance.
  totalEarningLevel = SaturatingMul(totalEarningLevel, 3);
  AddCoin(totalEarningLevel, "ad_earnings");
  GameManger::instance->Retry();
}
