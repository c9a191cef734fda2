/*
 * Offers two rewards side by side, the current day's and the next day's, from a table of days that
 * each give coins or a vehicle. LoadData has to run first: it settles the day from the saved date,
 * picks the vehicles on offer and draws both buttons. Each button has its own saved claimed flag,
 * which a claim checks before paying and sets only after the payment went through. Vehicles are
 * handed over by the garage and coins are paid by the coin system.
 */
#include "game/economy/CustomDailyReward.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/fx/Animator.h"
#include "engine/platform/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/driving/BreakLight.h"
#include "game/economy/BuyButtonAction.h"
#include "game/economy/CarShop.h"
#include "game/economy/CoinSystem.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"

// Only asks, and changes no saved key; a save without a claim date counts as a new day.
bool CustomDailyReward::IsNewDay() {
  if (!dt::PlayerPrefs::HasKey(SavedKeys::LastClaimedDate)) return true;
  return IsLaterDate(dt::LocalDate::Today(), dt::PlayerPrefs::GetString(SavedKeys::LastClaimedDate));
}

void CustomDailyReward::LoadData() {
  if (data.empty()) {
    dt::Debug::LogError("Daily reward: the day table is empty; nothing is offered");
    return;
  }
  // The order matters: SetVehicleIndex may turn the entries of the day settled here into coins,
  // and UpdateUI draws those entries and the vehicle indices.
  CheckAndUpdateDailyRewardProgress();
  SetVehicleIndex();
  UpdateUI();
}

void CustomDailyReward::UpdateUI() {
  if (data.empty()) return;
  bool claimed1 = dt::PlayerPrefs::GetInt(SavedKeys::HasClaimedTodayButton1) == 1;
  bool claimed2 = dt::PlayerPrefs::GetInt(SavedKeys::HasClaimedTodayButton2) == 1;
  ShowOffer(Today(), vehicleIndexButton1, claim1Logo, coinAmountCurrentDay);
  ShowOffer(Tomorrow(), vehicleIndexButton2, claim2Logo, coinAmountNextDay);
  for (auto& label : displayCurrentDay)
    if (label) label->text = "DAY " + std::to_string(currentDay);
  for (auto& label : displayNextDay)
    if (label) label->text = "DAY " + std::to_string(nextDay);
  ShowButton(claim1Btn, claimedb1, !claimed1);
  ShowButton(claim2Btn, claimedb2, !claimed2);
}

// The flag is read from the saved state at each claim, so a second press pays nothing even if the
// button still looks active. When Claim fails the flag stays unset and the reward can be claimed
// later.
bool CustomDailyReward::ClaimOnce(std::string_view claimedKey, const DailyReawardData& entry, int vehicle,
                                  const char* whose) {
  if (dt::PlayerPrefs::GetInt(claimedKey) == 1) {
    dt::Debug::LogWarning(std::string("Daily reward: ") + whose + " reward was already claimed");
    return false;
  }
  if (!Claim(entry, vehicle)) return false;
  dt::PlayerPrefs::SetInt(claimedKey, 1);
  dt::PlayerPrefs::Save();  // the reward and its flag, in one save
  return true;
}

void CustomDailyReward::ClaimCurrentReward() {
  if (data.empty()) return;
  if (ClaimOnce(SavedKeys::HasClaimedTodayButton1, Today(), vehicleIndexButton1, "today's"))
    ShowButton(claim1Btn, claimedb1, false);
}

void CustomDailyReward::ClaimNextReward() {
  if (data.empty()) return;
  if (!ClaimOnce(SavedKeys::HasClaimedTodayButton2, Tomorrow(), vehicleIndexButton2, "the next day's")) return;
  ShowButton(claim2Btn, claimedb2, false);
  GameManger::instance->Retry();
}

// Forgets the progress only; coins and vehicles already received stay. With the date key gone,
// LoadData starts again at day 1 with both rewards unclaimed.
void CustomDailyReward::ResetDailyRewardProgress() {
  for (auto key : {SavedKeys::CurrentDayIndex, SavedKeys::LastClaimedDate, SavedKeys::HasClaimedTodayButton1,
                   SavedKeys::HasClaimedTodayButton2})
    dt::PlayerPrefs::DeleteKey(key);
  dt::PlayerPrefs::Save();
  LoadData();
}

void CustomDailyReward::CheckAndUpdateDailyRewardProgress() {
  const std::string today = dt::LocalDate::Today();
  // The first run stores today's date and then falls through: the date comparison below finds the
  // same day, so day 1 is not skipped.
  if (!dt::PlayerPrefs::HasKey(SavedKeys::LastClaimedDate)) {
    dt::PlayerPrefs::SetString(SavedKeys::LastClaimedDate, today);
    dt::PlayerPrefs::SetInt(SavedKeys::CurrentDayIndex, 1);
    dt::PlayerPrefs::SetInt(SavedKeys::HasClaimedTodayButton1, 0);
    dt::PlayerPrefs::SetInt(SavedKeys::HasClaimedTodayButton2, 0);
  }
  std::string saved = dt::PlayerPrefs::GetString(SavedKeys::LastClaimedDate);
  int d = dt::PlayerPrefs::GetInt(SavedKeys::CurrentDayIndex);
  // Checked before the day is advanced or used to pick table entries. The claimed flags are left
  // alone here, so a repaired day does not by itself reopen a claimed reward.
  if (d < 1 || d > N()) {
    // A save from a longer table, or edited by hand: start the cycle again.
    dt::Debug::LogWarning(dt::Format("Daily reward: saved day {0} is outside the table of {1} days; day 1 it is", d, N()));
    d = 1;
    dt::PlayerPrefs::SetInt(SavedKeys::CurrentDayIndex, d);
  }
  // However many days have passed, the cycle moves on by one step, and missed days do not restart
  // it. With the clock set back, today is not later than the saved date, so day and flags stay as
  // they are.
  if (IsLaterDate(today, saved)) {
    d = After(d);
    dt::PlayerPrefs::SetInt(SavedKeys::CurrentDayIndex, d);
    dt::PlayerPrefs::SetString(SavedKeys::LastClaimedDate, today);
    dt::PlayerPrefs::SetInt(SavedKeys::HasClaimedTodayButton1, 0);
    dt::PlayerPrefs::SetInt(SavedKeys::HasClaimedTodayButton2, 0);
  }
  currentDay = d;
  nextDay = After(d);
}

// Year, month and day stand in that order with fixed widths, so comparing the text compares the
// dates: month 09 sorts before month 10. The check covers the shape only, not whether the month or
// day exists.
bool CustomDailyReward::IsLaterDate(const std::string& today, const std::string& saved) {
  auto isDate = [](const std::string& d) {
    if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
    for (size_t i = 0; i < d.size(); ++i)
      if (i != 4 && i != 7 && (d[i] < '0' || d[i] > '9')) return false;
    return true;
  };
  // Text that is not a date could sort after every real date and block new days for good. Any
  // difference therefore counts as a new day, and the progress update then overwrites the bad text
  // with today's date.
  if (!isDate(saved)) return today != saved;
  return today > saved;
}

void CustomDailyReward::SetVehicleIndex() {
  _lockedVehicle.clear();
  GameManger* gm = GameManger::instance;
  int models = gm ? int(gm->vehicleModels.size()) : 0;
  for (int i = 0; i < models; ++i)
    if (dt::PlayerPrefs::GetInt(SavedKeys::UnlockCar(i)) != 1) _lockedVehicle.push_back(i);
  // Takes the two lowest locked indices: with 0, 1 and 3 unlocked out of six, today offers 2 and
  // the next day 4. A single locked vehicle is not enough, and without a GameManger the list is
  // empty; both cases lead to coins.
  if (_lockedVehicle.size() > 1) {
    vehicleIndexButton1 = _lockedVehicle[0];
    vehicleIndexButton2 = _lockedVehicle[1];
  } else {
    // Not two vehicles left to give: coins for this run only.
    Today().reward = RewardType::COIN;
    // A vehicle entry turned into coins shows and pays its own coinAmount. The vehicle indices
    // keep their old values, which is harmless because they are read only for vehicle rewards.
    Tomorrow().reward = RewardType::COIN;
  }
}

BuyButtonAction* CustomDailyReward::ButtonOf(int vehicle) {
  CarShop* shop = CarShop::instance;
  if (!shop || vehicle < 0 || vehicle >= int(shop->buyButtonList.size()) || !shop->buyButtonList[size_t(vehicle)])
    return nullptr;
  return shop->buyButtonList[size_t(vehicle)]->GetComponent<BuyButtonAction>();
}

// The picture comes from the display model, not the buy button, so it can be drawn before the
// garage has built its buttons.
dt::SpritePtr CustomDailyReward::VehicleLogo(int vehicle) {
  CarShop* shop = CarShop::instance;
  if (!shop || vehicle < 0 || vehicle >= int(shop->displayModels.size()) || !shop->displayModels[size_t(vehicle)]) {
    dt::Debug::LogWarning(dt::Format("Daily reward: no picture of vehicle {0}", vehicle));
    return nullptr;
  }
  auto* look = shop->displayModels[size_t(vehicle)]->GetComponent<BreakLight>();
  return look ? look->carBuyLogo : nullptr;
}

void CustomDailyReward::ShowOffer(const DailyReawardData& entry, int vehicle, dt::Handle<dt::Image>& logo, dt::Handle<dt::Text>& amount) {
  if (entry.reward == RewardType::VEHICLE) {
    if (logo) logo->sprite = VehicleLogo(vehicle);
    if (amount) amount->text = "GET";
  } else {
    if (logo) logo->sprite = coinSprite;
    if (amount) amount->text = std::to_string(entry.coinAmount);
  }
}

// True means the reward was given, and ClaimOnce relies on that to set the flag. HandOver refuses
// an index outside the catalogue, which leaves the reward unclaimed.
bool CustomDailyReward::Claim(const DailyReawardData& entry, int vehicle) {
  if (entry.reward == RewardType::VEHICLE) {
    // Handed over by its saved keys, so the garage's buttons need not exist yet.
    if (CarShop* shop = CarShop::instance) return shop->HandOver(vehicle, "daily");
    dt::Debug::LogError(dt::Format("Daily reward: no garage to hand vehicle {0} over; the reward stays to claim", vehicle));
    return false;
  }
  if (CoinSystem::instance) {
    CoinSystem::instance->AddCoin(entry.coinAmount, "daily");
    return true;
  }
  dt::Debug::LogError("Daily reward: no coin system to pay the reward; it stays to claim");
  return false;
}

void CustomDailyReward::ShowButton(dt::Handle<dt::Button>& button, dt::Handle<dt::GameObject>& claimed, bool clickable) {
  if (button) {
    button->interactable = clickable;
    // The animator follows the button's state, so a claimed button also stops animating.
    if (auto* anim = button->GetComponent<dt::Animator>()) anim->SetEnabled(clickable);
  }
  if (claimed) claimed->SetActive(!clickable);
}
