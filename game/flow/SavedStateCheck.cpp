#include "game/flow/SavedStateCheck.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/flow/SavedKeys.h"

using namespace dt;

namespace SavedStateCheck {
namespace {
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

struct Checker {
  int repaired = 0;

  void Warn(std::string_view key, const std::string& was, const std::string& now) {
    ++repaired;
    Debug::LogWarning("saved value \"" + std::string(key) + "\" was " + was + ", outside its range; it is now " + now);
  }

  // An int kept within lo..hi; only a key that holds an int is looked at.
  void Int(std::string_view key, int32_t lo, int32_t hi) {
    if (!PlayerPrefs::HasKey(key) || lo > hi) return;
    const int32_t sentinel = std::numeric_limits<int32_t>::min();
    int32_t v = PlayerPrefs::GetInt(key, sentinel);
    if (v == sentinel && PlayerPrefs::GetInt(key, 0) != sentinel) return;  // another kind of value
    if (v >= lo && v <= hi) return;
    int32_t fixed = std::clamp(v, lo, hi);
    PlayerPrefs::SetInt(key, fixed);
    Warn(key, std::to_string(v), std::to_string(fixed));
  }

  // A 0/1 flag. `oneMeansSet`: the game tests the flag with == 1, so any other value reads as unset
  // and becomes 0; otherwise the game tests != 0 and any other value becomes 1.
  void Flag(std::string_view key, bool oneMeansSet) {
    if (!PlayerPrefs::HasKey(key)) return;
    int32_t v = PlayerPrefs::GetInt(key, 0);
    if (v == 0 || v == 1) return;
    int32_t fixed = oneMeansSet ? 0 : 1;
    PlayerPrefs::SetInt(key, fixed);
    Warn(key, std::to_string(v), std::to_string(fixed));
  }

  // A float kept finite and within lo..hi; NaN becomes `fallback`.
  void Float(std::string_view key, float lo, float hi, float fallback) {
    if (!PlayerPrefs::HasKey(key) || !(lo <= hi)) return;
    float v = PlayerPrefs::GetFloat(key, std::numeric_limits<float>::quiet_NaN());
    if (std::isnan(v) && !std::isnan(PlayerPrefs::GetFloat(key, 0.0f))) return;  // another kind of value
    if (v >= lo && v <= hi) return;
    float fixed = std::isnan(v) ? fallback : std::clamp(v, lo, hi);
    PlayerPrefs::SetFloat(key, fixed);
    Warn(key, Format("{0}", v), Format("{0}", fixed));
  }

  // Text cut to `limit` characters.
  void Text(std::string_view key, int limit) {
    if (!PlayerPrefs::HasKey(key)) return;
    std::string v = PlayerPrefs::GetString(key);
    if (utf8::Length(v) <= limit) return;
    std::string fixed = v;
    while (utf8::Length(fixed) > limit) utf8::PopBack(fixed);
    PlayerPrefs::SetString(key, fixed);
    ++repaired;
    Debug::LogWarning(Format("saved value \"{0}\" was {1} characters long; it is cut to {2}", key, utf8::Length(v),
                             limit));
  }
};

// The speeds a vehicle can have: the slowest base speed of any type (the shop takes the base from
// the driven vehicle's type, which need not be the viewed vehicle's) up to the fastest base plus
// every upgrade.
void VehicleSpeedRange(const content::GameContent& c, const content::Cars& car, float& lo, float& hi, float& base) {
  lo = std::numeric_limits<float>::max();
  hi = 0;
  base = 0;
  for (const auto& d : c.vehicles.vehicleData) {
    lo = std::min(lo, d.movementSpeed);
    hi = std::max(hi, d.movementSpeed);
    if (d.vehicleType == car.VehicleType) base = d.movementSpeed;
  }
  if (c.vehicles.vehicleData.empty()) lo = hi = 0;
  if (base == 0) base = lo;
  hi += float(std::max(0, car.totalUgrade)) * float(std::max(0, car.speedIncreaseAmount));
}

// Counters: never below where a new game starts.
void Counters(Checker& k) {
  k.Int(SavedKeys::Coin, 0, kIntMax);
  k.Int(SavedKeys::LevelProgress, 0, kIntMax);
  k.Int(SavedKeys::DayCounter, 0, kIntMax);
  k.Int(SavedKeys::TotalDayRides, 0, kIntMax);
  k.Int(SavedKeys::TotalDayIncome, 0, kIntMax);
  k.Int(SavedKeys::LevelNo, 0, kIntMax);
  k.Int(SavedKeys::GuidStatusShop, 0, kIntMax);
}

// Indices into their lists, and levels won today short of the day's length.
void Indices(Checker& k, const content::GameContent& c) {
  const auto& levels = c.levelFiles.levels;
  const auto& fuelLevels = c.levelFiles.fuelLevels;
  if (!levels.empty()) k.Int(SavedKeys::CompleteLevel, 0, int32_t(levels.size()) - 1);
  if (!fuelLevels.empty()) k.Int(SavedKeys::FuelLevelCounter, 0, int32_t(fuelLevels.size()) - 1);
  const auto& cars = c.vehicles.cars;
  if (!cars.empty()) {
    const int32_t last = int32_t(cars.size()) - 1;
    // The driven vehicle: one in the catalogue that the player owns, or vehicle 0, which every
    // player owns; a vehicle the garage cannot select leaves the player driving nothing.
    if (PlayerPrefs::HasKey(SavedKeys::PlayerCar)) {
      int32_t car = PlayerPrefs::GetInt(SavedKeys::PlayerCar);
      bool owned = car == 0 || (car > 0 && car <= last && PlayerPrefs::GetInt(SavedKeys::UnlockCar(car)) == 1);
      if (!owned) {
        PlayerPrefs::SetInt(SavedKeys::PlayerCar, 0);
        k.Warn(SavedKeys::PlayerCar, std::to_string(car) + (car > 0 && car <= last ? " (not owned)" : ""), "0");
      }
    }
    k.Int(SavedKeys::CarToDisplay, 0, last);
    k.Int(SavedKeys::DisplayingCar, 0, last);
  }
  if (!c.settings.dailyReward.data.empty())
    k.Int(SavedKeys::CurrentDayIndex, 1, int32_t(c.settings.dailyReward.data.size()));
  // Levels won today: short of the day's length, or the day would never end.
  const auto& days = c.days.dayData;
  if (!days.empty()) {
    int32_t day = std::max(1, PlayerPrefs::GetInt(SavedKeys::DayCounter, 1));
    size_t entry = day > c.days.totalLvlIndicatorCanbeDisplayed ? days.size() - 1 : size_t(day - 1);
    entry = std::min(entry, days.size() - 1);
    k.Int(SavedKeys::DayInnerLevel, 0, std::max(0, days[entry].totallvl - 1));
  } else {
    k.Int(SavedKeys::DayInnerLevel, 0, kIntMax);
  }
}

// Flags and the gift bar.
void Flags(Checker& k) {
  k.Float(SavedKeys::DisplayCarProgress, 0, 1, 0);

  k.Flag(SavedKeys::FuelLevel, false);
  k.Flag(SavedKeys::GuidStatusLevel, false);
  k.Flag(SavedKeys::WelcomeScreen, false);
  k.Flag(SavedKeys::FirstTimeClaim, false);
  k.Flag(SavedKeys::ShowDriveHandAfterHealth, false);
  k.Flag(SavedKeys::HasClaimedTodayButton1, true);
  k.Flag(SavedKeys::HasClaimedTodayButton2, true);
}

// Each catalogue vehicle's health, upgrades, speed and flags.
void Vehicles(Checker& k, const content::GameContent& c) {
  const auto& cars = c.vehicles.cars;
  for (size_t i = 0; i < cars.size(); ++i) {
    const content::Cars& car = cars[i];
    const int id = int(i);
    k.Int(SavedKeys::VehicleHealth(id), 0, std::max(0, car.health));
    k.Int(SavedKeys::RemainingUpgrades(id), 0, std::max(0, car.totalUgrade));
    float lo = 0, hi = 0, base = 0;
    VehicleSpeedRange(c, car, lo, hi, base);
    k.Float(SavedKeys::VehicleSpeed(id), lo, hi, base);
    k.Flag(SavedKeys::UnlockCar(id), true);
    k.Flag(SavedKeys::FirstTimeDrive(id), false);
  }
}
}  // namespace

int BringIntoRange(const content::GameContent& c) {
  Checker k;
  Counters(k);
  Indices(k, c);
  Flags(k);
  Vehicles(k, c);
  k.Text(SavedKeys::UserName, SavedKeys::UserNameLimit);
  return k.repaired;
}
}  // namespace SavedStateCheck
