#pragma once
// The player's name: asked for on first use, then shown in every name label. One per scene,
// reached through `instance`; it must sit on an object that stays active, since the result label's
// timed hide runs on it. The name is stored as typed and escaped only where a label shows it.
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/core/Object.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneInstance.h"
#include "engine/tasks/Routine.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"

class UserManager : public dt::Component {
 public:
  static inline dt::SceneInstance<UserManager> instance;

  void Awake() override { instance.Claim(this); }
  void Start() override { UserLoad(); }

  // A returning player sees the name; a new one gets the name panel.
  void UserLoad() {
    if (dt::PlayerPrefs::HasKey(SavedKeys::UserName)) {
      UpdateUI();
    } else if (GameManger* gm = GameManger::instance; gm && gm->userPanel) {
      gm->popups.Open(gm->userPanel);
    }
  }

  // Every name label shows the stored name (escaped, so markup in a name shows as typed); the name
  // panel closes.
  void UpdateUI() {
    std::string name = dt::PlayerPrefs::GetString(SavedKeys::UserName);
    GameManger* gm = GameManger::instance;
    if (!gm) return;
    std::string shown = dt::RichText::Escape(name);
    for (auto& label : gm->userNameDisplay)
      if (label) label->text = shown;
    dt::Debug::Log("Registered User Name is: " + dt::utf8::ForLog(name));
    if (gm->userPanel) gm->userPanel->SetActive(false);
  }

  // The panel's confirm control. Only an empty field is refused; anything else is kept as typed.
  void RegisterName() {
    GameManger* gm = GameManger::instance;
    if (!gm || !gm->userNameFeild) {
      dt::Debug::LogError("UserManager: no name field to read");
      return;
    }
    const std::string typed = gm->userNameFeild->text;
    if (typed.empty()) {
      dt::Debug::Log("Please Enter Your Name");
      if (gm->validationText) gm->validationText->text = "Please Enter Your Name";
      StartCoroutine(Deactivate());
      return;
    }
    if (gm->validationText) gm->validationText->text = "User Registered!";
    StartCoroutine(Deactivate());
    dt::PlayerPrefs::SetString(SavedKeys::UserName, typed);
    UpdateUI();
  }

 private:
  // The result label for two seconds of real time.
  dt::Routine Deactivate() {
    GameManger* gm = GameManger::instance;
    if (!gm || !gm->validationText) co_return;
    dt::Handle<dt::Text> label = gm->validationText;
    label->gameObject().SetActive(true);
    co_await dt::WaitForSecondsRealtime(2);
    if (label) label->gameObject().SetActive(false);
  }
};
