#pragma once
// The coin balance, kept only in the saved state under "coin". One per scene.
// TODO: filled in with the coins: labels, cash sound and animation, rewarded bonuses.
#include "engine/scene/Component.h"

class CoinSystem : public dt::Component {
 public:
  static inline CoinSystem* instance = nullptr;

  int totalEarningLevel = 0;  // coins earned by deliveries in this level; starts at 0 with each load

  void Awake() override;
  void OnDestroy() override;

  bool checkAmount(int amount) const;
  void AddCoin(int amount);
  // Never refuses: the balance may go below zero.
  void removeCoin(int amount);
};
