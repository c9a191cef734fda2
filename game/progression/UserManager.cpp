/*
 * Asks for the player's name when none is stored and copies the stored one to the labels.
 * PlayerPrefs carries the name between the methods: RegisterName writes it, UpdateUI reads it
 * back, and UserLoad goes by whether the key exists. Panel, field and labels are reached through
 * GameManger's instance, without which nothing is shown.
 */
#include "game/progression/UserManager.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"

using namespace dt;

void UserManager::UserLoad() {
  if (PlayerPrefs::HasKey(SavedKeys::UserName)) {
    UpdateUI();
  } else if (GameManger* gm = GameManger::instance; gm && gm->userPanel) {
    gm->popups.Open(gm->userPanel);
  }
}

void UserManager::UpdateUI() {
  std::string name = PlayerPrefs::GetString(SavedKeys::UserName);
  GameManger* gm = GameManger::instance;
  if (!gm) return;
  std::string shown = RichText::Escape(name);
  for (auto& label : gm->userNameDisplay)
    if (label) label->text = shown;
  Debug::Log("Registered User Name is: " + utf8::ForLog(name));
  if (gm->userPanel) gm->userPanel->SetActive(false);
}

void UserManager::RegisterName() {
  GameManger* gm = GameManger::instance;
  if (!gm || !gm->userNameFeild) {
    Debug::LogError("UserManager: no name field to read");
    return;
  }
  const std::string typed = gm->userNameFeild->text;
  if (typed.empty()) {
    Debug::Log("Please Enter Your Name");
    if (gm->validationText) gm->validationText->text = "Please Enter Your Name";
    StartCoroutine(Deactivate());
    return;
  }
  if (gm->validationText) gm->validationText->text = "User Registered!";
  StartCoroutine(Deactivate());
  // The name must be stored before UpdateUI, which takes it from the store and not from the field.
  PlayerPrefs::SetString(SavedKeys::UserName, typed);
  UpdateUI();
}

Routine UserManager::Deactivate() {
  GameManger* gm = GameManger::instance;
  if (!gm || !gm->validationText) co_return;
  Handle<Text> label = gm->validationText;
  label->gameObject().SetActive(true);
  co_await WaitForSecondsRealtime(2);
  // The label is tested again because it may have been destroyed during the two seconds.
  if (label) label->gameObject().SetActive(false);
}
