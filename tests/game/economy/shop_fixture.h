#pragma once
// One game run in the headless harness with the real scene "Game", for the garage. Saved keys can be
// written before the scene starts, and the game's statics start cleared for every test.
#include <gtest/gtest.h>

#include "../game_scene_fixture.h"

#include <functional>
#include <memory>

#include "engine/core/Log.h"
#include "engine/harness/Harness.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/World.h"
#include "game/economy/BuyButtonAction.h"
#include "game/economy/CarShop.h"
#include "game/economy/CoinSystem.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
#include "game/scene/GameScene.h"

class ShopTest : public GameSceneTest {
 protected:
  // Builds the scene; `before` runs before the first frame, where a test sets saved keys. The garage
  // builds its buttons a second after the scene starts; `buttons` waits for them.
  void Boot(const std::function<void()>& before = {}, bool buttons = true) {
    BootScene([&] {
      PastFirstRunScreens();  // the screens of a first start that are not the garage's
      if (before) before();
    });
    if (buttons) h_->StepSeconds(1.1);
  }
  CarShop& shop() { return *CarShop::instance; }
  BuyButtonAction& button(int i) { return *shop().ButtonOf(i); }

};
