#include <cmath>
#include <tuple>

#include <gtest/gtest.h>

#include "physics_fixture.h"

using namespace dt;
using namespace dt::test;

namespace {

enum class TriggerShape { Sphere, ThinBox };
enum class Path { Straight, Curve };

// Drives along the path at a constant speed of scaled time, facing along it, as a spline animator does.
struct PathDriver : Component {
  Path path = Path::Straight;
  float speed = 0;
  static constexpr float kRadius = 15;  // a right turn of radius 15
  static void PoseAt(Path path, float s, Vector3& pos, float& yawDeg) {
    if (path == Path::Straight) {
      pos = Vector3(0, 0, s);
      yawDeg = 0;
      return;
    }
    float a = s / kRadius;
    pos = Vector3(kRadius - kRadius * std::cos(a), 0, kRadius * std::sin(a));
    yawDeg = a * math::kRad2Deg;
  }
  void Update() override {
    Vector3 p;
    float yaw;
    PoseAt(path, speed * Time::time(), p, yaw);
    transform().SetPositionAndRotation(p + Vector3(0, 0.75f, 0), math::Euler(0, yaw, 0));
  }
};

using Case = std::tuple<TriggerShape, Path, int /*fps*/, float /*speed*/, bool /*hitches*/>;

struct NeverMissed : PhysicsFixture, ::testing::WithParamInterface<Case> {};

TEST_P(NeverMissed, EveryTriggerOnThePathEntersOnceAndNoneBesideIt) {
  auto [shape, path, fps, speed, hitches] = GetParam();
  GameObject* car = Object("car", {0, 0.75f, 0});
  AddKinematic(car);
  AddBox(car, {1.2f, 1.5f, 2.5f}, true);
  auto* driver = car->AddComponent<PathDriver>();
  driver->path = path;
  driver->speed = speed;
  Hits* carHits = Listen(car);

  // Spacing that never lines up with the per-frame travel, so triggers fall anywhere between frames.
  std::vector<Hits*> onPath, beside;
  const float lateral[] = {0, 0.5f, -0.5f};
  for (int k = 0; k < 10; ++k) {
    float s = 6 + 3.37f * float(k);
    Vector3 p;
    float yaw;
    PathDriver::PoseAt(path, s, p, yaw);
    Quaternion turn = math::Euler(0, yaw, 0);
    Vector3 side = turn * Vector3(1, 0, 0);
    GameObject* t = Object("t" + std::to_string(k), {});
    if (shape == TriggerShape::Sphere) {
      t->transform().SetPosition(p + side * lateral[k % 3] + Vector3(0, 0.5f, 0));
      AddSphere(t, 0.3f, true);
    } else {
      t->transform().SetPositionAndRotation(p + Vector3(0, 1, 0), turn);
      AddBox(t, {3, 2, 0.2f}, true);
    }
    onPath.push_back(Listen(t));
    // Just out of reach: half the width 0.6 (0.65 at the corners on the curve) plus the radius 0.3.
    for (float off : {1.1f, -1.1f}) {
      GameObject* n = Object("n" + std::to_string(k), p + side * off + Vector3(0, 0.5f, 0));
      AddSphere(n, 0.3f, true);
      beside.push_back(Listen(n));
    }
  }

  const double dt = 1.0 / fps;
  int frame = 0;
  while (Time::time() * speed < 45) {
    bool hitch = hitches && ++frame % 7 == 0;  // a dropped frame now and then: 0.2 s in one step
    world.RunFrame(hitch ? 0.2 : dt);
  }
  for (size_t k = 0; k < onPath.size(); ++k) {
    EXPECT_EQ(onPath[k]->triggerEnters, 1) << "trigger " << k;
    EXPECT_EQ(onPath[k]->triggerExits, 1) << "trigger " << k;
  }
  for (Hits* h : beside) EXPECT_EQ(h->triggerEnters, 0) << h->label << " is beside the path";
  EXPECT_EQ(carHits->triggerEnters, int(onPath.size()));
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  auto [shape, path, fps, speed, hitches] = info.param;
  return std::string(shape == TriggerShape::Sphere ? "Sphere" : "ThinBox") +
         (path == Path::Straight ? "Straight" : "Curve") + std::to_string(fps) + "fps" +
         std::to_string(int(speed)) + "ups" + (hitches ? "Hitches" : "");
}

INSTANTIATE_TEST_SUITE_P(Table, NeverMissed,
                         ::testing::Combine(::testing::Values(TriggerShape::Sphere, TriggerShape::ThinBox),
                                            ::testing::Values(Path::Straight, Path::Curve),
                                            ::testing::Values(30, 60), ::testing::Values(15.0f, 40.0f, 60.0f),
                                            ::testing::Bool()),
                         CaseName);

// A small fast mover is the hard case: far more travel per frame than its own size.
TEST_F(PhysicsFixture, SmallFastMoverHitsAThinWall) {
  GameObject* bullet = Object("bullet", {0, 1, 0});
  AddKinematic(bullet);
  AddSphere(bullet, 0.05f, true);
  GameObject* wall = Object("wall", {0, 1, 10.3f});
  AddBox(wall, {2, 2, 0.02f}, true);
  Hits* wallHits = Listen(wall);
  Frames(1);
  for (int i = 1; i <= 10; ++i) {
    bullet->transform().SetPosition({0, 1, 2.0f * i});  // 60 units per second at 30 fps
    Frames(1);
  }
  EXPECT_EQ(wallHits->triggerEnters, 1);
  EXPECT_EQ(wallHits->triggerExits, 1);
}
}  // namespace
