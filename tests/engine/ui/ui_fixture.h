#pragma once
// A world with an event system and a portrait screen, plus pointer helpers that run frames.
#include <gtest/gtest.h>

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/Ui.h"

namespace dt::test {

struct UiFixture : ::testing::Test {
  UiFixture() {
    Time::Reset();
    Input::Reset();
    Screen::SetSize(1080, 1920);
  }
  ~UiFixture() override {
    Input::Reset();
    Screen::SetSize(720, 1280);
  }

  World world;
  EventSystem events{world};
  UiBuilder ui{world};

  void Frame() { world.RunFrame(1.0 / 30); }
  void MouseDown(Vector2 p) {
    Input::SetMouse(p, true);
    Frame();
  }
  void MouseUp(Vector2 p) {
    Input::SetMouse(p, false);
    Frame();
  }
  // Press, hold for a few frames, release: the usual way a finger taps.
  void Click(Vector2 at, Vector2 releaseAt) {
    MouseDown(at);
    Frame();
    Frame();
    MouseUp(releaseAt);
  }
  void Click(Vector2 at) { Click(at, at); }
  static Vector2 CenterOf(const Component* c) {
    return c->GetComponent<RectTransform>()->ScreenRect().center();
  }
};
}  // namespace dt::test
