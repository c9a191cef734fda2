// SceneInstance: the handle behind every `T::instance` of the game's controllers.
#include <gtest/gtest.h>

#include "engine/scene/SceneInstance.h"
#include "tests/engine/scene/fixtures.h"

using namespace dt;
using namespace dt::test;

namespace {
// What a Solo saw of the instance in its own OnDestroy (kept outside: the component is freed after).
struct Seen {
  // destroyed shows that OnDestroy ran at all; without it, the default false of instanceSet could
  // pass for an observation.
  bool instanceSet = false, heldByMe = false, destroyed = false;
};
// Claims in Awake, as every controller does.
struct Solo : Component {
  // One static shared by every Solo in every world, so a holder left over from one test would make
  // the next test's first claim fail.
  static inline SceneInstance<Solo> instance;
  bool claimed = false;
  Seen* seen = nullptr;
  void Awake() override { claimed = instance.Claim(this); }
  void OnDestroy() override {
    // Components without a Seen report nothing. Where one is set, the component must be destroyed
    // before the test body ends, because it writes to that body's locals.
    if (!seen) return;
    *seen = {instance != nullptr, instance.HeldBy(this), true};
  }
};
// Has no code to remove a refused copy. The load test expects that removal, so it has to come from
// claiming with InstanceLifetime::App; a refused Solo keeps its object.
struct Facade : Component {
  static inline SceneInstance<Facade, InstanceLifetime::App> instance;
  bool claimed = false;
  void Awake() override { claimed = instance.Claim(this); }
};
}  // namespace

struct SceneInstanceTest : ::testing::Test, WorldFixture {};

TEST_F(SceneInstanceTest, FirstClaimerHoldsItAndLaterOnesAreRefused) {
  EXPECT_EQ(Solo::instance, nullptr) << "the previous test's world is gone, and with it any holder";
  auto* first = world.CreateGameObject("a")->AddComponent<Solo>();
  auto* second = world.CreateGameObject("b")->AddComponent<Solo>();
  EXPECT_TRUE(first->claimed);
  EXPECT_FALSE(second->claimed);
  EXPECT_EQ(Solo::instance.Get(), first);
  EXPECT_FALSE(Solo::instance.HeldBy(second));
  EXPECT_FALSE(Solo::instance.Claim(second)) << "asking again changes nothing";
  // Claiming is repeatable: the current holder gets true again.
  EXPECT_TRUE(Solo::instance.Claim(first));
  // Gives a removal put off to the end of the frame the chance to happen before the object is
  // looked up.
  Frames(1);
  EXPECT_TRUE(world.Find("b")) << "a refused scene instance keeps its object";
}

TEST_F(SceneInstanceTest, ReadsEmptyFromItsHoldersDestructionOn) {
  GameObject* go = world.CreateGameObject("holder");
  auto* holder = go->AddComponent<Solo>();
  Seen ownEnd, childEnd;
  holder->seen = &ownEnd;
  // Children are destroyed before their parent: the child still sees the holder.
  world.CreateGameObject("child", &go->transform())->AddComponent<Solo>()->seen = &childEnd;
  // Marks the whole subtree; the OnDestroy calls come in the next frame, child first, then holder.
  // The child therefore records a set instance and the holder an empty one.
  world.Destroy(go);
  EXPECT_EQ(Solo::instance.Get(), holder) << "marked for destruction is not destroyed yet";
  Frames(1);
  ASSERT_TRUE(ownEnd.destroyed && childEnd.destroyed);
  EXPECT_TRUE(childEnd.instanceSet);
  EXPECT_FALSE(ownEnd.instanceSet) << "empty already in the holder's own OnDestroy";
  EXPECT_TRUE(ownEnd.heldByMe) << "the holder can still tell it held it";
  EXPECT_EQ(Solo::instance, nullptr);
  auto* next = world.CreateGameObject("next")->AddComponent<Solo>();
  EXPECT_TRUE(next->claimed) << "the holder's end frees the place";
  EXPECT_EQ(Solo::instance.Get(), next);
}

TEST_F(SceneInstanceTest, EachSceneLoadPublishesItsOwnAndAnAppInstanceOutlivesThem) {
  world.RegisterScene("Game", [](World& w) {
    w.CreateGameObject("controller")->AddComponent<Solo>();
    w.CreateGameObject("facade")->AddComponent<Facade>();
  });
  world.LoadSceneNow("Game");
  // Handles, not raw pointers: the first Solo is freed by the next load, and a handle can still be
  // asked whether its target exists.
  Handle<Solo> firstSolo = Solo::instance.Get();
  Handle<Facade> facade = Facade::instance.Get();
  ASSERT_TRUE(firstSolo && facade);
  Frames(1);
  world.LoadSceneAsync("Game");
  // The asynchronous load takes effect during this frame, so the old scene's objects are gone and
  // the new Awakes have run when it returns.
  Frames(1);
  EXPECT_FALSE(firstSolo) << "the old scene's controller went with its scene";
  ASSERT_NE(Solo::instance, nullptr);
  EXPECT_TRUE(Solo::instance->claimed) << "the rebuilt scene's controller claimed it";
  EXPECT_EQ(Facade::instance.Get(), facade.Get()) << "the facade survived the load and kept the place";
  // The rebuilt scene's facade was refused and removes itself at the end of its first frame.
  std::vector<Facade*> facades = world.FindObjectsOfType<Facade>();
  EXPECT_EQ(facades.size(), 1u);
  world.LoadSceneAsync("Game");
  // Covers the load and the removal of the copy it brings, so the count must be back at one.
  Frames(2);
  EXPECT_EQ(world.FindObjectsOfType<Facade>().size(), 1u) << "no copies pile up over loads";
  EXPECT_EQ(Facade::instance.Get(), facade.Get());
}
