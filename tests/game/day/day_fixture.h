#pragma once
// The real scene "Game" in the headless harness, with saved keys written before the scene starts
// and the game's statics cleared for every test, as in a new process.
#include <gtest/gtest.h>

#include "../game_scene_fixture.h"

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/harness/Harness.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/World.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
#include "game/scene/GameScene.h"

class DayTest : public GameSceneTest {
 protected:
  // `before` runs after the build and before the first frame (scene start).
  void Boot(const std::function<void()>& before = {}) { BootScene(before); }
  // A returning player past the first-run screens on day `day` with `won` levels of it behind them.
  static void DayState(int day, int won) {
    SetPref(SavedKeys::FirstTime, 1);
    PastFirstRunScreens();
    SetPref(SavedKeys::DayCounter, day);
    SetPref(SavedKeys::DayInnerLevel, won);
  }

  static std::string Label(const dt::Handle<dt::Text>& t) { return t ? t->text : "<none>"; }

};
