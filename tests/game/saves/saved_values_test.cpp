// Saved values the game cannot play with (hand-edited, or from a damaged file) are brought into
// range when the scene loads, one warning per key, and arithmetic on saved counters stops at the edge
// of int32 instead of wrapping.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "../game_scene_fixture.h"
#include "engine/core/Utf8.h"
#include "engine/prefs/PrefsBackend.h"
#include "game/economy/CoinSystem.h"
#include "game/progression/DayBar.h"
#include "game/progression/LevelProgress.h"
#include "game/progression/UserManager.h"

using namespace dt;

namespace {
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A player past the first-run screens, as the store holds it.
PrefMap SavedReturningPlayer() {
  // Each entry is built with an explicit type because the read-back checks choose GetInt or
  // GetFloat by the type the variant holds. Car 0 is both unlocked and selected, so the save is
  // consistent with itself. The sound-save test expects no correction for any value here, so a new
  // entry must lie within the game's limits.
  return {{std::string(SavedKeys::FirstTime), int32_t(1)},
          {std::string(SavedKeys::PolicyPopupApear), std::string("true")},
          {std::string(SavedKeys::UserName), std::string("Sam")},
          {std::string(SavedKeys::WelcomeScreen), int32_t(1)},
          {std::string(SavedKeys::LastClaimedDate), LocalDate::Today()},
          {std::string(SavedKeys::HasClaimedTodayButton1), int32_t(1)},
          {std::string(SavedKeys::GuidStatusLevel), int32_t(1)},
          {std::string(SavedKeys::LevelProgress), int32_t(3)},
          {std::string(SavedKeys::CompleteLevel), int32_t(2)},
          {std::string(SavedKeys::DayCounter), int32_t(2)},
          {std::string(SavedKeys::Coin), int32_t(450)},
          {std::string(SavedKeys::UnlockCar(0)), int32_t(1)},
          {std::string(SavedKeys::PlayerCar), int32_t(0)},
          {std::string(SavedKeys::VehicleSpeed(0)), 28.0f},
          {std::string(SavedKeys::VehicleHealth(0)), int32_t(2)}};
}

// Every boot gets a storage of its own, so one test can load the scene many times and nothing the
// previous boot wrote reaches the next.
class SavedValuesTest : public GameSceneTest {
 protected:
  // Boots the scene on a store that holds `saved`.
  void BootWith(const PrefMap& saved, int frames = 2) {
    auto storage = std::make_shared<MemoryPrefsBackend::Storage>();
    storage->saved = saved;
    HarnessOptions options;
    options.storage = storage;
    BootScene({}, frames, options);
  }
  // Lives as long as the test and keeps collecting across boots, so a test that boots repeatedly
  // has to clear it in between.
  LogCapture log_;
};

// The sound value a bad one becomes, in terms of the loaded catalogue and levels.
using Expected = std::function<PrefValue(const GameManger&)>;
// One row of the table. `sound` is a function and not a value because the limits come from the
// catalogue and levels, which can be asked only once the scene has booted.
struct BadValue {
  const char* name;
  std::string key;
  PrefValue bad;
  Expected sound;
};
// Fixes the variant to its int32 alternative, the one the check later takes out with
// std::get<int32_t>.
PrefValue Int(int32_t v) { return v; }
// Last valid index, so five models give 4.
int32_t LastCar(const GameManger& gm) { return int32_t(gm.vehicleModels.size()) - 1; }
// The start value lies far above a playable speed, so the first vehicle replaces it.
float SlowestBase(const GameManger& gm) {
  float lo = 1e9f;
  for (const auto& d : gm.vehicleData) lo = std::min(lo, d.movementSpeed);
  return lo;
}
// Top of the speed range: the fastest base speed in the catalogue plus all the upgrades of model
// 0. With a fastest base of 30 and 5 upgrades of 2 each, that is 40.
float FastestWithUpgrades(const GameManger& gm) {
  float hi = 0;
  for (const auto& d : gm.vehicleData) hi = std::max(hi, d.movementSpeed);
  const auto& car = gm.vehicleModels[0];
  return hi + float(car.totalUgrade * car.speedIncreaseAmount);
}
// Expected replacement for a NaN speed, which has no nearest bound to move to.
float Scooter(const GameManger& gm) { return gm.vehicleData[size_t(VehicleTypes::SCOOTER)].movementSpeed; }

// Spoils one key of a sound save per case, boots, then checks both the log and the stored value.
// Numbers beyond a limit land on the nearest bound: health -5 becomes 0, and level index 500
// becomes the last level. A vehicle that cannot be used falls back to car 0, even for an index
// past the catalogue.
TEST_F(SavedValuesTest, EachOutOfRangeValueIsBroughtIntoRangeWithOneWarningNamingTheKey) {
  // Index 2 is refused for ownership, since the save unlocks car 0 alone. For the levels won
  // today, a second day of 4 levels would turn 90 into 3.
  const BadValue cases[] = {
      {"vehicle index past the catalogue", std::string(SavedKeys::PlayerCar), int32_t(99), [](auto&) { return Int(0); }},
      {"a vehicle the player does not own", std::string(SavedKeys::PlayerCar), int32_t(2), [](auto&) { return Int(0); }},
      {"negative vehicle index", std::string(SavedKeys::PlayerCar), int32_t(-1), [](auto&) { return Int(0); }},
      {"gift target past the catalogue", std::string(SavedKeys::CarToDisplay), int32_t(1000),
       [](const GameManger& gm) { return Int(LastCar(gm)); }},
      {"NaN speed", SavedKeys::VehicleSpeed(0), kNaN, [](const GameManger& gm) { return PrefValue(Scooter(gm)); }},
      {"infinite speed", SavedKeys::VehicleSpeed(0), kInf,
       [](const GameManger& gm) { return PrefValue(FastestWithUpgrades(gm)); }},
      {"negative speed", SavedKeys::VehicleSpeed(0), -4.0f, [](const GameManger& gm) { return PrefValue(SlowestBase(gm)); }},
      {"huge speed", SavedKeys::VehicleSpeed(0), 3e38f,
       [](const GameManger& gm) { return PrefValue(FastestWithUpgrades(gm)); }},
      {"negative health", SavedKeys::VehicleHealth(0), int32_t(-5), [](auto&) { return Int(0); }},
      {"health past the maximum", SavedKeys::VehicleHealth(0), int32_t(40),
       [](const GameManger& gm) { return Int(gm.vehicleModels[0].health); }},
      {"negative upgrades left", SavedKeys::RemainingUpgrades(0), int32_t(-2), [](auto&) { return Int(0); }},
      {"negative coins", std::string(SavedKeys::Coin), int32_t(-2147479499), [](auto&) { return Int(0); }},
      {"negative level number", std::string(SavedKeys::LevelProgress), int32_t(-7), [](auto&) { return Int(1); }},
      {"level index past the levels", std::string(SavedKeys::CompleteLevel), int32_t(500),
       [](const GameManger& gm) { return Int(int32_t(gm.levels.size()) - 1); }},
      {"negative day", std::string(SavedKeys::DayCounter), int32_t(-3), [](auto&) { return Int(1); }},
      // Day 2 of the returning player: the day's last level is one short of its length.
      {"levels won today past the day", std::string(SavedKeys::DayInnerLevel), int32_t(90),
       [](const GameManger& gm) { return Int(gm.dayData[1].totallvl - 1); }},
      {"negative rides today", std::string(SavedKeys::TotalDayRides), int32_t(-1), [](auto&) { return Int(0); }},
      {"gift progress NaN", std::string(SavedKeys::DisplayCarProgress), kNaN, [](auto&) { return PrefValue(0.0f); }},
      {"gift progress past full", std::string(SavedKeys::DisplayCarProgress), 7.5f, [](auto&) { return PrefValue(1.0f); }},
  };
  for (const BadValue& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from a new copy each round, so the spoiled key of one case does not carry over into
    // the next.
    PrefMap saved = SavedReturningPlayer();
    saved[c.key] = c.bad;
    // Several cases share a key, such as the vehicle index, so a warning left from the case before
    // would be counted again.
    log_.Clear();
    BootWith(saved);
    int warnings = 0;
    // The closing quote is part of the search, so a key that merely begins with this one is not
    // counted.
    for (const LogLine& line : log_.lines())
      if (line.level == LogLevel::Warning && line.text.find("saved value \"" + c.key + "\"") != std::string::npos)
        ++warnings;
    // Zero would mean a silent correction, two a value reported twice.
    EXPECT_EQ(warnings, 1);
    ASSERT_NE(GameManger::instance, nullptr);
    const PrefValue want = c.sound(*GameManger::instance);
    // The default of -100 is no expected result, so a key missing from the store fails as well.
    // Floats are compared exactly because the stored value must be the bound itself, not something
    // near it.
    if (auto* f = std::get_if<float>(&want)) {
      EXPECT_EQ(PlayerPrefs::GetFloat(c.key, -100.0f), *f);
    } else {
      EXPECT_EQ(PlayerPrefs::GetInt(c.key, -100), std::get<int32_t>(want));
    }
  }
}

TEST_F(SavedValuesTest, ASoundSaveIsLeftExactlyAsItWas) {
  const PrefMap saved = SavedReturningPlayer();
  BootWith(saved);
  // Searches lines of every level, not just warnings, for the phrase the corrections use.
  for (const LogLine& line : log_.lines()) EXPECT_EQ(line.text.find("saved value"), std::string::npos) << line.text;
  for (const auto& [key, value] : saved) {
    if (key == SavedKeys::LastClaimedDate || key == SavedKeys::CurrentDayIndex) continue;  // the daily reward's own
    if (auto* i = std::get_if<int32_t>(&value)) {
      EXPECT_EQ(PlayerPrefs::GetInt(key, -100), *i) << key;
    } else if (auto* f = std::get_if<float>(&value)) {
      EXPECT_EQ(PlayerPrefs::GetFloat(key, -100), *f) << key;
    }
  }
}

// The limit applies to what is stored, the control characters to what is logged. The kept name
// must be the plain beginning of the original, so characters are not stripped from the store to
// make the log readable.
TEST_F(SavedValuesTest, ALongNameIsCutToTheFieldsLimitAndLoggedWithoutControlCharacters) {
  PrefMap saved = SavedReturningPlayer();
  std::string name = "Sam\nerror: forged \x1b[31mred";
  // Brings the name to 10026 characters, all of one byte, so the byte cut by substr below and the
  // count by utf8::Length agree.
  for (int i = 0; i < 10000; ++i) name += "W";
  saved[std::string(SavedKeys::UserName)] = name;
  BootWith(saved);
  std::string kept = PlayerPrefs::GetString(SavedKeys::UserName);
  EXPECT_EQ(utf8::Length(kept), SavedKeys::UserNameLimit);
  EXPECT_EQ(kept, name.substr(0, size_t(SavedKeys::UserNameLimit)));
  ASSERT_NE(GameManger::instance, nullptr);
  // Without a label the loop below would pass having checked nothing.
  ASSERT_FALSE(GameManger::instance->userNameDisplay.empty());
  for (auto& label : GameManger::instance->userNameDisplay) {
    ASSERT_TRUE(label);
    EXPECT_LE(label->text.size(), 64u);
  }
  for (const LogLine& line : log_.lines()) {
    // A raw newline would let part of a name pass for a log line of its own, and a raw escape
    // could recolour a terminal.
    EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find('\x1b'), std::string::npos) << line.text;
  }
}

// Counters at the top of int32: coins, the level number and the day number stop there.
TEST_F(SavedValuesTest, CountersAtTheTopOfInt32StayThereInsteadOfWrapping) {
  PrefMap saved = SavedReturningPlayer();
  saved[std::string(SavedKeys::Coin)] = kMax;
  saved[std::string(SavedKeys::LevelProgress)] = kMax;
  saved[std::string(SavedKeys::DayCounter)] = kMax;
  saved[std::string(SavedKeys::TotalDayIncome)] = kMax;
  BootWith(saved);
  ASSERT_NE(CoinSystem::instance, nullptr);
  // A plain int32 sum would overflow here, which is undefined behaviour for signed numbers.
  CoinSystem::instance->AddCoin(500);
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::Coin), kMax);
  CoinSystem::instance->yesRewarded();
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::Coin), kMax);
  // Comes after the additions because it takes the counter off its top. The result, 2147483547,
  // shows that the capped number still counts down normally.
  CoinSystem::instance->removeCoin(100);
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::Coin), kMax - 100);

  auto* progress = h_->world().FindObjectOfType<LevelProgress>();
  ASSERT_NE(progress, nullptr);
  progress->SaveProgress();
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::LevelProgress), kMax);

  auto* day = h_->world().FindObjectOfType<DayBar>();
  ASSERT_NE(day, nullptr);
  day->InstantiateLvl_ICC();
  ASSERT_TRUE(day->toText);
  // The label is checked as text: a wrapped day number would read -2147483648.
  EXPECT_EQ(day->toText->text, std::to_string(kMax));
}
}  // namespace
