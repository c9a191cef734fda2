#include <functional>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "physics_fixture.h"

using namespace dt;
using namespace dt::test;

namespace {

// Along +z from the origin: a box on layer 0 at 5, a trigger sphere on layer 0 at 7, a box on layer 8
// at 10 and one on layer 9 at 15; one box off the line. All static: rays see scenery too.
struct Rays : PhysicsFixture {
  GameObject *near = nullptr, *trigger = nullptr, *mid = nullptr, *far = nullptr;
  Rays() {
    near = Object("near", {0, 0, 5});
    AddBox(near, {1, 1, 1}, false);
    trigger = Object("trigger", {0, 0, 7});
    AddSphere(trigger, 0.5f, true);
    mid = Object("mid", {0, 0, 10});
    mid->layer = 8;
    AddBox(mid, {1, 1, 1}, false);
    far = Object("far", {0, 0, 15});
    far->layer = 9;
    AddBox(far, {1, 1, 1}, false);
    GameObject* off = Object("off", {3, 0, 8});
    AddBox(off, {1, 1, 1}, false);
  }
  static std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (auto& h : hits) out.push_back(h.gameObject->name);
    return out;
  }
  const Vector3 origin{0, 0, 0}, forward{0, 0, 1};
};

TEST_F(Rays, AllHitsComeNearestFirstWithPointNormalAndDistance) {
  auto hits = Physics::RaycastAll(origin, forward * 3.0f);  // any length of direction
  ASSERT_EQ(Names(hits), (std::vector<std::string>{"near", "trigger", "mid", "far"}));
  EXPECT_NEAR(hits[0].distance, 4.5f, 1e-4);
  EXPECT_NEAR(hits[1].distance, 6.5f, 1e-4);
  EXPECT_NEAR(hits[3].distance, 14.5f, 1e-4);
  EXPECT_NEAR(hits[0].point.z, 4.5f, 1e-4);
  EXPECT_NEAR(hits[0].normal.z, -1, 1e-4);
  EXPECT_EQ(hits[0].collider, near->GetComponent<BoxCollider>());
  RaycastHit first;
  ASSERT_TRUE(Physics::Raycast(origin, forward, first));
  EXPECT_EQ(first.gameObject, near);
}

TEST_F(Rays, FiltersByLayerDistanceAndTriggers) {
  struct Query {
    const char* name;
    float maxDistance;
    LayerMask mask;
    QueryTriggerInteraction triggers;
    std::vector<std::string> expect;
  };
  const auto all = LayerMask::Everything();
  const std::vector<Query> queries = {
      {"layers 8 and 9", Physics::kInfinity, LayerMask::Layer(8).With(9), QueryTriggerInteraction::UseGlobal,
       {"mid", "far"}},
      {"everything but 8", Physics::kInfinity, all.Without(8), QueryTriggerInteraction::UseGlobal,
       {"near", "trigger", "far"}},
      {"triggers ignored", Physics::kInfinity, all, QueryTriggerInteraction::Ignore, {"near", "mid", "far"}},
      {"short ray", 6.0f, all, QueryTriggerInteraction::Collide, {"near"}},
      {"nothing", Physics::kInfinity, LayerMask::Nothing(), QueryTriggerInteraction::Collide, {}},
  };
  for (const auto& q : queries) {
    EXPECT_EQ(Names(Physics::RaycastAll(origin, forward, q.maxDistance, q.mask, q.triggers)), q.expect) << q.name;
    EXPECT_EQ(Physics::Raycast(origin, forward, q.maxDistance, q.mask, q.triggers), !q.expect.empty()) << q.name;
  }
  Physics::queriesHitTriggers = false;
  auto global = Names(Physics::RaycastAll(origin, forward));
  Physics::queriesHitTriggers = true;
  EXPECT_EQ(global, (std::vector<std::string>{"near", "mid", "far"})) << "the global switch";
}

TEST_F(Rays, IgnoreRaycastLayerIsLeftOutByDefaultOnly) {
  near->layer = 2;
  EXPECT_EQ(Names(Physics::RaycastAll(origin, forward)).front(), "trigger");
  EXPECT_EQ(Names(Physics::RaycastAll(origin, forward, 100, LayerMask::Everything())).front(), "near");
  EXPECT_EQ(LayerMask::GetMask({"Default", "Ignore Raycast"}).value, 0b101u);
}

TEST_F(Rays, SwitchedOffOrContainingTheOriginIsNotHit) {
  near->GetComponent<BoxCollider>()->SetEnabled(false);
  trigger->SetActive(false);
  world.Destroy(far);  // marked, still there until the end of the frame
  EXPECT_EQ(Names(Physics::RaycastAll(origin, forward)), (std::vector<std::string>{"mid"}));
  // From inside a box (a look-ahead ray from within its own car) that box is not hit.
  EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 10}, forward)), (std::vector<std::string>{}));
  EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 10}, -forward)), (std::vector<std::string>{}));
  near->GetComponent<BoxCollider>()->SetEnabled(true);
  EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 10}, -forward)), (std::vector<std::string>{"near"}));
}

TEST_F(Rays, TurnedAndMovedCollidersAreSeenWhereTheyAreNow) {
  // Turned 45 degrees about y: the ray meets an edge-on corner at 5 - 0.707, then a face normal.
  near->transform().SetEulerAngles({0, 45, 0});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0.2f, 0, 0}, forward, hit));
  EXPECT_NEAR(hit.distance, 5 - 0.7071f + 0.2f, 1e-3);
  EXPECT_NEAR(std::fabs(hit.normal.x), 0.7071f, 1e-3);
  EXPECT_NEAR(hit.normal.z, -0.7071f, 1e-3);
  // Moved within the frame, with no physics phase in between: seen at once.
  near->transform().SetPosition({0, 0, 2});
  ASSERT_TRUE(Physics::Raycast(origin, forward, hit));
  EXPECT_EQ(hit.gameObject, near);
  EXPECT_LT(hit.distance, 2.0f);
  // A child collider with an offset centre and a scaled parent.
  GameObject* parent = Object("parent", {0, 5, 0});
  parent->transform().localScale = Vector3(2);
  GameObject* child = Object("child", {0, 5, 0}, &parent->transform());
  AddBox(child, {1, 1, 1}, false)->center = Vector3(0, 0, 3);  // world centre z 6, size 2
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, forward, hit));
  EXPECT_EQ(hit.gameObject, child);
  EXPECT_NEAR(hit.distance, 5.0f, 1e-4);
}

TEST_F(Rays, ParentMovedBetweenRaysMovesEveryChildItCarries) {
  // Children sharing a parent: the parent is checked once within a ray, never carried over to the next.
  GameObject* parent = Object("parent", {0, 5, 0});
  for (float z : {4.0f, 8.0f}) AddBox(Object("child", {0, 5, z}, &parent->transform()), {1, 1, 1}, false);
  auto hits = Physics::RaycastAll({0, 5, 0}, forward);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_NEAR(hits[0].distance, 3.5f, 1e-4);
  parent->transform().localPosition = Vector3(0, 5, 1);  // a plain field write: no setter is told
  hits = Physics::RaycastAll({0, 5, 0}, forward);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_NEAR(hits[0].distance, 4.5f, 1e-4);
  EXPECT_NEAR(hits[1].distance, 8.5f, 1e-4);
  parent->transform().localPosition = Vector3(0, 9, 0);  // lifted off the ray
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, forward));
}

TEST_F(Rays, EveryChangeToAColliderOrItsParentsIsSeenByTheNextRay) {
  // Each case first lets a ray see the scene (so the shapes are kept), then changes one thing the
  // kept shape depends on; the next ray must see the change. A short ray down +z at height 5.
  struct Case {
    const char* name;
    std::function<void(GameObject& box, GameObject& holder, GameObject& other)> change;
    float distance;  // expected hit distance along the ray; < 0: no hit
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](GameObject&, GameObject&, GameObject&) {}, 3.5f},
      {"parent moved by a field write",
       [](GameObject&, GameObject& holder, GameObject&) { holder.transform().localPosition += Vector3(0, 0, 1); }, 4.5f},
      // The child at local z 4 now stands at z 12 and is 3 long.
      {"parent scaled", [](GameObject&, GameObject& holder, GameObject&) { holder.transform().localScale = Vector3(3); },
       10.5f},
      {"re-parented under another parent, keeping local values",
       [](GameObject& box, GameObject&, GameObject& other) { box.transform().SetParent(&other.transform(), false); },
       10.5f},
      {"switched off, moved and on again",
       [](GameObject& box, GameObject&, GameObject&) {
         auto* c = box.GetComponent<BoxCollider>();
         c->SetEnabled(false);
         box.transform().localPosition = Vector3(0, 0, 6);
         c->SetEnabled(true);
       },
       5.5f},
      {"centre changed", [](GameObject& box, GameObject&, GameObject&) { box.GetComponent<BoxCollider>()->center += Vector3(0, 0, 2); },
       5.5f},
      {"size changed", [](GameObject& box, GameObject&, GameObject&) { box.GetComponent<BoxCollider>()->size = Vector3(3); },
       2.5f},
      {"lifted off the ray", [](GameObject& box, GameObject&, GameObject&) { box.transform().localPosition += Vector3(0, 4, 0); }, -1},
      {"moved beyond the ray's reach",
       [](GameObject& box, GameObject&, GameObject&) { box.transform().localPosition += Vector3(0, 0, 36); }, -1},
  };
  for (const Case& c : cases) {
    GameObject* holder = Object("holder", {0, 5, 0});
    GameObject* other = Object("other", {0, 5, 7});
    GameObject* box = Object("box", {0, 5, 4}, &holder->transform());
    AddBox(box, {1, 1, 1}, false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, forward, hit, 20)) << c.name;
    ASSERT_NEAR(hit.distance, 3.5f, 1e-4) << c.name;
    c.change(*box, *holder, *other);
    const bool seen = Physics::Raycast({0, 5, 0}, forward, hit, 20);
    if (c.distance < 0) {
      EXPECT_FALSE(seen) << c.name;
    } else {
      ASSERT_TRUE(seen) << c.name;
      EXPECT_EQ(hit.gameObject, box) << c.name;
      EXPECT_NEAR(hit.distance, c.distance, 1e-3) << c.name;
    }
    world.Destroy(holder);
    world.Destroy(other);
    Frames(1);
  }
  // A sphere's size is its radius.
  GameObject* ball = Object("ball", {0, 5, 4});
  SphereCollider* sphere = AddSphere(ball, 0.5f, false);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, forward, hit, 20));
  EXPECT_NEAR(hit.distance, 3.5f, 1e-4);
  sphere->radius = 1;
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, forward, hit, 20));
  EXPECT_NEAR(hit.distance, 3.0f, 1e-4);
}

TEST_F(Rays, AColliderBroughtFromFarAwayOntoTheRayIsHit) {
  // A short ray down +z at x 0, height 5; each case starts a box far to the side (the ray has seen the
  // scene once, so every collider has its place), then one change brings it onto the ray.
  const Vector3 from(0, 5, 0);
  struct Case {
    const char* name;
    std::function<void(GameObject& box, GameObject& holder, GameObject& carrier)> change;
    float distance;
  };
  const std::vector<Case> cases = {
      {"moved by its own field write",
       [](GameObject& box, GameObject&, GameObject&) { box.transform().localPosition -= Vector3(300, 0, 0); }, 3.5f},
      {"carried by a parent's parent",
       [](GameObject&, GameObject&, GameObject& carrier) { carrier.transform().localPosition = Vector3(-300, 0, 0); },
       3.5f},
      {"re-parented under an object on the ray",
       [](GameObject& box, GameObject& holder, GameObject&) { box.transform().SetParent(&holder.transform(), false); },
       3.5f},
      {"moved while switched off",
       [](GameObject& box, GameObject&, GameObject&) {
         box.SetActive(false);
         box.transform().localPosition -= Vector3(300, 0, 0);
         box.SetActive(true);
       },
       3.5f},
      {"its centre moved onto the ray",
       [](GameObject& box, GameObject&, GameObject&) { box.GetComponent<BoxCollider>()->center = Vector3(-300, 0, 0); },
       3.5f},
      {"grown until it reaches the ray (wider than the grid's cells)",
       [](GameObject& box, GameObject&, GameObject&) { box.GetComponent<BoxCollider>()->size = Vector3(601, 1, 1); },
       3.5f},
      {"grown a little, across a few cells", [](GameObject& box, GameObject&, GameObject&) {
         box.transform().localPosition -= Vector3(285, 0, 0);
         box.GetComponent<BoxCollider>()->size = Vector3(31, 1, 1);
       }, 3.5f},
      {"its parent scaled until it reaches the ray",
       [](GameObject& box, GameObject&, GameObject&) { box.transform().parent()->localScale = Vector3(700, 1, 1); }, 3.5f},
  };
  for (const Case& c : cases) {
    GameObject* holder = Object("holder", {0, 0, 0});
    GameObject* carrier = Object("carrier", {0, 0, 0});
    GameObject* arm = Object("arm", {300, 0, 0}, &carrier->transform());
    GameObject* box = Object("box", {300, 5, 4}, &arm->transform());
    AddBox(box, {1, 1, 1}, false);
    ASSERT_FALSE(Physics::Raycast(from, forward, 20)) << c.name;
    ASSERT_TRUE(Physics::Raycast(Vector3(300, 5, 0), forward, 20)) << c.name;
    c.change(*box, *holder, *carrier);
    RaycastHit hit;
    if (Physics::Raycast(from, forward, hit, 20)) {
      EXPECT_EQ(hit.gameObject, box) << c.name;
      EXPECT_NEAR(hit.distance, c.distance, 1e-3) << c.name;
    } else {
      ADD_FAILURE() << c.name << ": not hit";
    }
    world.Destroy(holder);
    world.Destroy(carrier);
    Frames(1);
  }
  // A sphere grown from a far cell until it covers the ray.
  GameObject* ball = Object("ball", {40, 5, 4});
  SphereCollider* sphere = AddSphere(ball, 0.5f, false);
  ASSERT_FALSE(Physics::Raycast(from, forward, 20));
  sphere->radius = 40.1f;  // reaches x 0 at the ray's z 4, short of its origin
  EXPECT_TRUE(Physics::Raycast(from, forward, 20));
  // A ray too long for the grid still sees everything along it.
  AddBox(Object("remote", {0, 5, 3000}), {1, 1, 1}, false);
  EXPECT_EQ(Names(Physics::RaycastAll(Vector3(0, 5, -100), forward, 5000, ~0u)),
            (std::vector<std::string>{"ball", "remote"}));
}

TEST_F(Rays, AHitAtExactlyTheRaysLengthCounts) {
  // The near box's face is 4.5 away: a ray of that length still reaches it, a shorter one does not.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(origin, forward, hit, 4.5f));
  EXPECT_EQ(hit.gameObject, near);
  EXPECT_FALSE(Physics::Raycast(origin, forward, 4.49f));
  // Diagonal and far from the world's origin: the ray's own reach must not cut a hit off.
  GameObject* distant = Object("distant", {1000, 0, 1000});
  AddBox(distant, {2, 2, 2}, false);
  const Vector3 from(990, 0, 990), dir = glm::normalize(Vector3(1, 0, 1));
  const float toFace = glm::length(Vector3(9, 0, 9));  // the corner region: the face at 999 in x and z
  ASSERT_TRUE(Physics::Raycast(from, dir, hit, toFace + 1e-3f));
  EXPECT_EQ(hit.gameObject, distant);
  EXPECT_FALSE(Physics::Raycast(from, dir, toFace - 0.05f));
}

TEST_F(Rays, UnusableRaysHitNothing) {
  EXPECT_FALSE(Physics::Raycast(origin, Vector3(0)));
  EXPECT_FALSE(Physics::Raycast(origin, Vector3(NAN, 0, 1)));
  EXPECT_FALSE(Physics::Raycast(Vector3(INFINITY, 0, 0), forward));
  EXPECT_FALSE(Physics::Raycast(origin, forward, -1.0f));
  EXPECT_FALSE(LayerMask::Everything().Contains(32));
  EXPECT_FALSE(LayerMask::Everything().Contains(-1));
  GameObject* odd = Object("odd", {0, 0, 3});
  odd->layer = 40;  // out of range: on no layer any mask names
  AddBox(odd, {1, 1, 1}, false);
  EXPECT_EQ(Names(Physics::RaycastAll(origin, forward)).front(), "near");
  LogCapture log;
  EXPECT_EQ(LayerMask::GetMask({"Default", "NoSuchLayer"}).value, 1u);
  EXPECT_TRUE(log.ContainsSubstring("NoSuchLayer"));
}
}  // namespace
