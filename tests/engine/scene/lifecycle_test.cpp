/*
 * Drives worlds through frames, scene loads, activation and destruction, and checks which
 * component callbacks run and in what order. Most components write to the fixture's journal, and
 * the tests compare event counts, positions or the whole sequence. Awake and OnEnable can run
 * outside a frame, while Start and the updates need one, so the number of frames run before each
 * check matters. Several tests clear the journal after a warm-up frame so that only the events
 * under test remain.
 */
#include <gtest/gtest.h>

#include "engine/scene/SceneInstance.h"
#include "fixtures.h"

using namespace dt;
using namespace dt::test;

namespace {

struct Lifecycle : ::testing::Test, WorldFixture {};

TEST_F(Lifecycle, BuilderFieldsAreSetBeforeAwakeAndAllAwakesPrecedeStart) {
  struct Reader : Component {
    Journal* j = nullptr;
    Handle<GameObject> other;  // set by the builder after AddComponent
    void Awake() override { j->events.push_back(other ? "reader.Awake.sawOther" : "reader.Awake.noOther"); }
    void Start() override { j->events.push_back("reader.Start"); }
  };
  // The builder runs during a later frame, so the locals it captures by reference must outlive
  // that frame.
  world.RegisterScene("S", [&](World& w) {
    auto* a = w.CreateGameObject("a");
    auto* r = a->AddComponent<Reader>();
    r->j = &j;
    auto* b = w.CreateGameObject("b");
    Add(b, j, "b");
    // b does not exist yet when Reader is added, so Awake can see this handle only if it is held
    // back until the builder has finished.
    r->other = b;
  });
  world.LoadSceneAsync("S");
  EXPECT_EQ(world.ObjectCount(), 0u) << "a scene load takes effect in the next frame";
  Frames(1);
  // Stops the test before events[0] is read from a journal that is too short.
  ASSERT_GE(j.events.size(), 4u);
  EXPECT_EQ(j.events[0], "reader.Awake.sawOther");
  // IndexOf returns the largest size_t for an absent event, so the comparison also fails if the
  // left event never happened.
  EXPECT_LT(j.IndexOf("b.Awake"), j.IndexOf("reader.Start"));
  EXPECT_LT(j.IndexOf("b.OnEnable"), j.IndexOf("reader.Start"));
  EXPECT_LT(j.IndexOf("reader.Start"), j.IndexOf("b.Update"));
}

TEST_F(Lifecycle, FrameOrderStartUpdateLateUpdate) {
  auto* go = world.CreateGameObject("go");
  Add(go, j, "c");
  Frames(2);
  // Seven events: Awake and OnEnable from the creation, Start once in the first frame, then an
  // Update and LateUpdate pair for each of the two frames.
  std::vector<std::string> expect = {"c.Awake", "c.OnEnable", "c.Start", "c.Update", "c.LateUpdate",
                                     "c.Update", "c.LateUpdate"};
  EXPECT_EQ(j.events, expect);
}

TEST_F(Lifecycle, ObjectCreatedDuringUpdateStartsNextFrame) {
  struct Spawner : Component {
    Journal* j;
    WorldFixture* f;
    bool done = false;
    void Update() override {
      // Update runs in both frames, and the flag keeps the second one from spawning another object
      // and doubling the counts.
      if (done) return;
      done = true;
      f->Add(gameObject().world().CreateGameObject("spawned"), *j, "s");
    }
  };
  auto* sp = world.CreateGameObject("spawner")->AddComponent<Spawner>();
  // These pointers can be set after AddComponent because only Update reads them, and no frame has
  // run yet.
  sp->j = &j;
  sp->f = this;
  Frames(1);
  // The new object wakes within the frame that creates it, but its Start and first Update wait for
  // the next one.
  EXPECT_EQ(j.Count("s.Awake"), 1);
  EXPECT_EQ(j.Count("s.Start"), 0);
  EXPECT_EQ(j.Count("s.Update"), 0);
  Frames(1);
  EXPECT_EQ(j.Count("s.Start"), 1);
  EXPECT_EQ(j.Count("s.Update"), 1);
}

TEST_F(Lifecycle, DestroyDuringUpdateIsDeferredToEndOfFrame) {
  auto* victim = world.CreateGameObject("victim");
  Add(victim, j, "v");
  Handle<GameObject> hv = victim;
  struct Killer : Component {
    Handle<GameObject> target;
    bool aliveAfterDestroy = false;
    void Update() override {
      // The target is still empty in the warm-up frame, so the killer does nothing until the test
      // assigns it.
      if (!target) return;
      Destroy(target.Get());
      aliveAfterDestroy = bool(target);  // still there until the end of the frame
    }
  };
  // The killer runs first (created first), so the victim's Update of that frame is skipped.
  auto* killerObj = world.CreateGameObject("killer");
  auto* k = killerObj->AddComponent<Killer>();
  Frames(1);  // both start
  // Drops the Awake, OnEnable, Start and update events of the warm-up frame.
  j.events.clear();
  k->target = hv;
  Frames(1);
  EXPECT_TRUE(k->aliveAfterDestroy);
  EXPECT_FALSE(hv) << "handles read empty once the frame ended";
  EXPECT_EQ(j.Count("v.OnDisable"), 1);
  EXPECT_EQ(j.Count("v.OnDestroy"), 1);
  EXPECT_LT(j.IndexOf("v.OnDisable"), j.IndexOf("v.OnDestroy"));
}

TEST_F(Lifecycle, DestroyParentDestroysChildrenAndSkipsTheirUpdate) {
  auto* parent = world.CreateGameObject("p");
  auto* child = world.CreateGameObject("c", &parent->transform());
  Add(child, j, "child");
  Handle<GameObject> hc = child;
  Frames(1);
  j.events.clear();
  struct KillOnUpdate : Component {
    Handle<GameObject> target;
    void Update() override { Destroy(target.Get()); }
  };
  // Created before the child's Update would run? No: the killer is newer, so it updates after the
  // child; destroy then lands at the end of the frame and the next frame sees nothing.
  world.CreateGameObject("k")->AddComponent<KillOnUpdate>()->target = parent;
  // The parent goes at the end of the first frame. The second frame shows that the child's
  // OnDestroy is not repeated.
  Frames(2);
  EXPECT_FALSE(hc);
  EXPECT_EQ(j.Count("child.OnDestroy"), 1);
}

TEST_F(Lifecycle, ActivityFollowsParentsAndAwakeWaitsForActivation) {
  auto* root = world.CreateGameObject("root");
  root->SetActive(false);
  auto* child = world.CreateGameObject("child", &root->transform());
  Add(child, j, "c");
  // The child's own switch stays on; only the state combined with its parents is off.
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_EQ(j.Count("c.Awake"), 0) << "no Awake on an inactive object";
  Frames(1);
  EXPECT_EQ(j.Count("c.Start"), 0);
  // Activation runs the delayed Awake and then OnEnable inside this call, without a frame. Start
  // still waits for the next frame.
  root->SetActive(true);
  EXPECT_EQ(j.Count("c.Awake"), 1);
  EXPECT_EQ(j.Count("c.OnEnable"), 1);
  Frames(1);
  EXPECT_EQ(j.Count("c.Start"), 1);
  root->SetActive(false);
  EXPECT_EQ(j.Count("c.OnDisable"), 1);
  // Switching on again repeats OnEnable but not Awake, so the counts end at 2 and 1.
  root->SetActive(true);
  EXPECT_EQ(j.Count("c.Awake"), 1) << "Awake runs once";
  EXPECT_EQ(j.Count("c.OnEnable"), 2);
}

TEST_F(Lifecycle, DisabledComponentAwakesButNeitherEnablesNorStarts) {
  auto* go = world.CreateGameObject("go");
  {
    // This outer scope holds Awake and OnEnable back past the end of the scope inside Add. Without
    // it, the component would be enabled before SetEnabled(false) was reached.
    World::ConstructionScope scope(world);
    Add(go, j, "c")->SetEnabled(false);
  }
  EXPECT_EQ(j.Count("c.Awake"), 1);
  EXPECT_EQ(j.Count("c.OnEnable"), 0);
  Frames(2);
  EXPECT_EQ(j.Count("c.Start"), 0);
  EXPECT_EQ(j.Count("c.Update"), 0);
  // Start was never run while the component was disabled, so it is still due and comes in the next
  // frame along with the first Update.
  go->GetComponent<Recorder>()->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(j.Count("c.Start"), 1);
  EXPECT_EQ(j.Count("c.Update"), 1);
}

TEST_F(Lifecycle, FindByTagSeesOnlyShownObjectsInCreationOrder) {
  auto* a = world.CreateGameObject("a");
  auto* hidden = world.CreateGameObject("hidden");
  auto* b = world.CreateGameObject("b");
  auto* under = world.CreateGameObject("under", &hidden->transform());
  // All four share the tag, so only activity can tell them apart: hidden is off itself, and under
  // is off through its parent.
  for (auto* g : {a, hidden, b, under}) g->tag = "Passenger";
  hidden->SetActive(false);
  auto found = world.FindGameObjectsWithTag("Passenger");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], a);
  EXPECT_EQ(found[1], b);
  EXPECT_EQ(world.FindWithTag("nothing"), nullptr);
}

TEST_F(Lifecycle, SceneReloadKeepsOnlySurvivors) {
  int builds = 0;
  world.RegisterScene("Game", [&](World& w) {
    ++builds;
    Add(w.CreateGameObject("scene-object"), j, "s");
  });
  world.LoadSceneNow("Game");
  auto* keeper = world.CreateGameObject("keeper");
  // The keeper is made outside the builder and marked, so the second load neither destroys it nor
  // builds another.
  world.DontDestroyOnLoad(keeper);
  Handle<GameObject> hk = keeper;
  Frames(1);
  Handle<GameObject> first = world.Find("scene-object");
  ASSERT_TRUE(first);
  world.LoadSceneAsync("Game");
  Frames(1);
  EXPECT_EQ(builds, 2);
  EXPECT_FALSE(first) << "the old scene's objects are gone";
  EXPECT_TRUE(hk) << "objects marked to survive loads stay";
  EXPECT_NE(world.Find("scene-object"), nullptr);
  // One OnDestroy belongs to the first scene's object, while the two Starts come from one object
  // per build.
  EXPECT_EQ(j.Count("s.OnDestroy"), 1);
  EXPECT_EQ(j.Count("s.Start"), 2);
}

// A load's old scene is deleted a frame late, so the new one is built and shown first: until then
// it must already be gone for every purpose but its memory.
struct Held : Component {
  // The instance is static and thus shared by every world in the process, so a claim that was not
  // released would make a later Held log a refusal.
  static inline SceneInstance<Held> instance;
  Journal* j = nullptr;
  std::string label;
  void Awake() override {
    if (!instance.Claim(this)) j->events.push_back(label + ".refused");
  }
  // The destructor uses j without a check, so a builder must set it. It marks the moment the
  // memory goes, which OnDestroy does not show.
  ~Held() override { j->events.push_back(label + ".deleted"); }
};

TEST_F(Lifecycle, ALoadsOldSceneIsGoneAtOnceAndDeletedInTheNextFrame) {
  int builds = 0;
  world.RegisterScene("Game", [&](World& w) {
    // Numbering the labels by build keeps the events of the old scene (s1) apart from those of the
    // new one (s2).
    const std::string label = "s" + std::to_string(++builds);
    auto* go = w.CreateGameObject("scene-object");
    Add(go, j, label);
    auto* held = go->AddComponent<Held>();
    held->j = &j;
    held->label = label;
  });
  world.LoadSceneNow("Game");
  Frames(1);
  GameObject* oldObject = world.Find("scene-object");
  ASSERT_TRUE(oldObject);
  // Taken while the old objects are alive, in the order object, Recorder, Held, because the
  // pointers must not be followed after the load.
  const ObjectId oldIds[3] = {oldObject->objectId(), oldObject->components()[0]->objectId(),
                              oldObject->components()[1]->objectId()};
  Handle<GameObject> oldHandle = oldObject;
  Handle<Held> oldHeld = oldObject->GetComponent<Held>();
  const size_t live = Object::LiveCount();

  world.LoadSceneAsync("Game");
  Frames(1);  // the load frame
  EXPECT_FALSE(oldHandle);
  EXPECT_FALSE(oldHeld);
  // Both scenes hold one object with two components. An equal count therefore means the old ones
  // are no longer counted, although they are not yet deleted.
  EXPECT_EQ(Object::LiveCount(), live);
  EXPECT_EQ(world.ObjectCount(), 1u);
  ASSERT_EQ(world.FindObjectsOfType<Held>().size(), 1u);
  EXPECT_EQ(Held::instance.Get(), world.FindObjectsOfType<Held>()[0]) << "the new scene's claim holds";
  EXPECT_EQ(j.Count("s2.refused"), 0);
  EXPECT_LT(j.IndexOf("s1.OnDestroy"), j.IndexOf("s2.Awake")) << "callbacks of the old scene come first";
  EXPECT_LT(j.IndexOf("s2.Start"), j.IndexOf("s2.Update"));
  EXPECT_EQ(j.Count("s1.deleted"), 0) << "the old scene's memory waits for the next frame";
  // The ids come back as the deletes would have given them: newest freed first.
  GameObject* fresh = world.Find("scene-object");
  ASSERT_TRUE(fresh);
  // The old ids were freed in the order Recorder, Held, object. Taking the newest first gives the
  // new object the old object's index, the new Recorder that of the old Held, and the new Held
  // that of the old Recorder.
  EXPECT_EQ(fresh->objectId().index, oldIds[0].index);
  EXPECT_EQ(fresh->components()[0]->objectId().index, oldIds[2].index);
  EXPECT_EQ(fresh->components()[1]->objectId().index, oldIds[1].index);

  Frames(1);
  EXPECT_EQ(j.Count("s1.deleted"), 1);
  EXPECT_EQ(j.Count("s2.deleted"), 0);
  EXPECT_EQ(Object::LiveCount(), live);
}

TEST_F(Lifecycle, TemplatesBuildWiredTreesAndLiveCopiesRebuild) {
  struct Marker : Component {
    Handle<GameObject> wheel;
    bool wheelSeenAtAwake = false;
    void Awake() override { wheelSeenAtAwake = bool(wheel); }
  };
  Prefab car("car", [](GameObject& root) {
    auto* wheel = root.world().CreateGameObject("wheel", &root.transform());
    wheel->transform().localPosition = {1, 0, 0};
    // The wheel is assigned after AddComponent returns, so wheelSeenAtAwake is true only if Awake
    // waits for the whole template to be built.
    root.AddComponent<Marker>()->wheel = wheel;
  });
  auto* parent = world.CreateGameObject("carPosition");
  parent->transform().localPosition = {10, 0, 0};
  // The position is in world space even though a parent is given. The root lands at x = 10 and its
  // wheel at 11; read as a local position, it would put the wheel at 21.
  GameObject* a = world.Instantiate(car, {10, 0, 5}, math::Identity(), &parent->transform());
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->GetComponent<Marker>()->wheelSeenAtAwake);
  EXPECT_EQ(a->transform().parent(), &parent->transform());
  EXPECT_NEAR(a->transform().Find("wheel")->position().x, 11.0f, 1e-4);
  EXPECT_NEAR(a->transform().position().z, 5.0f, 1e-4);
  // The live object came from a template, so the copy gets its own wheel child.
  GameObject* copy = world.Instantiate(*a, {0, 0, 0}, math::Identity());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->transform().Find("wheel"), nullptr);
  // Created after the successful calls, so the single expected line belongs to the refusal below:
  // parent was made by hand and has no template to build from.
  LogCapture log;
  EXPECT_EQ(world.Instantiate(*parent, {0, 0, 0}, math::Identity()), nullptr);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(Lifecycle, DestroyImmediateRemovesAComponentAtOnce) {
  auto* go = world.CreateGameObject("go");
  auto* r = Add(go, j, "r");
  // The handle is the way to ask about the component afterwards, since r itself must not be used
  // once it is destroyed.
  Handle<Component> h = r;
  world.DestroyImmediate(r);
  EXPECT_FALSE(h);
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(j.Count("r.OnDestroy"), 1);
}

TEST_F(Lifecycle, ApplicationPauseReachesEnabledComponents) {
  struct P : Component {
    std::vector<bool> seen;
    void OnApplicationPause(bool p) override { seen.push_back(p); }
  };
  auto* on = world.CreateGameObject("on")->AddComponent<P>();
  auto* off = world.CreateGameObject("off")->AddComponent<P>();
  // The component stays enabled, but its inactive object keeps both pause calls from reaching it.
  off->gameObject().SetActive(false);
  world.SetApplicationPaused(true);
  world.SetApplicationPaused(false);
  EXPECT_EQ(on->seen, (std::vector<bool>{true, false}));
  EXPECT_TRUE(off->seen.empty());
}
}  // namespace

TEST_F(Lifecycle, DestroyingATreeDisablesParentsFirstAndDestroysChildrenFirst) {
  auto* root = world.CreateGameObject("root");
  auto* a = world.CreateGameObject("a", &root->transform());
  auto* a1 = world.CreateGameObject("a1", &a->transform());
  auto* a2 = world.CreateGameObject("a2", &a->transform());
  auto* b = world.CreateGameObject("b", &root->transform());
  // The first entry spells out std::pair because the list's element type is deduced from it; the
  // bare braces that follow only convert to that type.
  for (auto [go, label] : {std::pair{root, "root"}, {a, "a"}, {a1, "a1"}, {a2, "a2"}, {b, "b"}}) Add(go, j, label);
  Frames(1);
  j.events.clear();
  world.Destroy(root);
  Frames(1);
  // Disabling walks each parent before its children, and siblings in order. Destroying runs
  // through exactly the reverse, so a child's OnDestroy comes before its parent's.
  const std::vector<std::string> expected{"root.OnDisable", "a.OnDisable",  "a1.OnDisable", "a2.OnDisable",
                                          "b.OnDisable",    "b.OnDestroy",  "a2.OnDestroy", "a1.OnDestroy",
                                          "a.OnDestroy",    "root.OnDestroy"};
  EXPECT_EQ(j.events, expected);
  EXPECT_EQ(world.ObjectCount(), 0u);
}
