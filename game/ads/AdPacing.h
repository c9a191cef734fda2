#pragma once
// When an interstitial may interrupt the player. Players leave games that open with ads or show
// them back to back, so the facade asks this before every interstitial. It keeps its own clock of
// play (advanced by the facade with game time, so pauses and frozen screens do not count), which
// also lets tests step it without any real time passing. The defaults pace nothing; the settings
// file gives the real values.
#include <limits>

struct AdPacingRules {
  int firstInterstitialAfterWins = 0;     // won levels before the first interstitial may show
  float interstitialGapSeconds = 0;       // of play between two interstitials
  float quietAfterRewardedSeconds = 0;    // of play after a rewarded ad or a gift
  bool bannerAfterFirstLevelStart = false;
};

class AdPacing {
 public:
  AdPacingRules rules;

  void Advance(float seconds) {
    if (seconds > 0) playSeconds_ += seconds;
  }
  double playSeconds() const { return playSeconds_; }

  void NoteInterstitial() { lastInterstitial_ = playSeconds_; }
  // A rewarded ad the player chose, or a gift just opened: the next interruption waits.
  void NoteRewardedOrGift() { lastReward_ = playSeconds_; }

  bool InterstitialAllowed(int wonLevels) const {
    if (wonLevels < rules.firstInterstitialAfterWins) return false;
    if (playSeconds_ - lastInterstitial_ < rules.interstitialGapSeconds) return false;
    if (playSeconds_ - lastReward_ < rules.quietAfterRewardedSeconds) return false;
    return true;
  }

 private:
  static constexpr double kLongAgo = -std::numeric_limits<double>::infinity();
  double playSeconds_ = 0;
  double lastInterstitial_ = kLongAgo;
  double lastReward_ = kLongAgo;
};
