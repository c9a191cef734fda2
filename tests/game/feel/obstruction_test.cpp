// The camera's obstruction behaviour on a small world of walls, and the town's block volumes that
// let it work on the real, merged town.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"
#include "game/world/CameraObstruction.h"
#include "game/world/TownBuilder.h"
#include "tests/game/feel/feel_fixture.h"

using namespace dt;

namespace {

class ObstructionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    camera_ = world_.CreateGameObject("Camera");
    camera_->transform().SetPosition(Vector3(0, 10, -10));
    target_ = world_.CreateGameObject("Vehicle");
    obstruction_ = camera_->AddComponent<CameraObstruction>();
    obstruction_->target = target_;
    obstruction_->obstructionMask = LayerMask::Layer(ObstructionLayer());
  }
  // A wall with a renderer and a rendered child, standing across the ray at `at`.
  GameObject* Wall(const char* name, Vector3 at, int layer) {
    GameObject* go = world_.CreateGameObject(name);
    go->layer = layer;
    go->transform().SetPosition(at);
    go->AddComponent<BoxCollider>()->size = Vector3(6, 6, 1);
    AddMesh(*go, std::make_shared<const Mesh>(Mesh::Box()), {material_});
    AddMesh(*world_.CreateGameObject("Sign", &go->transform()), std::make_shared<const Mesh>(Mesh::Box()), {material_});
    return go;
  }
  static std::vector<MeshRenderer*> Renderers(GameObject* go) { return go->GetComponentsInChildren<MeshRenderer>(true); }
  static bool AllEnabled(GameObject* go, bool enabled) {
    for (auto* mr : Renderers(go))
      if (mr->enabled() != enabled) return false;
    return true;
  }
  void Frame() { world_.RunFrame(1.0 / 30); }

  World world_;
  PhysicsWorld physics_{world_};
  MaterialRef material_ = Material::Create("wall", Color{0.8f, 0.2f, 0.2f, 1});
  GameObject* camera_ = nullptr;
  GameObject* target_ = nullptr;
  CameraObstruction* obstruction_ = nullptr;
};

TEST_F(ObstructionTest, HidesWhatStandsInTheWayEveryFrameAndShowsItOnceClear) {
  GameObject* wall = Wall("Wall", Vector3(0, 5, -5), ObstructionLayer());
  GameObject* other = Wall("OtherLayer", Vector3(0, 2.5f, -2.5f), 0);
  GameObject* behind = Wall("BehindTheCamera", Vector3(0, 12, -12), ObstructionLayer());
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_TRUE(AllEnabled(wall, false)) << "frame " << i << ": hidden with its descendants, no flicker";
  }
  EXPECT_TRUE(AllEnabled(other, true)) << "a layer outside the mask is never hidden";
  EXPECT_TRUE(AllEnabled(behind, true)) << "the ray ends at the target and starts at the camera";
  ASSERT_EQ(obstruction_->currentObstructions.size(), 1u);

  wall->transform().SetPosition(Vector3(30, 5, -5));
  Frame();
  EXPECT_TRUE(AllEnabled(wall, true)) << "shown again in the first clear frame";
  EXPECT_TRUE(obstruction_->currentObstructions.empty());

  wall->transform().SetPosition(Vector3(0, 5, -5));
  Frame();
  ASSERT_TRUE(AllEnabled(wall, false));
  world_.Destroy(wall);
  Frame();
  Frame();
  EXPECT_TRUE(obstruction_->currentObstructions.empty()) << "a wall destroyed while hidden is skipped";

  GameObject* again = Wall("Again", Vector3(0, 5, -5), ObstructionLayer());
  obstruction_->target.Reset();
  Frame();
  EXPECT_TRUE(AllEnabled(again, true)) << "without a target nothing is hidden";
}

TEST_F(ObstructionTest, SeeThroughModeSwapsInFadedCopiesAndGivesTheMaterialsBack) {
  obstruction_->fadeAlpha = 0.3f;
  GameObject* wall = Wall("Wall", Vector3(0, 5, -5), ObstructionLayer());
  Frame();
  Frame();
  for (auto* mr : Renderers(wall)) {
    EXPECT_TRUE(mr->enabled());
    ASSERT_EQ(mr->materials.size(), 1u);
    EXPECT_NE(mr->materials[0], material_) << "the shared material is not edited";
    EXPECT_NEAR(mr->materials[0]->color.a, 0.3f, 1e-6f);
    EXPECT_EQ(mr->materials[0]->color.r, material_->color.r);
  }
  EXPECT_EQ(material_->color.a, 1.0f);

  wall->transform().SetPosition(Vector3(30, 5, -5));
  Frame();
  for (auto* mr : Renderers(wall)) EXPECT_EQ(mr->materials[0], material_);

  // A camera switched off while something is see-through gives it back at once.
  wall->transform().SetPosition(Vector3(0, 5, -5));
  Frame();
  camera_->SetActive(false);
  for (auto* mr : Renderers(wall)) EXPECT_EQ(mr->materials[0], material_);
}

class TownVolumeTest : public FeelTest {};

TEST_F(TownVolumeTest, EveryBuiltUpBlockOfTheShownTownGetsAVolumeTheCameraRayFinds) {
  Boot();
  h().Step(2);
  auto obstacles = InShownLevel<TownObstacles>();
  ASSERT_EQ(obstacles.size(), 1u);
  ASSERT_TRUE(obstacles[0]->done());
  Transform* blocks = obstacles[0]->transform().Find("Town/Blocks");
  ASSERT_NE(blocks, nullptr);
  int volumes = 0;
  BoxCollider* sample = nullptr;
  for (Transform* child : blocks->children()) {
    auto* box = child->gameObject().GetComponent<BoxCollider>();
    if (!box) {
      float top = 0;
      for (const Vector3& p : child->gameObject().GetComponent<MeshFilter>()->mesh->positions) top = std::max(top, p.y);
      EXPECT_LT(top, obstacles[0]->minHeight) << "only blocks without buildings go without";
      continue;
    }
    ++volumes;
    EXPECT_TRUE(box->isTrigger) << "the vehicle and the traffic drive through, not into, them";
    EXPECT_EQ(child->gameObject().layer, ObstructionLayer());
    EXPECT_GE(box->center.y - box->size.y * 0.5f, obstacles[0]->minHeight - 1e-4f) << "pavements never count";
    if (!sample || box->size.y > sample->size.y) sample = box;
  }
  ASSERT_GT(volumes, 3);

  // A ray over the tallest block, from behind it down to the street beside it, finds it.
  const Vector3 c = sample->transform().TransformPoint(sample->center);
  const Vector3 half = sample->size * 0.5f;
  const Vector3 eye(c.x, c.y + half.y + 4, c.z - half.z - 2), street(c.x, 0.5f, c.z + half.z + 4);
  bool found = false;
  for (const RaycastHit& hit : Physics::RaycastAll(eye, street - eye, glm::length(street - eye),
                                                   LayerMask::Layer(ObstructionLayer()), QueryTriggerInteraction::Collide))
    found = found || hit.collider == sample;
  EXPECT_TRUE(found);

  // Every camera of the set carries the behaviour, aimed at the vehicle.
  for (const auto& camera : gm().multiCamera) {
    auto* obstruction = camera->GetComponent<CameraObstruction>();
    ASSERT_NE(obstruction, nullptr) << camera->name;
    EXPECT_EQ(obstruction->target.Get(), gm().playerModel.Get());
    EXPECT_TRUE(obstruction->obstructionMask.Contains(ObstructionLayer()));
  }
}

}  // namespace
