/*
 * Checks which camera draws to the screen, how world points land in the view, and how AddMesh
 * fills in an object's mesh components. Camera selection depends on which cameras are enabled, so
 * the first test switches objects and components on and off and asks again after each change. The
 * projection test works from a camera looking down at the origin and tests the winding of a whole
 * box. The last test follows one material shared by several users.
 */
#include <gtest/gtest.h>

#include "engine/fx/Camera.h"
#include "engine/fx/MeshRenderer.h"
#include "fx_fixture.h"

namespace dt {
namespace {

struct CameraFixture : test::FxWorld {
  Camera* Make(const char* name, float depth) {
    auto* c = world.CreateGameObject(name)->AddComponent<Camera>();
    c->depth = depth;
    return c;
  }
};

TEST_F(CameraFixture, ActiveIsTheEnabledScreenCameraOfHighestDepth) {
  EXPECT_EQ(Camera::Active(), nullptr);
  Camera* low = Make("low", 0);
  Camera* high = Make("high", 5);
  Camera* gift = Make("gift", 10);
  // Gift has the highest depth on purpose, so picking by depth alone would fail the next check.
  gift->targetTexture = "GiftView";  // draws into an image, never the screen
  EXPECT_EQ(Camera::Active(), high);

  high->gameObject().SetActive(false);  // switching cameras by hiding their objects
  EXPECT_EQ(Camera::Active(), low);
  high->gameObject().SetActive(true);
  EXPECT_EQ(Camera::Active(), high);
  high->SetEnabled(false);
  EXPECT_EQ(Camera::Active(), low);

  Camera* twin = Make("twin", 0);  // equal depth: the one enabled last
  EXPECT_EQ(Camera::Active(), twin);
  world.Destroy(&twin->gameObject());
  // The destroyed camera is looked for only after a frame has run, which carries the removal out.
  world.RunFrame(1.0 / 30);
  EXPECT_EQ(Camera::Active(), low);

  // Unlike Active, the list includes the camera that draws into a texture. High is disabled and
  // twin is gone, which leaves low at depth 0 ahead of gift at depth 10.
  auto all = Camera::AllEnabled();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all.front(), low);
  EXPECT_EQ(all.back(), gift);
}

TEST_F(CameraFixture, ProjectsWhatItFacesToTheMiddleOfTheView) {
  Camera* cam = Make("cam", 0);
  cam->transform().SetPosition({0, 5, -10});
  cam->transform().LookAt(Vector3(0, 0, 0));
  Vector3 centre = cam->WorldToViewportPoint({0, 0, 0}, 9.0f / 16);
  EXPECT_NEAR(centre.x, 0.5f, 1e-4f);
  EXPECT_NEAR(centre.y, 0.5f, 1e-4f);
  // The z value is the distance in front of the camera: sqrt(5 * 5 + 10 * 10), about 11.18. It
  // turns negative for points behind.
  EXPECT_NEAR(centre.z, glm::length(Vector3(0, 5, -10)), 1e-3f);
  Vector3 right = cam->WorldToViewportPoint({2, 0, 0}, 9.0f / 16);  // world +x is the camera's right
  EXPECT_GT(right.x, 0.5f);
  Vector3 above = cam->WorldToViewportPoint({0, 2, 0}, 9.0f / 16);
  EXPECT_GT(above.y, 0.5f);
  EXPECT_LT(cam->WorldToViewportPoint({0, 5, -20}, 1).z, 0);  // behind

  // Faces turned towards the camera come out clockwise on screen; faces turned away, counter-clockwise.
  Mesh box = Mesh::Box(Vector3(2));
  int front = 0, back = 0;
  for (size_t i = 0; i < box.indices.size(); i += 3) {
    Vector3 p[3];
    for (int k = 0; k < 3; ++k) p[k] = cam->WorldToViewportPoint(box.positions[box.indices[i + size_t(k)]], 1);
    // Twice the signed area of the projected triangle. View y grows upwards, so a negative value
    // means clockwise.
    float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    Vector3 n = box.normals[box.indices[i]];
    Vector3 toCamera = cam->transform().position() - box.positions[box.indices[i]];
    // The normal is compared with the direction to the camera from the triangle itself, not with
    // the view direction, because perspective decides which faces are visible.
    if (glm::dot(n, toCamera) > 0) {
      ++front;
      EXPECT_LT(area, 0) << "triangle " << i / 3;
    } else {
      ++back;
      EXPECT_GT(area, 0) << "triangle " << i / 3;
    }
  }
  // The camera sits at x = 0, between the two side faces, so both of them turn away. The exact
  // counts also show that neither branch was skipped.
  EXPECT_EQ(front, 4);  // the -z and +y faces, two triangles each
  EXPECT_EQ(back, 8);
}

TEST_F(CameraFixture, AddMeshSharesMaterialsAndReusesComponents) {
  GameObject* go = world.CreateGameObject("dot");
  MaterialRef red = Material::Create("Red", Color::Hex("#FF0000"));
  MaterialRef gray = Material::Create("Gray", Color::Hex("#808080"));
  MeshRef mesh = std::make_shared<const Mesh>(Mesh::Cylinder());
  MeshRenderer* r = AddMesh(*go, mesh, {red});
  // A second call on the same object must return the existing renderer and add no second
  // MeshFilter.
  EXPECT_EQ(AddMesh(*go, mesh, {red}), r);
  EXPECT_EQ(go->GetComponents<MeshFilter>().size(), 1u);
  EXPECT_EQ(go->GetComponent<MeshFilter>()->mesh, mesh);
  r->SetMaterial(gray);
  EXPECT_EQ(r->material(), gray);
  EXPECT_EQ(r->materials.size(), 1u);
  // The edit goes through the test's own reference and is read back through the renderer, so the
  // renderer must hold the same material and not a copy.
  gray->color = Color::Hex("#000000");  // shared: every user sees the edit
  EXPECT_EQ(r->material()->color, Color::Hex("#000000"));
}

}  // namespace
}  // namespace dt
