/*
 * Reacts to the player's collider entering a zone by starting the drift effect on the movement
 * controller and, after a long enough hold, a body pose with a skid sound. The pose is an animator
 * bool looked up from the zone's direction and the vehicle type; a routine on the zone itself
 * clears it later.
 */
#include "game/driving/Skid_Draw.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "game/driving/MovementContoller.h"
#include "game/driving/PlayerController.h"
#include "game/flow/GameManger.h"
#include "game/flow/SoundManager.h"

using namespace dt;

namespace {
const char* DriftName(Drift d) {
  switch (d) {
    case Drift::None: return "None";
    case Drift::Left: return "Left";
    case Drift::Right: return "Right";
  }
  return "None";
}
// Left then right for each vehicle type; PoseName picks by index, so the order matters.
constexpr std::string_view kPoses[] = {"Scooter_LD", "Scooter_RD", "Car_LD", "Car_RD", "Truck_LD", "Truck_RD"};
}  // namespace

// An empty result tells DriftController to skip both pose and sound.
std::string_view Skid_Draw::PoseName(Drift drift, VehicleTypes type) {
  if (drift != Drift::Left && drift != Drift::Right) return {};
  const bool left = drift == Drift::Left;
  switch (type) {
    case VehicleTypes::SCOOTER: return left ? kPoses[0] : kPoses[1];
    case VehicleTypes::TRUCK: return left ? kPoses[4] : kPoses[5];
    default: return left ? kPoses[2] : kPoses[3];
  }
}

void Skid_Draw::Start() {
  carAnimator = PlayerController::instance->carAnimator;
}

void Skid_Draw::OnTriggerEnter(Collider& other) {
  if (other.gameObject().CompareTag("Player")) DriftController();
}

void Skid_Draw::DriftController() {
  Debug::Log(Format("Drift: {0}", DriftName(driftType)));
  MovementContoller* movement = MovementContoller::instance;
  if (!movement) {
    Debug::LogWarning("A drift zone was entered without a movement controller");
    return;
  }
  // The handle lives on the movement controller, so all zones share one running effect.
  if (!movement->_activeDriftRoutine.IsRunning())
    movement->_activeDriftRoutine = movement->StartCoroutine(movement->OnDrift());
  // Below 0.3 s of holding, the routine above has been started but the body stays level.
  if (movement->touchTime < 0.3f) return;
  const VehicleTypes type = GameManger::instance->currentVehicle;
  const std::string_view pose = PoseName(driftType, type);
  if (pose.empty()) return;
  if (carAnimator) carAnimator->SetBool(pose, true);
  PlayerController* player = PlayerController::instance;
  // A source that is already playing is left alone, so skids do not pile up.
  if (player && player->audioSource && !player->audioSource->isPlaying())
    player->audioSource->PlayOneShot(SoundManager::instance->carSkid);
  StartCoroutine(DriftPose());
}

Routine Skid_Draw::DriftPose() {
  co_await WaitForSecondsRealtime(1);
  // All six are cleared, so the vehicle type may change during the wait.
  if (carAnimator)
    for (std::string_view pose : kPoses) carAnimator->SetBool(pose, false);
  if (PlayerController::instance->audioSource)
    PlayerController::instance->audioSource->Stop();
}
