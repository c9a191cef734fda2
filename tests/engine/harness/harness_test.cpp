// The harness drives a small scene the way game tests will: a pad, a button drawn over part of it,
// a second finger, saved keys across a restart.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/harness/Harness.h"
#include "engine/platform/Application.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiBuilder.h"

using namespace dt;

namespace {

// Counts frames in which the primary pointer is over the pad and no button covers it (the rule the
// vehicle's touch pad follows).
struct PadWatcher : Component {
  // Compared by pointer with the hits in Update, so it must be set before the watcher's first
  // frame.
  Handle<GameObject> pad;
  int heldFrames = 0;
  // Raised by the button's listener in BuildScene, not by Update.
  int clicks = 0;
  void Update() override {
    // A held mouse button wins over touches, and of several touches only the first is looked at.
    bool mouse = Input::GetMouseButton(0);
    if (!mouse && Input::touchCount() == 0) return;
    Vector2 pos = mouse ? Input::mousePosition() : Input::GetTouch(0).position;
    // The first hit that is the pad or has a Button decides; other hits are passed over.
    for (auto& hit : EventSystem::Current()->RaycastAll(pos)) {
      if (hit.gameObject == pad.Get()) {
        ++heldFrames;
        return;
      }
      if (hit.gameObject->GetComponent<Button>()) return;
    }
  }
};

// Handles into the world built last; BuildScene fills them anew at each load.
struct Scene {
  Handle<GameObject> pad, button;
  Handle<PadWatcher> watcher;
};

// Tells BuildScene, which is handed just the World, where to put its handles. It must be set
// before a scene loads and points into the running test's fixture.
Scene* g_scene = nullptr;

void BuildScene(World& w) {
  UiBuilder ui(w);
  Canvas* canvas = ui.AddCanvas("HUD");
  Image* pad = ui.AddImage(canvas, "Touchpad", UiRect::BottomBand(600));
  // Added after the pad and inside its band, so a touch here hits both and the button has to come
  // first in the hit list.
  Button* b = ui.AddButton(canvas, "Pause", UiRect::At(anchor::BottomLeft, {150, 150}, {200, 200}), "II");
  auto* watcher = w.CreateGameObject("watcher")->AddComponent<PadWatcher>();
  watcher->pad = &pad->gameObject();
  b->onClick.AddListener([watcher] { ++watcher->clicks; });
  g_scene->pad = &pad->gameObject();
  g_scene->button = &b->gameObject();
  g_scene->watcher = watcher;
}

struct HarnessTest : ::testing::Test {
  Scene scene;
  Harness h;
  HarnessTest() {
    g_scene = &scene;
    h.RegisterScene("Game", BuildScene);
    h.LoadScene("Game");
    // One frame runs before the test body, so the tests start on a scene that has already been
    // updated.
    h.Step();
  }
};

TEST_F(HarnessTest, HoldOnThePadCountsFramesAndAButtonOverItBlocks) {
  Vector2 padCentre = Harness::CenterOf(*scene.pad);
  h.HoldAt(padCentre, 1.0);
  // The harness steps 30 frames a second, so a hold of 1.0 s gives 30 updates with the pointer
  // down.
  EXPECT_EQ(scene.watcher->heldFrames, 30);
  scene.watcher->heldFrames = 0;
  h.HoldAt(Harness::CenterOf(*scene.button), 1.0);
  EXPECT_EQ(scene.watcher->heldFrames, 0) << "the button lies on the pad and takes the touch";
  // Letting go after a long hold on the button still counts as one click.
  EXPECT_EQ(scene.watcher->clicks, 1);
}

TEST_F(HarnessTest, TapClicksOnceAndFingersFollowTheirOrder) {
  h.Tap(*scene.button);
  EXPECT_EQ(scene.watcher->clicks, 1);
  // First finger elsewhere, second finger on the pad: only the first touch counts.
  h.TouchDown(0, {10, 1270});
  h.TouchDown(1, Harness::CenterOf(*scene.pad));
  // Both fingers stay down for five frames, but touch 0 is at y 1270, above the 600 high pad, so
  // the second finger adds nothing.
  h.Step(5);
  EXPECT_EQ(scene.watcher->heldFrames, 0);
  h.TouchUp(0);
  h.TouchUp(1);
  h.Step();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(HarnessTest, StepSecondsAndStepUntilUseTheFixedStep) {
  int64_t before = Time::frameCount();
  EXPECT_EQ(h.StepSeconds(0.5), 15);
  EXPECT_EQ(Time::frameCount() - before, 15);
  EXPECT_TRUE(h.StepUntil([] { return Time::realtimeSinceStartup() > 1.0f; }, 2.0));
  // The condition never holds, so StepUntil gives up at its 0.1 s limit and returns false.
  EXPECT_FALSE(h.StepUntil([] { return false; }, 0.1));
}

TEST_F(HarnessTest, RestartKeepsOnlyTheSavedState) {
  PlayerPrefs::SetInt("coin", 120);
  PlayerPrefs::SetInt("unsaved", 1);
  PlayerPrefs::Save();
  EXPECT_EQ(h.SaveCount(), 1);
  Application::Quit();
  // Starts over with an empty world, a save count of zero and no pending quit. The old handles are
  // of no use until LoadScene runs BuildScene again, so the click counted below belongs to a new
  // watcher.
  h.Restart();
  EXPECT_EQ(h.PrefInt("coin"), 120);
  EXPECT_TRUE(h.HasPref("unsaved")) << "closing the store flushes it, as quitting the app does";
  EXPECT_EQ(h.SaveCount(), 0);
  EXPECT_FALSE(Application::quitRequested());
  EXPECT_EQ(h.world().ObjectCount(), 0u);
  h.LoadScene("Game");
  h.Step();
  h.Tap(*scene.button);
  EXPECT_EQ(scene.watcher->clicks, 1) << "scenes are registered again after a restart";
}

// A plain TEST with its own harness, as it needs no scene. The log capture has to exist before the
// tap to hear its message.
TEST(HarnessTapWithoutRect, IsReportedNotFatal) {
  Harness h;
  GameObject* go = h.world().CreateGameObject("plain");
  LogCapture log;
  h.Tap(*go);
  EXPECT_TRUE(log.ContainsSubstring("has no RectTransform"));
}
}  // namespace
