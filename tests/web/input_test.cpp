// Browser pointer events to engine input: where a touch lands in the game's picture, and what the
// game sees frame by frame for taps, holds, several fingers and the clicks a browser makes up.
#include <gtest/gtest.h>

#include "engine/core/Input.h"
#include "engine/platform/web/WebInput.h"

using namespace dt;

namespace {
class WebInputTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
  // One engine frame: publish, let the test look, end the frame as the engine does.
  std::vector<Touch> Frame() {
    in_.PublishFrame();
    std::vector<Touch> seen;
    for (int i = 0; i < Input::touchCount(); ++i) seen.push_back(Input::GetTouch(i));
    mouseDown_ = Input::GetMouseButtonDown(0);
    mouseUp_ = Input::GetMouseButtonUp(0);
    mouseHeld_ = Input::GetMouseButton(0);
    pointer_ = Input::PrimaryPointer();
    Input::EndFrame();
    return seen;
  }
  WebInput in_;
  bool mouseDown_ = false, mouseUp_ = false, mouseHeld_ = false;
  Input::Pointer pointer_;
};

// A phone in portrait at device pixel ratio 2 (360x640 CSS), and a desktop window wider than the
// game with bars left and right.
WebInput::View Phone() { return {360, 640, 720, 1280, 0, 0, 720, 1280}; }
WebInput::View WideDesktop() { return {1600, 900, 1600, 900, 547, 0, 506, 900}; }
}  // namespace

TEST_F(WebInputTest, PagePositionsMapOntoThePictureAndBack) {
  struct Case {
    const char* name;
    WebInput::View view;
    double cssX, cssY;
    Vector2 screen;
  } cases[] = {
      {"phone top-left", Phone(), 0, 0, {0, 1280}},
      {"phone bottom-right", Phone(), 360, 640, {720, 0}},
      {"phone centre", Phone(), 180, 320, {360, 640}},
      {"wide: left edge of the picture", WideDesktop(), 547, 900, {0, 0}},
      {"wide: on the left bar", WideDesktop(), 100, 450, {-447, 450}},
      {"wide: picture top-right", WideDesktop(), 1053, 0, {506, 900}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    in_.SetView(c.view);
    Vector2 s = in_.ToScreen(c.cssX, c.cssY);
    EXPECT_NEAR(s.x, c.screen.x, 1e-3);
    EXPECT_NEAR(s.y, c.screen.y, 1e-3);
    Vector2 back = in_.ToCss(s);
    EXPECT_NEAR(back.x, c.cssX, 1e-3);
    EXPECT_NEAR(back.y, c.cssY, 1e-3);
  }
}

TEST_F(WebInputTest, TapBetweenTwoFramesIsBeganThenEnded) {
  in_.SetView(Phone());
  in_.TouchStart(7, 100, 600, 0);
  in_.TouchEnd(7, 101, 600, false, 20);
  auto first = Frame();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].phase, TouchPhase::Began);
  EXPECT_EQ(first[0].fingerId, 0);
  EXPECT_TRUE(pointer_.held) << "the UI sees the finger down for a whole frame";
  EXPECT_NEAR(pointer_.position.x, 202, 1e-3);
  auto second = Frame();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].phase, TouchPhase::Ended);
  EXPECT_FALSE(pointer_.held);
  EXPECT_TRUE(Frame().empty());
}

TEST_F(WebInputTest, HeldFingerIsStationaryUntilItMoves) {
  in_.SetView(Phone());
  in_.TouchStart(1, 180, 600, 0);
  std::vector<TouchPhase> phases;
  for (int frame = 0; frame < 5; ++frame) {
    if (frame == 2) in_.TouchMove(1, 190, 590, 50);
    if (frame == 4) in_.TouchEnd(1, 190, 590, false, 90);
    auto t = Frame();
    ASSERT_EQ(t.size(), 1u) << "frame " << frame;
    phases.push_back(t[0].phase);
  }
  EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Stationary, TouchPhase::Moved,
                                             TouchPhase::Stationary, TouchPhase::Ended}));
}

TEST_F(WebInputTest, FirstFingerDownStaysTheFirstTouch) {
  in_.SetView(Phone());
  in_.TouchStart(501, 50, 50, 0);
  in_.TouchStart(502, 300, 600, 1);
  auto t = Frame();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].fingerId, 0);
  EXPECT_NEAR(t[0].position.x, 100, 1e-3);
  EXPECT_EQ(t[1].fingerId, 1);

  in_.TouchEnd(501, 50, 50, false, 10);
  Frame();
  in_.TouchStart(503, 10, 10, 20);  // takes the free id 0, but goes down after 502
  t = Frame();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].fingerId, 1);
  EXPECT_EQ(t[0].phase, TouchPhase::Stationary);
  EXPECT_EQ(t[1].fingerId, 0);
  EXPECT_EQ(t[1].phase, TouchPhase::Began);
}

TEST_F(WebInputTest, MouseMadeUpFromATouchIsIgnoredARealClickIsNot) {
  in_.SetView(Phone());
  in_.TouchStart(1, 100, 100, 0);
  EXPECT_FALSE(in_.MouseDown(100, 100, 5)) << "while a finger is down";
  in_.TouchEnd(1, 100, 100, false, 100);
  EXPECT_FALSE(in_.MouseDown(100, 100, 400)) << "just after the finger lifted";
  in_.MouseUp(100, 100, 410);
  Frame();
  Frame();
  EXPECT_FALSE(mouseHeld_ || mouseDown_ || mouseUp_);

  // A real click, down and up between two frames, well after the touch.
  EXPECT_TRUE(in_.MouseDown(200, 300, 100 + WebInput::kSyntheticMouseMs + 1));
  in_.MouseMove(210, 300, 1200);
  in_.MouseUp(210, 300, 1210);
  Frame();
  EXPECT_TRUE(mouseDown_);
  EXPECT_TRUE(mouseHeld_);
  EXPECT_NEAR(pointer_.position.x, 400, 1e-3) << "pressed where it went down";
  Frame();
  EXPECT_TRUE(mouseUp_);
  EXPECT_FALSE(mouseHeld_);
  EXPECT_NEAR(Input::mousePosition().x, 420, 1e-3);
}

TEST_F(WebInputTest, ReleaseAllCancelsTouchesAndLetsGoOfTheMouse) {
  in_.SetView(Phone());
  in_.TouchStart(1, 100, 100, 0);
  Frame();
  in_.ReleaseAll();
  auto t = Frame();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].phase, TouchPhase::Canceled);
  EXPECT_EQ(in_.activeTouches(), 0);
  in_.TouchEnd(1, 100, 100, false, 10);  // the late real end changes nothing
  EXPECT_TRUE(Frame().empty());

  ASSERT_TRUE(in_.MouseDown(10, 10, 5000));
  Frame();
  in_.ReleaseAll();
  Frame();
  EXPECT_TRUE(mouseUp_);
  EXPECT_FALSE(in_.mouseHeld());
}
