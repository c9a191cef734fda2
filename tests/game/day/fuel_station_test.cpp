// The fuel level: driving into the station refuels the vehicle on real time, pays the vehicle
// type's price unchecked, wins the level and ends the day with its summary; the trigger only
// reacts to the empty vehicle.
#include <string>

#include "day_fixture.h"
#include "engine/fx/Camera.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "game/driving/MovementContoller.h"
#include "game/driving/PlayerController.h"
#include "game/economy/CoinSystem.h"
#include "game/progression/DayBar.h"
#include "game/progression/LevelProgress.h"
#include "game/world/FuelStation.h"
#include "game/world/Hurdle.h"

using namespace dt;

namespace {
constexpr int kScooter = 0, kYellowCab = 2, kTruck = 7;  // catalogue indices
constexpr double kFrame = 1.0 / 30;

double Now() { return Time::realtimeSinceStartupAsDouble(); }

class FuelTest : public DayTest {
 protected:
  // The home screen of day 1's last level (the fuel level) with `coins` and the vehicle `car`.
  void BootFuelLevel(int coins, int car = kYellowCab, const std::function<void()>& more = {}) {
    Boot([&] {
      DayState(1, 2);
      SetPref(SavedKeys::FuelLevel, 1);
      SetPref(SavedKeys::LevelProgress, 3);
      SetPref(SavedKeys::PlayerCar, car);
      SetPref(SavedKeys::Coin, coins);
      if (more) more();
    });
    ASSERT_EQ(gm().levelState, LevelState::Fuelling);
    h().Step();  // the station, shown by the level loading, starts in this frame
  }
  FuelStation& station() {
    FuelStation* s = World::Current()->FindObjectOfType<FuelStation>();
    EXPECT_NE(s, nullptr) << "the shown fuel level has a station";
    return *s;
  }
  FuelStation_Trigger& trigger() { return *station().fuelStation_Trigger; }
  Collider& playerCollider() { return *player().collisionDetector->GetComponent<Collider>(); }
  float Fill() { return station().fuelFillImage ? float(station().fuelFillImage->fillAmount) : -1; }
};
}  // namespace

// The whole fuel level, as a player plays it: drive in, stand while the bar fills, see the price,
// the win and the day summary, and start the next day.
TEST_F(FuelTest, DrivingInRefuelsPaysAndEndsTheDay) {
  BootFuelLevel(120, kYellowCab, [] {
    SetPref(SavedKeys::TotalDayRides, 5);
    SetPref(SavedKeys::TotalDayIncome, 640);
  });
  EXPECT_TRUE(Shown(gm().fullPlayButton)) << "a fuel level starts from the plain play button";
  EXPECT_TRUE(Shown(player().fuelVehicleCanvas));
  // Traffic is another feature's business; here it would only make the drive a gamble.
  for (Hurdle* hurdle : h().world().FindObjectsOfType<Hurdle>()) hurdle->gameObject().SetActive(false);

  StartLevel();
  EXPECT_EQ(Label(LevelProgress::instance->fromLevelText[0]), "3") << "the bar's numbers are this level's";

  h().PressAt(Harness::CenterOf(gm().touchpad->gameObject()));
  ASSERT_TRUE(h().StepUntil([&] { return player().playerState == Player::Fuelling; }, 90)) << "never reached the station";
  h().Release();
  double start = Now();
  int coinsAtStation = Coins();  // the route's money has come in on the way
  EXPECT_TRUE(Shown(station().fuelingCamera));
  EXPECT_EQ(Camera::Active(), station().fuelingCamera->GetComponent<Camera>());
  EXPECT_TRUE(Shown(station().fuelFillParent));
  EXPECT_FALSE(Shown(player().fuelVehicleCanvas));
  EXPECT_TRUE(station().pickPointAnimator->GetBool("isReach"));
  EXPECT_TRUE(MovementContoller::instance->isBridge) << "the zone before the stop switched the body pitch off";

  h().StepSeconds(2);
  EXPECT_NEAR(Fill(), 0.5f, 0.03f);
  EXPECT_EQ(Coins(), coinsAtStation) << "nothing is paid before the bar is full";

  ASSERT_TRUE(h().StepUntil([&] { return Shown(player().fuelDeductionCanvas); }, 3));
  EXPECT_NEAR(Now() - start, station().fuelTime, 2 * kFrame);
  EXPECT_EQ(Fill(), 1.0f);
  EXPECT_EQ(Coins(), coinsAtStation - 500) << "a car's refuel, with no balance check";
  EXPECT_LT(Coins(), 0);
  EXPECT_EQ(Label(player().fuelCutAmountDisplay), "-$500");

  ASSERT_TRUE(h().StepUntil([&] { return !Shown(player().fuelDeductionCanvas); }, 1.5));
  for (auto& c : station().confeti) EXPECT_TRUE(Shown(c));
  for (auto& bar : LevelProgress::instance->fillBar) EXPECT_EQ(float(bar->fillAmount), 1.0f);
  EXPECT_FALSE(station().pickPointAnimator->GetBool("isReach"));
  EXPECT_EQ(gm().gameStatus, GameStaus::Win);

  // One second later the day ends: the summary instead of the win screen, and 100 coins.
  int coinsBeforeDayEnd = Coins();
  ASSERT_TRUE(h().StepUntil([&] { return Shown(gm().dayCompletePanel); }, 2));
  EXPECT_FALSE(Shown(gm().levelWinPanel));
  EXPECT_EQ(Label(gm().totalDayDislpay[0]), "1") << "the day just completed";
  EXPECT_EQ(Label(gm().totalFuelDislpay[0]), "100%");
  EXPECT_EQ(Label(gm().totalRidesDislpay[0]), "5");
  EXPECT_EQ(Label(gm().totalIncomeDislpay[0]), "640");
  EXPECT_EQ(Coins(), coinsBeforeDayEnd - 100);
  EXPECT_EQ(Pref(SavedKeys::DayCounter), 2);
  EXPECT_EQ(Pref(SavedKeys::DayInnerLevel), 0);
  EXPECT_EQ(Pref(SavedKeys::FuelLevel), 0);
  EXPECT_EQ(Pref(SavedKeys::FuelLevelCounter), 1);
  EXPECT_EQ(Pref(SavedKeys::TotalDayRides), 0);
  EXPECT_EQ(Pref(SavedKeys::TotalDayIncome), 0);
  EXPECT_EQ(Pref(SavedKeys::LevelProgress), 4);
  EXPECT_TRUE(GameManger::isDayComplete);

  // The summary's button starts the next day on a new home screen.
  Transform* next = gm().dayCompletePanel->transform().Find("NextDayButton");
  ASSERT_NE(next, nullptr);
  h().Tap(next->gameObject());
  h().Step(3);
  ASSERT_NE(GameManger::instance, nullptr);
  EXPECT_EQ(gm().levelState, LevelState::Normal);
  EXPECT_FALSE(Shown(gm().dayCompletePanel));
  EXPECT_TRUE(Shown(gm().rateUsPanel)) << "the morning after a day asks for a rating";
  DayBar* bar = h().world().FindObjectOfType<DayBar>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(Label(bar->dayDisplay), "DAY 2");
  EXPECT_EQ(bar->indicators().size(), 4u);
}

TEST_F(FuelTest, FillingRunsOnRealTimeAndOnlyOnce) {
  BootFuelLevel(1000);
  LogCapture log;
  station().Start_Fuelling();
  Time::SetTimeScale(0);
  double start = Now();
  h().StepSeconds(1);
  station().Start_Fuelling();
  EXPECT_EQ(log.Count("Fuelling is in process!"), 1);
  EXPECT_NEAR(Fill(), 1 / station().fuelTime, 0.03f) << "the frozen game time does not hold the bar";
  // The handle is cleared as soon as the filling ends, before the payment.
  ASSERT_TRUE(h().StepUntil([&] { return !station()._activeFillRoutine; }, 5));
  EXPECT_NEAR(Now() - start, station().fuelTime, 2 * kFrame);
  EXPECT_EQ(Fill(), 1.0f);
  // Now fuelling, the vehicle is no longer empty: the trigger lets it pass.
  trigger().OnTriggerEnter(playerCollider());
  EXPECT_FALSE(station()._activeFillRoutine);
}

TEST_F(FuelTest, CrashDuringTheFillingWinsNothing) {
  BootFuelLevel(1000);
  StartLevel();
  station().Start_Fuelling();
  h().StepSeconds(1);
  gm().gameStatus = GameStaus::Fail;  // what a hurdle's crash sets
  h().StepSeconds(7);
  EXPECT_EQ(Coins(), 500) << "the refuel is paid all the same";
  EXPECT_FALSE(Shown(gm().levelWinPanel));
  EXPECT_FALSE(Shown(gm().dayCompletePanel));
  EXPECT_EQ(Pref(SavedKeys::DayInnerLevel), 2) << "the day goes on";
  EXPECT_EQ(Pref(SavedKeys::LevelProgress), 3);
}

// A pause while the bar fills, resumed before or after the filling ends: the refuel still wins.
TEST_F(FuelTest, PauseDuringTheFillingStillWins) {
  for (double pausedFor : {1.0, 8.0}) {
    SCOPED_TRACE(pausedFor);
    BootFuelLevel(1000);
    StartLevel();
    station().Start_Fuelling();
    h().StepSeconds(1);
    gm().PausePanelController(true);
    h().StepSeconds(pausedFor);
    EXPECT_FALSE(Shown(gm().levelWinPanel)) << "no win under the pause panel";
    gm().PausePanelController(false);
    ASSERT_TRUE(h().StepUntil([&] { return gm().gameStatus == GameStaus::Win; }, 8));
    ASSERT_TRUE(h().StepUntil([&] { return Shown(gm().dayCompletePanel); }, 5)) << "the fuel level ends the day";
  }
}

TEST_F(FuelTest, TriggerStartsOnlyForTheEmptyVehicle) {
  struct Case {
    const char* name;
    Player state;
    bool byPlayer;     // the vehicle's collider, or a zone's
    bool withStation;  // the trigger knows its station
    bool starts;
    const char* logged;
  } cases[] = {
      {"empty vehicle", Player::None, true, true, true, "Player Triger"},
      {"carrying a passenger", Player::Occupied, true, true, false, "Player Triger"},
      {"already fuelling", Player::Fuelling, true, true, false, "Player Triger"},
      {"not the vehicle", Player::None, false, true, false, nullptr},
      {"no station", Player::None, true, false, false, "Fuel Station Script Refference is Empty! In Fuel Trigger Script!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BootFuelLevel(1000);
    player().playerState = c.state;
    if (!c.withStation) trigger().fuelStation = nullptr;
    Collider* other = &playerCollider();
    if (!c.byPlayer)
      for (GameObject* zone : h().world().FindGameObjectsWithTag("Fuel_Station")) other = zone->GetComponent<Collider>();
    ASSERT_NE(other, nullptr);
    LogCapture log;
    FuelStation& s = station();
    trigger().OnTriggerEnter(*other);
    EXPECT_EQ(bool(s._activeFillRoutine), c.starts);
    if (c.logged) EXPECT_TRUE(log.Contains(c.logged));
    else EXPECT_TRUE(log.lines().empty());
  }
}

TEST_F(FuelTest, PriceIsTheVehicleTypesFuelingCost) {
  struct Case {
    const char* name;
    int car;
    bool typeListed;  // false: no vehicle record matches the driven type
    int price;
  } cases[] = {
      {"scooter", kScooter, true, 300},
      {"car", kYellowCab, true, 500},
      {"truck", kTruck, true, 800},
      {"no record for the type: the station's own price", kYellowCab, false, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BootFuelLevel(1000, c.car);
    if (!c.typeListed)
      for (auto& data : gm().vehicleData)
        if (data.vehicleType == gm().currentVehicle) data.vehicleType = VehicleTypes::TRUCK == gm().currentVehicle ? VehicleTypes::CAR : VehicleTypes::TRUCK;
    station().Start_Fuelling();
    ASSERT_TRUE(h().StepUntil([&] { return Shown(player().fuelDeductionCanvas); }, 5));
    EXPECT_EQ(station().fuelCutAmount, c.price);
    EXPECT_EQ(Coins(), 1000 - c.price);
  }
}
