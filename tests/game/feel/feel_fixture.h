#pragma once
// The real scene "Game" in the headless harness for the effect tests: a returning player, every
// sound the game starts kept so that a test can ask for it, and a few ways into the shown level.
#include <gtest/gtest.h>

#include <stdexcept>

#include "../game_scene_fixture.h"

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/harness/Harness.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/World.h"
#include "game/driving/MovementContoller.h"
#include "game/driving/PlayerController.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
#include "game/flow/SoundManager.h"
#include "game/scene/GameScene.h"

class FeelTest : public GameSceneTest {
 protected:

  // `before` runs after the build and before scene start (saved keys).
  void Boot(const std::function<void()>& before = {}) {
    BootHearingSounds([&] {
      SetPref(SavedKeys::FirstTime, 1);
      if (before) before();
    });
  }

  // The components of a type in the level that is shown now.
  template <class T>
  std::vector<T*> InShownLevel() {
    for (const auto& level : gm().levels)
      if (level && level->activeInHierarchy()) return level->template GetComponentsInChildren<T>(true);
    for (const auto& level : gm().fuelLevels)
      if (level && level->activeInHierarchy()) return level->template GetComponentsInChildren<T>(true);
    return {};
  }
  // The first T of the shown level. None is a failure of the test, not a crash of the whole suite:
  // gtest reports the exception as this test's failure and goes on with the next one.
  template <class T>
  T& FirstInShownLevel(const char* why) {
    auto found = InShownLevel<T>();
    if (found.empty()) throw std::runtime_error(why);
    return *found.front();
  }
  dt::Collider& PlayerCollider() { return *player().collisionDetector->GetComponent<dt::Collider>(); }

};
