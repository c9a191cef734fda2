#include "game/orders/OrderMassageHandler.h"

#include "game/flow/GameManger.h"

void OrderMassageHandler::Awake() {
  if (!instance) instance = this;
}

void OrderMassageHandler::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void OrderMassageHandler::Init() {
  GameManger* gm = GameManger::instance;
  if (gm && gm->levelState == LevelState::Fuelling) return;
  if (om_Parent) om_Parent->SetActive(true);
  if (gm && gm->fullPlayButton) gm->fullPlayButton->SetActive(false);
}

void OrderMassageHandler::RefreshButton() {}
