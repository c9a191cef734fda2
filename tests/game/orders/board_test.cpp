// The order board and its cards: level restrictions, positions and prices, the rare card's survival,
// the first card's vehicle match, cards the vehicle cannot do, declining, refreshing, reopening and
// acceptance.
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "game/ads/AdsHandler.h"
#include "engine/fx/Animator.h"
#include "engine/ui/Text.h"
#include "game/driving/BreakLight.h"
#include "game/driving/Car_Random.h"
#include "game/economy/CarShop.h"
#include "game/orders/BoxCargo.h"
#include "game/orders/PassengerBuilding.h"
#include "game/orders/PassengerController.h"
#include "orders_fixture.h"

using namespace dt;

namespace {
// Boots a home screen at a chosen level and vehicle, then drives the board through the same calls
// and taps the game uses and reads the result from cards, saved values and the log. Most tests
// share one rhythm: a call that rebuilds the board, one step so the new cards exist, then checks
// on cards fetched again. A copied list of card handles tells whether cards were kept, refilled or
// replaced. Random outcomes are handled by repeating rounds, by reading the logged draw, or by
// searching until a fitting card turns up. One test works in a bare world without the fixture.
constexpr int kScooter = 0, kYellowCab = 2, kBoxTruck = 7;  // catalogue indices

// The chance drawn for the rare card of the board built last ("Order Chance{a}"), or -1.
int LastRareDraw(const LogCapture& log) {
  // There is no break in the loop, so a later line overwrites an earlier one and the newest draw
  // wins. The prefix has 12 characters, so "Order Chance30" leaves "30" for the conversion. The
  // result stays -1 if nothing was drawn, which callers can tell from a real draw because those
  // start at 0.
  int a = -1;
  for (const auto& line : log.lines())
    if (line.text.rfind("Order Chance", 0) == 0) a = std::stoi(line.text.substr(12));
  return a;
}
}  // namespace

// ---------------------------------------------------------------- level restrictions

struct RestrictionCase {
  // Becomes the suffix of the generated test's name, so it has to be unique within the suite and
  // made of letters, digits and underscores.
  const char* name;
  int level;
  std::set<int> kinds;     // orderData entries that may be drawn, and over many boards all are
  const char* cardLog;     // logged once per card drawn; empty: neither restriction message
};

// OrdersTest already brings the test base class, so only the parameter interface is added here.
// Deriving from TestWithParam would bring in that base a second time.
class BoardRestrictionTest : public OrdersTest, public ::testing::WithParamInterface<RestrictionCase> {};

TEST_P(BoardRestrictionTest, KindsComeFromTheEntriesTheLevelAllows) {
  const RestrictionCase& c = GetParam();
  BootAt(c.level);
  // The expected sets name entries by index from 0 to 3, so they mean something only while the
  // board has exactly four of them.
  ASSERT_EQ(board().orderData.size(), 4u);
  // Gathers the entries of all rounds. The final comparison works both ways: an entry the level
  // forbids fails it, and so does an allowed one that never came up in 60 boards.
  std::set<int> drawn;
  for (int round = 0; round < 60; ++round) {
    // A new capture for each round keeps the counts below to the lines of one board.
    LogCapture log;
    board().RefreshButton();
    h().Step();
    for (int k : board()._randomOrderIndex) drawn.insert(k);
    // The messages are counted against the number of cards the board sets out to draw, not the
    // number still there. The rare card may be gone after the step, yet its message was logged
    // when it was drawn.
    int cards = board().messageCanDisplayed;
    EXPECT_EQ(log.Count("Level Restrriction Applied to the Orders Massages"),
              std::string(c.cardLog) == "Level Restrriction Applied to the Orders Massages" ? cards : 0);
    EXPECT_EQ(log.Count("Truck is Restricted!"), std::string(c.cardLog) == "Truck is Restricted!" ? cards : 0);
  }
  EXPECT_EQ(drawn, c.kinds);
}

// The levels stand on both sides of each change: 3 and 4 for the third entry, 9 and 10 for the
// fourth. Levels 0 and 25 check that nothing else shifts further out. Moving a threshold means
// moving its pair of cases too.
INSTANTIATE_TEST_SUITE_P(
    Board, BoardRestrictionTest,
    ::testing::Values(RestrictionCase{"Level0", 0, {0, 1}, "Level Restrriction Applied to the Orders Massages"},
                      RestrictionCase{"Level3", 3, {0, 1}, "Level Restrriction Applied to the Orders Massages"},
                      RestrictionCase{"Level4", 4, {0, 1, 2}, "Truck is Restricted!"},
                      RestrictionCase{"Level9", 9, {0, 1, 2}, "Truck is Restricted!"},
                      RestrictionCase{"Level10", 10, {0, 1, 2, 3}, ""},
                      RestrictionCase{"Level25", 25, {0, 1, 2, 3}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- positions, prices, styling

TEST_F(OrdersTest, SortedPositionsGetTheirTypePriceAndLook) {
  // Level 10 lets all four entries be drawn, so a scooter meets both jobs it can do and jobs it
  // cannot, and both looks of the paid cards get checked.
  BootAt(10, kScooter);
  const Color white{1, 1, 1, 1};
  int boards = 0, furnitureBelowOther = 0;
  // The board from the boot is checked first and the refresh comes after each pass, so 150 boards
  // are checked and the last one built is not.
  for (int round = 0; round < 150; ++round, board().RefreshButton(), h().Step()) {
    auto cards = Cards();
    ASSERT_GE(cards.size(), 2u);
    ASSERT_LE(cards.size(), 3u);
    ++boards;
    for (size_t k = 0; k < cards.size(); ++k) {
      OrderButton& card = *cards[k];
      SCOPED_TRACE("round " + std::to_string(round) + " card " + std::to_string(k));
      EXPECT_EQ(card.btnID, int(k));
      EXPECT_EQ(card.transform().GetSiblingIndex(), int(k)) << "drawn in price order";
      EXPECT_EQ(card.displayPrice->text, std::to_string(card.orderPrice));
      EXPECT_EQ(card.displayOrderInfo->text, PickUpName(card.orderPikup));
      // Taken from the card itself, so this test only checks that the look agrees with the card's
      // own verdict. Whether the verdict is right for the vehicle is checked in the test for cards
      // the vehicle cannot do.
      bool mismatch = On(card.rewardedChangeCarBtn);
      // The position alone decides type and price band. The bands do not overlap (500-700,
      // 1000-1299, 1500-1999), so the shown prices rise from card to card whatever the jobs were
      // worth before the sort.
      switch (k) {
        case 0:
          EXPECT_EQ(card.orderType, OrderType::SIMPLE);
          EXPECT_GE(card.orderPrice, 500);
          EXPECT_LE(card.orderPrice, 700);
          EXPECT_EQ(card.orderTypeDisplay->text, "SIMPLE");
          EXPECT_EQ(card.orderTypeDisplay->color, white);
          EXPECT_EQ(card.orderCover->sprite, card.normalCover);
          EXPECT_EQ(card.priceCover->sprite, card.normalPriceCover);
          EXPECT_TRUE(On(card.normalAcceptBtn));
          EXPECT_FALSE(On(card.rewardedAcceptBtn));
          EXPECT_FALSE(On(&card.banner->gameObject()));
          break;
        case 1:
        case 2: {
          bool rare = k == 2;
          EXPECT_EQ(card.orderType, rare ? OrderType::VIP_RARE : OrderType::VIP);
          EXPECT_GE(card.orderPrice, rare ? 1500 : 1000);
          EXPECT_LE(card.orderPrice, rare ? 1999 : 1299);
          EXPECT_EQ(card.orderTypeDisplay->text, rare ? "RARE" : "VIP");
          EXPECT_EQ(card.orderTypeDisplay->color, OrderButton::kPremiumColor);
          // A mismatch is tested before rarity: a rare card the vehicle cannot do gets the custom
          // cover, not the rare one. The price cover in the next check ignores the mismatch and
          // follows the type alone.
          EXPECT_EQ(card.orderCover->sprite, mismatch ? card.customOrderCover : rare ? card.rareCover : card.premiumCover);
          EXPECT_EQ(card.priceCover->sprite, rare ? card.rarePriceCover : card.premiumPriceCover);
          EXPECT_FALSE(On(card.normalAcceptBtn));
          EXPECT_EQ(On(card.rewardedAcceptBtn), !mismatch) << "only the accept-after-ad control";
          EXPECT_TRUE(On(&card.banner->gameObject()));
          EXPECT_EQ(card.banner->sprite, rare ? card.rareSpriteBanner : card.vipSpriteBanner);
          break;
        }
      }
    }
    // Furniture is priced 1000-3000 before the sort and the other jobs at most 1000: below the
    // forced first card it never stands above another job.
    if (cards.size() == 3 && cards[1]->orderPikup == PickUpTypes::FURNITURE) {
      // This needs all three cards, so it is reached only on boards that kept the rare one. The
      // counter shows afterwards that such boards did occur and that the check was not passed by
      // never running.
      EXPECT_EQ(cards[2]->orderPikup, PickUpTypes::FURNITURE) << "round " << round;
      ++furnitureBelowOther;
    }
  }
  EXPECT_EQ(boards, 150);
  EXPECT_GT(furnitureBelowOther, 0) << "the sort check never ran";
  EXPECT_EQ(OrderButton::kPremiumColor, (Color{255 / 255.0f, 235 / 255.0f, 4 / 255.0f, 1}));
}

TEST_F(OrdersTest, RareCardStaysExactlyWhenItsDrawIsAtMostTheChance) {
  BootAt(10);
  int boards = 400, withRare = 0;
  for (int round = 0; round < boards; ++round) {
    LogCapture log;
    board().RefreshButton();
    h().Step();
    // The draw is read from the log because the board does not keep it. With it, each single board
    // can be checked exactly, and not just the share over many boards.
    int a = LastRareDraw(log);
    ASSERT_GE(a, 0);
    ASSERT_LT(a, 100);
    bool present = board().instantiatedOrder.size() == 3;
    // Draws run from 0 to 99 and the limit itself counts as a success: 30 keeps the card and 31
    // drops it. That makes 31 winning values, not 30.
    EXPECT_EQ(present, a <= 30) << "draw " << a;
    EXPECT_EQ(board()._randomOrderIndex.size(), board().instantiatedOrder.size()) << "both lists lose the card";
    withRare += present;
  }
  // 31 in 100; four standard deviations over 400 boards is 0.092.
  double share = double(withRare) / boards;
  EXPECT_NEAR(share, 0.31, 0.092);
}

TEST_F(OrdersTest, CheckProbabilityRemovesOnlyRareCardsAndKeeps31In100) {
  BootAt(10);
  // The loops below make over 200000 calls, far too many for a log line each.
  Debug::SetLogEnabled(false);
  for (OrderType t : {OrderType::SIMPLE, OrderType::VIP}) EXPECT_FALSE(board().CheckProbability(t));
  int kept = 0, n = 200000;
  // CheckProbability answers whether the card is to be removed, so the negated result counts the
  // cards that stay.
  for (int i = 0; i < n; ++i) kept += !board().CheckProbability(OrderType::VIP_RARE);
  // Seeded; 0.30 (a "<" for "<=") lies 3.4 standard deviations below the window.
  EXPECT_NEAR(double(kept) / n, 0.31, 0.005);
  // The highest possible draw is 99, so with this chance no draw can exceed it and not one rare
  // card may be removed.
  board().rareOrderChance = 99;
  for (int i = 0; i < 1000; ++i) ASSERT_FALSE(board().CheckProbability(OrderType::VIP_RARE));
}

// ---------------------------------------------------------------- the first card and the vehicle

struct VehicleCase {
  const char* name;
  int car;
  int level;
  // The job the first card must show for this vehicle, even if the level's own draw could not have
  // produced it.
  PickUpTypes job;
};

class FirstCardTest : public OrdersTest, public ::testing::WithParamInterface<VehicleCase> {};

TEST_P(FirstCardTest, FirstCardIsAFreeJobOfTheVehicleWhateverWasDrawn) {
  const VehicleCase& c = GetParam();
  BootAt(c.level, c.car);
  // Each case's job needs an entry in orderData, because the search result is dereferenced
  // straight away. The picture found here is compared with both the card's stored sprite and the
  // one on display.
  auto image = std::find_if(board().orderData.begin(), board().orderData.end(),
                            [&](const auto& d) { return d.pickUp == c.job; })->pickUpImage;
  for (int round = 0; round < 40; ++round, board().RefreshButton(), h().Step()) {
    OrderButton& first = *Cards()[0];
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_EQ(first.orderPikup, c.job);
    EXPECT_EQ(first.displayOrderInfo->text, PickUpName(c.job));
    EXPECT_EQ(first.pickupSprite, image);
    EXPECT_EQ(first.pickUpImage->sprite, image);
    EXPECT_TRUE(On(first.normalAcceptBtn));
    EXPECT_TRUE(Usable(first.normalAcceptBtn)) << "usable again even when the drawn job did not fit";
    EXPECT_FALSE(On(first.rewardedChangeCarBtn));
  }
  // The free control starts the level with that job for the first passenger.
  Reveal();
  OrderButton& first = *Cards()[0];
  // Copied before the tap, since accepting empties the board and the card should not be read after
  // that.
  int price = first.orderPrice;
  h().Tap(*first.normalAcceptBtn);
  h().StepSeconds(1.1);
  EXPECT_EQ(gm().gameStatus, GameStaus::Gameplay);
  EXPECT_EQ(gm().orderAcceptedPrice, price);
  EXPECT_EQ(gm().passengers[0]->GetComponent<PassengerController>()->pickUptype, c.job);
}

// The truck appears twice on purpose. At level 1 furniture is not among the drawn entries, so the
// first card can only get it from the vehicle; at level 12 it may also have been drawn.
INSTANTIATE_TEST_SUITE_P(Board, FirstCardTest,
                         ::testing::Values(VehicleCase{"ScooterFood", kScooter, 1, PickUpTypes::FOOD},
                                           VehicleCase{"CabRide", kYellowCab, 5, PickUpTypes::UBER},
                                           VehicleCase{"TruckFurnitureBeforeTrucksAreOffered", kBoxTruck, 1,
                                                       PickUpTypes::FURNITURE},
                                           VehicleCase{"TruckFurniture", kBoxTruck, 12, PickUpTypes::FURNITURE}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a card the vehicle cannot do

TEST_F(OrdersTest, CardTheVehicleCannotDoOffersAnotherVehicleAndCannotBeAccepted) {
  BootAt(10, kScooter);
  OrderButton* card = nullptr;
  LogCapture log;
  for (int round = 0; round < 100 && !card; ++round) {
    // Clearing in each round leaves only the lines of the board on which the search stops, so the
    // messages checked later belong to the card that was found.
    log.Clear();
    board().RefreshButton();
    h().Step();
    // Position 1 is the earliest that can show a mismatch, because the first card is always fitted
    // to the vehicle. It also survives the rare card's draw, so it exists on each board.
    OrderButton* vip = Cards()[1];
    if (vip->orderPikup == PickUpTypes::UBER || vip->orderPikup == PickUpTypes::FURNITURE) card = vip;
  }
  ASSERT_TRUE(card) << "no ride or furniture card at the VIP position in 100 boards";
  EXPECT_TRUE(On(card->rewardedChangeCarBtn));
  EXPECT_TRUE(On(card->needVehicle));
  EXPECT_FALSE(On(card->rewardedAcceptBtn));
  EXPECT_FALSE(Usable(card->rewardedAcceptBtn));
  EXPECT_FALSE(Usable(card->normalAcceptBtn));
  // The offered vehicle can do the job, and the card names its type.
  ASSERT_GE(card->requiredVehicleIndex, 0);
  ASSERT_LT(card->requiredVehicleIndex, int(gm().vehicleModels.size()));
  // Two tables with different indices meet here: requiredVehicleIndex picks a catalogue model, and
  // that model's type then picks the entry in vehicleData that knows which jobs are possible.
  VehicleTypes offeredType = gm().vehicleModels[size_t(card->requiredVehicleIndex)].VehicleType;
  EXPECT_TRUE(gm().vehicleData[size_t(offeredType)].Check(card->orderPikup)) << PickUpName(card->orderPikup);
  EXPECT_EQ(card->requiredVehicleText->text, card->orderPikup == PickUpTypes::FURNITURE ? "TRUCK" : "CAR");
  EXPECT_EQ(card->orderCover->sprite, card->customOrderCover);
  EXPECT_TRUE(log.Contains(Format("Vehicle 'SCOOTER' UnMatched To the Order! Against {0}", PickUpName(card->orderPikup))));
  EXPECT_TRUE(log.Contains("Order Accept Button is Deactivated!....."));
  ASSERT_GE(card->requiredVehicleIndex, 0);
  ASSERT_LT(card->requiredVehicleIndex, int(gm().vehicleModels.size()));
  EXPECT_TRUE(log.Contains(Format("Required Vehicle New Index is: {0}", card->requiredVehicleIndex)));
  {
    // The logo sits on a component of the vehicle, so a copy is created just to read it and is
    // destroyed again before the driven car is looked at.
    GameObject* model = h().world().Instantiate(gm().vehicleModels[size_t(card->requiredVehicleIndex)].vehicle, nullptr, false);
    EXPECT_EQ(card->pickUpImage->sprite, model->GetComponent<BreakLight>()->carBuyLogo) << "the offered vehicle's logo";
    h().world().Destroy(model);
  }

  // Without an ad reward the vehicle and the board stay as they were.
  Reveal();
  auto before = board().instantiatedOrder;
  int offered = card->requiredVehicleIndex;
  // The name is copied because the car object itself may be replaced by the time it is compared.
  std::string driven = Car_Random::instance->instantiatedCar->name;
  h().Tap(*card->rewardedChangeCarBtn);
  h().StepSeconds(1.2);
  ASSERT_TRUE(Car_Random::instance->instantiatedCar);
  EXPECT_EQ(Car_Random::instance->instantiatedCar->name, driven) << "an ad that paid nothing changes nothing";
  EXPECT_EQ(gm().currentVehicle, VehicleTypes::SCOOTER);
  EXPECT_EQ(board().instantiatedOrder, before);
  EXPECT_TRUE(Shown(board().om_Parent));
  EXPECT_EQ(gm().gameStatus, GameStaus::None);

  // The ad pays: the offered vehicle takes the job, for this level only.
  AdsHandler::Instance->RewardPlayer();
  h().Step(6);
  EXPECT_EQ(Car_Random::instance->instantiatedCar->name, gm().vehicleModels[size_t(offered)].vehicle.name());
  EXPECT_EQ(gm().currentVehicle, offeredType);
  // The vehicle in use and the saved one are separate values. After the swap gm().currentVehicle
  // has changed while the saved index still names the scooter.
  EXPECT_EQ(Pref(SavedKeys::PlayerCar), kScooter) << "a temporary change is not saved";
}

TEST_F(OrdersTest, AcceptAfterAdWithoutARewardLeavesTheBoardAsItWas) {
  BootAt(10, kScooter);
  OrderButton* vip = nullptr;
  for (int round = 0; round < 100 && !vip; ++round) {
    // The search is for a VIP card the scooter can do, as only such a card has its accept-after-ad
    // control both showing and usable. The board is refreshed only while none is found, so the
    // card stays valid.
    if (On(Cards()[1]->rewardedAcceptBtn) && Usable(Cards()[1]->rewardedAcceptBtn))
      vip = Cards()[1];
    else
      board().RefreshButton(), h().Step();
  }
  ASSERT_TRUE(vip);
  Reveal();
  auto before = board().instantiatedOrder;
  int accepted = gm().orderAcceptedPrice;
  h().Tap(*vip->rewardedAcceptBtn);
  h().StepSeconds(1.2);
  EXPECT_EQ(board().instantiatedOrder, before);
  EXPECT_TRUE(Shown(board().om_Parent));
  EXPECT_EQ(gm().gameStatus, GameStaus::None);
  EXPECT_EQ(gm().orderAcceptedPrice, accepted);
}

// ---------------------------------------------------------------- decline, refresh, reopen

TEST_F(OrdersTest, DecliningEveryCardBuildsANewBoardAtOnce) {
  BootAt(10);
  Reveal();
  // The copied handles outlive the cards. At the end they show both that the new cards are
  // different objects and that the old ones are gone, since a handle to a destroyed object tests
  // false.
  auto first = board().instantiatedOrder;
  ASSERT_GE(first.size(), 2u);
  while (board().instantiatedOrder.size() > 1) {
    size_t n = board().instantiatedOrder.size();
    OrderButton& top = *Cards()[0];
    GameObject* decline = top.orderCover->transform().Find("DeclineButton") ? &top.orderCover->transform().Find("DeclineButton")->gameObject() : nullptr;
    ASSERT_TRUE(decline);
    h().Tap(*decline);
    // This has to stop the test on failure: if a decline removed nothing, the surrounding loop
    // would never end. The removal is expected at once, while a rebuilt board needs a frame.
    ASSERT_EQ(board().instantiatedOrder.size(), n - 1);
    EXPECT_EQ(board()._randomOrderIndex.size(), n - 1);
    auto cards = Cards();
    // With three cards, declining the top one turns ids 1 and 2 into 0 and 1. Ids and list
    // positions must agree after each removal.
    for (size_t k = 0; k < cards.size(); ++k) EXPECT_EQ(cards[k]->btnID, int(k)) << "renumbered";
  }
  LogCapture log;
  OrderButton& last = *Cards()[0];
  // Called directly instead of tapped so that no frame passes in between; the empty board can be
  // seen only before the next step fills it.
  last.Decline();
  EXPECT_TRUE(board().instantiatedOrder.empty());
  // In the next frame a complete board stands in its place.
  h().Step();
  int a = LastRareDraw(log);
  EXPECT_EQ(board().instantiatedOrder.size(), a <= 30 ? 3u : 2u);
  for (auto& card : board().instantiatedOrder)
    EXPECT_EQ(std::find(first.begin(), first.end(), card), first.end()) << "new cards";
  EXPECT_TRUE(log.Contains("Checking Order"));
  EXPECT_TRUE(Shown(board().om_Parent));
  for (auto& card : first) EXPECT_FALSE(card) << "the old cards are destroyed";
}

TEST_F(OrdersTest, ReopeningKeepsTheDrawnJobsAndRedrawsPricesAndCustomers) {
  BootAt(10, kScooter);
  std::multiset<PickUpTypes> drawnBefore;
  auto oldDraws = board()._randomOrderIndex;
  for (int k : oldDraws) drawnBefore.insert(board().orderData[size_t(k)].pickUp);
  auto oldCards = board().instantiatedOrder;
  size_t n = oldCards.size();
  bool changed = false;
  // The loop ends early if fewer than two cards remain, because the checks on jobs start at the
  // second card.
  for (int reopen = 0; reopen < 8 && board().instantiatedOrder.size() >= 2; ++reopen) {
    std::vector<std::pair<std::string, int>> before;
    // Names and prices are copied as values, because reopening fills the same card objects again
    // and would overwrite what a pointer shows.
    for (OrderButton* c : Cards()) before.emplace_back(c->passengerName, c->orderPrice);
    size_t drawsBefore = board()._randomOrderIndex.size(), cardsBefore = before.size();
    board().Init();  // the home screen opening the board again
    h().Step();
    auto cards = Cards();
    // The same card objects, filled again (a rare card may be dropped again).
    for (auto& go : board().instantiatedOrder)
      EXPECT_NE(std::find(oldCards.begin(), oldCards.end(), go), oldCards.end());
    // One draw per card, in the cards' order, so a card dropped later takes its own draw with it.
    (void)drawsBefore;
    (void)cardsBefore;
    ASSERT_EQ(board()._randomOrderIndex.size(), cards.size());
    // Below the forced first card every job is its own draw, and one of the first board's.
    for (size_t k = 1; k < cards.size(); ++k) {
      // The draw is an index into orderData, not a job: if the second draw is 2, the second card
      // must show the job of orderData[2]. This fails if sorting or dropping a card moves one list
      // without the other.
      EXPECT_EQ(cards[k]->orderPikup, board().orderData[size_t(board()._randomOrderIndex[k])].pickUp) << "card " << k;
      EXPECT_NE(drawnBefore.find(cards[k]->orderPikup), drawnBefore.end()) << PickUpName(cards[k]->orderPikup);
    }
    for (size_t k = 0; k < cards.size() && k < before.size(); ++k)
      changed |= cards[k]->passengerName != before[k].first || cards[k]->orderPrice != before[k].second;
  }
  EXPECT_TRUE(changed) << "prices and customers are drawn again";
  EXPECT_GE(n, 2u);
}

TEST_F(OrdersTest, RefreshIsRefusedAfterAWinAndInAFuelLevel) {
  BootAt(10);
  auto cards = board().instantiatedOrder;
  gm().gameStatus = GameStaus::Win;
  gm().CallRefreshOrders();
  h().Step();
  EXPECT_EQ(board().instantiatedOrder, cards);
  // The same call with the status reset must build new cards. This shows that the win was what
  // held it back, not a refresh that never works.
  gm().gameStatus = GameStaus::None;
  gm().CallRefreshOrders();
  h().Step();
  EXPECT_NE(board().instantiatedOrder, cards);

  BootAt(10, kScooter, [] { SetPref(SavedKeys::FuelLevel, 1); });
  EXPECT_TRUE(board().instantiatedOrder.empty());
  EXPECT_FALSE(Shown(board().om_Parent));
  // The board can be asked for by opening and by refreshing, and both ways must respect the fuel
  // level.
  board().Init();
  board().RefreshButton();
  h().Step();
  EXPECT_TRUE(board().instantiatedOrder.empty()) << "no board in a fuel level";
}

TEST_F(OrdersTest, BoardHidesTheTouchPadAndTheOtherHomeControls) {
  BootAt(10);
  // Without this the loop at the end would pass on an empty list and check nothing.
  ASSERT_FALSE(board().offAtDisplay.empty());
  EXPECT_TRUE(Shown(board().om_Parent));
  EXPECT_FALSE(Shown(gm().fullPlayButton));
  EXPECT_FALSE(gm().touchpad->gameObject().activeSelf());
  for (auto& go : board().offAtDisplay) EXPECT_FALSE(go->activeSelf()) << go->name;
}

// ---------------------------------------------------------------- acceptance

struct AcceptCase {
  const char* name;
  int guidStatus;  // 1 once the tutorial level was won
};

class AcceptTest : public OrdersTest, public ::testing::WithParamInterface<AcceptCase> {};

TEST_P(AcceptTest, FreeAcceptanceSetsUpThePassengerAndClosesTheBoard) {
  BootAt(10, kScooter, [&] { SetPref(SavedKeys::GuidStatusLevel, GetParam().guidStatus); });
  Reveal();
  OrderButton& card = *Cards()[0];
  ASSERT_EQ(card.orderPikup, PickUpTypes::FOOD);
  int price = card.orderPrice;
  LogCapture log;
  h().Tap(*card.normalAcceptBtn);
  EXPECT_TRUE(log.Contains("PICKING STUFF UP"));
  EXPECT_EQ(gm().orderAcceptedPrice, price);
  EXPECT_EQ(gm().boxType, BoxInnerType::SIMPLE);
  EXPECT_TRUE(board().instantiatedOrder.empty());
  EXPECT_TRUE(board()._randomOrderIndex.empty());
  EXPECT_FALSE(board().om_Parent->activeSelf());
  EXPECT_TRUE(gm().touchpad->gameObject().activeSelf());
  EXPECT_TRUE(On(gm().gameplayHandPoint));
  // With status 0 the home controls must stay hidden after acceptance, and with status 1 they must
  // come back. One comparison covers both cases.
  for (auto& go : board().offAtDisplay)
    EXPECT_EQ(go->activeSelf(), GetParam().guidStatus == 1) << "hidden through the tutorial level";

  auto* passenger = gm().passengers[0]->GetComponent<PassengerController>();
  EXPECT_EQ(passenger->pickUptype, PickUpTypes::FOOD);
  const PassengerBuilding& pick = *passenger->passengerBuildings[0];
  const PassengerBuilding& drop = *passenger->passengerBuildings[1];
  // Confirms that the first building is the pick-up and the second the drop-off, the order the two
  // references above rely on.
  ASSERT_FALSE(pick.isDropPoint);
  for (const auto& b : pick.PickDrop_Buildings) EXPECT_EQ(b.buildingModel->activeSelf(), b.pickUpType == PickUpTypes::FOOD);
  EXPECT_TRUE(drop.DropBuidling->activeSelf());
  // The load for a plain order is the first plain box of the set.
  BoxCargo& boxes = *passenger->boxCargo[0];
  EXPECT_TRUE(log.Contains("Active Box Index: 0"));
  // Exactly one box may stand there: the first is on and the others are off, so a load left over
  // from another choice would fail.
  for (size_t i = 0; i < boxes.boxModels.size(); ++i) EXPECT_EQ(boxes.boxModels[i]->activeSelf(), i == 0);
  h().StepSeconds(1.1);
  EXPECT_EQ(gm().gameStatus, GameStaus::Gameplay);
}

INSTANTIATE_TEST_SUITE_P(Board, AcceptTest,
                         ::testing::Values(AcceptCase{"TutorialLevel", 0}, AcceptCase{"AfterTheTutorial", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OrdersTest, AcceptanceWithAVehicleThatCannotDoTheJobBringsANewBoard) {
  BootAt(10, kScooter);
  OrderButton& card = *Cards()[0];
  // The job is changed after the card was built, so the card still looks acceptable and only the
  // check made on acceptance can catch it.
  card.orderPikup = PickUpTypes::UBER;  // as after a temporary change to a model that cannot ride
  // A rare order asks for a different box type than a simple one, so the value of boxType shows
  // how far the acceptance got. It has changed while the accepted price has not, which places the
  // vehicle check between the two.
  card.orderType = OrderType::VIP_RARE;
  auto before = board().instantiatedOrder;
  int accepted = gm().orderAcceptedPrice;
  LogCapture log;
  board().Action(&card);
  h().Step();
  EXPECT_TRUE(log.Contains("PICKING STUFF Down"));
  EXPECT_EQ(gm().boxType, BoxInnerType::PREMIUME) << "set before the check";
  EXPECT_EQ(gm().orderAcceptedPrice, accepted);
  EXPECT_GE(board().instantiatedOrder.size(), 2u);
  for (auto& go : board().instantiatedOrder) EXPECT_EQ(std::find(before.begin(), before.end(), go), before.end());
  EXPECT_TRUE(Shown(board().om_Parent));
}

TEST_F(OrdersTest, UnsupportedVehicleMessageShowsForThreeSeconds) {
  BootAt(10);
  h().StepSeconds(6);  // past the player's own start-up message
  board().RequiredVehicleMessage();
  h().Step();
  EXPECT_EQ(gm().promptText->text, "UNSUPPORTED VEHICLE");
  EXPECT_TRUE(On(gm().promptParent));
  // The two waits close in on the three seconds from both sides: still showing after about 2.8,
  // gone after about 3.1.
  h().StepSeconds(2.8);
  EXPECT_TRUE(On(gm().promptParent));
  h().StepSeconds(0.3);
  EXPECT_FALSE(On(gm().promptParent));
}

// ---------------------------------------------------------------- broken scene data

TEST(OrderBoardScene, MissingPartsAreLoggedNotFatal) {
  Time::Reset();
  World world;
  // The component stands alone, with none of the references a scene would give it. They are then
  // supplied one at a time, so each call runs into the next thing that is absent.
  auto* board = world.CreateGameObject("Board")->AddComponent<OrderMassageHandler>();
  world.RunFrame(1.0 / 30);
  {
    LogCapture log;
    board->Init();  // no container: no board
    world.RunFrame(1.0 / 30);
    EXPECT_TRUE(board->instantiatedOrder.empty());
  }
  board->om_Container = world.CreateGameObject("Container");
  {
    LogCapture log;
    // Started directly with the container in place, one run has to get past the absent template
    // and the absent controller and report both.
    board->StartCoroutine(board->DisplayOrders(0));
    world.RunFrame(1.0 / 30);
    EXPECT_TRUE(log.ContainsSubstring("no card template"));
    EXPECT_TRUE(log.ContainsSubstring("game controller"));
  }
  {
    LogCapture log;
    board->DeclineOrder(3);
    EXPECT_TRUE(log.ContainsSubstring("No order card at position 3"));
  }
  // The null calls have no expectation after them: returning without a crash is the whole check.
  board->CheckRequiredVehicle(nullptr);
  board->AcceptButtonController(nullptr);
  board->Action(nullptr);
  world.DestroyAllObjects();
}

// ---------------------------------------------------------------- a level that refuses to start

struct RefusedCase {
  const char* name;
  int level, car;
  // Goes into the expected message as it stands, so "TRUCK" gives "REQUIRED
  // <color=#FEFF00>TRUCK</color>" and must match letter for letter.
  const char* required;  // the vehicle the message asks for
};

class RefusedStartTest : public OrdersTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedStartTest, CardOfARefusedLevelStaysOnTheBoard) {
  const RefusedCase& c = GetParam();
  BootAt(c.level, c.car);
  Reveal();
  ASSERT_FALSE(Cards().empty());
  auto before = board().instantiatedOrder;
  OrderButton& card = *Cards()[0];
  h().Tap(*card.normalAcceptBtn);
  // Longer than the 1.1 seconds after which an accepted level is under way in the other tests, so
  // a status of None here means a refusal and not a start still to come.
  h().StepSeconds(1.5);
  EXPECT_EQ(gm().gameStatus, GameStaus::None);
  EXPECT_EQ(board().instantiatedOrder, before) << "no card is used up";
  EXPECT_TRUE(Shown(board().om_Parent));
  EXPECT_TRUE(Usable(card.normalAcceptBtn)) << "the card can be taken once the vehicle is right";
  EXPECT_TRUE(Shown(gm().menuPanel));
  EXPECT_FALSE(gm().touchpad->gameObject().activeSelf());
  Text* message = CarShop::instance->restrictedButtonDisplay;
  EXPECT_EQ(message->text, std::string("REQUIRED <color=#FEFF00>") + c.required + "</color>");
  // The text alone could be right on a hidden panel, so the object that holds it must be active
  // along with all its parents.
  EXPECT_TRUE(message->transform().parent()->gameObject().activeInHierarchy());
  EXPECT_TRUE(Shown(gm().shopButtonHand)) << "the hand points at the garage";
}

// Catalogue: 0 a scooter, 2 the yellow cab (a gift car).
INSTANTIATE_TEST_SUITE_P(Board, RefusedStartTest,
                         ::testing::Values(RefusedCase{"TruckLevelWithTheCab", 12, 2, "TRUCK"},
                                           RefusedCase{"CabLevelWithTheScooter", 3, 0, "YELLOW CAB CAR"}),
                         [](const auto& info) { return std::string(info.param.name); });
