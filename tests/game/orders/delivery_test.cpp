// Whole deliveries in the real scene, from the home screen's order board to the win screen: the
// customer's walk and boarding, the holds of the vehicle with their exact lengths, payment at the
// drop-off trigger, the rating, the next board or the win, and the level progress on the way.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/core/Trace.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/spline/SplineAnimate.h"
#include "game/content/ContentLoader.h"
#include "game/driving/BreakLight.h"
#include "game/driving/Car_Random.h"
#include "game/driving/PlayerController.h"
#include "game/economy/CoinSystem.h"
#include "game/orders/BoxCargo.h"
#include "game/orders/CustomerRating.h"
#include "game/orders/NavmeshPathDraw.h"
#include "game/orders/PassengerController.h"
#include "game/orders/PickPassenger.h"
#include "game/progression/LevelProgress.h"
#include "game/world/Hurdle.h"
#include "orders_fixture.h"

using namespace dt;

namespace {
constexpr int kScooter = 0, kYellowCab = 2, kVan = 6;  // catalogue indices
constexpr double kFrame = 1.0 / 30;

double Now() { return Time::realtimeSinceStartupAsDouble(); }

// The first shipped normal level with exactly `n` passengers (its "CompleteLevel" index), or -1.
int LevelWithPassengers(size_t n) {
  static const auto content = content::LoadAllContent();
  if (!content) return -1;
  for (size_t i = 0; i < content->levels.size(); ++i)
    if (content->levels[i].passengers.size() == n) return int(i);
  return -1;
}
float Distance(const GameObject& a, const GameObject& b) {
  return glm::length(a.transform().position() - b.transform().position());
}

class DeliveryTest : public OrdersTest {
 protected:
  PassengerController& passenger(int i) { return *gm().passengers[size_t(i)]->GetComponent<PassengerController>(); }

  struct Order {
    PickUpTypes job = PickUpTypes::NONE;
    int price = 0;
  };
  // Waits for the board, lets its cards show, and takes the first (free) card, which is gone then.
  Order AcceptFirstCard() {
    EXPECT_TRUE(h().StepUntil([] { return OrdersTest::Shown(board().om_Parent) && !board().instantiatedOrder.empty(); }, 10));
    Reveal();
    OrderButton& card = *Cards()[0];
    Order order{card.orderPikup, card.orderPrice};
    h().Tap(*card.normalAcceptBtn);
    return order;
  }
  // Holds the touch pad until `done` holds (checked after each frame); the finger stays down.
  // Holds the pad without looking at the road: the crossing traffic is sent away first, since the
  // deliveries, not the hazards, are under test here.
  bool Drive(const std::function<bool()>& done, double maxSeconds = 90) {
    for (Hurdle* hurdle : h().world().FindObjectsOfType<Hurdle>()) hurdle->gameObject().SetActive(false);
    h().PressAt(Harness::CenterOf(gm().touchpad->gameObject()));
    return h().StepUntil(done, maxSeconds);
  }
  // Drives until passenger `k` is dropped off; `coinsBefore` is the balance of the frame before (the
  // route's money changes it on the way).
  bool DriveToDropOff(int k, int& coinsBefore) {
    coinsBefore = Coins();
    return Drive([&] {
      if (gm().totalDropPassenger > k) return true;
      coinsBefore = Coins();
      return false;
    });
  }
  // Steps until `done` holds and returns the real time of that frame (or -1).
  double TimeOf(const std::function<bool()>& done, double maxSeconds) {
    return h().StepUntil(done, maxSeconds) ? Now() : -1;
  }
  int StarsLit() {
    int lit = 0;
    for (auto& rating : gm().customerRating)
      for (auto& star : rating->starsFill) lit += star->activeSelf();
    return lit;
  }
  static int RatingIn(const LogCapture& log) {
    for (const auto& line : log.lines())
      if (line.text.rfind("Customer rating: ", 0) == 0) return std::stoi(line.text.substr(17));
    return -1;
  }
};
}  // namespace

// ---------------------------------------------------------------- a ride: boarding

struct RideCase {
  const char* name;
  int car;
  bool pickDropAnimator;
  double release;  // seconds from the customer vanishing into the vehicle to the vehicle's release
};

class RidePickUpTest : public DeliveryTest, public ::testing::WithParamInterface<RideCase> {};

TEST_P(RidePickUpTest, CustomerWalksToTheRightDoorBoardsAndTheVehicleIsReleasedOnTime) {
  const RideCase& c = GetParam();
  int level = LevelWithPassengers(2);
  ASSERT_GE(level, 0);
  BootAt(5, c.car, [&] {
    SetPref(SavedKeys::CompleteLevel, level);
    // Whichever side the shipped stop is on, this customer uses the vehicle's right door.
    gm().levels.Build(size_t(level))->transform().Find("passenger_1")->gameObject().GetComponent<PassengerController>()->pickPoint =
        CarEnterPosition::Right;
  });
  PassengerController& pc = passenger(0);
  BreakLight* model = Car_Random::instance->instantiatedCar->GetComponent<BreakLight>();
  ASSERT_EQ(bool(model->pickDropAnimator), c.pickDropAnimator);
  EXPECT_EQ(pc.PickToCar, player().rightPoint);

  Order card = AcceptFirstCard();
  ASSERT_EQ(card.job, PickUpTypes::UBER);
  EXPECT_FALSE(Shown(pc.pickPosition)) << "the stop appears when play begins";
  h().StepSeconds(1.1);
  ASSERT_EQ(gm().gameStatus, GameStaus::Gameplay);
  EXPECT_TRUE(Shown(pc.pickPosition));
  EXPECT_LT(Distance(*pc.passengerModel, *pc.PickToStop), 0.01f) << "the customer waits at the stop";

  ASSERT_TRUE(Drive([&] { return player().playerState == Player::Occupied; }));
  h().Release();
  Vector3 parked = gm().playerModel->transform().position();
  EXPECT_EQ(player().isPlayerWait, Player::Waiting);
  EXPECT_TRUE(pc.pickPointAnimator->GetBool("isReach"));
  EXPECT_TRUE(pc.animator->GetBool("walk"));
  if (c.pickDropAnimator) { EXPECT_TRUE(model->pickDropAnimator->GetBool("Pick")); }

  // The walk: from the stop, 5 units per second of game time, straight at the door.
  Vector3 last = pc.PickToStop->transform().position();
  float firstStep = glm::length(pc.passengerModel->transform().position() - last);
  EXPECT_NEAR(firstStep, 5 * Time::deltaTime(), 1e-3) << "placed at the stop, then one step";
  last = pc.passengerModel->transform().position();
  int frames = 0;
  while (pc.isMove && frames < 300) {
    h().Step();
    ++frames;
    Vector3 now = pc.passengerModel->transform().position();
    if (pc.isMove) { EXPECT_NEAR(glm::length(now - last), 5 * kFrame, 1e-3) << "frame " << frames; }
    last = now;
  }
  double walked = Now();
  ASSERT_FALSE(pc.isMove);
  float atDoor = Distance(*pc.passengerModel, *player().rightPoint);
  EXPECT_LE(atDoor, 0.5f);
  EXPECT_GT(atDoor, 0.5f - 5 * kFrame - 1e-3) << "stops as soon as it is within half a unit";
  EXPECT_TRUE(Shown(pc.passengerModel));

  double vanished = TimeOf([&] { return !pc.passengerModel->activeSelf(); }, 3);
  EXPECT_NEAR(vanished - walked, 1.0, kFrame + 1e-6) << "boards after the pick-up point's wait";
  EXPECT_TRUE(Shown(pc.dropPosition));
  EXPECT_EQ(pc.passengerState, Passenger::Drop);
  EXPECT_EQ(player().navmeshPathDraw->destination, pc.dropPosition);
  double released = TimeOf([&] { return player().isPlayerWait == Player::None; }, 3);
  EXPECT_NEAR(released - vanished, c.release, kFrame + 1e-6);
  EXPECT_TRUE(pc.isDropPoint);
  EXPECT_TRUE(gm().gameplayHandPoint->activeSelf());
  if (c.pickDropAnimator) { EXPECT_TRUE(model->pickDropAnimator->GetBool("Drop")); }
  EXPECT_LT(glm::length(gm().playerModel->transform().position() - parked), 1e-4f) << "held until released";

  // The guide line runs from the vehicle along the route to the drop-off.
  h().Step();
  const auto& line = player().navmeshPathDraw->points;
  ASSERT_GE(line.size(), 3u);
  EXPECT_LT(glm::length(line.back() - pc.dropPosition->transform().position()), 0.5f);
  EXPECT_LT(glm::length(line.front() - gm().playerModel->transform().position()), 0.5f);

  // Entering the pick-up point again while riding does nothing.
  LogCapture log;
  GameObject* detector = player().collisionDetector;
  pc.pickPosition->GetComponent<PickPassenger>()->OnTriggerEnter(*detector->GetComponent<Collider>());
  EXPECT_TRUE(log.Contains("Player Triger"));
  EXPECT_FALSE(log.Contains("Yes Pick"));
}

INSTANTIATE_TEST_SUITE_P(Delivery, RidePickUpTest,
                         ::testing::Values(RideCase{"Cab", kYellowCab, false, 0.5}, RideCase{"Van", kVan, true, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a ride level to the win screen

TEST_F(DeliveryTest, RideLevelOfTwoPassengersFromTheBoardToTheWinScreen) {
  int level = LevelWithPassengers(2);
  ASSERT_GE(level, 0);
  BootAt(5, kYellowCab, [&] { SetPref(SavedKeys::CompleteLevel, level); });
  ASSERT_EQ(gm().passengers.size(), 2u);
  EXPECT_FALSE(gm().passengers[1]->activeSelf());
  LevelProgress& progress = *LevelProgress::instance;
  EXPECT_EQ(progress.fromLevelText[0]->text, "5");
  EXPECT_EQ(progress.toLevelText[0]->text, "6");

  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE("passenger " + std::to_string(k + 1));
    PassengerController& pc = passenger(k);
    Order card = AcceptFirstCard();
    int price = card.price;
    ASSERT_EQ(gm().orderAcceptedPrice, price);
    ASSERT_TRUE(Drive([&] { return pc.passengerState == Passenger::Drop && player().isPlayerWait == Player::None; }));
    EXPECT_TRUE(player().navmeshPathDraw->gameObject().activeInHierarchy()) << "the guide line shows for every ride";
    EXPECT_EQ(player().navmeshPathDraw->destination, pc.dropPosition);
    int coins = 0, earned = CoinSystem::instance->totalEarningLevel;
    LogCapture log;
    ASSERT_TRUE(DriveToDropOff(k, coins));
    h().Release();
    double dropped = Now();
    // Paid at the trigger, while the customer is still in the vehicle.
    EXPECT_EQ(Coins(), coins + price);
    EXPECT_EQ(CoinSystem::instance->totalEarningLevel, earned + price);
    EXPECT_EQ(player().playerState, Player::Occupied);
    EXPECT_EQ(player().isPlayerWait, Player::Waiting);
    EXPECT_EQ(gm().totalDropPassenger, k + 1);
    EXPECT_EQ(gm().tempPassagerNumber, 1 - k);
    EXPECT_EQ(gm().remainingPassengerText[0]->text, std::to_string(1 - k));
    EXPECT_EQ(progress.passengerCounter, k + 1);
    EXPECT_FLOAT_EQ(progress.fillBar[0]->fillAmount, 0.5f * float(k + 1));
    EXPECT_TRUE(Shown(pc.passengerModel));
    EXPECT_FALSE(player().navmeshPathDraw->gameObject().activeSelf());

    // The customer walks from the door to the stop.
    double arrived = TimeOf([&] { return !pc.isMove; }, 5);
    ASSERT_GT(arrived, 0);
    EXPECT_LE(Distance(*pc.passengerModel, *pc.DropToStop), 0.5f);

    if (k == 0) {
      // More to deliver: the board and the next customer come back three seconds later.
      EXPECT_EQ(gm().gameStatus, GameStaus::Gameplay);
      double back = TimeOf([] { return Shown(board().om_Parent); }, 5);
      EXPECT_NEAR(back - dropped, 3.0, kFrame + 1e-6);
      EXPECT_TRUE(gm().passengers[1]->activeSelf());
    } else {
      EXPECT_EQ(gm().gameStatus, GameStaus::Win) << "the last drop-off wins at once";
      // The win screen would cover a rating that comes later: the last customer rates at once.
      EXPECT_GE(RatingIn(log), 3);
      h().StepSeconds(0.45);
      EXPECT_GE(StarsLit(), 2) << "the stars light before the win screen";
      EXPECT_FALSE(Shown(gm().levelWinPanel));
      double win = TimeOf([] { return Shown(gm().levelWinPanel); }, 5);
      EXPECT_NEAR(win - dropped, 3.0, kFrame + 1e-6);
      EXPECT_EQ(progress.winLevel->text, "Level 5 Completed") << "the level won, though saved before the screen is seen";
      EXPECT_EQ(Pref(SavedKeys::LevelProgress), 6);
      EXPECT_EQ(progress.fromLevelText[0]->text, "6");
      EXPECT_EQ(progress.toLevelText[0]->text, "7");
    }
    // The vehicle is free again five seconds after the customer reached the stop.
    double free = TimeOf([&] { return player().playerState == Player::None; }, 7);
    EXPECT_NEAR(free - arrived, 5.0, kFrame + 1e-6);
    EXPECT_EQ(player().isPlayerWait, Player::None);
    EXPECT_FALSE(pc.dropPosition->activeSelf());
    if (k == 1) { EXPECT_FALSE(gm().touchpad->gameObject().activeSelf()) << "the level is over"; }

    int stars = RatingIn(log);
    EXPECT_GE(stars, 3);
    EXPECT_LE(stars, 5);
    EXPECT_TRUE(pc.emojiCanvas->activeSelf());
    EXPECT_NE(pc.emojiImage->sprite, nullptr);
    if (k == 1) continue;  // rated at the drop-off, above
    h().StepSeconds(0.45);
    EXPECT_EQ(StarsLit(), int(0.45 * stars) + 1) << "one star every 1/" << stars << " s";
    h().StepSeconds(0.6);
    EXPECT_FALSE(gm().customerRating[0]->dataHolder->activeSelf()) << "the popup closes after a second";
  }
}

TEST_F(DeliveryTest, TheSecondCustomersCardDoesNotStartTheLevelAgain) {
  int level = LevelWithPassengers(2);
  ASSERT_GE(level, 0);
  // One file per process: two test runs at once must not share it.
  const std::string path = ::testing::TempDir() + "delivery_level_start_" + std::to_string(::getpid()) + ".jsonl";
  ASSERT_TRUE(Trace::Open(path));
  BootAt(5, kYellowCab, [&] { SetPref(SavedKeys::CompleteLevel, level); });
  AcceptFirstCard();
  int coins = 0;
  ASSERT_TRUE(DriveToDropOff(0, coins));
  h().Release();
  // Paused with the board back, a card's start is the level under way too: the pause stays.
  gm().PausePanelController(true);
  EXPECT_TRUE(gm().Play());
  h().StepSeconds(1.5);
  EXPECT_EQ(gm().gameStatus, GameStaus::Pause);
  EXPECT_TRUE(Shown(gm().levelPausePanel));
  gm().PausePanelController(false);
  AcceptFirstCard();
  h().StepSeconds(1.5);
  EXPECT_EQ(gm().gameStatus, GameStaus::Gameplay);
  Trace::Close();
  std::ifstream in(path);
  int starts = 0;
  for (std::string line; std::getline(in, line);) starts += line.find("\"event\":\"level_start\"") != std::string::npos;
  EXPECT_EQ(starts, 1);
  std::remove(path.c_str());
}

// ---------------------------------------------------------------- a food level to the win screen

TEST_F(DeliveryTest, FoodLevelLoadsAtThePickUpAndUnloadsAtTheDropOff) {
  int level = LevelWithPassengers(1);
  ASSERT_GE(level, 0);
  BootAt(1, kScooter, [&] {
    SetPref(SavedKeys::CompleteLevel, level);
    SetPref(SavedKeys::FirstTimeClaim, 1);  // the first gift would put the cab in the scooter's place
  });
  ASSERT_EQ(gm().passengers.size(), 1u);
  PassengerController& pc = passenger(0);
  BreakLight& model = *Car_Random::instance->instantiatedCar->GetComponent<BreakLight>();
  ASSERT_TRUE(model.scooterBox);
  ASSERT_FALSE(model.pickDropAnimator);

  Order card = AcceptFirstCard();
  ASSERT_EQ(card.job, PickUpTypes::FOOD);
  int price = card.price;
  BoxCargo& food = *pc.boxCargo[0];
  int chosen = player().activeBoxIndex;
  EXPECT_TRUE(food.boxModels[size_t(chosen)]->activeSelf()) << "the load stands at the pick-up once accepted";
  h().StepSeconds(1.1);

  ASSERT_TRUE(Drive([&] { return player().playerState == Player::Occupied; }));
  h().Release();
  double arrived = Now();
  EXPECT_TRUE(Shown(pc.passengerModel)) << "no walk: the customer stays";
  ASSERT_TRUE(pc.dropPassengerModel);
  EXPECT_LT(Distance(*pc.dropPassengerModel, *pc.DropToStop), 0.01f) << "a copy waits at the destination";
  EXPECT_FALSE(model.scooterBox->activeSelf());

  double loaded = TimeOf([&] { return !food.boxModels[size_t(chosen)]->activeSelf(); }, 3);
  EXPECT_NEAR(loaded - arrived, 1.5, kFrame + 1e-6);
  EXPECT_TRUE(food.smokeParticleSystem->isPlaying()) << "gone in a puff";
  EXPECT_TRUE(model.scooterBox->activeSelf());
  double released = TimeOf([&] { return player().isPlayerWait == Player::None; }, 3);
  EXPECT_NEAR(released - arrived, 2.0, kFrame + 1e-6);

  int coins = 0;
  ASSERT_TRUE(DriveToDropOff(0, coins));
  h().Release();
  double dropped = Now();
  EXPECT_EQ(Coins(), coins + price);
  EXPECT_EQ(gm().gameStatus, GameStaus::Win);
  EXPECT_FLOAT_EQ(LevelProgress::instance->fillBar[0]->fillAmount, 1.0f);

  BoxCargo& delivered = *pc.dropBoxPoint;
  EXPECT_FALSE(delivered.gameObject().activeSelf());
  double win = TimeOf([] { return Shown(gm().levelWinPanel); }, 4);
  EXPECT_NEAR(win - dropped, 3.0, kFrame + 1e-6);
  EXPECT_EQ(LevelProgress::instance->winLevel->text, "Level 1 Completed");
  EXPECT_EQ(Time::timeScale(), 0.0f) << "the win screen freezes the game; the unloading goes on in real time";

  double unloaded = TimeOf([&] { return delivered.gameObject().activeSelf(); }, 6);
  EXPECT_NEAR(unloaded - dropped, 2.0 + 5.0, kFrame + 1e-6);
  EXPECT_FALSE(model.scooterBox->activeSelf());
  EXPECT_EQ(player().playerState, Player::None);
  // The copy's own start shows the same box at once with a puff; the unloading puffs again and
  // shows it half a second later.
  uint32_t puffs = delivered.smokeParticleSystem->playCount();
  double shown = TimeOf([&] { return delivered.boxModels.size() > size_t(chosen) && delivered.boxModels[size_t(chosen)]->activeSelf(); }, 2);
  EXPECT_LE(shown - unloaded, 3 * kFrame);
  EXPECT_EQ(ShownModel(delivered.boxModels), chosen);
  h().StepSeconds(0.6);
  EXPECT_EQ(delivered.smokeParticleSystem->playCount(), puffs + 1) << "both puffs";
  EXPECT_EQ(ShownModel(delivered.boxModels), chosen);
  EXPECT_FALSE(gm().touchpad->gameObject().activeSelf());
}

// ---------------------------------------------------------------- level progress over four passengers

TEST_F(DeliveryTest, FourPassengersFillTheBarByQuartersAndTheWinShowsTheNextNumber) {
  int level = LevelWithPassengers(4);
  ASSERT_GE(level, 0) << "the shipped levels have one with four passengers";
  BootAt(7, kScooter, [&] { SetPref(SavedKeys::CompleteLevel, level); });
  ASSERT_EQ(gm().passengers.size(), 4u);
  LevelProgress& progress = *LevelProgress::instance;
  EXPECT_FLOAT_EQ(progress.fillBar[0]->fillAmount, 0.0f);
  EXPECT_EQ(progress.otherMenuLevelText[0]->text, "Level 7");
  EXPECT_EQ(progress.failLevel->text, "Level 7");
  const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE("passenger " + std::to_string(k + 1));
    AcceptFirstCard();
    PassengerController& pc = passenger(k);
    ASSERT_TRUE(Drive([&] { return pc.passengerState == Passenger::Drop && player().isPlayerWait == Player::None; }));
    int coins = 0;
    ASSERT_TRUE(DriveToDropOff(k, coins));
    h().Release();
    EXPECT_FLOAT_EQ(progress.fillBar[0]->fillAmount, expected[k]);
    EXPECT_EQ(progress.fromLevelText[0]->text, "7") << "the pair moves on only with the win";
    EXPECT_EQ(gm().remainingPassengerText[0]->text, std::to_string(3 - k));
    EXPECT_EQ(gm().CheckRemainingPassanger(), k == 3);
    if (k < 3) {
      EXPECT_FALSE(gm().passengers[size_t(k + 1)]->activeSelf());
      h().StepSeconds(3.05);
      EXPECT_TRUE(gm().passengers[size_t(k + 1)]->activeSelf()) << "the next customer, three seconds later";
    }
  }
  ASSERT_TRUE(h().StepUntil([] { return Shown(gm().levelWinPanel); }, 5));
  EXPECT_EQ(progress.winLevel->text, "Level 7 Completed");
  EXPECT_EQ(progress.otherMenuLevelText[0]->text, "Level 8");
  EXPECT_EQ(progress.fromLevelText[0]->text, "8");
  EXPECT_EQ(progress.toLevelText[0]->text, "9");
}
