/*
 * Tests the daily reward panel in the real scene on a fixed calendar date. A test saves a date, a
 * day number and two claim flags before the scene starts, opens the panel from the home screen and
 * then compares the panel's fields with the saved keys. The first button claims the current day
 * and the second claims the next day early. Days are counted from 1, while the reward table is
 * indexed from 0, so day 3 is data[2].
 */
#include "engine/platform/Application.h"
#include "engine/ui/Text.h"
#include "game/economy/CarShop.h"
#include "game/economy/CustomDailyReward.h"
#include "onboarding_fixture.h"

using namespace dt;

namespace {
struct Date {
  int y, m, d;
};

// The home screen after the first win, with the daily reward saved as given, on `today`.
class DailyTest : public OnboardingTest {
 protected:
  // Puts the system clock back, so that the fixed date does not outlast the test.
  void TearDown() override {
    LocalDate::UseSystemClock();
    OnboardingTest::TearDown();
  }
  // Boots with a named player whose first win and welcome screen are already behind them. `more`
  // runs last, so what it saves wins over these defaults, and still before the scene starts.
  void BootOn(Date today, const std::function<void()>& more = {}) {
    Boot([&] {
      // After the harness is made: a new engine starts on the system clock.
      ASSERT_TRUE(LocalDate::SetForTesting(today.y, today.m, today.d));
      NamedReturningPlayer();
      PlayerPrefs::SetInt(SavedKeys::GuidStatusLevel, 1);
      PlayerPrefs::SetInt(SavedKeys::WelcomeScreen, 1);
      if (more) more();
    });
  }
  // The player opens the panel from the home screen.
  CustomDailyReward& Open() {
    Transform* button = gm().menuPanel->transform().Find("DailyRewardButton");
    EXPECT_TRUE(button && Shown(&button->gameObject()));
    h().Tap(button->gameObject());
    h().Step();
    EXPECT_TRUE(CustomDailyReward::instance);
    return *CustomDailyReward::instance;
  }
  // Writes the four keys that make up the daily state together, so no case starts with half of it.
  // The claim flags default to unclaimed.
  static void Saved(const std::string& date, int day, int claimed1 = 0, int claimed2 = 0) {
    PlayerPrefs::SetString(SavedKeys::LastClaimedDate, date);
    PlayerPrefs::SetInt(SavedKeys::CurrentDayIndex, day);
    PlayerPrefs::SetInt(SavedKeys::HasClaimedTodayButton1, claimed1);
    PlayerPrefs::SetInt(SavedKeys::HasClaimedTodayButton2, claimed2);
  }
  // Marks each vehicle except `keep` as owned. The count comes from GameManger::instance, which
  // must therefore exist when this is called.
  static void OwnAllBut(int keep) {
    for (size_t i = 0; i < GameManger::instance->vehicleModels.size(); ++i)
      if (int(i) != keep) PlayerPrefs::SetInt(SavedKeys::UnlockCar(int(i)), 1);
  }
};

// One saved state, the date the player returns on, and what the panel should then show. `day` and
// `next` count from 1, and `claimable` holds for both buttons, since both flags are saved with the
// same value.
struct ProgressCase {
  const char* name;
  std::string savedDate;  // empty: never visited
  int savedDay;
  int claimed;  // both flags as saved
  Date today;
  int day, next;
  bool claimable;
  bool clockBack = false;  // the saved (later) date is kept
};
class DailyProgress : public DailyTest, public ::testing::WithParamInterface<ProgressCase> {};
}  // namespace

TEST_P(DailyProgress, DayMovesOnByOneOnALaterDateAndWraps) {
  const ProgressCase& c = GetParam();
  BootOn(c.today, [&] {
    // With an empty date none of the four keys is written, so the first run is tested with the
    // keys missing, not blank.
    if (!c.savedDate.empty()) Saved(c.savedDate, c.savedDay, c.claimed, c.claimed);
  });
  CustomDailyReward& reward = Open();
  ASSERT_EQ(reward.data.size(), 7u) << "the cases are written for the shipped table of seven days";
  EXPECT_EQ(reward.currentDay, c.day);
  EXPECT_EQ(reward.nextDay, c.next);
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::CurrentDayIndex), c.day);
  // No button has been claimed yet: the visit alone moves the saved date to today. A date later
  // than today stays, so setting the clock back and forth cannot win extra days.
  EXPECT_EQ(PlayerPrefs::GetString(SavedKeys::LastClaimedDate),
            c.clockBack ? c.savedDate : LocalDate::Format(c.today.y, c.today.m, c.today.d));
  EXPECT_EQ(reward.displayCurrentDay[0]->text, "DAY " + std::to_string(c.day));
  EXPECT_EQ(reward.displayNextDay[0]->text, "DAY " + std::to_string(c.next));
  EXPECT_EQ(reward.claim1Btn->interactable, c.claimable);
  EXPECT_EQ(reward.claim2Btn->interactable, c.claimable);
  EXPECT_EQ(reward.claimedb1->activeSelf(), !c.claimable);
}

// A later date moves on by one day however long the gap: eight days away still takes day 1 to day
// 2. Day 7 moves on to 1, and a saved 40 falls back to 1 even on the same date. The step from
// 2026-01-02 back to 2025-12-31 needs the year compared first, because month and day alone would
// look later.
INSTANTIATE_TEST_SUITE_P(
    Daily, DailyProgress,
    ::testing::Values(ProgressCase{"FirstRunEver", "", 0, 0, {2026, 3, 1}, 1, 2, true},
                      ProgressCase{"NextDateClearsClaims", "2026-03-01", 1, 1, {2026, 3, 2}, 2, 3, true},
                      ProgressCase{"SeveralDaysLater", "2026-03-01", 1, 0, {2026, 3, 9}, 2, 3, true},
                      ProgressCase{"ClockSetBackKeepsTodaysState", "2026-03-05", 2, 1, {2026, 3, 1}, 2, 3, false, true},
                      ProgressCase{"ClockSetBackYearKeepsTodaysState", "2026-01-02", 5, 0, {2025, 12, 31}, 5, 6, true, true},
                      ProgressCase{"NewYear", "2025-12-31", 5, 1, {2026, 1, 1}, 6, 7, true},
                      ProgressCase{"SameDateKeepsClaims", "2026-03-01", 4, 1, {2026, 3, 1}, 4, 5, false},
                      ProgressCase{"LastDayShowsDayOneNext", "2026-03-01", 7, 0, {2026, 3, 1}, 7, 1, true},
                      ProgressCase{"AfterTheLastDayWraps", "2026-03-01", 7, 0, {2026, 3, 2}, 1, 2, true},
                      ProgressCase{"SavedDayOutsideTheTable", "2026-03-01", 40, 0, {2026, 3, 1}, 1, 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DailyTest, TodaysCoinsStayOnTheScreenAndTheNextDaysReload) {
  BootOn({2026, 3, 1}, [] {
    Saved("2026-03-01", 1);
    PlayerPrefs::SetInt(SavedKeys::Coin, 50);
  });
  CustomDailyReward& reward = Open();
  EXPECT_EQ(reward.coinAmountCurrentDay->text, "100");
  EXPECT_EQ(reward.claim1Logo->sprite, reward.coinSprite);
  Handle<GameManger> before(GameManger::instance);  // reads empty once the scene is rebuilt
  // Remembered before the tap, because only a rise in the count shows that the claim itself caused
  // a write.
  int saves = h().SaveCount();
  h().Tap(reward.claim1Btn->gameObject());
  // Day 1 pays 100 on top of the saved 50.
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::Coin), 150);
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::HasClaimedTodayButton1), 1);
  EXPECT_GT(h().SaveCount(), saves) << "a claim is written to disk at once";
  EXPECT_FALSE(reward.claim1Btn->interactable);
  EXPECT_TRUE(reward.claimedb1->activeSelf());
  // The button is locked by now, so this tap must leave the balance alone.
  h().Tap(reward.claim1Btn->gameObject());
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::Coin), 150) << "claimed once a day";
  h().Step(3);
  EXPECT_TRUE(before) << "today's claim keeps the scene";

  h().Tap(reward.claim2Btn->gameObject());
  // The next day's 200 brings 150 to 350.
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::Coin), 350);
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::HasClaimedTodayButton2), 1);
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::CurrentDayIndex), 1) << "claiming early does not move the day";
  h().Step(3);
  EXPECT_FALSE(before) << "the next day's claim reloads the scene";
  EXPECT_TRUE(GameManger::instance);
}

TEST_F(DailyTest, AVehicleDayGivesTheFirstLockedVehicle) {
  BootOn({2026, 3, 1}, [] {
    Saved("2026-03-01", 3);  // day 3 of the table is a vehicle
    PlayerPrefs::SetInt(SavedKeys::UnlockCar(0), 1);
  });
  h().StepSeconds(1.2);  // the garage lays out its vehicle buttons a second after the start
  CustomDailyReward& reward = Open();
  ASSERT_EQ(reward.data[2].reward, RewardType::VEHICLE);
  // Vehicle 0 is owned, so the first locked one is 1. The second button offers 2, not 1 again, so
  // the two claims cannot give the same vehicle.
  EXPECT_EQ(reward.vehicleIndexButton1, 1);
  EXPECT_EQ(reward.vehicleIndexButton2, 2);
  EXPECT_EQ(reward.coinAmountCurrentDay->text, "GET");
  EXPECT_NE(reward.claim1Logo->sprite, reward.coinSprite);
  EXPECT_TRUE(reward.claim1Logo->sprite);
  h().Tap(reward.claim1Btn->gameObject());
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::UnlockCar(1)), 1);
  // Claiming also selects the vehicle as the one the player drives.
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::PlayerCar), 1);
  EXPECT_TRUE(GameManger::isNewPurchase);
}

// Same claim as above, but with no wait after the start, so the garage list is still empty. The
// unlock must therefore not depend on a garage button being there.
TEST_F(DailyTest, AVehicleClaimedBeforeTheGarageHasItsButtonsIsHandedOverAndFlushed) {
  BootOn({2026, 3, 1}, [] {
    Saved("2026-03-01", 3);  // day 3 of the table is a vehicle
    PlayerPrefs::SetInt(SavedKeys::UnlockCar(0), 1);
  });
  ASSERT_TRUE(CarShop::instance->buyButtonList.empty()) << "within the first second of the scene";
  CustomDailyReward& reward = Open();
  h().Tap(reward.claim1Btn->gameObject());
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::UnlockCar(1)), 1);
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::PlayerCar), 1);
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::HasClaimedTodayButton1), 1);
  // Looks at what the storage holds, not at PlayerPrefs, which would also show a value that has
  // not been flushed yet.
  const PrefMap& disk = h().storage()->saved;
  // Both keys must be present before they are read: at() throws on a missing key, and find() would
  // give end().
  ASSERT_TRUE(disk.count(SavedKeys::UnlockCar(1)) && disk.count(std::string(SavedKeys::HasClaimedTodayButton1)));
  EXPECT_EQ(std::get<int32_t>(disk.at(SavedKeys::UnlockCar(1))), 1) << "the vehicle is flushed with its flag";
  EXPECT_EQ(std::get<int32_t>(disk.find(SavedKeys::HasClaimedTodayButton1)->second), 1);
  h().StepSeconds(1.2);
  EXPECT_FALSE(CarShop::instance->ButtonOf(1)->lockButton->activeSelf()) << "the garage builds it as owned";
}

TEST_F(DailyTest, WithOneVehicleLeftEveryOfferIsCoins) {
  BootOn({2026, 3, 1}, [] {
    Saved("2026-03-01", 6);  // days 6 and 7: a vehicle, then 1000 coins
    // Only vehicle 4 stays locked, too few for two separate vehicle offers.
    OwnAllBut(4);
  });
  CustomDailyReward& reward = Open();
  // The table row itself now says COIN, so the claim below pays that row's coinAmount and leaves
  // vehicle 4 locked.
  EXPECT_EQ(reward.data[5].reward, RewardType::COIN);
  EXPECT_NE(reward.coinAmountCurrentDay->text, "GET");
  EXPECT_EQ(reward.claim1Logo->sprite, reward.coinSprite);
  EXPECT_EQ(reward.coinAmountNextDay->text, "1000");
  // No balance was saved by this test, so the starting amount is read instead of assumed.
  int coins = PlayerPrefs::GetInt(SavedKeys::Coin);
  h().Tap(reward.claim1Btn->gameObject());
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::UnlockCar(4)), 0);
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::Coin), coins + reward.data[5].coinAmount);
}

TEST_F(DailyTest, ResetStartsAgainAtDayOne) {
  // Starts from day 5 with both claims used, so that the day and the flag both have something to
  // reset.
  BootOn({2026, 3, 1}, [] { Saved("2026-03-01", 5, 1, 1); });
  CustomDailyReward& reward = Open();
  reward.ResetDailyRewardProgress();
  EXPECT_EQ(reward.currentDay, 1);
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::CurrentDayIndex), 1);
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::HasClaimedTodayButton1), 0);
  EXPECT_TRUE(reward.claim1Btn->interactable);
}

// Three boots, each with its own saved state. Only a saved date before today opens the panel, and
// the claim flags play no part: the first case is unclaimed and stays shut.
TEST_F(DailyTest, PanelOpensByItselfOnTheFirstHomeOfADay) {
  BootOn({2026, 3, 1}, [] { Saved("2026-03-01", 2, 0, 0); });
  h().StepSeconds(1.5);
  EXPECT_FALSE(CustomDailyReward::instance) << "already opened today: no pop-up, even unclaimed";
  BootOn({2026, 3, 1}, [] { Saved("2026-03-05", 2, 1, 0); });
  h().StepSeconds(1.5);
  EXPECT_FALSE(CustomDailyReward::instance) << "a clock set back is not a new day";
  BootOn({2026, 3, 2}, [] { Saved("2026-03-01", 2, 1, 0); });
  h().StepSeconds(1.5);
  ASSERT_TRUE(CustomDailyReward::instance);
  EXPECT_TRUE(Shown(&CustomDailyReward::instance->gameObject())) << "a new day";
  // The pop-up has already moved the day on, from the saved 2 to 3.
  EXPECT_EQ(CustomDailyReward::instance->currentDay, 3);
}
