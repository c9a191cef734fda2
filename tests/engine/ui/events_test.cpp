/*
 * Drives a canvas button with simulated mouse and touch input and checks when its click listeners
 * run and which button the event system holds as pressed. The button tests share one scene, a play
 * button over a background panel with a listener that adds to a counter, so the expected counts
 * build up within a test. Input is set first and is acted on when a frame runs, so the order of
 * input calls and frames is what each case is about. The last test works on the event type itself:
 * listeners changed during an invocation, and listeners tied to an object's life.
 */
#include "ui_fixture.h"

using namespace dt;
using namespace dt::test;

namespace {

// Members are initialised in declaration order after the base fixture, so play has to stay above
// on, which is computed from it. The listener captures this and counts into clicks.
struct OneButton : UiFixture {
  Canvas* hud = ui.AddCanvas("HUD");
  Image* background = ui.AddPanel(hud, "background");
  Button* play = ui.AddButton(hud, "play", UiRect::Centered({0, 0}, {400, 200}), "PLAY");
  int clicks = 0;
  OneButton() {
    play->onClick.AddListener([this] { ++clicks; });
  }
  Vector2 on = CenterOf(play);
  // On a 1080 by 1920 canvas the button covers x 340 to 740 and y 860 to 1060, so this point
  // misses it.
  Vector2 off{100, 100};
};

TEST_F(OneButton, PressAndReleaseOverTheButtonClicksOnce) {
  MouseDown(on);
  EXPECT_EQ(clicks, 0) << "nothing happens on the press";
  EXPECT_TRUE(play->isPressed());
  EXPECT_EQ(events.pressedButton(), play);
  Frame();
  Frame();
  EXPECT_EQ(clicks, 0) << "holding does not click";
  MouseUp(on);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(play->isPressed());
  Frame();
  Frame();
  EXPECT_EQ(clicks, 1) << "frames after the release do not click again";
}

TEST_F(OneButton, ReleasesThatDoNotEndOnTheButtonDoNotClick) {
  Click(on, off);
  EXPECT_EQ(clicks, 0) << "dragged off before release";
  Click(off, on);
  EXPECT_EQ(clicks, 0) << "pressed elsewhere, released on the button";

  // The pressed look follows the finger while it is held.
  MouseDown(on);
  // The button state stays down while the position moves, which makes this a drag and not a
  // release. The frame lets the event system see the new position.
  Input::SetMouse(off, true);
  Frame();
  EXPECT_FALSE(play->isPressed());
  Input::SetMouse(on, true);
  Frame();
  EXPECT_TRUE(play->isPressed());
  MouseUp(on);
  EXPECT_EQ(clicks, 1) << "sliding back onto the button before release still clicks";
}

TEST_F(OneButton, ReleaseOnTheButtonLabelCountsAsTheButton) {
  UiBuilder::LabelOf(*play)->raycastTarget = true;  // the label is now the topmost hit
  Click(on);
  EXPECT_EQ(clicks, 1);
}

TEST_F(OneButton, NonInteractableButtonBlocksButNeverClicks) {
  int behind = 0;
  // Larger than play on every side, so a press that fell through play would raise behind.
  Button* under = ui.AddButton(hud, "under", UiRect::Centered({0, 0}, {600, 600}), "");
  under->onClick.AddListener([&] { ++behind; });
  play->transform().SetAsLastSibling();  // play on top of "under"

  play->interactable = false;
  Click(on);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(behind, 0) << "a disabled button still takes the press";
  EXPECT_EQ(play->CurrentTint(), play->disabledColor);

  auto* group = play->gameObject().AddComponent<CanvasGroup>();
  // Switched back on so that the group alone can be the reason for the refused click.
  play->interactable = true;
  group->interactable = false;
  Click(on);
  EXPECT_EQ(clicks, 0) << "a non-interactable group switches its buttons off";
  group->interactable = true;

  // Made non-interactable while held: no click on release.
  MouseDown(on);
  play->interactable = false;
  Frame();
  MouseUp(on);
  EXPECT_EQ(clicks, 0);
  play->interactable = true;
  // A full click after the refused ones still counts, so they leave no state behind that blocks
  // the button.
  Click(on);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(behind, 0);
}

TEST_F(OneButton, HiddenOrDestroyedWhileHeldDoesNotClick) {
  MouseDown(on);
  play->gameObject().SetActive(false);
  Frame();
  play->gameObject().SetActive(true);
  MouseUp(on);
  EXPECT_EQ(clicks, 0) << "hidden for a frame of the press";

  MouseDown(on);
  play->gameObject().SetActive(false);  // a panel switched off and on again by game code
  // No frame runs while the button is hidden, so looking at its active state once per frame would
  // miss this. Hiding has to cancel the press by itself.
  play->gameObject().SetActive(true);
  MouseUp(on);
  EXPECT_EQ(clicks, 0) << "hidden and shown again between two frames";

  MouseDown(on);
  // play must not be used after the frame that follows, so the checks read the counter and the
  // event system instead.
  world.Destroy(&play->gameObject());
  Frame();
  MouseUp(on);  // must not touch the destroyed button
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(events.pressedButton(), nullptr);
}

TEST_F(OneButton, TouchesAndTapsWithinOneFrameClick) {
  Input::SetTouches({Touch{0, on, TouchPhase::Began}});
  Frame();
  Input::SetTouches({Touch{0, on, TouchPhase::Ended}});
  Frame();
  EXPECT_EQ(clicks, 1) << "a finger";

  Input::SetTouches({Touch{0, on, TouchPhase::Began}});
  Frame();
  Input::SetTouches({Touch{0, on, TouchPhase::Canceled}});
  Frame();
  EXPECT_EQ(clicks, 1) << "a cancelled touch is not a tap";

  // The cancelled touch left no press open, so this Ended stands alone and has to count as press
  // and release in one.
  Input::SetTouches({Touch{0, on, TouchPhase::Ended}});
  Frame();
  EXPECT_EQ(clicks, 2) << "a touch that began and ended between two frames";
  // By the time the frame runs the mouse is up again, so the click is found only if the press in
  // between was remembered.
  Input::SetMouse(on, true);
  Input::SetMouse(on, false);
  Frame();
  EXPECT_EQ(clicks, 3) << "a mouse click between two frames";
}

TEST_F(OneButton, ListenersCanBeRemovedOneByOneOrAll) {
  int second = 0;
  // An id of 0 means that nothing was added, as the empty listener in the last test shows.
  ListenerId id = play->onClick.AddListener([&] { ++second; });
  EXPECT_NE(id, 0u);
  Click(on);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(second, 1);

  EXPECT_TRUE(play->onClick.RemoveListener(id));
  EXPECT_FALSE(play->onClick.RemoveListener(id)) << "already gone";
  Click(on);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(second, 1);

  play->onClick.RemoveAllListeners();
  EXPECT_EQ(play->onClick.listenerCount(), 0);
  Click(on);
  EXPECT_EQ(clicks, 2) << "nothing runs after RemoveAllListeners";
}

TEST(UiEventInvoke, ChangesDuringInvokeAndDeadOwners) {
  UiEvent<int> ev;
  std::vector<std::string> calls;
  // Captured by reference and filled in below, so the first listener sees the real id by the time
  // Invoke runs.
  ListenerId b = 0;
  ev.AddListener([&](int v) {
    calls.push_back("a" + std::to_string(v));
    ev.RemoveListener(b);                                  // removed before its turn: skipped
    ev.AddListener([&](int w) { calls.push_back("late"); });  // runs from the next Invoke
  });
  b = ev.AddListener([&](int) { calls.push_back("b"); });
  ev.Invoke(7);
  EXPECT_EQ(calls, std::vector<std::string>{"a7"});

  // A listener that removes everything, itself included, while it runs.
  UiEvent<> clear;
  int n = 0;
  clear.AddListener([&] {
    ++n;
    clear.RemoveAllListeners();
  });
  // Adds 100 so that a wrong call shows in the total: n would be 101 if this ran after the first
  // listener had cleared the list.
  clear.AddListener([&] { n += 100; });
  clear.Invoke();
  clear.Invoke();
  EXPECT_EQ(n, 1);

  // A listener bound to an object is dropped once the object is gone.
  Time::Reset();
  World world;
  GameObject* owner = world.CreateGameObject("owner");
  UiEvent<> bound;
  int hits = 0;
  bound.AddListener(owner, [&] { ++hits; });
  bound.Invoke();
  world.Destroy(owner);
  world.RunFrame(1.0 / 30);
  bound.Invoke();
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(bound.listenerCount(), 0);

  LogCapture log;
  EXPECT_EQ(bound.AddListener(UiEvent<>::Fn{}), 0u);
  EXPECT_TRUE(log.ContainsSubstring("empty listener"));
}
}  // namespace
