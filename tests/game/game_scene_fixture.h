#pragma once
// What every test of the real scene "Game" shares: one harness per run with the game's statics
// cleared (as in a new process), the scene built and started, and the saved keys of a player who is
// past the first-run screens, so that a test meets only the screens it is about. Each area's fixture
// derives from it and adds its own helpers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Log.h"
#include "engine/harness/Harness.h"
#include "engine/platform/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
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

  std::unique_ptr<dt::Harness> h_;
};
