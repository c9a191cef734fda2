// The win sequence: its timeline, the day bookkeeping of its three branches, leaving the win
// screen through Retry, and the level it leads to.
#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/fx/MeshRenderer.h"
#include "flow_fixture.h"
#include "game/economy/CoinSystem.h"
#include "game/orders/OrderMassageHandler.h"

using namespace dt;

TEST_F(FlowTest, NormalWinTimeline) {
  Boot([] {
    ReturningPlayer();
    SetPref(SavedKeys::LevelProgress, 4);
  });
  gm()._checkDay = 4;
  StartLevel();
  CoinSystem::instance->totalEarningLevel = 120;
  int riders = int(gm().passengers.size());
  int health = gm().maxHealth;
  int saves = h().SaveCount();

  LogCapture log;
  gm().StartCoroutine(gm().LevelWin(true, 3));
  EXPECT_EQ(gm().gameStatus, GameStaus::Win);
  EXPECT_FALSE(gm().touchpad->gameObject().activeInHierarchy());
  EXPECT_EQ(Pref(SavedKeys::DayInnerLevel), 1);
  EXPECT_EQ(Pref(SavedKeys::TotalDayRides), riders);
  EXPECT_EQ(Pref(SavedKeys::TotalDayIncome), 120);

  h().StepSeconds(2.9);
  EXPECT_FALSE(Shown(gm().levelWinPanel));
  EXPECT_EQ(Pref(SavedKeys::CompleteLevel), 0);
  h().StepSeconds(0.2);
  EXPECT_TRUE(Shown(gm().levelWinPanel));
  EXPECT_FALSE(Shown(gm().gameplayPanel));
  EXPECT_TRUE(Shown(gm().winParticle));
  EXPECT_EQ(Pref(SavedKeys::CompleteLevel), 1);
  EXPECT_TRUE(log.Contains("Sequential Next Level: 1"));
  EXPECT_EQ(Pref(SavedKeys::FuelLevel), 0);
  EXPECT_EQ(Pref(SavedKeys::VehicleHealth(0), -1), health - 1) << "every win wears the vehicle";
  EXPECT_EQ(gm().remainingHealth, health - 1);
  EXPECT_EQ(Pref(SavedKeys::LevelProgress), 5);
  EXPECT_EQ(h().SaveCount(), saves + 1) << "the new level number is flushed once";
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_FALSE(Shown(gm().noThanksButton[0]));
  EXPECT_EQ(Pref(SavedKeys::GuidStatusLevel), 0);

  h().StepSeconds(1.5);
  EXPECT_FALSE(Shown(gm().winParticle)) << "the confetti goes 1.5 s of real time later, frozen game or not";
  h().StepSeconds(1.5);
  EXPECT_TRUE(Shown(gm().noThanksButton[0]));
  EXPECT_EQ(Pref(SavedKeys::GuidStatusLevel), 1);
  EXPECT_FALSE(Shown(OrderMassageHandler::instance->om_Parent));

  // The win screen's button reloads the scene, which opens on the next level.
  Press(*gm().noThanksButton[0]);
  h().Step(2);
  EXPECT_TRUE(gm().levels[1]->activeSelf());
  EXPECT_EQ(gm().gameStatus, GameStaus::None);
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(FlowTest, ContinueMissionLoadsTheNextLevelWithoutAReload) {
  Boot([] { ReturningPlayer(); });
  gm()._checkDay = 4;
  StartLevel();
  gm().StartCoroutine(gm().LevelWin(true, 1));
  h().StepSeconds(1.2);
  ASSERT_EQ(Time::timeScale(), 0.0f);
  int loads = h().world().sceneLoadCount();
  gm().ContinueMission();
  h().Step();
  EXPECT_EQ(h().world().sceneLoadCount(), loads);
  EXPECT_FALSE(Shown(gm().levelWinPanel));
  EXPECT_EQ(Time::timeScale(), 1.0f);
  ASSERT_TRUE(gm().levels[1]);
  EXPECT_TRUE(gm().levels[1]->activeSelf());
  EXPECT_FALSE(gm().levels[0]) << "the level won is no longer in the world";
  EXPECT_EQ(gm().gameStatus, GameStaus::Win) << "the status waits for the next level start";
}

TEST_F(FlowTest, LevelStartWinAndFailReachTheTrace) {
  HarnessOptions o;
  o.tracePath = ::testing::TempDir() + "/flow_trace.jsonl";
  Boot([] { ReturningPlayer(); }, o);
  gm()._checkDay = 4;
  StartLevel();
  gm().StartCoroutine(gm().LevelWin(true, 1));
  h().Step();
  gm().StartCoroutine(gm().GameOver(true));
  h().Step();
  h_.reset();  // closes the trace
  std::ifstream in(o.tracePath);
  std::vector<std::string> events;
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << line;
    std::string e = j.value("event", "");
    if (e.rfind("level_", 0) == 0) {
      events.push_back(e);
      EXPECT_EQ(j.value("level", -1), 0) << line;
    }
  }
  EXPECT_EQ(events, (std::vector<std::string>{"level_start", "level_win", "level_fail"}));
}

struct DayCase {
  const char* name;
  int fuelLevel, dayInner, checkDay;  // before the win
  int fuelLevelAfter, dayInnerAfter, completeLevelAfter, dayCounterAfter, coinAfter, fuelCounterAfter;
  bool summary;
};

class DayFlowTest : public FlowTest {
 protected:
  // A returning player on day 1 at level index 4 (progress 7), `dayInner` levels into the day, on a
  // fuel level or not.
  static void InTheDay(int fuelLevel, int dayInner) {
    ReturningPlayer();
    SetPref(SavedKeys::LevelProgress, 7);
    SetPref(SavedKeys::CompleteLevel, 4);
    SetPref(SavedKeys::FuelLevel, fuelLevel);
    SetPref(SavedKeys::FuelLevelCounter, 0);
    SetPref(SavedKeys::DayInnerLevel, dayInner);
    SetPref(SavedKeys::DayCounter, 1);
  }
};

class DayWinTest : public DayFlowTest, public ::testing::WithParamInterface<DayCase> {};

TEST_P(DayWinTest, DayBookkeeping) {
  const DayCase& c = GetParam();
  Boot([&] {
    InTheDay(c.fuelLevel, c.dayInner);
    SetPref(SavedKeys::Coin, 500);
    SetPref(SavedKeys::TotalDayRides, 5);
    SetPref(SavedKeys::TotalDayIncome, 300);
  });
  gm()._checkDay = c.checkDay;
  StartLevel();
  int health = gm().remainingHealth;
  gm().StartCoroutine(gm().LevelWin(true, 1));
  h().StepSeconds(1.1);

  EXPECT_EQ(Pref(SavedKeys::FuelLevel), c.fuelLevelAfter);
  EXPECT_EQ(Pref(SavedKeys::DayInnerLevel), c.dayInnerAfter);
  EXPECT_EQ(Pref(SavedKeys::CompleteLevel), c.completeLevelAfter);
  EXPECT_EQ(Pref(SavedKeys::DayCounter), c.dayCounterAfter);
  EXPECT_EQ(Pref(SavedKeys::Coin), c.coinAfter);
  EXPECT_EQ(Pref(SavedKeys::FuelLevelCounter), c.fuelCounterAfter);
  EXPECT_EQ(Shown(gm().dayCompletePanel), c.summary);
  EXPECT_EQ(GameManger::isDayComplete, c.summary);
  EXPECT_EQ(Shown(gm().levelWinPanel), !c.summary) << "the summary takes the win panel's place";
  EXPECT_EQ(Pref(SavedKeys::LevelProgress), 8);
  EXPECT_EQ(gm().remainingHealth, health - 1);
  if (c.summary) {
    // The fuel level has no passengers: the day's rides stay at 5.
    EXPECT_EQ(gm().totalDayDislpay[0]->text, "1");
    EXPECT_EQ(gm().totalRidesDislpay[0]->text, "5");
    EXPECT_EQ(gm().totalIncomeDislpay[0]->text, "300");
    EXPECT_EQ(gm().totalFuelDislpay[0]->text, "100%");
    EXPECT_EQ(Pref(SavedKeys::TotalDayRides), 0);
    EXPECT_EQ(Pref(SavedKeys::TotalDayIncome), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    LevelWin, DayWinTest,
    ::testing::Values(
        // Second of three levels won: the fuel level is next; the normal level index stays.
        DayCase{"BeforeLastOfDay", 0, 1, 3, 1, 2, 4, 1, 500, 0, false},
        // The fuel level (third of three) won: the day ends.
        DayCase{"FuelLevelEndsDay", 1, 2, 3, 0, 0, 5, 2, 400, 1, true},
        // First of four: the next normal level.
        DayCase{"NormalWin", 0, 0, 4, 0, 1, 5, 1, 500, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlowTest, DayBarGivesTheDayLengthThatEndsTheDay) {
  struct Case {
    int dayCounter, dayCounterAfter;
    size_t entry;
  } cases[] = {{0, 1, 0}, {2, 2, 1}, {6, 6, 5}, {9, 9, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dayCounter);
    Boot([&] {
      ReturningPlayer();
      SetPref(SavedKeys::DayCounter, c.dayCounter);
    });
    EXPECT_EQ(Pref(SavedKeys::DayCounter), c.dayCounterAfter);
    EXPECT_EQ(gm()._checkDay, gm().dayData[c.entry].totallvl);
  }
  // With the scene's own day length, the day's last normal win asks for the fuel level.
  Boot([] {
    ReturningPlayer();
    SetPref(SavedKeys::DayCounter, 1);
  });
  SetPref(SavedKeys::DayInnerLevel, gm()._checkDay - 2);
  StartLevel();
  gm().StartCoroutine(gm().LevelWin(true, 1));
  h().StepSeconds(1.1);
  EXPECT_EQ(Pref(SavedKeys::FuelLevel), 1);
}

// The win screen readies the level it leads to while it is up; the way on still opens exactly that
// level (the next delivery, the day's fuel level, the next day's first delivery after the summary),
// and the level is shown with the town made while the screen was up.
struct NextCase {
  const char* name;
  int fuelLevel, dayInner, checkDay;  // before the win
  bool fuelNext;
  size_t nextIndex;
  bool summary;
};

class NextLevelTest : public DayFlowTest, public ::testing::WithParamInterface<NextCase> {};

TEST_P(NextLevelTest, TheWinScreenPreparesTheLevelItOpens) {
  const NextCase& c = GetParam();
  Boot([&] {
    InTheDay(c.fuelLevel, c.dayInner);
    PastFirstRunScreens();  // no name panel waits behind the day's summary
  });
  gm()._checkDay = c.checkDay;
  StartLevel();
  TakeExpectedMeshes();  // whatever the level start left
  gm().StartCoroutine(gm().LevelWin(true, 1));
  h().StepSeconds(1.1);
  ASSERT_EQ(Shown(gm().dayCompletePanel), c.summary);
  std::vector<MeshRef> prepared = TakeExpectedMeshes();
  ASSERT_FALSE(prepared.empty()) << "nothing was made while the screen was up";

  GameObject* next = c.summary ? &gm().dayCompletePanel->transform().Find("NextDayButton")->gameObject()
                               : gm().noThanksButton[0].Get();
  const int loads = h().world().sceneLoadCount();
  Press(next);
  h().Step(2);
  ASSERT_EQ(h().world().sceneLoadCount(), loads + 1);
  EXPECT_EQ(gm().gameStatus, GameStaus::None);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  const LevelList& shown = c.fuelNext ? gm().fuelLevels : gm().levels;
  const LevelList& other = c.fuelNext ? gm().levels : gm().fuelLevels;
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(bool(shown[i]), i == c.nextIndex) << "level " << i;
  for (const auto& level : other) EXPECT_FALSE(level);
  ASSERT_TRUE(shown[c.nextIndex]);
  EXPECT_TRUE(shown[c.nextIndex]->activeInHierarchy());
  Transform* town = shown[c.nextIndex]->transform().Find("Town");
  ASSERT_TRUE(town);
  auto filters = town->gameObject().GetComponentsInChildren<MeshFilter>();
  ASSERT_FALSE(filters.empty());
  for (const MeshFilter* f : filters)
    EXPECT_NE(std::find(prepared.begin(), prepared.end(), f->mesh), prepared.end())
        << f->gameObject().name << " was made again at the load";
}

INSTANTIATE_TEST_SUITE_P(
    WinScreen, NextLevelTest,
    ::testing::Values(NextCase{"NextDelivery", 0, 0, 4, false, 5, false},
                      NextCase{"FuelLevelNext", 0, 1, 3, true, 0, false},
                      NextCase{"NextDayAfterTheSummary", 1, 2, 3, false, 5, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A crash's retry plays the same level again, its town the one already made.
TEST_F(FlowTest, ARetryAfterACrashOpensTheSameLevel) {
  Boot([] {
    ReturningPlayer();
    SetPref(SavedKeys::CompleteLevel, 6);
  });
  StartLevel();
  const MeshRef roads = gm().levels[6]->transform().Find("Town/Roads")->gameObject().GetComponent<MeshFilter>()->mesh;
  gm().StartCoroutine(gm().GameOver(true));
  h().StepSeconds(3.2);
  ASSERT_TRUE(Shown(gm().levelFailPanel));
  Press(gm().levelFailPanel->transform().Find("FailScreen/RetryButton")->gameObject());
  h().Step(2);
  ASSERT_TRUE(gm().levels[6]);
  EXPECT_TRUE(gm().levels[6]->activeInHierarchy());
  EXPECT_EQ(Pref(SavedKeys::CompleteLevel), 6);
  EXPECT_EQ(gm().levels[6]->transform().Find("Town/Roads")->gameObject().GetComponent<MeshFilter>()->mesh, roads);
}
