#pragma once
// The real scene "Game" in the headless harness, for the vehicle's health, its repair and the revive.
// Saved keys can be written before the scene starts, and the game's statics start cleared, as in a
// new process.
#include <gtest/gtest.h>

#include "../game_scene_fixture.h"

#include <functional>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/harness/Harness.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "game/ads/AdsHandler.h"
#include "game/ads/ApplovinMaxConfigs.h"
#include "game/ads/HouseAdNetwork.h"
#include "game/flow/GameManger.h"
#include "game/flow/HealthPoint.h"
#include "game/flow/SavedKeys.h"
#include "game/scene/GameScene.h"

class HealthTest : public GameSceneTest {
 protected:

  // A returning player; `before` runs after the build and before the scene starts.
  void Boot(const std::function<void()>& before = {}) {
    BootScene([&] {
      ReturningPlayer();  // the ads may start
      if (before) before();
    });
  }
  // A crash, up to the revive offer (the three seconds of the wreck are over).
  void CrashToOffer() {
    gm().StartCoroutine(gm().GameOver(true));
    h().StepSeconds(3.05);
    ASSERT_TRUE(Shown(gm().rivivePanel));
  }

  int FilledIcons() {
    int n = 0;
    for (auto& p : gm().healthPointList)
      if (p && p->hpFill && p->hpFill->activeSelf()) ++n;
    return n;
  }

};
