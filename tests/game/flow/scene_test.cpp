// The scene "Game" as built from content/: every widget the controllers reach is there, and the
// scene values come from the content files.
#include "engine/fx/BlurEffect.h"
#include "engine/spline/SplineContainer.h"
#include "flow_fixture.h"
#include "game/content/ContentLoader.h"
#include "game/driving/BreakLight.h"
#include "game/driving/Car_Random.h"
#include "game/economy/CarShop.h"
#include "game/orders/OrderMassageHandler.h"
#include "game/scene/SceneStyle.h"
#include "engine/ui/RectTransform.h"

using namespace dt;

// Boots the scene "Game" as a returning player and inspects the live objects. One test checks that
// the handles are wired and nested as needed, one loads the content files a second time and
// compares them with what the scene holds, and one measures the hit area of the buttons. Expected
// values come from the content, so editing a level or a vehicle does not break the comparison,
// while a list that loses its order does.
TEST_F(FlowTest, SceneWiresThePanelsAndWidgets) {
  Boot([] { ReturningPlayer(); });
  // Each handle is paired with its field name so that a failed check says which widget is unwired.
  const std::pair<const char*, Handle<GameObject>> objects[] = {
      {"menuPanel", gm().menuPanel},         {"loadingPanel", gm().loadingPanel},
      {"exitPanel", gm().exitPanel},         {"levelWinPanel", gm().levelWinPanel},
      {"levelFailPanel", gm().levelFailPanel}, {"levelPausePanel", gm().levelPausePanel},
      {"gameplayPanel", gm().gameplayPanel}, {"rateUsPanel", gm().rateUsPanel},
      {"dayCompletePanel", gm().dayCompletePanel}, {"fullPlayButton", gm().fullPlayButton},
      {"promptParent", gm().promptParent},   {"dropDistanceUIParent", gm().dropDistanceUIParent},
      {"rivivePanel", gm().rivivePanel},     {"failScreen", gm().failScreen},
      {"carNeedMaintenanceObj", gm().carNeedMaintenanceObj}, {"carShopButton", gm().carShopButton},
      {"winParticle", gm().winParticle},     {"playerModel", gm().playerModel},
      {"om_Parent", OrderMassageHandler::instance->om_Parent}};
  for (auto& [name, go] : objects) EXPECT_TRUE(go) << name;
  EXPECT_TRUE(gm().touchpad);
  EXPECT_TRUE(gm().promptText);
  EXPECT_TRUE(gm().dropDistanceFill);
  EXPECT_TRUE(gm().carSpeedDisplay);
  EXPECT_TRUE(gm().uiBlur);
  EXPECT_TRUE(gm().splineAnimate);
  EXPECT_TRUE(gm().explosion);
  EXPECT_FALSE(gm().remainingPassengerText.empty());
  EXPECT_FALSE(gm().noThanksButton.empty());
  EXPECT_FALSE(gm().menuButtonsAnimator.empty());
  EXPECT_GE(gm().multiCamera.size(), 2u);
  // The revive panel and the fail screen live inside the fail panel, so they can be visible only
  // while it is active.
  EXPECT_TRUE(gm().rivivePanel->transform().IsChildOf(gm().levelFailPanel->transform()));
  EXPECT_TRUE(gm().failScreen->transform().IsChildOf(gm().levelFailPanel->transform()));
  EXPECT_TRUE(CarShop::instance->restrictedButtonDisplay);
  // The shop button's first child is its warning badge.
  ASSERT_GE(gm().carShopButton->transform().childCount(), 1);
  EXPECT_EQ(gm().carShopButton->transform().GetChild(0)->gameObject().name, "Badge");
  // With a start position of 0, rfind can match only at the first character, so a result of 0
  // means the address starts with the prefix.
  EXPECT_EQ(gm().privacyPolicyUrl.rfind("https://", 0), 0u);
  EXPECT_EQ(gm().storePageUrl.rfind("https://", 0), 0u);
}

TEST_F(FlowTest, SceneValuesComeFromContent) {
  auto content = content::LoadAllContent();
  ASSERT_TRUE(content) << content.error;
  Boot([] { ReturningPlayer(); });

  ASSERT_EQ(gm().levels.size(), content->levels.size());
  ASSERT_EQ(gm().fuelLevels.size(), content->fuelLevels.size());
  // An ASSERT inside this lambda returns from the lambda alone, so a level without a route ends
  // its own check and the loops below go on to the next level.
  auto checkLevel = [](GameObject& level, const content::LevelData& data) {
    SCOPED_TRACE(data.name);
    EXPECT_EQ(level.name, data.name);
    // The level's own route; traffic brings splines of its own.
    Transform* routeObject = level.transform().Find("Route");
    auto* route = routeObject ? routeObject->gameObject().GetComponent<SplineContainer>() : nullptr;
    ASSERT_TRUE(route);
    EXPECT_EQ(route->spline.knots, data.route.knots);
    EXPECT_EQ(level.GetComponentInChildren<SplineContainer>(true), route)
        << "the level loading takes the first spline of the level: it must be the route";
    // CompareTag gives true or false, which adds 1 or 0. Direct children alone are counted, so a
    // tagged object deeper in the level would not be.
    int dotsParents = 0, passengers = 0;
    for (Transform* child : level.transform().children()) {
      dotsParents += child->gameObject().CompareTag("DotsParent");
      passengers += child->gameObject().CompareTag("Passenger");
    }
    EXPECT_EQ(dotsParents, 1);
    EXPECT_EQ(passengers, int(data.passengers.size()));
  };
  // The list has an entry for each level whether or not its objects exist. Build(i) makes them on
  // demand, which lets the test look at levels the scene load did not build.
  for (size_t i = 0; i < gm().levels.size(); ++i) checkLevel(*gm().levels.Build(i), content->levels[i]);
  for (size_t i = 0; i < gm().fuelLevels.size(); ++i) checkLevel(*gm().fuelLevels.Build(i), content->fuelLevels[i]);

  ASSERT_EQ(gm().vehicleData.size(), 3u);
  for (size_t t = 0; t < 3; ++t) {
    EXPECT_EQ(int(gm().vehicleData[t].vehicleType), int(t)) << "indexed by vehicle type";
    EXPECT_EQ(gm().vehicleData[t].movementSpeed, content->vehicles.vehicleData[t].movementSpeed);
    EXPECT_TRUE(gm().vehicleData[t].carEngineSound);
  }
  // The UBER job belongs to vehicle type 1 and is refused by type 0, so the job lists have to stay
  // with the right index.
  EXPECT_TRUE(gm().vehicleData[1].Check(PickUpTypes::UBER));
  EXPECT_FALSE(gm().vehicleData[0].Check(PickUpTypes::UBER));

  ASSERT_EQ(gm().vehicleModels.size(), content->vehicles.cars.size());
  // The order is part of the check: entry i must describe the same vehicle in both lists, because
  // a vehicle is addressed by its index.
  for (size_t i = 0; i < gm().vehicleModels.size(); ++i) {
    const auto& car = content->vehicles.cars[i];
    EXPECT_EQ(gm().vehicleModels[i].vehicle.name(), car.vehicle);
    EXPECT_EQ(gm().vehicleModels[i].health, car.health);
    EXPECT_EQ(gm().vehicleModels[i].isOnGift, car.isOnGift);
    EXPECT_EQ(int(gm().vehicleModels[i].VehicleType), int(car.VehicleType));
  }
  EXPECT_EQ(gm().passengersCharacters.size(), content->characters.size());
  ASSERT_EQ(gm().dayData.size(), 6u);
  EXPECT_EQ(gm().dayData[0].totallvl, content->days.dayData[0].totallvl);

  // The driven model is the saved vehicle's template, with its descriptor.
  GameObject* model = Car_Random::instance->instantiatedCar;
  ASSERT_TRUE(model);
  // The returning player drives vehicle 0, so the name here and the maximum health below both come
  // from the first entry of the cars.
  EXPECT_EQ(model->name, content->vehicles.cars[0].vehicle);
  ASSERT_TRUE(model->GetComponent<BreakLight>());
  EXPECT_TRUE(model->GetComponent<BreakLight>()->BreakLightParent);
  EXPECT_EQ(gm().maxHealth, content->vehicles.cars[0].health);
}

// A phone player's thumb needs a hit area of kMinTouch reference units both ways: a control drawn
// smaller carries an invisible touch area. Every button of the scene is checked, shown or hidden,
// so a screen the bot never stops on (a gift's decline, the win screen's late way back) is held to
// the same size as the rest.
TEST_F(FlowTest, EveryButtonOfTheSceneIsThumbSized) {
  Boot([] { ReturningPlayer(); });
  int checked = 0;
  // The search starts from the root objects and takes inactive children too, which is what brings
  // hidden panels into the check.
  for (GameObject* root : h().world().RootGameObjects())
    for (Button* b : root->GetComponentsInChildren<Button>(true)) {
      // The rect is in the object's own units, so it is multiplied by the accumulated scale. The
      // absolute value keeps a mirrored widget, with a negative scale, from getting a negative
      // size. An object without a RectTransform counts as 0 by 0 and fails.
      auto hitSize = [](const GameObject& go) {
        const auto* rt = go.GetComponent<RectTransform>();
        Vector3 s = go.transform().lossyScale();
        return rt ? Vector2(rt->rect().width * std::abs(s.x), rt->rect().height * std::abs(s.y)) : Vector2(0, 0);
      };
      Vector2 size = hitSize(b->gameObject());
      if (Transform* area = b->transform().Find("TouchArea")) {
        Vector2 a = hitSize(area->gameObject());
        // The larger value is taken for each axis separately: a button of 120 by 40 with a touch
        // area of 100 by 90 counts as 120 by 90.
        size = Vector2(std::max(size.x, a.x), std::max(size.y, a.y));
      }
      ++checked;
      // The half unit of slack absorbs rounding in the scaled sizes.
      EXPECT_TRUE(size.x >= scene_style::kMinTouch - 0.5f && size.y >= scene_style::kMinTouch - 0.5f)
          << b->gameObject().name << " " << size.x << "x" << size.y;
    }
  // Guards against a pass by default: if the search found no buttons, the loop would have checked
  // nothing.
  EXPECT_GT(checked, 20);
}
