#pragma once
// The daily reward: two offers a calendar day, today's (button 1) and the next day's (button 2,
// claimable early), from a cyclic table of days. The day number moves on by exactly one when the
// local date is later than the saved one, whatever the gap; a clock set back keeps the saved day and
// its claims (and the later date), so that turning the clock gives nothing. A reward is coins or
// a vehicle the player does not own; with fewer than two vehicles left to give, both offers of the
// run are coins. One per scene, reached through `instance`; it sits on the panel and loads the
// first time the panel shows.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneInstance.h"
#include "engine/ui/Sprite.h"
#include "game/flow/GameEnums.h"

namespace dt {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace dt
class BuyButtonAction;

// One day of the table; `day` is for the reader only.
struct DailyReawardData {
  int day = 1;
  RewardType reward = RewardType::COIN;
  int coinAmount = 0;
};

class CustomDailyReward : public dt::Component {
 public:
  static inline dt::SceneInstance<CustomDailyReward> instance;

  std::vector<dt::Handle<dt::Text>> displayCurrentDay, displayNextDay;
  dt::Handle<dt::Text> coinAmountCurrentDay, coinAmountNextDay;
  dt::Handle<dt::Image> claim1Logo, claim2Logo;
  dt::SpritePtr coinSprite;
  dt::Handle<dt::Button> claim1Btn, claim2Btn;
  dt::Handle<dt::GameObject> claimedb1, claimedb2;
  std::vector<DailyReawardData> data;  // day k uses entry k - 1
  int vehicleIndexButton1 = 0, vehicleIndexButton2 = 0;
  int currentDay = 1;
  int nextDay = 2;
  std::vector<int> _lockedVehicle;  // catalogue indices not owned yet, in catalogue order

  void Awake() override { instance.Claim(this); }
  void Start() override { LoadData(); }

  // A reward day starts: never visited, or the local date is later than the saved one.
  static bool IsNewDay();
  void LoadData();
  void UpdateUI();
  void ClaimCurrentReward();
  void ClaimByRewardBtn2() { ClaimNextReward(); }
  // Takes the next day's reward now, then reloads the scene.
  void ClaimNextReward();
  // Back to day 1 with nothing claimed.
  void ResetDailyRewardProgress();

 private:
  int N() const { return int(data.size()); }
  int After(int d) const { return d + 1 > N() ? 1 : d + 1; }
  DailyReawardData& Today() { return data[size_t(currentDay - 1)]; }
  DailyReawardData& Tomorrow() { return data[size_t(currentDay % N())]; }

  void CheckAndUpdateDailyRewardProgress();

  // Dates are "yyyy-MM-dd", so their text order is their calendar order. A saved text that is no
  // date (edited by hand) counts as long past.
  static bool IsLaterDate(const std::string& today, const std::string& saved);
  void SetVehicleIndex();
  static BuyButtonAction* ButtonOf(int vehicle);

  // The vehicle's carBuyLogo, from the shop's display model of it.
  static dt::SpritePtr VehicleLogo(int vehicle);
  void ShowOffer(const DailyReawardData& entry, int vehicle, dt::Handle<dt::Image>& logo, dt::Handle<dt::Text>& amount);

  // Hands the reward over; false when it could not be (the claim is then not marked as taken).
  bool Claim(const DailyReawardData& entry, int vehicle);
  // Claims a reward of the board once: refused (with a warning) when its saved flag is already set;
  // the reward and the flag are saved together. True when it was claimed.
  bool ClaimOnce(std::string_view claimedKey, const DailyReawardData& entry, int vehicle, const char* whose);
  static void ShowButton(dt::Handle<dt::Button>& button, dt::Handle<dt::GameObject>& claimed, bool clickable);
};
