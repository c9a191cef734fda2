#pragma once
// The real scene "Game" in the headless harness, with the hurdles of the level on show at hand.
#include <gtest/gtest.h>

#include "../game_scene_fixture.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/harness/Harness.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/World.h"
#include "game/driving/PlayerController.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
#include "game/scene/GameScene.h"
#include "game/world/Hurdle.h"

class HazardSceneTest : public GameSceneTest {
 protected:

  // A returning player on the first level (a traffic car and two pedestrians), at the home screen.
  void Boot() {
    // The home screen shows the level in the first frame; its hurdles start in the next.
    BootScene([] { dt::PlayerPrefs::SetInt(SavedKeys::FirstTime, 1); }, 2);
  }

  // The first registered hurdle of a kind on the level on show.
  Hurdle* Find(bool train, bool human) {
    for (auto& hurdle : gm().trafficHurdle)
      if (hurdle && hurdle->isTrain == train && hurdle->isHuman == human && hurdle->gameObject().activeInHierarchy())
        return hurdle.Get();
    return nullptr;
  }
  dt::GameObject& Detector() { return *PlayerController::instance->collisionDetector; }

};
