// The two stop triggers of a passenger.
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "game/driving/BreakLight.h"
#include "game/driving/PlayerController.h"
#include "game/economy/CoinSystem.h"
#include "game/flow/GameManger.h"
#include "game/flow/SoundManager.h"
#include "game/orders/DropPassenger.h"
#include "game/orders/OrderMassageHandler.h"
#include "game/orders/PassengerController.h"
#include "game/orders/PickPassenger.h"
#include "game/progression/LevelProgress.h"

using namespace dt;

namespace {
// The search starts at the parent, so a controller on the trigger's own object is not found. A
// null result leaves the trigger inert, because both enter handlers return without a passenger.
PassengerController* ParentPassenger(const Component& trigger) {
  Transform* parent = trigger.transform().parent();
  auto* found = parent ? parent->gameObject().GetComponentInParent<PassengerController>() : nullptr;
  if (!found) Debug::LogError("Stop '" + trigger.gameObject().name + "' is not under a passenger");
  return found;
}
void Vibrate() {
  SoundManager::instance->VibrateController(1);
}
// Keeps the two bools opposite; a vehicle without this animator is left alone.
void SetPickDrop(bool pick) {
  if (BreakLight* model = CurrentVehicleModel(); model && model->pickDropAnimator) {
    model->pickDropAnimator->SetBool("Pick", pick);
    model->pickDropAnimator->SetBool("Drop", !pick);
  }
}
}  // namespace

void PickPassenger::Start() { passengerController = ParentPassenger(*this); }

void PickPassenger::OnTriggerEnter(Collider& other) {
  if (!other.CompareTag("Player")) return;
  Debug::Log("Player Triger");
  PlayerController* player = PlayerController::instance;
  PassengerController* passenger = passengerController;
  if (!player || !passenger) return;
  // Both tests are needed: the vehicle must carry nothing, and this customer must not have been
  // picked up yet. Leaving and entering again during the pick-up starts nothing, as the player is
  // Occupied by then.
  if (player->playerState != Player::None || passenger->passengerState != Passenger::Pick) return;
  Vibrate();
  HoldVehicleMotion();
  SetPickDrop(true);
  passenger->StartCoroutine(passenger->Pick_Controller(wait));
}

void DropPassenger::Start() { passengerController = ParentPassenger(*this); }

void DropPassenger::OnTriggerEnter(Collider& other) {
  if (!other.CompareTag("Player")) return;
  Debug::Log("Player Triger");
  PlayerController* player = PlayerController::instance;
  PassengerController* passenger = passengerController;
  GameManger* gm = GameManger::instance;
  if (!player || !passenger || !gm) return;
  // Occupied only says that some job is aboard; passengerState ties it to this customer, so
  // another passenger's drop-off point does not react.
  if (player->playerState != Player::Occupied || passenger->passengerState != Passenger::Drop) return;
  HoldVehicleMotion();
  passenger->StartCoroutine(passenger->Drop_Controller(wait));

  // Paid here, before the customer gets out.
  CoinSystem* coins = CoinSystem::instance;
  coins->totalEarningLevel += gm->orderAcceptedPrice;
  coins->AddCoin(gm->orderAcceptedPrice, CoinSystem::JobKind(passenger->pickUptype));
  Vibrate();
  LevelProgress* progress = LevelProgress::instance;
  progress->passengerCounter += 1;
  progress->UpdateUI();
  SetPickDrop(true);
  // Both counters are brought up to date before the game controller is asked whether anyone is
  // left. tempPassagerNumber stops at 0.
  gm->totalDropPassenger += 1;
  if (gm->tempPassagerNumber > 0) gm->tempPassagerNumber -= 1;
  if (gm->CheckRemainingPassanger()) {
    passenger->Rate();
    // The win runs alongside the drop-off sequence started above, which is not waited for.
    // Otherwise the board offers new orders instead.
    gm->StartCoroutine(gm->LevelWin(true, 3));
  } else if (OrderMassageHandler* board = OrderMassageHandler::instance) {
    board->StartCoroutine(board->DisplayOrders(3));
  }
}
