// The hazards through the real renderer: a level with every civilian out and its traffic in view
// stays inside the draw-call budget. DT_HAZARD_SHOTS=<folder> keeps the pictures to look at
// (traffic.png, walker.png, hit.png, train.png).
#include <gtest/gtest.h>

#include "../game_scene_render_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Input.h"
#include "engine/harness/Harness.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/EglOffscreenContext.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/spline/SplineAnimate.h"
#include "engine/spline/SplineContainer.h"
#include "engine/ui/Canvas.h"
#include "game/driving/PlayerController.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
#include "game/scene/GameScene.h"
#include "game/world/CivilianController.h"
#include "game/world/Hurdle.h"
#include "game/world/TrainLightController.h"

using namespace dt;

namespace {
constexpr int kDrawCallBudget = 300;  // what a level may cost in all

class HazardRenderTest : public GameSceneRenderTest {
 protected:
  // A returning player at the home screen of normal level `index`.
  void Boot(int index) {
    BootPicture(
        [index] {
          PlayerPrefs::SetInt(SavedKeys::FirstTime, 1);
          PlayerPrefs::SetInt(SavedKeys::CompleteLevel, index);
        },
        2);
  }
  const gfx::FrameStats& Render(const char* shot) {
    std::vector<GameObject*> hidden;
    for (Canvas* c : Canvas::RootCanvases(h_->world()))
      if (c->gameObject().activeSelf()) hidden.push_back(&c->gameObject());
    for (GameObject* go : hidden) go->SetActive(false);
    scene_.Render(h_->world(), kWidth, kHeight);
    for (GameObject* go : hidden) go->SetActive(true);
    if (const char* dir = std::getenv("DT_HAZARD_SHOTS")) gfx::SaveScreenshotPng(std::string(dir) + "/" + shot);
    return scene_.renderer().stats();
  }
  // Puts the vehicle `before` metres short of where the route passes nearest to `point`.
  void StandBefore(const Vector3& point, float before) {
    SplineAnimate& drive = *GameManger::instance->splineAnimate;
    drive.distance = std::max(0.0f, drive.Container()->NearestDistance(point) - before);
    drive.ApplyPose();
  }
  // Where a hurdle's path comes nearest the vehicle's route, as a distance along the hurdle's path.
  static float CrossingOf(const Hurdle& hurdle) {
    const SplineContainer& route = *GameManger::instance->splineAnimate->Container();
    const SplineContainer& path = *hurdle.spline->Container();
    float best = 1e9f, at = 0;
    for (float d = 0; d < path.Length(); d += 0.5f) {
      float off = 0;
      route.NearestDistance(path.PositionAtDistance(d), &off);
      if (off < best) best = off, at = d;
    }
    return at;
  }
  // Stops a hurdle `past` metres beyond the crossing of its path with the route.
  static Vector3 ParkAtCrossing(Hurdle& hurdle, float past) {
    SplineAnimate& mover = *hurdle.spline;
    const float at = CrossingOf(hurdle);
    mover.distance = at + past;
    mover.ApplyPose();
    mover.SetEnabled(false);
    hurdle.SetEnabled(false);  // neither the look-ahead nor a touch: this is only a picture
    return mover.Container()->PositionAtDistance(at);
  }
  Hurdle* Find(bool train, bool human) {
    for (auto& hurdle : GameManger::instance->trafficHurdle)
      if (hurdle && hurdle->isTrain == train && hurdle->isHuman == human && hurdle->gameObject().activeInHierarchy())
        return hurdle.Get();
    return nullptr;
  }

};

TEST_F(HazardRenderTest, TrafficWalkersAndEveryCivilianStayWithinTheDrawCallBudget) {
  Boot(0);
  std::vector<CivilianController*> spawners;
  for (auto& level : GameManger::instance->levels)
    if (level && level->activeSelf()) spawners = level->GetComponentsInChildren<CivilianController>();
  ASSERT_FALSE(spawners.empty());
  // Everybody out on the pavements.
  float release = 0;
  for (CivilianController* c : spawners) release = std::max(release, c->spawnInterval * float(c->maxObjects));
  h_->StepSeconds(release + 0.5);
  for (CivilianController* c : spawners) ASSERT_EQ(c->spawnPoint->transform().childCount(), c->maxObjects);

  Hurdle* car = Find(false, false);
  Hurdle* walker = Find(false, true);
  ASSERT_TRUE(car && walker);
  StandBefore(ParkAtCrossing(*car, 3), 16);
  h_->Step();
  const gfx::FrameStats traffic = Render("traffic.png");
  EXPECT_LT(traffic.meshBatches, kDrawCallBudget);

  StandBefore(walker->transform().position(), 9);
  h_->Step();
  const gfx::FrameStats walking = Render("walker.png");
  EXPECT_LT(walking.meshBatches, kDrawCallBudget);

  // The limp figure where the walker was hit.
  GameManger::instance->gameStatus = GameStaus::Gameplay;
  Collision touch;
  touch.gameObject = PlayerController::instance->collisionDetector.Get();
  walker->OnCollisionEnter(touch);
  h_->Step();
  Render("hit.png");
}

TEST_F(HazardRenderTest, ATrainRunningOntoTheCrossingLightsTheSignal) {
  Boot(3);  // the fourth level has a railway
  Hurdle* train = Find(true, false);
  ASSERT_TRUE(train);
  std::vector<TrainLightController*> crossings;
  for (auto& level : GameManger::instance->levels)
    if (level && level->activeSelf()) crossings = level->GetComponentsInChildren<TrainLightController>();
  ASSERT_EQ(crossings.size(), 1u);
  // The train 30 m short of the crossing, on its way; the vehicle waits in front of the rails.
  SplineAnimate& rail = *train->spline;
  const float at = CrossingOf(*train);
  StandBefore(rail.Container()->PositionAtDistance(at), 22);
  train->SetEnabled(false);  // only a picture: no crash if it comes near
  rail.distance = std::max(0.0f, at - 30);
  rail.ApplyPose();
  if (auto* body = train->GetComponent<Rigidbody>()) body->Teleport();
  ASSERT_TRUE(h_->StepUntil([&] { return crossings[0]->isTrainComing; }, 5)) << "the train never reached the crossing";
  h_->StepSeconds(0.5);
  const gfx::FrameStats stats = Render("train.png");
  EXPECT_LT(stats.meshBatches, kDrawCallBudget);
  EXPECT_TRUE(crossings[0]->Red->activeSelf() || crossings[0]->Green->activeSelf());
}
}  // namespace
