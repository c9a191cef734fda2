/*
 * Switches the route to its next stretch and restarts the dot count kept in the game controller.
 * The trigger only starts the routine; after its wait the routine changes the objects, then has
 * the dots counted.
 */
#include "game/orders/Path.h"

#include "game/driving/PlayerController.h"
#include "game/flow/GameManger.h"

using namespace dt;

void Path::OnTriggerEnter(Collider& other) {
  if (other.gameObject().CompareTag("Player")) StartCoroutine(DrawNewPath(1));
}

Routine Path::DrawNewPath(float _time) {
  GameManger::instance->CalculatePathDistance(false);
  co_await WaitForSecondsRealtime(_time);
  for (auto& group : pathPoints)
    if (group) group->SetActive(true);
  // Hiding our own object ends this routine at its next wait; there is none after this.
  gameObject().SetActive(false);
  GetDotsCount();
}

void Path::GetDotsCount() {
  GameManger* gm = GameManger::instance;
  if (!gm) return;
  if (PlayerController::instance->playerState != Player::Occupied) {
    gm->CalculatePathDistance(false);
    return;
  }
  // Counts only the direct children: a group with 12 of them gives 12, and an empty list or a null
  // first entry gives 0.
  gm->currentPathTotalDots = !pathPoints.empty() && pathPoints[0] ? pathPoints[0]->transform().childCount() : 0;
  gm->pickDotCounter = 0;
  gm->CalculatePathDistance(true);
}
