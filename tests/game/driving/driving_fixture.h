#pragma once
// A game run in the headless harness with the real scene "Game", for the driving tests: boots a
// returning player, starts a level, holds the touch pad, and hears every sound the game starts.
#include <gtest/gtest.h>

#include "../game_scene_fixture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/harness/Harness.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/World.h"
#include "engine/spline/SplineAnimate.h"
#include "game/driving/Car_Random.h"
#include "game/driving/MovementContoller.h"
#include "game/driving/PlayerController.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
#include "game/flow/SoundManager.h"
#include "game/scene/GameScene.h"

class DrivingTest : public GameSceneTest {
 protected:

  // Builds the scene for a returning player; `before` runs after the build, before scene start.
  void Boot(const std::function<void()>& before = {}, dt::HarnessOptions options = {}) {
    BootHearingSounds(
        [&] {
          ReturningPlayer();  // no privacy popup over the pad
          if (before) before();
        },
        1, std::move(options));
  }

  dt::SplineAnimate& animator() { return *movement().spline; }
  dt::GameObject& model() { return *Car_Random::instance->instantiatedCar; }
  dt::Vector2 Pad() { return dt::Harness::CenterOf(gm().touchpad->gameObject()); }
  // Where no widget is: above the HUD's middle.
  dt::Vector2 Elsewhere() { return dt::Vector2(float(dt::Screen::width()) * 0.5f, float(dt::Screen::height()) * 0.55f); }
  bool Moving() { return movement().componentToToggle->enabled(); }

  // Holds the pad with the mouse for whole frames, then lets go (the release frame is run too).
  void HoldFrames(int frames) {
    h().PressAt(Pad());
    h().Step(frames);
    h().Release();
    h().Step();
  }
};
