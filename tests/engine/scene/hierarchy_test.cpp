/*
 * Checks the transform tree and the world's list of root objects against values worked out by hand
 * or rebuilt independently. The pose tests write local or world values, or change parents, and
 * then read the derived side, so a stale cached matrix shows up as a wrong number. The later tests
 * cover child paths, sibling order and which objects count as roots while they are switched, moved
 * and destroyed. Destruction takes effect when a frame ends, so these tests run a frame before
 * they look at the result.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "fixtures.h"

using namespace dt;
using namespace dt::test;

namespace {
struct Hierarchy : ::testing::Test, WorldFixture {};

// EXPECT rather than ASSERT lets all three components be reported when the first one is off. The
// tolerance is absolute, not relative to the size of the values.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(Hierarchy, WorldAndLocalPoseThroughParents) {
  auto* p = world.CreateGameObject("p");
  p->transform().localPosition = {10, 0, 0};
  p->transform().SetLocalEulerAngles({0, 90, 0});
  p->transform().localScale = {2, 2, 2};
  auto* c = world.CreateGameObject("c", &p->transform());
  c->transform().localPosition = {0, 0, 1};
  // Yaw 90 turns local forward (+z) to world +x; scale 2 doubles the offset.
  ExpectNear(c->transform().position(), {12, 0, 0});
  ExpectNear(c->transform().forward(), {1, 0, 0});
  // The world offset from the parent is (0, 0, -4). Yaw 90 maps local +x to world -z, so this is 4
  // along local x, and dividing by the scale of 2 gives 2.
  c->transform().SetPosition({10, 0, -4});
  ExpectNear(c->transform().localPosition, {2, 0, 0});
}

// The world matrix made afresh from the local values up the chain.
Matrix4 Expected(const Transform& t) {
  // Scale acts first, then rotation, then translation, because glm applies the rightmost factor to
  // a column vector first. Only local values are read, so a wrong cache cannot leak into the
  // expected result.
  Matrix4 local = glm::translate(Matrix4(1.0f), t.localPosition.value()) * glm::mat4_cast(t.localRotation.value()) *
                  glm::scale(Matrix4(1.0f), t.localScale.value());
  return t.parent() ? Expected(*t.parent()) * local : local;
}

TEST_F(Hierarchy, EveryWriteIsSeenByTheCachedWorldPosesBelowIt) {
  // A chain top > mid > leaf with a sibling under mid; every pose is read (and cached) before each
  // change, and after it every object's world matrix must equal one made afresh.
  struct Case {
    const char* name;
    std::function<void(Transform& top, Transform& mid, Transform& leaf, Transform& other)> change;
  };
  // The entries differ in the route a write takes: plain assignment, compound operators,
  // world-space setters and parent changes. Each route has to make the cached poses below it
  // stale.
  const std::vector<Case> cases = {
      {"assigned", [](Transform& top, Transform&, Transform&, Transform&) { top.localPosition = {1, 2, 3}; }},
      {"added to", [](Transform&, Transform& mid, Transform&, Transform&) { mid.localPosition += Vector3(0, 1, 0); }},
      {"scaled", [](Transform& top, Transform&, Transform&, Transform&) { top.localScale *= 2.0f; }},
      {"turned", [](Transform&, Transform& mid, Transform&, Transform&) {
         mid.localRotation = math::Euler({0, 30, 0}) * mid.localRotation;
       }},
      {"the same value written", [](Transform& top, Transform&, Transform&, Transform&) {
         // The value is read out and stored back, so every pose must come out unchanged whether or
         // not the write counts as a change.
         top.localPosition = Vector3(top.localPosition);
       }},
      {"placed and turned in world space", [](Transform&, Transform& mid, Transform& leaf, Transform&) {
         // Turning mid afterwards swings the leaf away from (4, 4, 4), so the check relies on the
         // local values and not on that point.
         leaf.SetPosition({4, 4, 4});
         mid.SetRotation(math::Euler({10, 0, 0}));
       }},
      {"a leaf written before its top", [](Transform& top, Transform&, Transform& leaf, Transform&) {
         // The leaf is already out of date when top changes, and the second write must still reach
         // mid and other.
         leaf.localPosition = {0, 0, 9};
         top.localPosition -= Vector3(5, 0, 0);
       }},
      {"re-parented keeping local values", [](Transform&, Transform&, Transform& leaf, Transform& other) {
         leaf.SetParent(&other, false);
       }},
      {"re-parented keeping the world pose", [](Transform& top, Transform&, Transform&, Transform& other) {
         // Keeping the world pose rewrites the local values of other, and the expected matrix is
         // built from those new values.
         other.SetParent(&top, true);
       }},
  };
  for (const Case& c : cases) {
    auto* top = world.CreateGameObject("top");
    auto* mid = world.CreateGameObject("mid", &top->transform());
    auto* leaf = world.CreateGameObject("leaf", &mid->transform());
    auto* other = world.CreateGameObject("other", &mid->transform());
    top->transform().localPosition = {10, 0, 0};
    mid->transform().SetLocalEulerAngles({0, 90, 0});
    mid->transform().localScale = {2, 1, 1};
    leaf->transform().localPosition = {0, 0, 1};
    other->transform().localPosition = {3, 0, 0};
    std::vector<Transform*> all = {&top->transform(), &mid->transform(), &leaf->transform(), &other->transform()};
    // Fills every cache before the change. Without this read, the matrices could be computed for
    // the first time afterwards and a missed invalidation would go unnoticed.
    for (Transform* t : all) t->localToWorldMatrix();
    c.change(*all[0], *all[1], *all[2], *all[3]);
    for (Transform* t : all) {
      // glm indexes by column first, so got[i][j] is column i, row j, and column 3 holds the world
      // position compared below.
      const Matrix4 got = t->localToWorldMatrix(), want = Expected(*t);
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(got[i][j], want[i][j], 1e-4) << c.name << ": " << t->gameObject().name;
      ExpectNear(t->position(), Vector3(want[3]));
    }
    // The other three objects still hang below top, so destroying it clears the whole chain once
    // the frame has run, and the next case starts with new objects.
    world.Destroy(top);
    Frames(1);
  }
}

TEST_F(Hierarchy, SetParentKeepsWorldPoseOrLocalValues) {
  auto* p = world.CreateGameObject("p");
  p->transform().localPosition = {5, 0, 0};
  auto* c = world.CreateGameObject("c");
  c->transform().localPosition = {1, 2, 3};
  // Keeping the world pose turns the local position into (-4, 2, 3) under a parent at x = 5.
  c->transform().SetParent(&p->transform(), true);
  ExpectNear(c->transform().position(), {1, 2, 3});
  c->transform().SetParent(nullptr, true);
  // Detaching has restored the local position (1, 2, 3). It is now kept as it is, so the parent's
  // 5 is added and world x becomes 6.
  c->transform().SetParent(&p->transform(), false);
  ExpectNear(c->transform().position(), {6, 2, 3});
}

TEST_F(Hierarchy, ParentUnderOwnChildIsRefused) {
  auto* p = world.CreateGameObject("p");
  auto* c = world.CreateGameObject("c", &p->transform());
  // The capture must exist before the refused call so that it can receive the message.
  LogCapture log;
  p->transform().SetParent(&c->transform());
  EXPECT_EQ(p->transform().parent(), nullptr);
  EXPECT_TRUE(log.ContainsSubstring("re-parent the child first"));
}

TEST_F(Hierarchy, EulerAnglesRoundTripAndPitchOnly) {
  const Vector3 cases[] = {{0, 0, 0}, {-1 + 360, 0, 0}, {10, 20, 30}, {0, 180, 0}, {45, 270, 5}};
  for (const Vector3& e : cases) {
    Vector3 back = math::ToEuler(math::Euler(e));
    Quaternion q1 = math::Euler(e), q2 = math::Euler(back);
    // A quaternion and its negative describe the same rotation, hence the absolute value.
    // Comparing rotations also accepts a different set of angles that means the same turn.
    EXPECT_NEAR(std::abs(glm::dot(q1, q2)), 1.0f, 1e-4f) << e.x << "," << e.y << "," << e.z;
  }
  auto* go = world.CreateGameObject("body");
  go->transform().SetLocalEulerAngles({-1, 90, 0});
  Vector3 e = go->transform().localEulerAngles();
  // Angles read back in the range from 0 to 360, so a pitch of -1 comes out as 359.
  EXPECT_NEAR(e.x, 359.0f, 1e-3f);
  EXPECT_NEAR(e.y, 90.0f, 1e-3f);
}

TEST_F(Hierarchy, LookAtFacesTheTarget) {
  auto* a = world.CreateGameObject("a");
  auto* b = world.CreateGameObject("b");
  b->transform().localPosition = {-3, 0, 3};
  a->transform().LookAt(b->transform());
  ExpectNear(a->transform().forward(), glm::normalize(Vector3(-3, 0, 3)));
}

TEST_F(Hierarchy, ChildLookupAndSiblingOrder) {
  auto* p = world.CreateGameObject("p");
  auto* a = world.CreateGameObject("a", &p->transform());
  auto* b = world.CreateGameObject("b", &p->transform());
  world.CreateGameObject("deep", &b->transform());
  EXPECT_EQ(p->transform().Find("b/deep")->gameObject().name, "deep");
  // Moves b ahead of a, so the indices change from a = 0, b = 1 to b = 0, a = 1.
  b->transform().SetAsFirstSibling();
  EXPECT_EQ(p->transform().GetChild(0), &b->transform());
  EXPECT_EQ(a->transform().GetSiblingIndex(), 1);
}

TEST_F(Hierarchy, RootsAreTheActiveParentlessObjectsInCreationOrder) {
  auto names = [&] {
    std::string out;
    for (GameObject* g : world.RootGameObjects()) out += g->name;
    return out;
  };
  auto* a = world.CreateGameObject("a");
  auto* b = world.CreateGameObject("b");
  auto* child = world.CreateGameObject("c", &b->transform());
  auto* d = world.CreateGameObject("d");
  EXPECT_EQ(names(), "abd");
  a->SetActive(false);
  EXPECT_EQ(names(), "bd") << "switched off";
  b->SetActive(false);
  // The child was never switched off itself, so leaving its inactive parent makes it an active
  // root. It was created before d and therefore comes first.
  child->transform().SetParent(nullptr);
  EXPECT_EQ(names(), "cd") << "a child of a switched-off object taken out to the top";
  d->transform().SetParent(&child->transform());
  a->SetActive(true);
  world.CreateGameObject("e");
  EXPECT_EQ(names(), "ace") << "switched on again, put under another, made afterwards";
  world.Destroy(a);
  world.RunFrame(1.0 / 30);
  EXPECT_EQ(names(), "ce") << "destroyed";
}

TEST_F(Hierarchy, TheActiveListKeepsUpWithManySwitchesBetweenReads) {
  // Batches of switches (some twice before a read, some on objects made or destroyed in between),
  // few enough to be merged into the list or so many that it is rebuilt; after each batch the roots
  // must be every live object switched on, in creation order.
  std::vector<GameObject*> made;
  // Both are indexed like made and form the model that the world's list is compared with.
  std::vector<bool> on, gone;
  auto make = [&] {
    made.push_back(world.CreateGameObject(std::to_string(made.size())));
    on.push_back(true);
    gone.push_back(false);
  };
  for (int i = 0; i < 60; ++i) make();
  uint32_t seed = 7;
  auto next = [&](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of a generator that wraps at a power of two repeat quickly, so they are
    // dropped. The fixed seed gives the same sequence in every run.
    return (seed >> 8) % n;
  };
  // The 0 checks a read with nothing changed. The 200 exceeds the number of objects, so some are
  // certain to be picked more than once before the read.
  for (int batch : {1, 3, 0, 8, 2, 40, 5, 1, 200, 4}) {
    for (int k = 0; k < batch; ++k) {
      const size_t i = next(uint32_t(made.size()));
      // An object destroyed in an earlier batch is already deleted, so its pointer must not be
      // used again.
      if (gone[i]) continue;
      if (next(10) == 0) {
        world.Destroy(made[i]);
        gone[i] = true;
      } else {
        on[i] = !on[i];
        made[i]->SetActive(on[i]);
      }
    }
    // Odd batches also add an object, which must appear at the end of the list.
    if (batch % 2 == 1) make();
    world.RunFrame(1.0 / 30);
    std::vector<GameObject*> want;
    for (size_t i = 0; i < made.size(); ++i)
      if (on[i] && !gone[i]) want.push_back(made[i]);
    EXPECT_EQ(world.RootGameObjects(), want) << "after a batch of " << batch;
  }
}
}  // namespace
