#pragma once
// Holds a button of the win screen back for two seconds of game time after the screen starts. The
// win screen freezes the game (time scale 0), so the wait only runs on once time runs again.
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tasks/Routine.h"

class WinAnimHandler : public dt::Component {
 public:
  dt::Handle<dt::GameObject> onThanksBtn;

  void Start() override { StartCoroutine(HoldBack()); }

 private:
  dt::Routine HoldBack() {
    if (onThanksBtn) onThanksBtn->SetActive(false);
    co_await dt::WaitForSeconds(2);
    if (onThanksBtn) onThanksBtn->SetActive(true);
  }
};
