// The chase cameras: each view the game uses stays behind the vehicle, within its distance band and
// with the vehicle on screen, and moves smoothly while the vehicle drives a route with corners at
// 30 frames per second; and the plain chase behaviour the views are built on.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/fx/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/spline/SplineAnimate.h"
#include "engine/spline/SplineContainer.h"
#include "game/world/CameraFollower.h"

using namespace dt;

namespace {
constexpr double kStep = 1.0 / 30;
constexpr float kAspect = 9.0f / 16.0f;

// Straight roads joined by quarter circles of 6 m through three knots, as the levels round corners:
// a left turn, a right turn, then a U of two left turns.
std::vector<Vector3> CornerRoute() {
  const float r = 6, s = r * std::sin(0.7853982f), c = r - r * std::cos(0.7853982f);
  return {{0, 0, 0},           {40, 0, 0},          {54, 0, 0},           {54 + s, 0, c},
          {60, 0, 6},          {60, 0, 40},         {60, 0, 54},          {60 + c, 0, 54 + s},
          {66, 0, 60},         {100, 0, 60},        {114, 0, 60},         {114 + s, 0, 60 + c},
          {120, 0, 66},        {120, 0, 80},        {120 - c, 0, 80 + s}, {114, 0, 86},
          {80, 0, 86}};
}

float Yaw(const Vector3& v) { return std::atan2(v.x, v.z) * math::kRad2Deg; }
float AngleBetween(float a, float b) {
  float d = std::fmod(b - a + 540.0f, 360.0f) - 180.0f;
  return d;
}

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    GameObject* routeObject = world_.CreateGameObject("Route");
    route_ = routeObject->AddComponent<SplineContainer>();
    route_->SetKnots(CornerRoute());
    vehicle_ = world_.CreateGameObject("Player");
    anim_ = vehicle_->AddComponent<SplineAnimate>();
    anim_->loopMode = SplineAnimate::LoopMode::Once;
    anim_->SetContainer(route_);
    for (const char* name : {"Main Camera", "Top Camera", "Low Camera"}) {
      GameObject* go = world_.CreateGameObject(name);
      go->AddComponent<Camera>();
      cameras_.emplace_back(go);
    }
  }
  World world_;
  SplineContainer* route_ = nullptr;
  GameObject* vehicle_ = nullptr;
  SplineAnimate* anim_ = nullptr;
  std::vector<Handle<GameObject>> cameras_;
};

TEST_F(CameraTest, EveryViewStaysBehindAndKeepsTheVehicleInSightThroughTheCorners) {
  struct Case {
    int view;
    float speed;
  } cases[] = {{0, 12}, {0, 25}, {0, 50}, {1, 12}, {1, 25}, {1, 50}, {2, 12}, {2, 25}, {2, 50}};
  AttachChaseCameras(cameras_, vehicle_);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << c.view << " at " << c.speed << " u/s");
    anim_->MaxSpeed = c.speed;
    anim_->Restart(true);
    anim_->ApplyPose();
    auto* follower = cameras_[size_t(c.view)]->GetComponent<CameraFollower>();
    const Camera* camera = cameras_[size_t(c.view)]->GetComponent<Camera>();
    follower->SnapToTarget();
    const float rest = follower->followDistance;
    const float height = follower->offset.y;
    // The eased camera trails by about speed / smoothSpeed more than it does at rest.
    const float farthest = rest + c.speed / follower->smoothSpeed * 1.3f + 2;

    Vector3 lastPosition = cameras_[size_t(c.view)]->transform().position();
    Vector3 lastStep(0);
    float lastYaw = Yaw(cameras_[size_t(c.view)]->transform().forward()), lastTurn = 0;
    float worstJerk = 0, worstTurnChange = 0;
    int frames = 0, failures = 0;
    while (anim_->IsPlaying() && frames < 2000 && failures < 5) {
      world_.RunFrame(kStep);
      ++frames;
      const Transform& cam = cameras_[size_t(c.view)]->transform();
      const Vector3 car = vehicle_->transform().position();
      Vector3 heading = vehicle_->transform().forward();
      heading.y = 0;
      heading = glm::normalize(heading);
      Vector3 rel = cam.position() - car;
      const float up = rel.y;
      rel.y = 0;
      const float behind = -glm::dot(rel, heading), across = std::abs(glm::dot(rel, Vector3(heading.z, 0, -heading.x)));
      const Vector3 onScreen = camera->WorldToViewportPoint(car + Vector3(0, 0.8f, 0), kAspect);
      const bool ok = behind > 0.5f && glm::length(rel) <= farthest && glm::length(rel) >= rest * 0.6f &&
                      std::abs(up - height) < 0.5f && onScreen.z > 0 && onScreen.x > 0.05f && onScreen.x < 0.95f &&
                      onScreen.y > 0.05f && onScreen.y < 0.95f;
      if (!ok) {
        ++failures;
        ADD_FAILURE() << "frame " << frames << " at " << anim_->distance << " m: behind " << behind << ", across "
                      << across << ", distance " << glm::length(rel) << " (band " << rest * 0.6f << ".." << farthest
                      << "), height " << up << ", vehicle on screen at " << onScreen.x << "," << onScreen.y;
      }
      // Smoothness: the camera's step and its turn change little from one frame to the next.
      const Vector3 stepNow = cam.position() - lastPosition;
      const float yaw = Yaw(cam.forward()), turn = AngleBetween(lastYaw, yaw);
      if (frames > 1) {
        worstJerk = std::max(worstJerk, glm::length(stepNow - lastStep));
        worstTurnChange = std::max(worstTurnChange, std::abs(turn - lastTurn));
      }
      lastPosition = cam.position();
      lastStep = stepNow;
      lastYaw = yaw;
      lastTurn = turn;
    }
    EXPECT_FALSE(anim_->IsPlaying()) << "the route was not driven to its end";
    // Driving straight at constant speed the step is constant; in a corner the camera's step may
    // change by a fraction of the distance the vehicle covers in a frame, never jump.
    EXPECT_LT(worstJerk, c.speed * float(kStep) * 0.25f);
    EXPECT_LT(worstTurnChange, 2.5f);
  }
}

TEST_F(CameraTest, ThePlainChaseIsFiveUnitsBehindWithTheOffsetInWorldAxes) {
  GameObject* go = cameras_[0].Get();
  auto* follower = go->AddComponent<CameraFollower>();
  EXPECT_EQ(follower->offset, Vector3(0, 5, -10));
  EXPECT_EQ(follower->smoothSpeed, 5);
  anim_->SetEnabled(false);
  vehicle_->transform().SetPositionAndRotation(Vector3(0), math::Euler(0, 90, 0));  // facing +x
  go->transform().SetPosition(Vector3(0, 10, 0));
  follower->target = vehicle_;
  world_.RunFrame(0.1);  // t = 5 x 0.1 = 0.5 of the way to (-5, 5, -10)
  const Vector3 p = go->transform().position();
  EXPECT_NEAR(p.x, -2.5f, 1e-4f);
  EXPECT_NEAR(p.y, 7.5f, 1e-4f);
  EXPECT_NEAR(p.z, -5.0f, 1e-4f);
  EXPECT_GT(glm::dot(go->transform().forward(), glm::normalize(-p)), 0.9999f);  // looking at the target
  // A step longer than 1 / smoothSpeed lands on the chase point, never past it.
  world_.RunFrame(0.25);
  EXPECT_LT(glm::distance(go->transform().position(), Vector3(-5, 5, -10)), 1e-4f);
}

TEST_F(CameraTest, WithoutATargetTheCameraStaysWhereItIs) {
  GameObject* go = cameras_[0].Get();
  go->transform().SetPositionAndRotation(Vector3(3, 4, 5), math::Euler(10, 20, 0));
  go->AddComponent<CameraFollower>();
  for (int i = 0; i < 10; ++i) world_.RunFrame(kStep);
  EXPECT_EQ(go->transform().position(), Vector3(3, 4, 5));
  auto* follower = go->GetComponent<CameraFollower>();
  follower->target = vehicle_;
  world_.Destroy(vehicle_);
  world_.RunFrame(kStep);
  const Vector3 at = go->transform().position();
  world_.RunFrame(kStep);
  EXPECT_EQ(go->transform().position(), at);  // a destroyed target counts as none
}

TEST_F(CameraTest, TheCameraKeepsSettlingWhileTheGameIsFrozen) {
  AttachChaseCameras(cameras_, vehicle_);
  GameObject* go = cameras_[0].Get();
  auto* follower = go->GetComponent<CameraFollower>();
  world_.RunFrame(kStep);
  go->transform().SetPosition(follower->ChasePoint() + Vector3(30, 10, 0));
  Time::SetTimeScale(0);
  const Vector3 car = vehicle_->transform().position();
  for (int i = 0; i < 45; ++i) world_.RunFrame(kStep);
  EXPECT_EQ(vehicle_->transform().position(), car);  // the game stands still
  EXPECT_LT(glm::distance(go->transform().position(), follower->ChasePoint()), 0.5f);
}

TEST_F(CameraTest, ATargetMovedToAnotherPlaceIsCutToWhileDrivingIsFollowed) {
  AttachChaseCameras(cameras_, vehicle_);
  GameObject* go = cameras_[0].Get();
  auto* follower = go->GetComponent<CameraFollower>();
  anim_->MaxSpeed = 50;
  for (int i = 0; i < 5; ++i) world_.RunFrame(kStep);
  EXPECT_GT(glm::distance(go->transform().position(), follower->ChasePoint()), 1.0f);  // eased: lagging
  // The next level shown without a reload puts the vehicle at another route's start.
  anim_->SetEnabled(false);
  vehicle_->transform().SetPositionAndRotation(Vector3(300, 0, -200), math::Euler(0, 180, 0));
  world_.RunFrame(kStep);
  EXPECT_LT(glm::distance(go->transform().position(), follower->ChasePoint()), 1e-4f);
}

TEST_F(CameraTest, ACameraSwitchedOnStartsOnItsChasePoint) {
  AttachChaseCameras(cameras_, vehicle_);
  GameObject* top = cameras_[1].Get();
  top->SetActive(false);
  for (int i = 0; i < 60; ++i) world_.RunFrame(kStep);  // the vehicle drives on, the hidden camera stays
  const Vector3 left = top->transform().position();
  top->SetActive(true);
  const auto* follower = top->GetComponent<CameraFollower>();
  EXPECT_GT(glm::distance(left, follower->ChasePoint()), 10.0f);
  EXPECT_LT(glm::distance(top->transform().position(), follower->ChasePoint()), 1e-4f);
  EXPECT_GT(glm::dot(top->transform().forward(), glm::normalize(follower->LookPoint() - top->transform().position())),
            0.9999f);
}

}  // namespace
