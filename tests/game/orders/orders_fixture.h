#pragma once
// The real scene "Game" in the headless harness, opened on the home screen with the order board.
// Saved keys are written before the scene starts (Boot's `before`); the game's statics start
// cleared for every test, as in a new process.
#include <gtest/gtest.h>

#include "../game_scene_fixture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/harness/Harness.h"
#include "engine/platform/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
#include "game/orders/OrderButton.h"
#include "game/orders/OrderMassageHandler.h"
#include "game/scene/GameScene.h"

// Which one of a load's models is on: its index, -1 for none, -2 for more than one.
inline int ShownModel(const std::vector<dt::Handle<dt::GameObject>>& models) {
  int shown = -1, count = 0;
  for (size_t i = 0; i < models.size(); ++i)
    if (models[i]->activeSelf()) shown = int(i), ++count;
  return count == 1 ? shown : count == 0 ? -1 : -2;
}

class OrdersTest : public GameSceneTest {
 protected:

  // Builds the scene; `before` runs after the build and before the first frame (scene start).
  void Boot(const std::function<void()>& before = {}, uint64_t seed = 1) {
    dt::HarnessOptions options;
    options.seed = seed;
    BootScene(
        [&] {
          dt::PlayerPrefs::SetInt(SavedKeys::FirstTime, 1);
          PastFirstRunScreens();  // nothing over the board
          if (before) before();
        },
        2, std::move(options));  // scene start, then the board the home screen asked for
  }
  // A returning player at level progress `level` driving catalogue vehicle `car`.
  void BootAt(int level, int car = 0, const std::function<void()>& more = {}, uint64_t seed = 1) {
    Boot(
        [&] {
          SetPref(SavedKeys::LevelProgress, level);
          SetPref(SavedKeys::PlayerCar, car);
          // Past the first level the player has been through both guided steps: no fade or hand.
          if (level > 1) {
            SetPref(SavedKeys::GuidStatusLevel, 1);
            SetPref(SavedKeys::GuidStatusShop, 1);
          }
          if (more) more();
        },
        seed);
  }


  static std::vector<OrderButton*> Cards() {
    std::vector<OrderButton*> out;
    for (auto& go : board().instantiatedOrder) out.push_back(go ? go->GetComponent<OrderButton>() : nullptr);
    return out;
  }
  static bool Usable(const dt::Handle<dt::GameObject>& control) {
    auto* button = control ? control->GetComponent<dt::Button>() : nullptr;
    return button && button->interactable;
  }

};
