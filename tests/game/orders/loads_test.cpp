// Food, cargo and furniture loads: which model a set shows, how the choice reaches the copies, and the
// timing of the puffs. A bare world with just the controllers the loads read.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/scene/World.h"
#include "orders_fixture.h"
#include "game/driving/PlayerController.h"
#include "game/flow/GameManger.h"
#include "game/orders/BoxCargo.h"
#include "game/orders/FurnitureManager.h"

using namespace dt;

namespace {
// Every simulated frame lasts 1/30 s, so the delays in the tests turn into frame counts: 0.5 s is
// 15 frames and 1 s is 30.
constexpr double kStep = 1.0 / 30;

// Fixture for the load tests. The world owns the objects and components made here, so the raw
// pointers the helpers return stay usable until TearDown destroys the objects.
class LoadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clock and random generator are global, so both are put back to a known state before each
    // test; the fixed seed makes the random picks repeatable.
    Time::Reset();
    Random::InitState(7);
    // The controllers only publish themselves here; their own start-up is not part of these tests.
    GameObject* go = world_.CreateGameObject("Controllers");
    gm_ = go->AddComponent<GameManger>();
    gm_->SetEnabled(false);
    player_ = go->AddComponent<PlayerController>();
    player_->SetEnabled(false);
  }
  void TearDown() override { world_.DestroyAllObjects(); }

  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) world_.RunFrame(kStep);
  }
  void Seconds(double s) {
    // Adding up 1/30 leaves a rounding error, and the small margin keeps it from causing an extra
    // frame. Seconds(0.4) runs 12 frames: the last starts at t = 11/30, and 12/30 no longer passes
    // the test.
    for (double t = 0; t < s - 1e-9; t += kStep) world_.RunFrame(kStep);
  }

  // A box set: models of these kinds, each with `variants` children.
  BoxCargo* Boxes(const std::string& name, std::initializer_list<BoxInnerType> kinds, int variants, bool isStart) {
    GameObject* go = world_.CreateGameObject(name);
    auto* cargo = go->AddComponent<BoxCargo>();
    cargo->isStart = isStart;
    GameObject* container = world_.CreateGameObject("Models", &go->transform());
    cargo->boxContainer = container;
    cargo->smokeParticleSystem = world_.CreateGameObject("Smoke", &go->transform())->AddComponent<ParticleSystem>();
    // With automatic play off, a later isPlaying() check shows that the load started the puff, not
    // the particle system by itself.
    cargo->smokeParticleSystem->playOnAwake = false;
    int i = 0;
    for (BoxInnerType kind : kinds) {
      GameObject* model = world_.CreateGameObject("Box" + std::to_string(i++), &container->transform());
      model->AddComponent<BoxData>()->boxType = kind;
      // With zero variants the model gets no SubCetegory, so it is a plain box without a second
      // choice to make.
      if (variants > 0) {
        model->AddComponent<SubCetegory>()->boxCargo = cargo;
        for (int v = 0; v < variants; ++v) world_.CreateGameObject("Variant" + std::to_string(v), &model->transform());
      }
      // Models start hidden so that a SubCetegory does not start, and so does not choose its
      // variant, before its model is shown.
      model->SetActive(false);
    }
    return cargo;
  }
  // Builds a furniture set. Unlike the box models, the pieces are left active here; the manager
  // hides them during the first frame, so run a frame before reading furnitureModels.
  FurnitureManager* Furniture(const std::string& name, int pieces) {
    GameObject* go = world_.CreateGameObject(name);
    auto* manager = go->AddComponent<FurnitureManager>();
    GameObject* container = world_.CreateGameObject("Models", &go->transform());
    manager->furnitureContainer = container;
    manager->smokeParticleSystem = world_.CreateGameObject("Smoke", &go->transform())->AddComponent<ParticleSystem>();
    manager->smokeParticleSystem->playOnAwake = false;
    for (int i = 0; i < pieces; ++i) world_.CreateGameObject("Piece" + std::to_string(i), &container->transform());
    return manager;
  }

  World world_;
  GameManger* gm_ = nullptr;
  PlayerController* player_ = nullptr;
};
}  // namespace

struct BoxCase {
  const char* name;
  std::vector<BoxInnerType> kinds;
  BoxInnerType ordered;
  int previousChoice;  // randomIndex left by an earlier choice
  // Index into kinds of the model that must end up shown.
  int expected;
};

class BoxChoiceTest : public LoadsTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoxChoiceTest, ShowsTheFirstModelOfTheOrderedKind) {
  const BoxCase& c = GetParam();
  GameObject* go = world_.CreateGameObject("Pick");
  auto* cargo = go->AddComponent<BoxCargo>();
  GameObject* container = world_.CreateGameObject("Models", &go->transform());
  cargo->boxContainer = container;
  for (size_t i = 0; i < c.kinds.size(); ++i) {
    GameObject* model = world_.CreateGameObject("Box" + std::to_string(i), &container->transform());
    model->AddComponent<BoxData>()->boxType = c.kinds[i];
  }
  // The cargo collects the container's children into boxModels in its first frame, so the models
  // must exist before it and the choice can only be made after it.
  Frame();
  for (auto& m : cargo->boxModels) EXPECT_FALSE(m->activeSelf()) << "hidden when collected";
  // Set after the first frame and before the choice, because this index is what remains when no
  // model has the ordered kind.
  cargo->randomIndex = c.previousChoice;
  gm_->boxType = c.ordered;
  LogCapture log;
  cargo->ModelActivator(true);
  EXPECT_EQ(ShownModel(cargo->boxModels), c.expected);
  EXPECT_EQ(player_->activeBoxIndex, c.expected);
  EXPECT_TRUE(log.Contains(Format("Active Box Index: {0}", c.expected)));
}

// The second case holds two SIMPLE models, at 1 and 2, and expects 1, so the search must stop at
// the first match. The third orders a kind the set lacks with 1 left from before, and expects 1
// again.
INSTANTIATE_TEST_SUITE_P(
    Loads, BoxChoiceTest,
    ::testing::Values(
        BoxCase{"PremiumIsTheThirdChild", {BoxInnerType::SIMPLE, BoxInnerType::FOOD, BoxInnerType::PREMIUME}, BoxInnerType::PREMIUME, 0, 2},
        BoxCase{"FirstOfTwoPlain", {BoxInnerType::FOOD, BoxInnerType::SIMPLE, BoxInnerType::SIMPLE}, BoxInnerType::SIMPLE, 0, 1},
        BoxCase{"NoMatchKeepsTheLastChoice", {BoxInnerType::SIMPLE, BoxInnerType::FOOD, BoxInnerType::SIMPLE}, BoxInnerType::PREMIUME, 1, 1},
        BoxCase{"NoMatchAtFirstIsModelZero", {BoxInnerType::FOOD, BoxInnerType::SIMPLE}, BoxInnerType::PREMIUME, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadsTest, TheDropOffCopyShowsTheModelAndVariantChosenAtThePickUp) {
  BoxCargo* pick = Boxes("Pick", {BoxInnerType::SIMPLE, BoxInnerType::FOOD, BoxInnerType::PREMIUME}, 3, true);
  BoxCargo* drop = Boxes("Drop", {BoxInnerType::SIMPLE, BoxInnerType::FOOD, BoxInnerType::PREMIUME}, 3, false);
  // Switched off before the first frame, so the drop-off copy has not started when the pick-up
  // makes its choice. Its start then comes after the choice and can show it.
  drop->gameObject().SetActive(false);
  Frame();
  gm_->boxType = BoxInnerType::PREMIUME;
  pick->ModelActivator(true);
  Frame();  // the shown model chooses its variant when it first starts
  ASSERT_EQ(pick->randomIndex, 2);
  auto* chosen = pick->boxModels[2]->GetComponent<SubCetegory>();
  EXPECT_EQ(pick->subCetegory.Get(), chosen);
  ASSERT_TRUE(chosen->IsStarted());
  EXPECT_EQ(ShownModel(chosen->subCargoBox), player_->activeSubBoxIndex);
  // Copied now, so that the drop-off is compared with the pick-up's choice even if a later step
  // changes the player's fields.
  int model = player_->activeBoxIndex, variant = player_->activeSubBoxIndex;
  pick->ModelActivator(false);
  EXPECT_EQ(ShownModel(pick->boxModels), -1) << "loaded: gone with a puff";
  EXPECT_TRUE(pick->smokeParticleSystem->isPlaying());

  // Unloading: the drop-off copy is shown and asked for the model half a second later.
  drop->gameObject().SetActive(true);
  drop->BoxActivator(true, 0.5f);
  // 12 frames here and one more below make about 0.43 s, still short of the 0.5 s delay. A model
  // visible by then comes from the copy's own start, not from BoxActivator.
  Seconds(0.4);
  Frame();
  // Must stop the test on failure: -1 cast to size_t would index far outside boxModels.
  ASSERT_GE(model, 0);
  EXPECT_TRUE(drop->boxModels[size_t(model)]->activeSelf()) << "its own start shows the choice at once";
  // Nine more frames bring the total to about 0.73 s, past the delay, so the delayed activation
  // must leave the same model and variant showing.
  Seconds(0.3);
  EXPECT_EQ(ShownModel(drop->boxModels), model);
  auto* sub = drop->boxModels[size_t(model)]->GetComponent<SubCetegory>();
  EXPECT_EQ(ShownModel(sub->subCargoBox), variant) << "the copy repeats the pick-up's variant";
}

TEST_F(LoadsTest, FurnitureIsChosenOnlyWithATruck) {
  FurnitureManager* pick = Furniture("Pick", 5);
  Frame();
  for (VehicleTypes type : {VehicleTypes::SCOOTER, VehicleTypes::CAR}) {
    gm_->currentVehicle = type;
    pick->ModelActivator(true);
    EXPECT_EQ(ShownModel(pick->furnitureModels), -1);
  }
  gm_->currentVehicle = VehicleTypes::TRUCK;
  std::set<int> seen;
  // Repeating the choice also checks that the previous piece is hidden: two visible pieces make
  // ShownModel return -2, which never equals randomIndex. With five equally likely pieces, 40
  // draws miss one of them less than once in a thousand runs.
  for (int i = 0; i < 40; ++i) {
    pick->ModelActivator(true);
    int shown = ShownModel(pick->furnitureModels);
    EXPECT_EQ(shown, pick->randomIndex);
    EXPECT_EQ(player_->activeFurnitureIndex, shown);
    seen.insert(shown);
  }
  EXPECT_EQ(seen.size(), 5u) << "drawn at random";
  pick->ModelActivator(false);
  EXPECT_EQ(ShownModel(pick->furnitureModels), -1);
  EXPECT_TRUE(pick->smokeParticleSystem->isPlaying());
}

TEST_F(LoadsTest, UnloadingFurniturePuffsBothAtOnceAndSwapsOneSecondLater) {
  gm_->currentVehicle = VehicleTypes::TRUCK;
  FurnitureManager* truck = Furniture("Truck", 5);
  FurnitureManager* drop = Furniture("Drop", 5);
  Frame();
  // Stands in for a pick-up: the index the drop-off will read, and the matching piece already
  // visible on the truck.
  player_->activeFurnitureIndex = 3;
  truck->furnitureModels[3]->SetActive(true);
  Time::SetTimeScale(0);  // the win screen may already have frozen the game: the swap uses real time
  truck->FurnitureActivator(false, 1);
  drop->FurnitureActivator(true, 1);
  EXPECT_TRUE(truck->smokeParticleSystem->isPlaying());
  EXPECT_TRUE(drop->smokeParticleSystem->isPlaying());
  // 27 frames, 0.9 s, is just before the swap; the 0.2 s below reaches 1.1 s, just after it. Keep
  // the two waits on either side of the one-second delay.
  Seconds(0.9);
  EXPECT_TRUE(truck->furnitureModels[3]->activeSelf());
  EXPECT_EQ(ShownModel(drop->furnitureModels), -1);
  Seconds(0.2);
  EXPECT_EQ(ShownModel(truck->furnitureModels), -1);
  EXPECT_EQ(ShownModel(drop->furnitureModels), 3);
  // The time scale is global, so it is put back for whatever runs next. The checks above are
  // EXPECTs, which do not end the test, so a failed one still gets here.
  Time::SetTimeScale(1);
}

TEST_F(LoadsTest, EmptySetsAndChoicesOutsideACopyAreLogged) {
  BoxCargo* empty = Boxes("Empty", {}, 0, true);
  FurnitureManager* few = Furniture("Few", 2);
  gm_->currentVehicle = VehicleTypes::TRUCK;
  Frame();
  LogCapture log;
  empty->ModelActivator(true);
  EXPECT_TRUE(log.ContainsSubstring("no box model 0"));
  // The set holds two pieces, so only 0 and 1 are valid. Index 4 must be logged and leave both
  // hidden.
  player_->activeFurnitureIndex = 4;  // chosen at a pick-up with a larger set
  few->FurnitureActivator(true, 0);
  // Even with a delay of 0 the activation is given two frames to finish before the log is read.
  Frame(2);
  EXPECT_TRUE(log.ContainsSubstring("no furniture model 4"));
  EXPECT_EQ(ShownModel(few->furnitureModels), -1);
}
