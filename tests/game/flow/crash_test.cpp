// The crash sequence: the wreck, the frozen fail screen, the rotation of the vehicle model.
#include <cmath>

#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/SplineAnimate.h"
#include "flow_fixture.h"
#include "game/driving/Car_Random.h"
#include "game/driving/MovementContoller.h"

using namespace dt;

namespace {
GameObject* FindExplosion(World& world) {
  GameObject* found = nullptr;
  // The explosion copy is a root object named after its template.
  for (GameObject* go : world.FindGameObjectsWithTag("Untagged"))
    if (go->name == "Explosion") found = go;
  return found;
}
}  // namespace

TEST_F(FlowTest, CrashSequence) {
  Boot([] { ReturningPlayer(); });
  StartLevel();
  Handle<GameObject> model = Car_Random::instance->instantiatedCar;
  ASSERT_TRUE(model);
  int health = gm().remainingHealth;
  Vector3 player = gm().playerModel->transform().position();

  gm().StartCoroutine(gm().GameOver(true));
  EXPECT_EQ(gm().gameStatus, GameStaus::Fail);
  ASSERT_TRUE(gm().dummyCar);
  EXPECT_NE(gm().dummyCar.Get(), model.Get());
  EXPECT_TRUE(gm().dummyCar->GetComponent<Rigidbody>());
  EXPECT_TRUE(gm().dummyCar->GetComponent<BoxCollider>());
  EXPECT_FALSE(model->activeSelf());
  EXPECT_FALSE(gm().touchpad->gameObject().activeInHierarchy());
  EXPECT_FALSE(MovementContoller::instance->enabled());
  EXPECT_FALSE(MovementContoller::instance->spline->enabled());
  EXPECT_EQ(gm().remainingHealth, health - 1);
  EXPECT_EQ(Pref(SavedKeys::VehicleHealth(0), -1), health - 1) << "every crash costs a point";

  h().Step();
  GameObject* blast = FindExplosion(h().world());
  ASSERT_TRUE(blast);
  Handle<GameObject> blastHandle(blast);
  EXPECT_FLOAT_EQ(blast->transform().position().y, 3.0f);
  EXPECT_FLOAT_EQ(blast->transform().position().x, player.x);
  EXPECT_FLOAT_EQ(blast->transform().position().z, player.z);
  EXPECT_TRUE(blast->GetComponent<ParticleSystem>()->isPlaying());

  // Half way through the one-second turn the model lies on its side (90 or 270), then upside down.
  h().StepSeconds(0.5);
  float half = model->transform().eulerAngles().z;
  EXPECT_TRUE(std::abs(half - 90) < 20 || std::abs(half - 270) < 20) << half;
  h().StepSeconds(0.6);
  EXPECT_NEAR(model->transform().eulerAngles().z, 180, 0.5);

  EXPECT_FALSE(Shown(gm().levelFailPanel));
  h().StepSeconds(2.0);
  EXPECT_TRUE(Shown(gm().levelFailPanel));
  EXPECT_FALSE(Shown(gm().gameplayPanel));
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_FALSE(blastHandle) << "the explosion copy is destroyed with the fail screen";
  EXPECT_TRUE(Shown(gm().rivivePanel)) << "the revive offer comes before the plain fail screen";
  EXPECT_FALSE(Shown(gm().failScreen));
  EXPECT_EQ(h().SaveCount(), 0) << "a level start and a crash never flush the store";
}

TEST_F(FlowTest, CrashWithoutFlagLeavesTheFailPanelHidden) {
  Boot([] { ReturningPlayer(); });
  StartLevel();
  gm().StartCoroutine(gm().GameOver(false));
  h().StepSeconds(3.1);
  EXPECT_EQ(gm().gameStatus, GameStaus::Fail);
  EXPECT_FALSE(Shown(gm().levelFailPanel));
  EXPECT_EQ(Time::timeScale(), 0.0f);
}
