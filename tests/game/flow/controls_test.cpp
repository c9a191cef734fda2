// Pause, exit, blur, cameras, addresses and Retry.
#include "engine/audio/AudioSource.h"
#include "engine/fx/BlurEffect.h"
#include "engine/platform/Application.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "flow_fixture.h"
#include "game/flow/SoundManager.h"

using namespace dt;

TEST_F(FlowTest, PauseFreezesAndResumeGoesOn) {
  Boot([] { ReturningPlayer(); });
  StartLevel();
  GameObject* pause = &gm().gameplayPanel->transform().Find("PauseButton")->gameObject();
  Press(*pause);
  EXPECT_EQ(gm().gameStatus, GameStaus::Pause);
  EXPECT_TRUE(Shown(gm().levelPausePanel));
  EXPECT_FALSE(Shown(gm().gameplayPanel));
  h().Step();
  EXPECT_EQ(Time::timeScale(), 0.0f);
  float frozen = Time::time();
  h().StepSeconds(1);
  EXPECT_EQ(Time::time(), frozen);

  Press(gm().levelPausePanel->transform().Find("ResumeButton")->gameObject());
  EXPECT_EQ(gm().gameStatus, GameStaus::Gameplay);
  EXPECT_FALSE(Shown(gm().levelPausePanel));
  EXPECT_TRUE(Shown(gm().gameplayPanel));
  h().StepSeconds(0.5);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_GT(Time::time(), frozen);
}

TEST_F(FlowTest, ExitControllerValues) {
  Boot([] { ReturningPlayer(); });
  AudioSource* clicks = SoundManager::instance->generealAudioSource;
  struct Case {
    const char* name;
    int value;
    bool panelAfter, quit;
  } cases[] = {
      {"a value with no meaning only clicks", 2, false, false},
      {"toggle opens the panel", GameManger::kExitToggle, true, false},
      {"toggle again closes it", GameManger::kExitToggle, false, false},
      {"quit asks the app to quit", GameManger::kExitQuit, false, true},
  };
  int vibrations = h().platform().vibrations;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h().StepSeconds(0.5);  // the previous click has ended
    ASSERT_FALSE(clicks->isPlaying());
    gm().ExitContoller(c.value);
    EXPECT_TRUE(clicks->isPlaying());
    EXPECT_EQ(h().platform().vibrations, ++vibrations);
    EXPECT_EQ(Shown(gm().exitPanel), c.panelAfter);
    EXPECT_EQ(Application::quitRequested(), c.quit);
  }
}

TEST_F(FlowTest, MuteAndVibrateButtonsToggleTheirSprites) {
  Boot([] { ReturningPlayer(); });
  SoundManager& sm = *SoundManager::instance;
  ASSERT_EQ(AudioListener::volume(), 1.0f);
  sm.MuteGame();
  EXPECT_EQ(AudioListener::volume(), 0.0f);
  EXPECT_EQ(gm().muteButton->sprite, gm().soundOffSprite);
  sm.MuteGame();
  EXPECT_EQ(AudioListener::volume(), 1.0f);
  EXPECT_EQ(gm().muteButton->sprite, gm().soundOnSprite);

  int vibrations = h().platform().vibrations;
  sm.VibrateController(0);
  EXPECT_EQ(sm.vibrateState, SoundState::VibrateOff);
  EXPECT_EQ(gm().vibrateButton->sprite, gm().vibrateOffSprite);
  sm.VibrateController(1);
  EXPECT_EQ(h().platform().vibrations, vibrations) << "off: no vibration";
  sm.VibrateController(0);
  EXPECT_EQ(sm.vibrateState, SoundState::VibrateOn);
  sm.VibrateController(1);
  EXPECT_EQ(h().platform().vibrations, vibrations + 1);
  sm.vibrateState = SoundState::none;
  sm.VibrateController(0);
  sm.VibrateController(1);
  EXPECT_EQ(sm.vibrateState, SoundState::none);
  EXPECT_EQ(h().platform().vibrations, vibrations + 1);
}

TEST_F(FlowTest, BlurToggles) {
  Boot([] { ReturningPlayer(); });
  struct Case {
    float from, to;
  } cases[] = {{0.3f, 0.5f}, {0.5f, 0.0f}, {0.0f, 0.5f}};
  for (const Case& c : cases) {
    gm().uiBlur->intensity = c.from;
    gm().BlurOnOff();
    EXPECT_EQ(gm().uiBlur->intensity, c.to) << "from " << c.from;
  }
}

TEST_F(FlowTest, CameraControllerCyclesThroughOneShownCamera) {
  Boot([] { ReturningPlayer(); });
  size_t n = gm().multiCamera.size();
  ASSERT_GE(n, 2u);
  for (size_t step = 1; step <= n; ++step) {
    gm().CameraController();
    size_t expected = step % n;
    EXPECT_EQ(gm().cameraIndex, int(expected));
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(gm().multiCamera[i]->activeSelf(), i == expected);
  }
}

TEST_F(FlowTest, PrivacyPolicyAndRateUsOpenTheSettingsAddresses) {
  Boot([] { ReturningPlayer(); });
  gm().PrivacyPolicy();
  gm().RateUs();
  std::vector<std::string> expected{"https://deliverytown.example/privacy",
                                    "https://deliverytown.example/store/delivery-town"};
  EXPECT_EQ(h().platform().openedUrls, expected);
}

TEST_F(FlowTest, RetryReloadsWithOnlyTheStaticsAndTheStoreSurviving) {
  Boot([] { ReturningPlayer(); });
  StartLevel();
  Handle<GameManger> before(&gm());
  gm().orderAcceptedPrice = 77;
  gm().winParticle->SetActive(true);
  SetPref(SavedKeys::Coin, 42);
  GameManger::isDayComplete = true;
  int loads = h().world().sceneLoadCount();

  gm().Retry();
  EXPECT_TRUE(Shown(gm().loadingPanel));
  EXPECT_FALSE(Shown(gm().dayCompletePanel));
  EXPECT_FALSE(Shown(gm().winParticle));
  EXPECT_EQ(h().world().sceneLoadCount(), loads) << "the load happens in the next frame";

  h().Step(2);
  EXPECT_EQ(h().world().sceneLoadCount(), loads + 1);
  EXPECT_FALSE(before) << "the old controller is gone";
  ASSERT_TRUE(GameManger::instance);
  EXPECT_EQ(gm().orderAcceptedPrice, 0);
  EXPECT_EQ(gm().gameStatus, GameStaus::None);
  EXPECT_TRUE(Shown(gm().menuPanel));
  EXPECT_EQ(Pref(SavedKeys::Coin), 42);
  // The surviving day-complete flag shows the rate-us prompt once and is cleared.
  EXPECT_TRUE(Shown(gm().rateUsPanel));
  EXPECT_FALSE(GameManger::isDayComplete);
}

// A pause during the crash's or the win's wait: resuming gives the moment back, and the screen that
// follows the wait comes with its own status.
struct PauseInWaitCase {
  const char* name;
  bool win;
  bool resumeBeforeTheEnd;
};

class PauseInWaitTest : public FlowTest, public ::testing::WithParamInterface<PauseInWaitCase> {};

TEST_P(PauseInWaitTest, ResumeGivesBackTheStatusOfTheWait) {
  const PauseInWaitCase& c = GetParam();
  Boot([] { ReturningPlayer(); });
  StartLevel();
  GameStaus ending = c.win ? GameStaus::Win : GameStaus::Fail;
  if (c.win)
    gm().StartCoroutine(gm().LevelWin(true, 3));
  else
    gm().StartCoroutine(gm().GameOver(true));
  h().StepSeconds(0.5);
  GameObject& pause = gm().gameplayPanel->transform().Find("PauseButton")->gameObject();
  Press(pause);
  h().StepSeconds(c.resumeBeforeTheEnd ? 0.5 : 3);
  if (c.resumeBeforeTheEnd) {
    Press(gm().levelPausePanel->transform().Find("ResumeButton")->gameObject());
    EXPECT_EQ(gm().gameStatus, ending);
    h().StepSeconds(3);
  }
  EXPECT_EQ(gm().gameStatus, ending);
  EXPECT_TRUE(Shown(c.win ? gm().levelWinPanel : gm().levelFailPanel));
  EXPECT_FALSE(Shown(gm().levelPausePanel));
  EXPECT_FALSE(Shown(gm().gameplayPanel));
  EXPECT_EQ(Time::timeScale(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Pause, PauseInWaitTest,
                         ::testing::Values(PauseInWaitCase{"WinResumed", true, true},
                                           PauseInWaitCase{"WinStillPaused", true, false},
                                           PauseInWaitCase{"CrashResumed", false, true},
                                           PauseInWaitCase{"CrashStillPaused", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The player's choices stay through the next scene load and the next start, and the buttons show
// them as they are.
TEST_F(FlowTest, MuteAndVibrationChoicesStayAndShowTruthfully) {
  Boot([] { ReturningPlayer(); });
  SoundManager::instance->MuteGame();
  SoundManager::instance->VibrateController(0);
  gm().Retry();
  h().Step(2);
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    SoundManager& sm = *SoundManager::instance;
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    EXPECT_EQ(gm().muteButton->sprite, gm().soundOffSprite);
    EXPECT_EQ(sm.vibrateState, SoundState::VibrateOff);
    EXPECT_EQ(gm().vibrateButton->sprite, gm().vibrateOffSprite);
    int vibrations = h().platform().vibrations;
    sm.VibrateController(1);
    EXPECT_EQ(h().platform().vibrations, vibrations);
  };
  check("after a scene load");

  // A new start: the engine's volume is back at full, only the saved keys remember.
  BootScene([] { ReturningPlayer(); }, 1, {}, [](Harness&) {
    SetPref(SavedKeys::SoundOn, 0);  // as the store comes back from disk, before the scene exists
    SetPref(SavedKeys::VibrationOn, 0);
    AudioListener::SetVolume(1);
  });
  check("after a restart");
  SoundManager::instance->MuteGame();
  EXPECT_EQ(AudioListener::volume(), 1.0f);
  EXPECT_EQ(gm().muteButton->sprite, gm().soundOnSprite);
  EXPECT_EQ(Pref(SavedKeys::SoundOn), 1);
}
