#pragma once
// One game run in the headless harness with the real scene "Game". Saved keys can be written before
// the scene starts (Preset), and the game's statics start cleared for every test, as in a new process.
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
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
#include "game/scene/GameScene.h"

class FlowTest : public GameSceneTest {
 protected:

  // Builds the scene; `before` runs after the build and before the first frame (scene start), where a
  // test sets saved keys or scene values.
  void Boot(const std::function<void()>& before = {}, dt::HarnessOptions options = {}) {
    BootScene(before, 1, std::move(options));
  }



};
