#pragma once
// The ad facade the game asks for interstitial and rewarded ads.
// TODO: filled in with the ads: mediation, readiness, reward flows, and outliving scene loads.
#include <functional>

#include "engine/scene/Component.h"

class AdsHandler : public dt::Component {
 public:
  static inline AdsHandler* Instance = nullptr;

  void Awake() override {
    if (!Instance) Instance = this;
  }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }

  // No ad can be shown yet: `action` runs at once.
  void ShowInterAds(const std::function<void()>& action = {}) {
    if (action) action();
  }
  // No ad can be shown yet, so no reward is ever granted and `action` never runs.
  void ShowRewardedAds(const std::function<void()>& action) {}
};
