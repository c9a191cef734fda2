#pragma once
// The coin balance. It has no copy in memory: every operation reads "coin" from the saved state and
// writes it straight back. Shows the balance and the level's earnings, plays the cash sound, flashes
// the cash animation when coins come in, and offers two rewarded-ad bonuses. One per scene.
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneInstance.h"
#include "engine/tasks/Routine.h"
#include "engine/ui/Text.h"
#include "game/flow/GameEnums.h"

class CoinSystem : public dt::Component {
 public:
  static inline dt::SceneInstance<CoinSystem> instance;

  std::vector<dt::Handle<dt::Text>> coinText;  // every label of the balance
  int rewardCoinAmount = 100;                  // the rewarded-ad coin gift
  dt::Handle<dt::GameObject> cashAnimate;      // shown while coins come in
  int totalEarningLevel = 0;  // coins earned by deliveries in this level; starts at 0 with each load
  std::vector<dt::Handle<dt::Text>> totalEarningText;

  // Publishes the instance, makes sure "coin" exists and fills the labels.
  void Awake() override;

  bool checkAmount(int amount) const;  // balance >= amount
  // The coin ledger in the trace: every payment and charge writes one line
  //   {"event":"coins","amount":A,"kind":K,"balance":B}
  // with A signed (+ payment, - charge; the amount asked for, before saturation), K what it was for
  // and B the balance after it. Payments: a delivery by its job ("ride", "food", "cargo",
  // "furniture", "order" for none), "roadside", "gift", "tutorial", "daily",
  // "ad_coins", "ad_earnings"; charges: "vehicle", "upgrade", "repair", "fuel", "day"; "other" for
  // a caller that names none. The first scene of a run opens the ledger with amount 0, kind "open"
  // and the balance the save brought; so the saved balance at any point is the open balance plus
  // every amount since, unless a charge or payment saturated.
  //
  // Adds (any amount, 0 too) with the cash sound, a 1-second cash animation and fresh labels.
  void AddCoin(int amount, std::string_view kind = "other");
  // Never refuses: the balance may go below zero. Cash sound, fresh labels, no animation.
  void removeCoin(int amount, std::string_view kind = "other");
  static std::string_view JobKind(PickUpTypes job);  // the ledger kind of a delivery's pay
  void updateCoin();
  // Shows cashAnimate for waitTime seconds of real time (the time scale and pause do not hold it).
  dt::Routine CashAnimationController(float waitTime);
  // Asks the ad facade for a rewarded ad that pays rewardCoinAmount.
  void rewardcoin();
  void yesRewarded();
  // Asks the ad facade for a rewarded ad that triples the level's earnings.
  void DoubleEarningReward();
  // Earnings x3 (labels first), that amount added, then the level restarts.
  void DoubleEarningSuccess();

 private:
  void CashSound();
};
