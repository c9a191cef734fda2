// An accepted order outlives a restart of the game (the page reloaded or a discarded tab brought
// back): the level starts again from its start with the same order, in the vehicle it was taken
// with; a win or leaving the level forgets it, and a record of another level or a broken one gives
// a fresh board.
#include <memory>
#include <string>

#include "engine/prefs/PrefsBackend.h"
#include "game/driving/Car_Random.h"
#include "game/flow/ResumedOrder.h"
#include "game/orders/PassengerController.h"
#include "orders_fixture.h"

using namespace dt;

namespace {
constexpr int kLevel = 5, kScooter = 0, kYellowCab = 2;

class ResumeTest : public OrdersTest {
 protected:
  // One run of the game on the same saved state as the runs before it, with its own seed so that a
  // board dealt again would not repeat the last one by chance.
  void Run(uint64_t seed, const std::function<void()>& before = {}) {
    HarnessOptions options;
    options.seed = seed;
    options.storage = disk_;
    BootScene(
        [&] {
          SetPref(SavedKeys::FirstTime, 1);
          PastFirstRunScreens();
          SetPref(SavedKeys::LevelProgress, kLevel);
          SetPref(SavedKeys::PlayerCar, kScooter);
          SetPref(SavedKeys::GuidStatusLevel, 1);
          SetPref(SavedKeys::GuidStatusShop, 1);
          if (before) before();
        },
        2, std::move(options));
  }
  PickUpTypes FirstPassengerJob() {
    auto* p = gm().passengers.empty() || !gm().passengers[0] ? nullptr : gm().passengers[0]->GetComponent<PassengerController>();
    return p ? p->pickUptype : PickUpTypes::NONE;
  }
  std::shared_ptr<MemoryPrefsBackend::Storage> disk_ = std::make_shared<MemoryPrefsBackend::Storage>();
};
}  // namespace

TEST_F(ResumeTest, ARestartMidLevelStartsTheSameOrderAgainAndAWinForgetsIt) {
  Run(1);
  Reveal();
  OrderButton* card = Cards().at(0);
  ASSERT_TRUE(card);
  const PickUpTypes job = card->orderPikup;
  const int price = card->orderPrice;
  const std::string customer = card->passengerName;
  card->ActionFree();
  ASSERT_TRUE(h().StepUntil([] { return GameManger::instance->gameStatus == GameStaus::Gameplay; }, 3));
  h().StepSeconds(1);

  Run(2);  // the page comes back: a new engine on what was saved as it closed
  ASSERT_TRUE(h().StepUntil([] { return GameManger::instance->gameStatus == GameStaus::Gameplay; }, 3))
      << "the level starts again by itself";
  EXPECT_EQ(gm().orderAcceptedPrice, price);
  EXPECT_EQ(FirstPassengerJob(), job);
  EXPECT_FALSE(Shown(board().om_Parent.Get())) << "no board over the level";
  auto kept = resumed_order::Kept();
  ASSERT_TRUE(kept) << "still kept for the next restart";
  EXPECT_EQ(kept->customer, customer);
  EXPECT_EQ(kept->price, price);

  gm().StartCoroutine(gm().LevelWin(true, 0));
  h().Step();
  EXPECT_FALSE(resumed_order::Kept()) << "a delivered order is not dealt again";
  Run(3);
  h().StepSeconds(1.5);
  EXPECT_EQ(gm().gameStatus, GameStaus::None);
  EXPECT_TRUE(Shown(board().om_Parent.Get()));
}

TEST_F(ResumeTest, LeavingTheLevelThroughItsScreensForgetsTheOrder) {
  Run(1);
  Reveal();
  Cards().at(0)->ActionFree();
  ASSERT_TRUE(h().StepUntil([] { return GameManger::instance->gameStatus == GameStaus::Gameplay; }, 3));
  ASSERT_TRUE(resumed_order::Kept());
  gm().Retry();
  EXPECT_FALSE(resumed_order::Kept());
}

struct KeptCase {
  const char* name;
  std::string text;  // the stored record; "{level}" and "{slot}" filled with this run's values
  bool resumes;
  const char* logged = "";  // part of a line the game logs about it
};

class KeptRecordTest : public ResumeTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(KeptRecordTest, ResumesOnlyASoundRecordOfThisLevel) {
  const KeptCase& c = GetParam();
  LogCapture log;
  Run(1, [&] { PlayerPrefs::SetString(SavedKeys::ResumeOrder, c.text); });
  h().StepSeconds(1.5);
  if (c.resumes) {
    // A rare order taken in the yellow cab, which the scooter rider had for this order only.
    EXPECT_EQ(gm().gameStatus, GameStaus::Gameplay);
    EXPECT_EQ(gm().orderAcceptedPrice, 1750);
    EXPECT_EQ(FirstPassengerJob(), PickUpTypes::UBER);
    EXPECT_EQ(Car_Random::instance->placedIndex, kYellowCab);
    EXPECT_EQ(Pref(SavedKeys::PlayerCar), kScooter) << "the player's own choice of vehicle is kept";
    EXPECT_EQ(gm().boxType, BoxInnerType::PREMIUME);
  } else {
    EXPECT_EQ(gm().gameStatus, GameStaus::None);
    EXPECT_TRUE(Shown(board().om_Parent.Get())) << "a fresh board";
    EXPECT_FALSE(PlayerPrefs::HasKey(SavedKeys::ResumeOrder)) << "an unusable record is not tried again";
    EXPECT_TRUE(log.ContainsSubstring(c.logged)) << c.logged;
  }
}

// The record of this run's level, with one field replaced.
std::string Record(const std::string& field = "", const std::string& value = "") {
  resumed_order::Order o{kLevel, 0, PickUpTypes::UBER, 1750, OrderType::VIP_RARE, kYellowCab, "Zoe"};
  std::string text = resumed_order::Encode(o);
  if (field.empty()) return text;
  size_t at = text.find("\"" + field + "\":");
  size_t end = text.find_first_of(",}", at);
  return text.substr(0, at) + "\"" + field + "\":" + value + text.substr(end);
}

INSTANTIATE_TEST_SUITE_P(
    Records, KeptRecordTest,
    ::testing::Values(KeptCase{"ThisLevelInAnotherVehicle", Record(), true},
                      KeptCase{"AnotherLevelNumber", Record("level", "6"), false, "belongs to another level"},
                      KeptCase{"AnotherSlotOfTheLevelList", Record("slot", "4"), false, "belongs to another level"},
                      KeptCase{"AJobOutOfRange", Record("job", "9"), false, "\"job\" is out of range"},
                      KeptCase{"AVehicleOutsideTheCatalogue", Record("vehicle", "99"), false, "not in the catalogue"},
                      KeptCase{"NotJson", "{\"level\":5,", false, "not a JSON object"}),
    [](const auto& info) { return std::string(info.param.name); });
