// The customers' figure: it stands still until its animator's "walk" is set, then swings legs and
// arms in opposition, and stands still again when "walk" is cleared.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/fx/Animator.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/world/CustomerFigure.h"

using namespace dt;

namespace {
// Turns the limb's forward axis by its local rotation and measures the tilt. A forward of (0,
// -0.5, 0.866) gives +30 degrees. Being local, it ignores how the figure itself stands.
float Pitch(const Transform& t) {
  const Vector3 f = t.localRotation * Vector3(0, 0, 1);
  return std::atan2(-f.y, f.z) * math::kRad2Deg;  // + when the limb's front tips down
}

TEST(CustomerFigureTest, WalksOnlyWhileWalkIsSetWithLegsAndArmsInOpposition) {
  Time::Reset();
  World world;
  content::CharactersData maya;
  maya.name = "Maya";
  maya.characterModel = "customer_maya";
  maya.skin = Color::Hex("#E0B48C");
  maya.hair = Color::Hex("#3A2A20");
  maya.shirt = Color::Hex("#3FA7D6");
  maya.pants = Color::Hex("#2F3B52");
  GameObject* figure = world.Instantiate(town::CustomerFigurePrefab(maya));
  ASSERT_TRUE(figure);
  EXPECT_EQ(figure->name, "customer_maya");
  Transform* rig = figure->transform().Find("Rig");
  ASSERT_TRUE(rig);
  // Asserted, not expected, because the limbs are dereferenced by name right after.
  for (const char* part : {"LeftLeg", "RightLeg", "Body", "Head", "LeftArm", "RightArm"}) {
    Transform* t = rig->Find(part);
    ASSERT_TRUE(t) << part;
    ASSERT_TRUE(t->gameObject().GetComponent<MeshRenderer>()) << part;
  }
  Transform &leftLeg = *rig->Find("LeftLeg"), &rightLeg = *rig->Find("RightLeg"), &leftArm = *rig->Find("LeftArm");
  auto* anim = figure->GetComponent<Animator>();
  ASSERT_TRUE(anim);

  // Frames run before the flag is set, so a figure that starts walking by itself is caught.
  for (int i = 0; i < 10; ++i) world.RunFrame(1.0 / 30);
  EXPECT_NEAR(Pitch(leftLeg), 0, 1e-3f);
  EXPECT_NEAR(rig->localPosition.y, 0, 1e-5f);

  anim->SetBool("walk", true);
  float widest = 0;
  for (int i = 0; i < 30; ++i) {  // a second: more than one whole cycle
    world.RunFrame(1.0 / 30);
    const float l = Pitch(leftLeg), r = Pitch(rightLeg);
    EXPECT_NEAR(l, -r, 1e-3f);
    EXPECT_LE(std::abs(l), town::kLegSwing + 1e-3f);
    // Near the middle of the swing both angles are close to zero and the sign of their product
    // means little. Further out, a leg at 20 and an arm at -15 give -300.
    if (std::abs(l) > 1) {
      EXPECT_LT(l * Pitch(leftArm), 0) << "the arm swings against the leg on its side";
    }
    widest = std::max(widest, std::abs(l));
  }
  // A figure that never moved would satisfy every check in the loop, so the swing must also get
  // wide. The full angle is not demanded because frames may fall either side of the peak.
  EXPECT_GT(widest, town::kLegSwing * 0.8f);
  EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).name, "Walk");

  anim->SetBool("walk", false);
  // Two frames are all it gets to reach Idle and the rest pose, so a long fade out of the walk
  // would fail.
  world.RunFrame(1.0 / 30);
  world.RunFrame(1.0 / 30);
  EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).name, "Idle");
  EXPECT_NEAR(Pitch(leftLeg), 0, 1e-3f);
  EXPECT_NEAR(rig->localPosition.y, 0, 1e-5f);
}
}  // namespace
