#pragma once
// What every test of the real scene "Game" shares: one harness per run with the game's statics
// cleared (as in a new process), the scene built and started, and the saved keys of a player who is
// past the first-run screens, so that a test meets only the screens it is about. Each area's fixture
// derives from it and adds its own helpers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/harness/Harness.h"
#include "engine/platform/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "game/ads/AdsHandler.h"
#include "game/ads/ApplovinMaxConfigs.h"
#include "game/ads/HouseAdNetwork.h"
#include "game/driving/MovementContoller.h"
#include "game/driving/PlayerController.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
#include "game/flow/SoundManager.h"
#include "game/orders/OrderMassageHandler.h"
#include "game/scene/GameScene.h"

// Keeps every voice the audio model starts, so a test can ask which clips were played.
class HeardSounds final : public dt::AudioBackend {
 public:
  const char* name() const override { return "heard"; }
  bool StartVoice(dt::VoiceId, const dt::VoiceStart& start) override {
    started.push_back(start.clip);
    return true;
  }
  void SetVoiceVolume(dt::VoiceId, float) override {}
  void SetVoicePitch(dt::VoiceId, float) override {}
  void StopVoice(dt::VoiceId) override {}
  void SetListenerVolume(float) override {}

  int Count(const dt::AudioClipRef& clip) const {
    int n = 0;
    for (const auto& c : started) n += c == clip;
    return n;
  }
  std::vector<dt::AudioClipRef> started;
};

class GameSceneTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetStatics(); }
  void TearDown() override {
    h_.reset();
    ResetStatics();
  }
  static void ResetStatics() {
    GameManger::isDayComplete = false;
    GameManger::isNewPurchase = false;
    dt::Debug::SetLogEnabled(true);
  }

  // A new run: the previous harness goes first (the engine's clock and current world are global).
  // `setup` runs on the new harness before the scene is built (a sound backend), `before` after the
  // build and before the first frame (saved keys, scene values); then `frames` frames run.
  void BootScene(const std::function<void()>& before = {}, int frames = 1, dt::HarnessOptions options = {},
                 const std::function<void(dt::Harness&)>& setup = {}) {
    h_.reset();
    ResetStatics();
    h_ = std::make_unique<dt::Harness>(std::move(options));
    if (setup) setup(*h_);
    h_->RegisterScene("Game", BuildGameScene);
    h_->LoadScene("Game");
    if (before) before();
    h_->Step(frames);
  }

  // BootScene with every voice the game starts kept in heard().
  void BootHearingSounds(const std::function<void()>& before = {}, int frames = 1, dt::HarnessOptions options = {}) {
    BootScene(before, frames, std::move(options), [this](dt::Harness& h) {
      auto heard = std::make_unique<HeardSounds>();
      heard_ = heard.get();
      h.engine().audio().SetBackend(std::move(heard));
    });
  }

  // From the home screen to driving: Play, then the whole level-start animation and a tenth of a
  // second of the level.
  void StartLevel() {
    gm().Play();
    h().StepSeconds(1.1);
    ASSERT_EQ(gm().gameStatus, GameStaus::Gameplay);
  }
  // Play, then frames only until the level is under way: the test meets its first frame of driving.
  void PlayUntilGameplay() {
    gm().Play();
    ASSERT_TRUE(h().StepUntil([] { return gm().gameStatus == GameStaus::Gameplay; }, 2.0));
  }

  // The order cards play their reveal one after another; after this every card's controls can be tapped.
  void Reveal() { h().StepSeconds(0.4 * double(board().instantiatedOrder.size()) + 0.2); }

  // What a tap on the button runs. Screens of other features (a first-run prompt, the daily reward,
  // the tutorial's dimmer) may lie over a control in a fresh scene; whether a player reaches it is
  // the autoplay's question.
  static void Press(const dt::GameObject* go) {
    auto* button = go ? go->GetComponent<dt::Button>() : nullptr;
    ASSERT_TRUE(button) << (go ? go->name : std::string("nothing")) << " is not a button";
    button->onClick.Invoke();
  }
  static void Press(const dt::GameObject& go) { Press(&go); }
  // Until the ad service is up and its first ads have loaded.
  void WaitForAds() {
    ASSERT_TRUE(h().StepUntil([] { return ApplovinMaxConfigs::SdkInitialized && AdsHandler::isRewardedReady; }, 10));
    h().StepSeconds(house_ads::AdNetwork::instance->loadSeconds);
  }

  // A returning player: first-run initialisation done in an earlier run, the privacy popup answered.
  static void ReturningPlayer() {
    SetPref(SavedKeys::FirstTime, 1);
    AcceptPrivacy();
  }
  // A returning player at level progress `levelProgress`, past the first level's guidance. The
  // privacy popup is left to the caller.
  static void ReturningPlayerAtLevel(int levelProgress = 4) {
    SetPref(SavedKeys::FirstTime, 1);
    SetPref(SavedKeys::LevelProgress, levelProgress);
    SetPref(SavedKeys::GuidStatusLevel, 1);
  }
  // The privacy popup of the first start has been answered: it does not cover the screen.
  static void AcceptPrivacy() { dt::PlayerPrefs::SetString(SavedKeys::PolicyPopupApear, "true"); }
  // Every first-run screen is behind the player: the privacy popup, the name and welcome panels, and
  // today's daily reward (taken), so none of them opens over the home screen.
  static void PastFirstRunScreens() {
    AcceptPrivacy();
    dt::PlayerPrefs::SetString(SavedKeys::UserName, "Sam");
    dt::PlayerPrefs::SetInt(SavedKeys::WelcomeScreen, 1);
    dt::PlayerPrefs::SetString(SavedKeys::LastClaimedDate, dt::LocalDate::Today());
    dt::PlayerPrefs::SetInt(SavedKeys::HasClaimedTodayButton1, 1);
  }

  dt::Harness& h() { return *h_; }
  HeardSounds& heard() { return *heard_; }
  static GameManger& gm() { return *GameManger::instance; }
  static MovementContoller& movement() { return *MovementContoller::instance; }
  static PlayerController& player() { return *PlayerController::instance; }
  static SoundManager& sound() { return *SoundManager::instance; }
  static OrderMassageHandler& board() { return *OrderMassageHandler::instance; }

  // Shown on screen: the object and all its parents are on.
  static bool Shown(const dt::Handle<dt::GameObject>& go) { return go && go->activeInHierarchy(); }
  static bool Shown(const dt::GameObject* go) { return go && go->activeInHierarchy(); }
  // On by its own switch, whatever its parents (a closed screen's widgets, a card waiting for its reveal).
  static bool On(const dt::Handle<dt::GameObject>& go) { return go && go->activeSelf(); }
  static bool On(const dt::GameObject* go) { return go && go->activeSelf(); }
  static int Pref(std::string_view key, int fallback = 0) { return dt::PlayerPrefs::GetInt(key, fallback); }
  static void SetPref(std::string_view key, int value) { dt::PlayerPrefs::SetInt(key, value); }
  static int Coins() { return Pref(SavedKeys::Coin); }

  std::unique_ptr<dt::Harness> h_;
  HeardSounds* heard_ = nullptr;  // set by BootHearingSounds
};
