// Driving with the touch pad: moving at the vehicle's speed, coasting 0.15 s of real time, the long
// press's skid trails and brake sound, what does not count as a touch, standing while waiting, the
// body pitch, the drift effect and the vehicle's attributes.
#include <cmath>

#include "driving_fixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Ui.h"
#include "game/driving/CarWheelRotate.h"
#include "game/economy/CarShop.h"
#include "game/progression/TutorialController.h"

using namespace dt;

namespace {
// Folds angles above 180 into the negative range, so that a body tilted back one degree, read as
// 359, comes out as 359 - 360 = -1 and can be compared with a tolerance around zero.
float Pitch(GameObject& model) {
  float x = model.transform().localEulerAngles().x;
  return x > 180 ? x - 360 : x;
}
}  // namespace

TEST_F(DrivingTest, HoldingMovesAtTheVehicleSpeedAndReleaseStopsAfterAFifthOfASecondOfCoasting) {
  // A coarse and a fine frame rate run the same scenario. Distance and coasting time have to come
  // out the same within one frame, which a speed counted per frame instead of per second would not
  // give.
  for (double step : {1.0 / 30, 1.0 / 120}) {
    SCOPED_TRACE(step);
    HarnessOptions options;
    options.step = step;
    // The upgraded speed goes into the saved settings before the scene starts, and the assertion
    // below proves it was picked up. The expected distances further down are all built on this
    // 23.5.
    Boot([] { PlayerPrefs::SetFloat(SavedKeys::VehicleSpeed(0), 23.5f); }, options);
    PlayUntilGameplay();
    ASSERT_FLOAT_EQ(animator().MaxSpeed, 23.5f) << "the speed the vehicle was upgraded to";
    h().Step(3);
    EXPECT_FALSE(Moving()) << "no touch, no motion";
    EXPECT_FLOAT_EQ(animator().distance, 0.0f);

    h().PressAt(Pad());
    h().Step();  // the drive step of this frame enables the animator; it moves from the next one
    ASSERT_TRUE(Moving());
    // Rounding rather than truncating keeps this at 30 and 120 frames even if the division lands
    // just below a whole number. Either way one second is driven, so the vehicle should cover 23.5
    // units.
    int frames = int(std::lround(1.0 / step));
    h().Step(frames);
    EXPECT_NEAR(animator().distance, 23.5f * float(frames * step), 1e-3f);
    EXPECT_TRUE(model().GetComponent<CarWheelRotate>()->isRotate);

    h().Release();
    h().Step();
    // Measured after the release frame, so the distance driven in that frame is not counted as
    // coasting. The loop below starts its clock at the same point.
    float released = animator().distance;
    EXPECT_FALSE(model().GetComponent<CarWheelRotate>()->isRotate) << "the wheels stop with the release";
    double coasted = 0;
    // The limit of one second ends the loop if the vehicle keeps moving, so a broken stop fails
    // the upper bound below and does not hang the test.
    while (Moving() && coasted < 1) {
      h().Step();
      coasted += step;
    }
    // The stop routine ends in the first frame at or after 0.15 s of real time.
    EXPECT_GE(coasted, 0.15 - 1e-6);
    // At 30 frames per second 0.15 s is 4.5 frames, so the stop falls on the fifth at about 0.167
    // s, below the limit of 0.183 s. At 120 it is 18 whole frames, where rounding may cost one
    // more; the small margin covers both sides.
    EXPECT_LT(coasted, 0.15 + step + 1e-6);
    float stopped = animator().distance;
    EXPECT_NEAR(stopped - released, 23.5f * float(coasted), 1e-3f) << "full speed while coasting, then standing";
    h().Step(10);
    EXPECT_FLOAT_EQ(animator().distance, stopped);
  }
}

TEST_F(DrivingTest, OnlyAPressLongerThanFourTenthsLeavesSkidTrailsAndTheBrakeSound) {
  struct Case {
    int frames;  // at 30 frames per second, the game's rate: 12 frames are exactly 0.4 s
    // The limit is exclusive: 12 frames, exactly 0.4 s, leave no skid, while 13 frames, about 0.43
    // s, do.
    bool skid;
  } cases[] = {{3, false}, {12, false}, {13, true}, {30, true}};
  // Each case boots again, so the sound counts below start from zero and no trail is left over
  // from the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    Boot();
    PlayUntilGameplay();
    ASSERT_EQ(gm().currentVehicle, VehicleTypes::SCOOTER);
    TrailRenderer& scooterTrail = *movement().trailScooterRenderers.at(0);
    TrailRenderer& carTrail = *movement().trailRenderers.at(0);
    h().PressAt(Pad());
    h().Step(c.frames);
    EXPECT_FALSE(scooterTrail.emitting);
    h().Release();
    // The release is handled in this frame. The vehicle is then still within its 0.15 s of
    // coasting, the only time in which the trails can be seen emitting.
    h().Step();
    EXPECT_EQ(scooterTrail.emitting, c.skid) << "the trails emit while the vehicle coasts";
    EXPECT_FALSE(carTrail.emitting) << "a scooter uses its own trail";
    EXPECT_EQ(heard().Count(sound().carBrake), c.skid ? 1 : 0);
    // Twice the coasting time, so the vehicle has surely stopped. The sound count is read again to
    // show that the end of the stop does not play a second brake.
    h().StepSeconds(0.3);
    EXPECT_FALSE(scooterTrail.emitting) << "and stop with the vehicle";
    EXPECT_EQ(heard().Count(sound().carBrake), c.skid ? 1 : 0) << "one brake sound per stop";
  }
}

TEST_F(DrivingTest, BrakeSoundWaitsForTheSkidAndNeedsGameplay) {
  Boot();
  PlayUntilGameplay();
  // The skid sound of a drift is playing: no brake over it.
  h().PressAt(Pad());
  // 20 frames are about 0.67 s, well past the 0.4 s limit, so a brake sound would be due if the
  // skid clip were not playing.
  h().Step(20);
  player().audioSource->PlayOneShot(sound().carSkid);
  h().Release();
  h().Step();
  EXPECT_EQ(heard().Count(sound().carBrake), 0);
  // Gives the skid clip time to run out. The assertion after it makes sure the next part is silent
  // for its own reason and not because the clip is still playing.
  h().StepSeconds(1.5);
  ASSERT_FALSE(player().audioSource->isPlaying());
  // A passenger getting out turned it off for the coming stop; the next press allows it again.
  h().PressAt(Pad());
  h().Step(20);
  // Cleared in the middle of the press, not before it, because a new press sets the flag again and
  // would undo the change.
  movement().isCarBrakeSound = false;
  h().Release();
  h().Step();
  EXPECT_EQ(heard().Count(sound().carBrake), 0);
  h().StepSeconds(1.5);
  // A fresh press of the same length with nothing in its way. It proves that both silent stops
  // above were due to their conditions and not to the length of the hold.
  HoldFrames(20);
  EXPECT_EQ(heard().Count(sound().carBrake), 1);
  h().StepSeconds(1.5);
  gm().gameStatus = GameStaus::Pause;
  HoldFrames(20);
  // The count runs over the whole test, so an unchanged 1 means that this last stop added nothing.
  EXPECT_EQ(heard().Count(sound().carBrake), 1) << "no brake outside gameplay";
}

TEST_F(DrivingTest, AButtonOverThePadAndASecondFingerDoNotDrive) {
  Boot();
  PlayUntilGameplay();
  UiBuilder ui(h().world());
  Button* over = ui.AddButton(gm().gameplayPanel.Get(), "OverPad", UiRect::At(anchor::BottomLeft, {40, 300}, {300, 200}), "");
  h().Step();
  // The press aims at the centre of the button and not at Pad(), so the button is sure to be under
  // the finger.
  Vector2 onButton = Harness::CenterOf(over->gameObject());
  h().PressAt(onButton);
  h().Step(10);
  EXPECT_FALSE(Moving()) << "the button takes the touch";
  h().Release();
  h().Step();

  // Fingers: only the first touch counts.
  h().TouchDown(0, Elsewhere());
  // The second finger rests on the pad while the first is held elsewhere. If any finger could
  // drive, the vehicle would move here.
  h().TouchDown(1, Pad());
  h().Step(10);
  EXPECT_FALSE(Moving());
  EXPECT_FLOAT_EQ(animator().distance, 0.0f);
  h().TouchUp(0);
  h().TouchUp(1);
  h().Step();
  h().Step();
  h().TouchDown(0, Pad());
  h().Step(3);
  EXPECT_TRUE(Moving()) << "a first finger on the pad drives";
  EXPECT_GT(animator().distance, 0.0f);
}

TEST_F(DrivingTest, AWaitingVehicleStandsAtOnceWithItsBrakeLightsOnAndTheEngineFalling) {
  Boot();
  PlayUntilGameplay();
  h().PressAt(Pad());
  h().Step(20);
  ASSERT_TRUE(Moving());
  ASSERT_TRUE(player().breakLight);
  EXPECT_FALSE(player().breakLight->activeSelf()) << "no brake lights while driving";
  AudioSource& engine = *movement().audioSource;
  // The lower bound proves that the volume had really climbed, so that the fall checked later
  // starts from a clearly higher value.
  EXPECT_GT(engine.volume, 0.45f) << "the engine rose toward 0.6 while held";

  player().isPlayerWait = Player::Waiting;
  // One frame is enough here, whereas a release would let the vehicle roll for another 0.15 s. The
  // pad stays pressed throughout.
  h().Step();
  EXPECT_FALSE(Moving()) << "no coasting while waiting";
  float at = animator().distance;
  float volume = engine.volume;
  h().StepSeconds(1);
  EXPECT_FLOAT_EQ(animator().distance, at);
  EXPECT_TRUE(player().breakLight->activeSelf());
  // After one second the volume lies between its earlier value and 0.2, and after four it is
  // within 0.01 of 0.2. The engine fades and does not jump to its idle volume.
  EXPECT_LT(engine.volume, volume);
  EXPECT_GT(engine.volume, 0.2f);
  h().StepSeconds(3);
  EXPECT_NEAR(engine.volume, 0.2f, 0.01f);
  EXPECT_FALSE(movement().trailScooterRenderers[0]->emitting) << "a wait is no skid";

  player().isPlayerWait = Player::None;
  // No new press is made: the touch from the start of the test is still down, so ending the wait
  // is all it takes to drive on.
  h().Step(3);
  EXPECT_TRUE(Moving()) << "the pad still held drives again";
  EXPECT_GT(animator().distance, at);
}

TEST_F(DrivingTest, TheBodyTiltsBackOneDegreeWhileDrivingExceptOnABridge) {
  Boot();
  PlayUntilGameplay();
  h().PressAt(Pad());
  h().Step(5);
  EXPECT_NEAR(Pitch(model()), -1.0f, 1e-3f);
  movement().isBridge = true;
  // Releasing would normally level the body. Half a second outlasts the coasting, so a pitch still
  // at -1 can only come from the bridge flag.
  h().Release();
  h().StepSeconds(0.5);
  EXPECT_NEAR(Pitch(model()), -1.0f, 1e-3f) << "on a bridge the pitch stays as it was";
  movement().isBridge = false;
  // A single frame after the flag is cleared brings the body level, with no touch needed.
  h().Step();
  EXPECT_NEAR(Pitch(model()), 0.0f, 1e-3f);
}

TEST_F(DrivingTest, HoldingBeforeTheFirstWinHidesTheTutorialObjective) {
  Boot();
  PlayUntilGameplay();
  GameObject& box = *TutorialController::instance->objectiveBox;
  box.SetActive(true);
  HoldFrames(3);
  EXPECT_FALSE(box.activeSelf());
  // Changed while the game runs and without a new boot, so the saved level has to be read at the
  // time of the press.
  PlayerPrefs::SetInt(SavedKeys::GuidStatusLevel, 1);
  box.SetActive(true);
  HoldFrames(3);
  EXPECT_TRUE(box.activeSelf()) << "after a won level the objective stays";
}

TEST_F(DrivingTest, DriftEffectOnlyAfterAHoldOfThreeTenthsAndOneAtATime) {
  HarnessOptions options;
  // With 0.05 s frames, five frames give 0.25 s and seven give 0.35 s. The 0.3 s limit lies
  // between them, so no check depends on a frame that falls exactly on it.
  options.step = 1.0 / 20;
  Boot({}, options);
  PlayUntilGameplay();
  TrailRenderer& trail = *movement().trailScooterRenderers[0];
  ParticleSystem& smoke = *movement().smokeScooterParticles[0];
  h().PressAt(Pad());
  h().Step(5);  // 0.25 s
  movement()._activeDriftRoutine = movement().StartCoroutine(movement().OnDrift());
  // Checked with no frame in between: the routine has to give up in its first run, inside
  // StartCoroutine.
  EXPECT_FALSE(movement()._activeDriftRoutine.IsRunning()) << "a short hold leaves no running drift";
  EXPECT_FALSE(smoke.isPlaying());
  EXPECT_FALSE(trail.emitting);

  h().Step(2);  // 0.35 s: a later drift zone shows the effect
  movement()._activeDriftRoutine = movement().StartCoroutine(movement().OnDrift());
  EXPECT_TRUE(movement()._activeDriftRoutine.IsRunning());
  EXPECT_TRUE(smoke.isPlaying());
  EXPECT_TRUE(trail.emitting);
  EXPECT_FALSE(movement().smokeParticles[0]->isPlaying()) << "a scooter smokes alone";
  gm().PausePanelController(true);  // real time: the effect ends while the game is frozen too
  // Checking at 1.9 s and again at 2.1 s brackets an effect of about two seconds. Pausing first
  // shows that the time is real time.
  h().StepSeconds(1.9);
  EXPECT_TRUE(smoke.isPlaying());
  h().StepSeconds(0.2);
  EXPECT_FALSE(smoke.isPlaying());
  EXPECT_FALSE(trail.emitting);
  EXPECT_FALSE(movement()._activeDriftRoutine) << "the effect clears its own mark";
}

TEST_F(DrivingTest, ATemporaryTruckTakesTheTruckBoxAndSoundsButNotTheSavedChoice) {
  Boot([] { PlayerPrefs::SetInt(SavedKeys::PlayerCar, 1); });
  const int truck = 7;
  ASSERT_EQ(gm().vehicleModels[truck].VehicleType, VehicleTypes::TRUCK);
  Car_Random::instance->ChangeCarTemporary(truck);
  h().Step();
  EXPECT_EQ(gm().currentVehicle, VehicleTypes::TRUCK);
  // The placed copy keeps the plain name of its template, which is how the test tells which model
  // stands there.
  EXPECT_EQ(model().name, gm().vehicleModels[truck].vehicle.name());
  BoxCollider* box = player().collisionDetector->GetComponent<BoxCollider>();
  EXPECT_EQ(box->size, player().truckColliderSize);
  EXPECT_EQ(movement().audioSource->clip, gm().vehicleData[2].carEngineSound);
  EXPECT_EQ(sound().startEngineSound, gm().vehicleData[2].vehicleStartEngineSound);
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::PlayerCar), 1);
  EXPECT_FLOAT_EQ(animator().MaxSpeed, CarShop::instance->vehicleSpeed) << "the shop's speed, whatever the model";

  LogCapture log;
  // The size is the first index past the end. The message names 9, so the catalogue holds models 0
  // to 8, and a refused index leaves the truck in place.
  Car_Random::instance->ChangeCarTemporary(int(gm().vehicleModels.size()));
  EXPECT_TRUE(log.Contains("Car index: 9 is not Valid!"));
  EXPECT_EQ(gm().currentVehicle, VehicleTypes::TRUCK);
  Car_Random::instance->ChangeCar(-1);
  EXPECT_TRUE(log.Contains("Car index: -1 is not Valid!"));

  Car_Random::instance->ChangeCar(2);
  h().Step();
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::PlayerCar), 2) << "ChangeCar saves the choice";
  EXPECT_EQ(gm().currentVehicle, VehicleTypes::CAR);
  EXPECT_EQ(box->size, player().carColliderSize);
  EXPECT_EQ(movement().audioSource->clip, gm().vehicleData[1].carEngineSound);
  // Counts the children other than Effects after three placements: the one at boot, the truck and
  // the car. Models left behind would push the sum above 1.
  int models = 0;
  for (Transform* child : Car_Random::instance->carPosition->transform().children())
    models += child->gameObject().name != "Effects";
  EXPECT_EQ(models, 1) << "each placement replaces the model and keeps Effects";
  EXPECT_TRUE(Car_Random::instance->carPosition->transform().Find("Effects"));
}

TEST_F(DrivingTest, SpeedControlsThatNoCodeCalls) {
  Boot();
  SplineAnimate& spline = animator();
  spline.MaxSpeed = 49;
  h().Step();
  movement().SpeedController(true);
  // With frames of 1/30 s one call adds about 0.067, giving 49.067. From 49.99 the same gain would
  // pass 50, which is where the cap shows.
  EXPECT_FLOAT_EQ(spline.MaxSpeed, std::min(49 + 2 * Time::deltaTime(), 50.0f));
  spline.MaxSpeed = 49.99f;
  movement().SpeedController(true);
  EXPECT_FLOAT_EQ(spline.MaxSpeed, 50.0f) << "capped at maxValue";
  // Passing false drops the speed straight to 5 instead of lowering it by a rate, so the next line
  // starts from a known value: 5 + 2.5 = 7.5.
  movement().SpeedController(false);
  EXPECT_FLOAT_EQ(spline.MaxSpeed, 5.0f);
  movement().IncreaseSpeedManuly(2.5f);
  EXPECT_FLOAT_EQ(spline.MaxSpeed, 7.5f);
  EXPECT_EQ(gm().carSpeedDisplay->text, "7.5");
}
