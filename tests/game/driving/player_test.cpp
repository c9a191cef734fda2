// The player vehicle: its messages, canvases turned to the camera, model placement, and what its
// trigger does with dots, money, bridges, fuel zones, gifts and props.
#include <algorithm>
#include <cmath>
#include <string>

#include "driving_fixture.h"
#include "engine/fx/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/driving/BreakLight.h"
#include "game/driving/CarWheelRotate.h"
#include "game/driving/CollisionActivator.h"
#include "game/driving/DamageParticles.h"
#include "game/driving/PlayerTrigger.h"
#include "game/driving/RotateMe.h"
#include "game/driving/VehicleModels.h"
#include "game/economy/CarShop.h"
#include "game/economy/CoinSystem.h"
#include "game/orders/FurnitureManager.h"
#include "game/orders/Path.h"

using namespace dt;

namespace {
// A trigger volume where the vehicle's box is: the vehicle enters it in the next physics phase.
GameObject* AtTheVehicle(World& world, const std::string& tag, bool solid = false) {
  GameObject* go = world.CreateGameObject(tag + "Object");
  go->tag = tag;
  // Follows the collision detector rather than the vehicle's root, because that is the object
  // holding the box. The offset raises the unit cube by 0.8 from the detector's origin.
  go->transform().SetPosition(PlayerController::instance->collisionDetector->transform().position() + Vector3(0, 0.8f, 0));
  auto* box = go->AddComponent<BoxCollider>();
  // Most callers want a trigger. Props are solid, so that they are met as a collision instead.
  box->isTrigger = !solid;
  box->size = Vector3(1);
  return go;
}
}  // namespace

TEST_F(DrivingTest, MessagesShowForTheirSecondsOfRealTimeAndTheFirstToEndHidesThem) {
  Boot();
  ASSERT_TRUE(player().isCarObjectiveDisplay) << "the shipped settings use the bubble above the vehicle";
  GameObject& bubble = player().massegeCanvas->gameObject();
  EXPECT_TRUE(bubble.activeSelf()) << "\"Find Passenger\" at scene start";
  EXPECT_EQ(player().massageDisplayText->text, "Find Passenger");
  h().StepSeconds(5.1);
  EXPECT_FALSE(bubble.activeSelf());

  // Freezing game time first means that the waits below can only end if the messages count real
  // time.
  Time::SetTimeScale(0);
  player().StartCoroutine(player().DisplayMassage("Reach Destination", 4));
  h().StepSeconds(1);
  // The first message runs to 4 s and this one, started at 1 s, to 1 + 3 = 4 s. The bubble is
  // therefore still up at 3.9 s and gone at 4.1 s.
  player().StartCoroutine(player().DisplayMassage("Mind the potholes!", 3));
  EXPECT_EQ(player().massageDisplayText->text, "Mind the potholes!") << "a later message overwrites the text";
  h().StepSeconds(2.9);
  EXPECT_TRUE(bubble.activeSelf());
  h().StepSeconds(0.2);
  EXPECT_FALSE(bubble.activeSelf()) << "the first to end hides the bubble, frozen game or not";
  // The idle text comes back only while passengers remain, so this has to hold for the next check
  // to mean anything. The last part of the test sets the number to zero for the opposite case.
  ASSERT_GT(gm().tempPassagerNumber, 0);
  EXPECT_EQ(player().massageDisplayText->text, "Find Passenger") << "passengers remain: the idle text waits";
  h().StepSeconds(1);
  EXPECT_FALSE(bubble.activeSelf());

  // With the HUD as the target, the prompt shows the message instead.
  player().isCarObjectiveDisplay = false;
  player().StartCoroutine(player().DisplayMassage("Paid 100", 3));
  EXPECT_TRUE(gm().promptParent->activeSelf());
  EXPECT_EQ(gm().promptText->text, "Paid 100");
  // The two targets exclude each other: with the flag off, the prompt opens and the bubble stays
  // hidden.
  EXPECT_FALSE(bubble.activeSelf());
  h().StepSeconds(3.1);
  EXPECT_FALSE(gm().promptParent->activeSelf());
  EXPECT_EQ(gm().promptText->text, "Find Passenger");

  // The message that ends with no passenger left keeps its text.
  gm().tempPassagerNumber = 0;
  player().StartCoroutine(player().DisplayMassage("Clean Ride!", 1));
  h().StepSeconds(1.1);
  EXPECT_EQ(gm().promptText->text, "Clean Ride!");

  // This overload is called directly and not started as a coroutine. It shows or hides at once
  // according to its flag, and no time has to pass between the two calls.
  player().DisplayMassage("Honk!", true);
  EXPECT_TRUE(gm().promptParent->activeSelf());
  EXPECT_EQ(gm().promptText->text, "Honk!");
  player().DisplayMassage("Honk!", false);
  EXPECT_FALSE(gm().promptParent->activeSelf());
}

TEST_F(DrivingTest, TheVehicleCanvasesFaceTheActiveCamera) {
  Boot();
  // Gives the cosine of the angle between the canvas's forward axis and the direction to the
  // active camera: 1 means it faces it exactly. The limit of 0.995 used below allows a little
  // under six degrees.
  auto facing = [this](GameObject& canvas) {
    GameObject& camera = *gm().multiCamera[size_t(gm().cameraIndex)];
    Vector3 toCamera = glm::normalize(camera.transform().position() - canvas.transform().position());
    return glm::dot(canvas.transform().forward(), toCamera);
  };
  GameObject* canvases[] = {&player().massegeCanvas->gameObject(), player().bikeRepaingCanvas, player().carRepaingCanvas,
                            player().truckRepaingCanvas, player().bikeFuelCanvas, player().carFuelCanvas,
                            player().truckFuelCanvas};
  // Each pass steps once so that the canvases can turn, checks them, and then switches to the next
  // camera. The switch comes last so that the first pass tests the camera the game starts with.
  for (int camera = 0; camera < 3; ++camera) {
    SCOPED_TRACE(camera);
    h().Step();
    for (GameObject* canvas : canvases) {
      ASSERT_TRUE(canvas);
      // The chase camera moves after the updates, so a canvas faces where it stood a frame before.
      EXPECT_GT(facing(*canvas), 0.995f) << canvas->name;
    }
    gm().CameraController();
  }
}

TEST_F(DrivingTest, APlacedScooterStandsParkedWithoutItsBoxAndShowsInTheShop) {
  Boot();
  h().Step();  // the model placed at scene start starts in the next frame
  GameObject& car = model();
  BreakLight* d = car.GetComponent<BreakLight>();
  ASSERT_TRUE(d->spoiler) << "a scooter's kick stand";
  EXPECT_EQ(d->spoiler->speed, -1.0f) << "played backwards into its parked pose";
  EXPECT_FALSE(d->scooterBox->activeSelf()) << "the box shows only with a load aboard";
  EXPECT_TRUE(car.activeSelf());
  EXPECT_TRUE(car.transform().IsChildOf(Car_Random::instance->carPosition->transform()));
  EXPECT_EQ(player().breakLight.Get(), d->BreakLightParent.Get()) << "the model registered its brake lights";
  // The shop picture is optional here: without one the sprite check is skipped and the rest of the
  // test still counts.
  if (CarShop::instance->carDisplay) {
    EXPECT_EQ(CarShop::instance->carDisplay->sprite, d->carShopDisplay);
  }
  EXPECT_EQ(player().collisionDetector->GetComponent<BoxCollider>()->size, player().bikieColliderSize);
  EXPECT_FALSE(player().collisionDetector->GetComponent<BoxCollider>()->isTrigger) << "traffic collides with it";
}

TEST_F(DrivingTest, EveryCatalogueModelCarriesItsDescriptorAndWheels) {
  Boot();
  // Every model is copied straight from its template instead of being chosen as the player's car,
  // so the saved choice and the current vehicle play no part.
  for (size_t i = 0; i < gm().vehicleModels.size(); ++i) {
    const GameManger::Cars& car = gm().vehicleModels[i];
    SCOPED_TRACE(car.vehicle.name());
    GameObject* copy = h().world().Instantiate(car.vehicle);
    auto* d = copy->GetComponent<BreakLight>();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->BreakLightParent);
    EXPECT_TRUE(d->vehicleMesh);
    EXPECT_TRUE(d->carShopDisplay);
    auto* wheels = copy->GetComponent<CarWheelRotate>();
    ASSERT_TRUE(wheels);
    // Two wheels for a scooter, four for a car and six for a truck. Left and right are added
    // together, so the split between the sides is not checked.
    size_t expected = car.VehicleType == VehicleTypes::SCOOTER ? 2 : car.VehicleType == VehicleTypes::CAR ? 4 : 6;
    EXPECT_EQ(wheels->leftWheel.size() + wheels->rightWheel.size(), expected);
    EXPECT_EQ(d->scooterBox != nullptr, car.VehicleType == VehicleTypes::SCOOTER);
    if (car.VehicleType == VehicleTypes::TRUCK) {
      // Trucks carry the furniture pieces in the order every passenger's set lists them.
      ASSERT_TRUE(d->furnitureManager);
      GameObject& container = *d->furnitureManager->furnitureContainer;
      // An assertion and not an expectation, because the loop below fetches children 0 to 4 by
      // index and needs all five to be there.
      ASSERT_EQ(container.transform().childCount(), 5);
      for (int k = 0; k < 5; ++k)
        EXPECT_EQ(container.transform().GetChild(k)->gameObject().name, vehicle_models::kFurniture[k]);
    } else {
      EXPECT_FALSE(d->furnitureManager);
    }
    // The model fits the collision box of its type, so what the box meets is what the player sees.
    Vector3 box = car.VehicleType == VehicleTypes::SCOOTER ? player().bikieColliderSize
                  : car.VehicleType == VehicleTypes::CAR   ? player().carColliderSize
                                                           : player().truckColliderSize;
    Bounds b = d->vehicleMesh->GetComponent<MeshFilter>()->mesh->bounds();
    EXPECT_LE(b.size().x, box.x + 0.1f);
    EXPECT_LE(b.size().z, box.z + 0.1f);
    // The upper limits let the mesh stick out by at most 0.1, and this lower one rejects a model
    // far too short for its box. A box 4 long, for example, accepts lengths from 2.4 to 4.1.
    EXPECT_GE(b.size().z, box.z * 0.6f);
    h().world().Destroy(copy);
  }
  h().Step();
}

TEST_F(DrivingTest, DotsAreEatenDuringPlayAndCountedOnlyWhileSomethingIsAboard) {
  Boot();
  World& world = h().world();
  // Outside gameplay a dot stays and counts nothing.
  Handle<GameObject> early = AtTheVehicle(world, "Dots");
  // Two frames give the physics phase time to report the new volume before the result is read.
  h().Step(2);
  EXPECT_TRUE(early->activeSelf());
  // Removed before gameplay begins, or the vehicle would still be standing in it when dots start
  // to count.
  world.Destroy(early.Get());
  PlayUntilGameplay();

  gm().currentPathTotalDots = 4;
  gm().pickDotCounter = 0;
  // The cases build on each other, because the counter is not reset between them: None and
  // Fuelling leave it at 2, and the last Occupied takes it to 3. With four dots in total the bar
  // reads 0.25, 0.5, 0, 0 and 0.75.
  struct Case {
    Player state;
    int counter;
    bool bar;
  } cases[] = {{Player::Occupied, 1, true}, {Player::Occupied, 2, true}, {Player::None, 2, false},
               {Player::Fuelling, 2, false}, {Player::Occupied, 3, true}};
  for (const Case& c : cases) {
    player().playerState = c.state;
    GameObject* dot = AtTheVehicle(world, "Dots");
    h().Step(2);
    EXPECT_FALSE(dot->activeSelf()) << "eaten";
    EXPECT_EQ(gm().pickDotCounter, c.counter);
    EXPECT_EQ(gm().dropDistanceUIParent->activeSelf(), c.bar);
    EXPECT_FLOAT_EQ(gm().dropDistanceFill->fillAmount, c.bar ? float(c.counter) / 4 : 0.0f);
    world.Destroy(dot);
  }
  // A stretch trigger that carries the dot tag is counted but not hidden.
  GameObject* stretch = AtTheVehicle(world, "Dots");
  // The Path component is what sets this object apart from a plain dot: the tag alone would have
  // it hidden.
  stretch->AddComponent<Path>();
  player().playerState = Player::Occupied;
  h().Step(2);
  EXPECT_TRUE(stretch->activeSelf());
  // The fourth count, after the three above. It has to be read within these two frames, because a
  // stretch trigger restarts the counter about a second after it is entered.
  EXPECT_EQ(gm().pickDotCounter, 4);
}

TEST_F(DrivingTest, MoneyPaysTenToFortyCoinsDuringGameplayOnly) {
  Boot();
  World& world = h().world();
  Handle<GameObject> early = AtTheVehicle(world, "Money");
  h().Step(2);
  EXPECT_TRUE(early->activeSelf()) << "not in gameplay: the money stays";
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::Coin), 0);
  world.Destroy(early.Get());
  PlayUntilGameplay();

  // The extremes start outside any possible payment, so the first pick replaces both. Vibrations
  // and sounds are remembered as starting counts, so that only the picks below are measured.
  int low = 1000, high = -1, vibrations = h().platform().vibrations, collects = heard().Count(sound().collect);
  const int picks = 400;
  // Both ends of the range have to turn up by chance. If the 31 amounts are equally likely, 400
  // picks miss a given one about twice in a million runs.
  for (int i = 0; i < picks; ++i) {
    int before = PlayerPrefs::GetInt(SavedKeys::Coin);
    GameObject* money = AtTheVehicle(world, "Money");
    h().Step(2);
    // Stops at the first piece that was not picked up, which would otherwise count as a payment of
    // 0 and spoil the minimum.
    ASSERT_FALSE(money->activeSelf());
    int paid = PlayerPrefs::GetInt(SavedKeys::Coin) - before;
    low = std::min(low, paid);
    high = std::max(high, paid);
    world.Destroy(money);
  }
  EXPECT_EQ(low, 10);
  EXPECT_EQ(high, 40);
  EXPECT_EQ(h().platform().vibrations - vibrations, picks);
  EXPECT_EQ(heard().Count(sound().collect) - collects, picks);
  EXPECT_EQ(CoinSystem::instance->totalEarningLevel, 0) << "road money is no delivery income";
}

TEST_F(DrivingTest, BridgeAndFuelZonesComeInPairsThatSwitchTheBodyPitchOffAndOn) {
  Boot();
  World& world = h().world();
  // The flag carries over from one zone to the next, so the order of the tags matters. CheckPoint
  // is the control: an unrelated tag leaves the value of the fourth step alone.
  const char* tags[] = {"Bridge", "Fuel_Station", "Bridge", "Fuel_Station", "CheckPoint"};
  bool expected[] = {true, false, true, false, false};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(tags[i]);
    GameObject* zone = AtTheVehicle(world, tags[i]);
    h().Step(2);
    EXPECT_EQ(movement().isBridge, expected[i]) << "outside gameplay too";
    world.Destroy(zone);
  }
}

TEST_F(DrivingTest, ATouchedGiftOpensAndIsGoneOnePointEightSecondsLater) {
  Boot();
  World& world = h().world();
  GameObject* gift = AtTheVehicle(world, "GiftTrigger");
  auto* spin = gift->AddComponent<RotateMe>();
  auto* open = gift->AddComponent<Animator>();
  open->AddState("Open", 1);
  // Switched off beforehand, so that finding it enabled later proves the touch started the
  // opening.
  open->SetEnabled(false);
  // The handle turns false once the object is destroyed, so it can be tested at the end, when the
  // raw pointer must no longer be used.
  Handle<GameObject> handle(gift);
  h().Step(2);
  EXPECT_FALSE(spin->enabled());
  EXPECT_TRUE(open->enabled());
  EXPECT_EQ(heard().Count(sound().collect), 1);
  EXPECT_EQ(world.FindObjectOfType<PlayerTrigger>()->GiftTrigger.Get(), gift);
  // The two frames above and 1.7 s make about 1.77 s, just short of the limit; another 0.2 s goes
  // past it.
  h().StepSeconds(1.7);
  EXPECT_TRUE(handle);
  h().StepSeconds(0.2);
  EXPECT_FALSE(handle) << "destroyed 1.8 s after the touch";
}

TEST_F(DrivingTest, HittingAPropKnocksAndVibratesOnlyWhenVibrationIsOn) {
  Boot();
  World& world = h().world();
  // The state none is included to show that vibration needs an explicit VibrateOn, while the knock
  // is heard in all three states.
  for (SoundState state : {SoundState::VibrateOn, SoundState::VibrateOff, SoundState::none}) {
    sound().vibrateState = state;
    int vibrations = h().platform().vibrations;
    size_t sounds = heard().started.size();
    GameObject* prop = AtTheVehicle(world, "props", true);
    h().Step(2);
    ASSERT_EQ(heard().started.size(), sounds + 1) << "one knock";
    const AudioClipRef& knock = heard().started.back();
    // Either of the two prop sounds is accepted, so the test does not depend on which one was
    // picked.
    EXPECT_TRUE(knock == sound().propHitSound[0] || knock == sound().propHitSound[1]);
    EXPECT_EQ(h().platform().vibrations - vibrations, state == SoundState::VibrateOn ? 1 : 0);
    world.Destroy(prop);
    h().Step();
  }
}

TEST_F(DrivingTest, SmallHelpersOnTheWayAndOnTheVehicle) {
  Boot();
  World& world = h().world();
  // A collision activator shows its object for the vehicle only, and never hides it again.
  GameObject* target = world.CreateGameObject("Shown");
  target->SetActive(false);
  GameObject* other = world.CreateGameObject("Other");
  other->transform().SetPosition(Vector3(0, -30, 0));
  other->AddComponent<BoxCollider>()->size = Vector3(1);
  // Other and the zone overlap at y = -30, far from the vehicle, so Other is the one collider that
  // can set the zone off in this part.
  other->AddComponent<Rigidbody>()->isKinematic = true;
  GameObject* zone = world.CreateGameObject("Activator");
  zone->transform().SetPosition(Vector3(0, -30, 0));
  auto* box = zone->AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = Vector3(3);
  zone->AddComponent<CollisionActivator>()->objectToActivate = target;
  h().Step(2);
  EXPECT_FALSE(target->activeSelf()) << "something other than the vehicle";
  // The same zone moves to the vehicle and now has to react, which shows that the earlier silence
  // was due to who entered. Moving it away again afterwards tests the leaving.
  zone->transform().SetPosition(player().collisionDetector->transform().position());
  h().Step(2);
  EXPECT_TRUE(target->activeSelf());
  zone->transform().SetPosition(Vector3(0, -60, 0));
  h().Step(2);
  EXPECT_TRUE(target->activeSelf());

  // The maintenance smoke shows the smoke of the type it was told.
  GameObject& smoke = *player().needMaintenanceParticles;
  auto* damage = smoke.GetComponent<DamageParticles>();
  for (VehicleTypes type : {VehicleTypes::TRUCK, VehicleTypes::SCOOTER, VehicleTypes::CAR}) {
    // The choice is made when the object becomes active, so it is switched off, given its type and
    // switched on again. Setting the type on an active object would not test that.
    smoke.SetActive(false);
    damage->_vehicleType = type;
    smoke.SetActive(true);
    EXPECT_EQ(damage->scooterSmokes->activeSelf(), type == VehicleTypes::SCOOTER);
    EXPECT_EQ(damage->carSmokes->activeSelf(), type == VehicleTypes::CAR);
    EXPECT_EQ(damage->truckSmokes->activeSelf(), type == VehicleTypes::TRUCK);
  }
}
