/*
 * Builds a customer from simple solids, with the limbs, body and head as separate objects under a
 * "Rig" object, and walks it by turning those objects. The animator states added by the prefab
 * call PoseFigure, which looks the parts up by name, so the names used in building and in posing
 * must stay the same.
 */
#include "game/world/CustomerFigure.h"

#include <cmath>
#include <functional>

#include "engine/fx/Animator.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/world/TownModels.h"

using namespace dt;

namespace town {
namespace {
constexpr float kHip = 0.85f, kShoulder = 1.42f;

Color Darker(const Color& c, float f) { return Color{c.r * f, c.g * f, c.b * f, c.a}; }

GameObject* Part(World& world, Transform& parent, const char* name, const Vector3& at,
                 const std::function<void(Shapes&)>& shape) {
  // The mesh is modelled around the part's own origin and `at` places that origin in the parent,
  // so a limb later turns about its hip or shoulder.
  GameObject* go = world.CreateGameObject(name, &parent);
  go->transform().localPosition = at;
  Shapes s;
  shape(s);
  AddMesh(*go, s.Build(name), {TownMaterial()});
  return go;
}

}  // namespace

void PoseFigure(GameObject& root, float legDegrees, float bob) {
  Transform* rig = root.transform().Find("Rig");
  if (!rig) return;
  rig->localPosition = Vector3(0, bob, 0);
  auto swing = [&](const char* name, float degrees) {
    if (Transform* t = rig->Find(name)) t->SetLocalEulerAngles(Vector3(degrees, 0, 0));
  };
  // An arm goes against the leg of its own side: 32 degrees gives left leg 32, right leg -32, left
  // arm -25.6 and right arm 25.6.
  swing("LeftLeg", legDegrees);
  swing("RightLeg", -legDegrees);
  swing("LeftArm", -legDegrees * 0.8f);
  swing("RightArm", legDegrees * 0.8f);
}

Prefab CustomerFigurePrefab(const content::CharactersData& c) {
  const std::string name = c.characterModel.empty() ? c.name : c.characterModel;
  const Color skin = c.skin, hair = c.hair, shirt = c.shirt, pants = c.pants;
  return Prefab(name, [=](GameObject& root) {
    World& world = root.world();
    GameObject* rig = world.CreateGameObject("Rig", &root.transform());
    Transform& r = rig->transform();
    for (float side : {-1.0f, 1.0f}) {
      Part(world, r, side < 0 ? "LeftLeg" : "RightLeg", Vector3(0.11f * side, kHip, 0), [&](Shapes& s) {
        // The leg box reaches from the pivot down to -0.75 and the shoe from there to -0.85, so
        // with the hip at 0.85 the sole rests on y = 0.
        s.Box(Vector3(0, -kHip * 0.5f + 0.05f, 0), Vector3(0.17f, kHip - 0.1f, 0.19f), pants);
        s.Box(Vector3(0, -kHip + 0.05f, 0.04f), Vector3(0.18f, 0.1f, 0.28f), Darker(pants, 0.45f));
      });
      Part(world, r, side < 0 ? "LeftArm" : "RightArm", Vector3(0.31f * side, kShoulder, 0), [&](Shapes& s) {
        s.Box(Vector3(0, -0.27f, 0), Vector3(0.13f, 0.54f, 0.14f), shirt);
        s.Box(Vector3(0, -0.6f, 0), Vector3(0.11f, 0.13f, 0.12f), skin);
      });
    }
    Part(world, r, "Body", Vector3(0, kHip, 0), [&](Shapes& s) {
      s.Box(Vector3(0, 0.31f, 0), Vector3(0.48f, 0.62f, 0.27f), shirt);
      s.Box(Vector3(0, 0.02f, 0), Vector3(0.46f, 0.12f, 0.25f), pants);
      s.Cylinder(Vector3(0, 0.62f, 0), 0.07f, 0.08f, skin, 6);
    });
    Part(world, r, "Head", Vector3(0, kShoulder + 0.28f, 0), [&](Shapes& s) {
      s.Ball(Vector3(0), Vector3(0.18f, 0.2f, 0.18f), skin);
      s.Ball(Vector3(0, 0.07f, -0.02f), Vector3(0.19f, 0.14f, 0.19f), hair);
      s.Box(Vector3(0, 0, 0.17f), Vector3(0.12f, 0.04f, 0.02f), Darker(skin, 0.5f));  // eyes
    });

    auto* anim = root.AddComponent<Animator>();
    anim->AddState("Idle", 1.0f, true, [](GameObject& go, float) { PoseFigure(go, 0, 0); });
    anim->AddState("Walk", kWalkCycle, true, [](GameObject& go, float t) {
      const float phase = 2 * math::kPi * t;
      // At t = 0.25 the swing is 32 and the bob 0.05; at t = 0.75 the swing is -32 and the bob
      // 0.05 again, so the body rises once for each step.
      PoseFigure(go, kLegSwing * std::sin(phase), 0.05f * std::abs(std::sin(phase)));
    });
    anim->AddTransition("", "Walk", "walk", true);
    anim->AddTransition("Walk", "Idle", "walk", false);
  });
}
}  // namespace town
