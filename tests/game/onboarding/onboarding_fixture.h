#pragma once
// The real scene "Game" in the headless harness for the first-time player's screens. Saved keys are
// written before the scene starts (Boot's `before`); the game's statics start cleared, as in a new
// process.
#include <gtest/gtest.h>

#include "../game_scene_fixture.h"

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/harness/Harness.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
#include "game/orders/OrderButton.h"
#include "game/orders/OrderMassageHandler.h"
#include "game/progression/TutorialController.h"
#include "game/scene/GameScene.h"

class OnboardingTest : public GameSceneTest {
 protected:

  void Boot(const std::function<void()>& before = {}) {
    BootScene(
        [&] {
          AcceptPrivacy();  // the ads' own first-run screen, answered here
          if (before) before();
        },
        2);  // scene start, then the steps the tutorial waits a frame for
  }
  // A player who has been here before and gave a name, still before the first win.
  static void NamedReturningPlayer() {
    dt::PlayerPrefs::SetInt(SavedKeys::FirstTime, 1);
    dt::PlayerPrefs::SetString(SavedKeys::UserName, "Sam");
  }

  static TutorialController& tutorial() { return *TutorialController::instance; }
  static OrderButton* Card(size_t i) {
    auto& cards = board().instantiatedOrder;
    return i < cards.size() && cards[i] ? cards[i]->GetComponent<OrderButton>() : nullptr;
  }
  // What a press at the widget's centre would hit first.
  static dt::GameObject* TopmostAt(const dt::GameObject& widget) {
    auto hits = dt::EventSystem::Current()->RaycastAll(dt::Harness::CenterOf(widget));
    return hits.empty() ? nullptr : hits.front().gameObject;
  }
  // Keys typed into the focused field, one frame.
  void Type(const std::string& text) {
    dt::Input::AddTyped(text);
    h().Step();
  }

};
