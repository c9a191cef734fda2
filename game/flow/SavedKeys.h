#pragma once
// Every key of the saved state, in one place. Values are read when needed and written straight back;
// nothing is cached. Per-vehicle keys take the vehicle's catalogue index in plain decimal
// ("VehicleHealth3"); build them with the functions at the bottom, never by hand.
#include <string>
#include <string_view>

#include "engine/core/Format.h"

namespace SavedKeys {
// int; only its presence matters: first-run initialisation has run.
inline constexpr std::string_view FirstTime = "FirstTime";
// int, 0-based index into GameManger::levels of the next normal level.
inline constexpr std::string_view CompleteLevel = "CompleteLevel";
// int, the level number the player sees, from 1.
inline constexpr std::string_view LevelProgress = "LevelProgress";
// int 0/1: the next level to load is the day's fuel level.
inline constexpr std::string_view FuelLevel = "FuelLevel";
// int, 0-based index into GameManger::fuelLevels of the next fuel level.
inline constexpr std::string_view FuelLevelCounter = "FuelLevelCounter";
inline constexpr std::string_view DayCounter = "DayCounter";        // int, current day from 1
inline constexpr std::string_view DayInnerLevel = "DayInnerLevel";  // int, levels won today
inline constexpr std::string_view TotalDayRides = "TotalDayRides";
inline constexpr std::string_view TotalDayIncome = "TotalDayIncome";
inline constexpr std::string_view PlayerCar = "PlayerCar";  // int, catalogue index of the driven vehicle
inline constexpr std::string_view ShowDriveHandAfterHealth = "ShowDriveHandAfterHealth";
inline constexpr std::string_view CarToDisplay = "CarToDisplay";  // int, catalogue index of the gift target
inline constexpr std::string_view DisplayingCar = "DisplayingCar";
inline constexpr std::string_view DisplayCarProgress = "DisplayCarProgress";  // float 0..1
inline constexpr std::string_view FirstTimeClaim = "FirstTimeClaim";
inline constexpr std::string_view Coin = "coin";
inline constexpr std::string_view LastClaimedDate = "LastClaimedDate";  // string "yyyy-MM-dd"
inline constexpr std::string_view CurrentDayIndex = "CurrentDayIndex";
inline constexpr std::string_view HasClaimedTodayButton1 = "HasClaimedToday_Button1";
inline constexpr std::string_view HasClaimedTodayButton2 = "HasClaimedToday_Button2";
inline constexpr std::string_view GuidStatusLevel = "GuidStatusLevel";  // int 0/1: a level was won
inline constexpr std::string_view GuidStatusShop = "GuidStatusShop";    // read only, never written
inline constexpr std::string_view ShopGiftPaid = "ShopGiftPaid";        // int 0/1: the shop tutorial's coins were paid
inline constexpr std::string_view UserName = "UserName";                // string
// Characters the name field takes, and the most a loaded name keeps, so every label holds it.
inline constexpr int UserNameLimit = 16;
inline constexpr std::string_view WelcomeScreen = "WelcomeScreen";      // int 0/1
inline constexpr std::string_view PolicyPopupApear = "PolicyPopupApear";  // string "true"
inline constexpr std::string_view LevelNo = "LevelNo";                  // read only, never written
// Ours, beside the keys above: the accepted order of the level in play, as JSON (game/flow/ResumedOrder.h).
inline constexpr std::string_view ResumeOrder = "ResumeOrder";
// Ours: the player's sound and vibration choices, int 0/1 (absent: sound on, vibration as the settings say).
inline constexpr std::string_view SoundOn = "SoundOn";
inline constexpr std::string_view VibrationOn = "VibrationOn";

// Per-vehicle patterns, filled with the catalogue index.
inline constexpr std::string_view VehicleHealthPattern = "VehicleHealth{0}";
inline constexpr std::string_view UnlockCarPattern = "UnlockCar{0}";
inline constexpr std::string_view RemainingUpgradesPattern = "RemainingUpgrades{0}";
inline constexpr std::string_view VehicleSpeedPattern = "VehicleSpeed{0}";
inline constexpr std::string_view FirstTimeDrivePattern = "FirstTimeDrive{0}";

inline std::string VehicleHealth(int index) { return dt::Format(VehicleHealthPattern, index); }
inline std::string UnlockCar(int index) { return dt::Format(UnlockCarPattern, index); }
inline std::string RemainingUpgrades(int index) { return dt::Format(RemainingUpgradesPattern, index); }
inline std::string VehicleSpeed(int index) { return dt::Format(VehicleSpeedPattern, index); }
inline std::string FirstTimeDrive(int index) { return dt::Format(FirstTimeDrivePattern, index); }
}  // namespace SavedKeys
