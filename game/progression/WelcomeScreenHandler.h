#pragma once
// The one-time welcome panel. The game controller enables this component at every home screen;
// being enabled triggers nothing by itself: DisplayWelcomePanel is bound in the scene.
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tasks/Routine.h"
#include "game/flow/SavedKeys.h"
#include "game/progression/TutorialController.h"

class WelcomeScreenHandler : public dt::Component {
 public:
  dt::Handle<dt::GameObject> welcomePanel;

  // Toggles the panel only while it was never shown, and marks it shown (with a flush) either way.
  // One second of game time later the tutorial's objective popup goes.
  void DisplayWelcomePanel() {
    if (dt::PlayerPrefs::GetInt(SavedKeys::WelcomeScreen) != 0) {
      dt::Debug::Log("WelcomeScreen Is Already Displayed!");
    } else {
      if (welcomePanel) welcomePanel->SetActive(!welcomePanel->activeSelf());
      StartCoroutine(OffLater());
    }
    SavePref();
  }
  void SavePref() {
    dt::PlayerPrefs::SetInt(SavedKeys::WelcomeScreen, 1);
    dt::PlayerPrefs::Save();
  }

 private:
  dt::Routine OffLater() {
    co_await dt::WaitForSeconds(1);
    off();
  }
  void off() {
    if (TutorialController* tc = TutorialController::instance; tc && tc->objectiveBox)
      tc->objectiveBox->SetActive(false);
  }
};
