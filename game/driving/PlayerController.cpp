/*
 * Shows the vehicle's text messages, turns its small canvases to the camera and fits the collision
 * box to the vehicle type. Both message paths pick their target by isCarObjectiveDisplay: the
 * bubble on the vehicle or the HUD prompt held by GameManger. The timed path is a routine and
 * shares these targets with the immediate one, so either can overwrite or hide what the other put
 * up.
 */
#include "game/driving/PlayerController.h"

#include "engine/physics/Collider.h"
#include "game/flow/GameManger.h"

using namespace dt;

namespace {
void Show(GameObject* go, bool on) {
  if (go) go->SetActive(on);
}
}  // namespace

void PlayerController::Awake() { instance.Claim(this); }

void PlayerController::Start() { StartCoroutine(DisplayMassage(findPassenger, 5)); }

void PlayerController::Update() {
  GameManger* gm = GameManger::instance;
  // With no manager or an index outside the camera list, the canvases keep the direction they had.
  if (!gm || gm->cameraIndex < 0 || gm->cameraIndex >= int(gm->multiCamera.size())) return;
  GameObject* camera = gm->multiCamera[size_t(gm->cameraIndex)];
  if (!camera) return;
  Vector3 eye = camera->transform().position();
  GameObject* canvases[] = {massegeCanvas ? &massegeCanvas->gameObject() : nullptr,
                            bikeRepaingCanvas, carRepaingCanvas, truckRepaingCanvas,
                            bikeFuelCanvas,    carFuelCanvas,    truckFuelCanvas};
  for (GameObject* canvas : canvases)
    if (canvas) canvas->transform().LookAt(eye);
}

// The text is taken by value because the routine outlives the call that started it.
Routine PlayerController::DisplayMassage(std::string massege, float massageDisapearedTime) {
  GameManger* gm = GameManger::instance;
  if (isCarObjectiveDisplay) {
    if (massageDisplayText) massageDisplayText->text = massege;
    if (massegeCanvas) Show(&massegeCanvas->gameObject(), true);
  } else if (gm) {
    if (gm->promptText) gm->promptText->text = massege;
    Show(gm->promptParent, true);
  }
  co_await WaitForSecondsRealtime(massageDisapearedTime);
  // Fetched again, since the manager may have gone during the wait.
  gm = GameManger::instance;
  if (gm && !gm->CheckRemainingPassanger()) {
    if (massageDisplayText) massageDisplayText->text = findPassenger;
    if (gm->promptText) gm->promptText->text = findPassenger;
  }
  // Both targets are hidden, because isCarObjectiveDisplay may have changed during the wait.
  if (massegeCanvas) Show(&massegeCanvas->gameObject(), false);
  if (gm) Show(gm->promptParent, false);
}

void PlayerController::ShowMessage(const std::string& massege, bool flag) {
  if (isCarObjectiveDisplay) {
    if (massageDisplayText) massageDisplayText->text = massege;
    if (massegeCanvas) Show(&massegeCanvas->gameObject(), flag);
  } else if (GameManger* gm = GameManger::instance) {
    if (gm->promptText) gm->promptText->text = massege;
    Show(gm->promptParent, flag);
  }
}

void PlayerController::CollitionSizeController() {
  GameManger* gm = GameManger::instance;
  if (!gm || !collisionDetector) return;
  auto* box = collisionDetector->GetComponent<BoxCollider>();
  if (!box) return;
  // Any other type leaves the box at its present size.
  switch (gm->currentVehicle) {
    case VehicleTypes::SCOOTER: box->size = bikieColliderSize; break;
    case VehicleTypes::CAR: box->size = carColliderSize; break;
    case VehicleTypes::TRUCK: box->size = truckColliderSize; break;
    default: break;
  }
}
