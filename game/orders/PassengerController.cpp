/*
 * Runs one customer's job as two coroutines, a pick-up and a drop-off, paced by real-time waits
 * and a frame-by-frame walk. passengerState orders them: the pick-up goes on only in Pick and
 * moves it to Drop, which the drop-off requires. The shared player object carries playerState,
 * Occupied from the start of the pick-up until Unload clears it, and isPlayerWait, which is
 * Waiting during a stop. Start has to run before either sequence, because it takes the door points
 * used by the walks.
 */
#include "game/orders/PassengerController.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/World.h"
#include "game/driving/BreakLight.h"
#include "game/driving/Car_Random.h"
#include "game/driving/CarWheelRotate.h"
#include "game/driving/MovementContoller.h"
#include "game/driving/PlayerController.h"
#include "game/flow/GameManger.h"
#include "game/orders/BoxCargo.h"
#include "game/orders/FurnitureManager.h"
#include "game/orders/NavmeshPathDraw.h"

using namespace dt;

namespace {
void Show(const Handle<GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
void SetBool(const Handle<Animator>& animator, const char* name, bool value) {
  if (animator) animator->SetBool(name, value);
}
// Null without a vehicle model or a box; Show ignores null, so callers need no check of their own.
GameObject* ScooterBox() {
  BreakLight* model = CurrentVehicleModel();
  return model ? model->scooterBox.Get() : nullptr;
}
bool CurrentVehicleIsCar() { return GameManger::instance->currentVehicle == VehicleTypes::CAR; }
// Runs on the player object, not on the passenger, so the text does not depend on the passenger's
// object staying active. Callers do not wait for it, and without a player the message is dropped.
void Message(const std::string& text, float seconds) {
  if (PlayerController* player = PlayerController::instance)
    player->StartCoroutine(player->DisplayMassage(text, seconds));
}
}  // namespace

// Looked up afresh at each call. The sequences ask again after their waits instead of keeping the
// pointer, since the vehicle model could have been replaced meanwhile.
BreakLight* CurrentVehicleModel() {
  Car_Random* placer = Car_Random::instance;
  GameObject* model = placer ? placer->instantiatedCar.Get() : nullptr;
  return model ? model->GetComponent<BreakLight>() : nullptr;
}

void HoldVehicleMotion() {
  MovementContoller* movement = MovementContoller::instance;
  if (!movement) return;
  movement->_activeStopRoutine = nullptr;
  if (movement->audioSource) movement->audioSource->Stop();
  if (movement->carWheelRotate) movement->carWheelRotate->isRotate = false;
}

// ---------------------------------------------------------------- set-up

void PassengerController::Start() {
  Show(pickPosition, false);
  Show(dropPosition, false);
  CharacterVarientController();
  // Comes after the character is made, so that an animator brought in by the character can be
  // found too. One assigned beforehand is kept.
  if (!animator && passengerModel) animator = passengerModel->GetComponentInChildren<Animator>(true);
  Get_VehiclePoints();
}

// When nothing can be made, characterIndex_ stays -1, which PlaceCustomerAtDropOff takes as no
// character to repeat on the copy.
void PassengerController::CharacterVarientController() {
  GameManger* gm = GameManger::instance;
  if (!gm || gm->passengersCharacters.empty() || !passengerModel) {
    Debug::LogWarning("Passenger '" + gameObject().name + "' has no customer character to show");
    return;
  }
  characterIndex_ = Random::Range(0, int(gm->passengersCharacters.size()));
  // Under the body with the character's own local pose (its pivot stands on the body's origin).
  gameObject().world().Instantiate(gm->passengersCharacters[size_t(characterIndex_)].characterModel,
                                   &passengerModel->transform());
}

void PassengerController::Get_VehiclePoints() {
  PlayerController* player = PlayerController::instance;
  if (!player) {
    Debug::LogError("PlayerController instance is not assigned!");
    return;
  }
  // These are the ends of the two walks at the vehicle. If a door stays null, a ride's boarding
  // walk ends at once in PassengerMove, with a warning.
  PickToCar = pickPoint == CarEnterPosition::Right ? player->rightPoint : player->leftPoint;
  DropToCar = dropPoint == CarEnterPosition::Right ? player->rightPoint : player->leftPoint;
}

void PassengerController::LateUpdate() {
  GameManger* gm = GameManger::instance;
  // Tested every frame, because Start hides the point and play may begin later. The same test
  // brings the point back if other code hides it during Gameplay.
  if (pickPosition && !pickPosition->activeSelf() && gm && gm->gameStatus == GameStaus::Gameplay)
    pickPosition->SetActive(true);
}

// ---------------------------------------------------------------- pick-up

Routine PassengerController::Pick_Controller(float stay) {
  PlayerController* player = PlayerController::instance;
  GameManger* gm = GameManger::instance;
  if (!player || !gm) {
    Debug::LogError("A pick-up needs the player controller and the game controller");
    co_return;
  }
  // Set ahead of the first wait: the pick-up triggers require None, so no other passenger can be
  // picked up until Unload sets it back.
  player->playerState = Player::Occupied;
  Debug::Log("Yes Pick");
  MovementContoller::instance->isCarBrakeSound = false;
  if (passengerState != Passenger::Pick) co_return;

  player->isPlayerWait = Player::Waiting;
  Message(pickMassage, 4);
  // A ride waits for the customer's whole walk to the door. In the other jobs nobody walks here: a
  // copy of the customer is put at the destination, and a fixed half second stands in for the
  // walk.
  if (pickUptype == PickUpTypes::UBER) {
    SetBool(animator, "walk", true);
    SetBool(pickPointAnimator, "isReach", true);
    co_await PassengerMove(PickToCar, PickToStop);
  } else {
    PlaceCustomerAtDropOff(*gm);
    SetBool(pickPointAnimator, "isReach", true);
    co_await WaitForSecondsRealtime(0.5f);
  }
  // With the trigger's default stay of 1, a delivery is taken aboard 0.5 + 1 = 1.5 seconds after
  // the sequence starts; a ride takes the walk's time plus 1 second.
  co_await WaitForSecondsRealtime(stay);
  TakeAboard();
  GuideToDropOff();

  co_await WaitForSecondsRealtime(0.5f);
  // Reverses the Pick and Drop pair that the trigger set on arrival. The extra half second is
  // spent only when the model has this animator.
  if (BreakLight* now = CurrentVehicleModel(); now && now->pickDropAnimator) {
    now->pickDropAnimator->SetBool("Pick", false);
    now->pickDropAnimator->SetBool("Drop", true);
    co_await WaitForSecondsRealtime(0.5f);
  }
  Show(GameManger::instance->gameplayHandPoint, true);
  // Waiting ends only now, after the loading and the animator's pause. playerState stays Occupied
  // for the whole trip.
  PlayerController::instance->isPlayerWait = Player::None;
  isDropPoint = true;
}

// The original body stays at the pick-up point, as TakeAboard hides it only for rides. Without a
// body or a stop there is no copy, and the delivery still goes on.
void PassengerController::PlaceCustomerAtDropOff(const GameManger& gm) {
  if (!passengerModel || !DropToStop) return;
  Transform& stop = DropToStop->transform();
  World& world = gameObject().world();
  dropPassengerModel = world.Instantiate(*passengerModel, stop.position(), stop.rotation());
  // The copy is rebuilt from the body's template, so the character made at start is added again.
  if (dropPassengerModel && characterIndex_ >= 0 && characterIndex_ < int(gm.passengersCharacters.size()))
    world.Instantiate(gm.passengersCharacters[size_t(characterIndex_)].characterModel,
                      &dropPassengerModel->transform());
}

void PassengerController::TakeAboard() {
  // The default for every vehicle but the car. The job branches below run later and have the last
  // word: furniture hides the box, food and cargo show it whatever the vehicle.
  if (!CurrentVehicleIsCar()) Show(ScooterBox(), true);
  SetBool(pickPointAnimator, "isReach", false);
  SetBool(animator, "walk", false);
  if (pickUptype == PickUpTypes::UBER) Show(passengerModel, false);
  Show(dropPosition, true);
  // From here on the drop-off trigger accepts this passenger and the pick-up trigger refuses it.
  passengerState = Passenger::Drop;

  BreakLight* model = CurrentVehicleModel();
  // Loading moves no object: the pieces at the stop are switched off and the vehicle's own are
  // switched on. Unload makes the same kind of swap at the destination.
  if (pickUptype == PickUpTypes::FURNITURE) {
    for (auto& furniture : furnitureManagers)
      if (furniture) furniture->ModelActivator(false);
    if (model && model->furnitureManager) model->furnitureManager->FurnitureActivator(true, 1);
    Show(ScooterBox(), false);
  } else if (pickUptype == PickUpTypes::FOOD || pickUptype == PickUpTypes::CARGO) {
    for (auto& box : boxCargo)
      if (box) box->ModelActivator(false);
    Show(ScooterBox(), true);
  }
}

void PassengerController::GuideToDropOff() {
  PlayerController* player = PlayerController::instance;
  if (player && player->navmeshPathDraw) {
    player->navmeshPathDraw->destination = dropPosition;
    // The drop-off before this ride hid the line: every ride shows it again.
    player->navmeshPathDraw->gameObject().SetActive(true);
  }
  // This prompt is asked for 4 seconds and the customer's line comes after 5, so the two do not
  // overlap.
  Message("Reach Destination", 4);
  StartCoroutine(PassengerMassageController());
}

// ---------------------------------------------------------------- drop-off

Routine PassengerController::Drop_Controller(float stay) {
  Debug::Log("Yes Drop");
  if (passengerState != Passenger::Drop) co_return;
  PlayerController* player = PlayerController::instance;
  player->isPlayerWait = Player::Waiting;
  if (player->navmeshPathDraw) player->navmeshPathDraw->gameObject().SetActive(false);
  // Undoes the hiding done in TakeAboard, so that a ride's customer is seen walking out.
  Show(passengerModel, true);
  MovementContoller::instance->isCarBrakeSound = false;

  if (pickUptype == PickUpTypes::UBER) {
    SetBool(animator, "walk", true);
    SetBool(dropPointAnimator, "isReach", true);
    // The target comes first and the start second, so this is the boarding walk mirrored: from the
    // vehicle's door to the stop.
    co_await PassengerMove(DropToStop, DropToCar);
  } else {
    SetBool(dropPointAnimator, "isReach", true);
    co_await WaitForSecondsRealtime(2);
  }
  co_await WaitForSecondsRealtime(stay);
  Unload();
  AfterDropOff();

  if (BreakLight* now = CurrentVehicleModel(); now && now->pickDropAnimator) {
    // Held as a handle across the wait, so the check after it can tell whether the animator still
    // exists; the vehicle may have changed in those 2 seconds.
    Handle<Animator> pickDrop = now->pickDropAnimator;
    co_await WaitForSecondsRealtime(2);
    if (pickDrop) {
      pickDrop->SetBool("Pick", false);
      pickDrop->SetBool("Drop", true);
    }
  }

  // For the level's last customer the drop-off trigger has already made this call, and rated_
  // turns this one into a no-op.
  Rate();
}

void PassengerController::Unload() {
  SetBool(dropPointAnimator, "isReach", false);
  if (!CurrentVehicleIsCar()) Show(ScooterBox(), false);
  SetBool(animator, "walk", false);
  Show(dropPosition, false);
  PlayerController* player = PlayerController::instance;
  // None lets a pick-up trigger accept the next customer, and it also stops the drop-off triggers,
  // which require Occupied.
  player->playerState = Player::None;
  player->isPlayerWait = Player::None;

  BreakLight* model = CurrentVehicleModel();
  if (pickUptype == PickUpTypes::FURNITURE) {
    if (model && model->furnitureManager) model->furnitureManager->FurnitureActivator(false, 1);
    if (dropFurniturePoint) dropFurniturePoint->FurnitureActivator(true, 1);
  } else if (pickUptype == PickUpTypes::FOOD || pickUptype == PickUpTypes::CARGO) {
    Show(ScooterBox(), false);
    if (dropBoxPoint) {
      dropBoxPoint->gameObject().SetActive(true);
      dropBoxPoint->BoxActivator(true, 0.5f);
    }
  }
}

void PassengerController::AfterDropOff() {
  GameManger* gm = GameManger::instance;
  // True means that no customer is left. The trigger updated its counts before this sequence's
  // waits ended, so the present customer is already included.
  if (gm && gm->CheckRemainingPassanger()) {
    if (gm->touchpad) gm->touchpad->gameObject().SetActive(false);
    if (MovementContoller::instance->audioSource)
      MovementContoller::instance->audioSource->Stop();
  } else if (PlayerController::instance) {
    Message(PlayerController::instance->findPassenger, 4);
  }
}

void PassengerController::Rate() {
  if (rated_) return;
  rated_ = true;
  // The upper bound is left out, as the index draws in this class rely on, so the result is 3, 4
  // or 5 stars.
  int stars = Random::Range(3, 6);
  Debug::Log(Format("Customer rating: {0} stars", stars));
  GameManger::instance->UpdateCustomerRatingUI(stars);
  if (emojiImage && !happyFace.empty()) emojiImage->sprite = happyFace[size_t(Random::Range(0, int(happyFace.size())))];
  Show(emojiCanvas, true);
}

// ---------------------------------------------------------------- walk and lines

Routine PassengerController::PassengerMove(Handle<GameObject> Target, Handle<GameObject> StartPosition) {
  while (true) {
    // Checked on every frame, since the body or the target can disappear in the middle of a walk.
    if (!passengerModel || !Target) {
      Debug::LogWarning("Passenger '" + gameObject().name + "' has nowhere to walk");
      isMove = false;
      co_return;
    }
    Transform& body = passengerModel->transform();
    // isMove also tells whether the body has been placed: only the first pass jumps to
    // StartPosition. Every exit clears it so that the next walk starts from its own point. Two
    // walks of one passenger must not overlap, because they would share this flag.
    if (!isMove) {
      if (StartPosition) body.SetPositionAndRotation(StartPosition->transform().position(), StartPosition->transform().rotation());
      isMove = true;
    }
    // Read again each frame, so a target that moves is followed.
    Vector3 target = Target->transform().position();
    Vector3 to = target - body.position();
    float distance = glm::length(to);
    // Stopping short also keeps the division by distance below away from zero.
    if (distance <= 0.5f) {
      isMove = false;
      co_return;
    }
    body.LookAt(target);
    float step = speed * Time::deltaTime();
    // At speed 5, a frame of 0.02 seconds gives a step of 0.1 units along the line. A long frame
    // of 0.2 seconds gives 1 unit; with 0.8 left the body lands on the target instead of passing
    // it. While game time stands still the step is 0 and the walk simply waits.
    body.SetPosition(step >= distance ? target : body.position() + to / distance * step);
    co_await NextFrame();
  }
}

Routine PassengerController::PassengerMassageController() {
  if (passengerMasseg.empty()) {
    Debug::LogWarning("Passenger messages array is empty!");
    co_return;
  }
  if (!PlayerController::instance) {
    Debug::LogError("PlayerController instance is not assigned!");
    co_return;
  }
  // Copied out before the wait, so nothing points into the list if it changes during those 5
  // seconds.
  std::string line = passengerMasseg[size_t(Random::Range(0, int(passengerMasseg.size())))];
  co_await WaitForSecondsRealtime(5);
  Message(line, 3);
}
