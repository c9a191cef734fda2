/*
 * Drives and stops the player's vehicle by switching one component, by default the SplineAnimate,
 * on and off. Each frame LateUpdate tests the touch pad and calls MovementController, which sets
 * the brake lights and engine volume and then either enables the component or starts StopCar,
 * which disables it after a short coast. touchTime, the real-time length of the current press,
 * links the parts: StopCar and OnDrift read it to leave out their effects after short taps.
 * SetCarAttributes, SpeedController and IncreaseSpeedManuly change the animator's MaxSpeed
 * instead.
 */
#include "game/driving/MovementContoller.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "game/driving/Car_Random.h"
#include "game/driving/CarWheelRotate.h"
#include "game/driving/PlayerController.h"
#include "game/economy/CarShop.h"
#include "game/flow/SavedKeys.h"
#include "game/flow/SoundManager.h"
#include "game/progression/TutorialController.h"

using namespace dt;

namespace {
bool Scooter() { return GameManger::instance->currentVehicle == VehicleTypes::SCOOTER; }

void SetEmitting(const std::vector<Handle<TrailRenderer>>& trails, bool on) {
  for (const auto& t : trails)
    if (t) t->emitting = on;
}
}  // namespace

void MovementContoller::Awake() { instance.Claim(this); }

void MovementContoller::Start() {
  if (!componentToToggle) componentToToggle = Handle<Component>(GetComponent<SplineAnimate>());
  spline = GetComponent<SplineAnimate>();
  GameManger* gm = GameManger::instance;
  if (gm && spline) gm->UpdateCarSpeedUI(spline->MaxSpeed);
  if (gm) vehicleData = gm->vehicleData;
}

// Start fills spline, but another component may call in before that, so until then the animator is
// looked up on the spot.
SplineAnimate* MovementContoller::Animator() { return spline ? spline.Get() : GetComponent<SplineAnimate>(); }

void MovementContoller::LateUpdate() {
  GameManger* gm = GameManger::instance;
  if (!touchpad && gm) touchpad = gm->touchpad;
  if (!carWheelRotate && Car_Random::instance->instantiatedCar)
    carWheelRotate = Car_Random::instance->instantiatedCar->GetComponent<CarWheelRotate>();

  PlayerController* player = PlayerController::instance;
  // A waiting vehicle leaves before the touch test, so touchTime, the wheel flag and the body tilt
  // keep their last values.
  if (!player || player->isPlayerWait == Player::Waiting) {
    MovementController(false);
    return;
  }
  if (IsTouchingTouchpad()) {
    MovementController(true);
    if (gm && gm->gameplayHandPoint) gm->gameplayHandPoint->SetActive(false);
    if (carWheelRotate) carWheelRotate->isRotate = true;
    CarBodyEffect(true);
    touchTime += Time::unscaledDeltaTime();
  } else {
    // The stop routine started here still reads the length of the press that just ended.
    MovementController(false);
    if (carWheelRotate) carWheelRotate->isRotate = false;
    CarBodyEffect(false);
    touchTime = 0;
  }
}

bool MovementContoller::IsTouchingTouchpad() const {
  if (!touchpad) return false;
  Vector2 point;
  if (Input::GetMouseButton(0))
    point = Input::mousePosition();
  else if (Input::touchCount() > 0)
    point = Input::GetTouch(0).position;
  else
    return false;
  EventSystem* events = EventSystem::Current();
  if (!events) return false;
  const GameObject* pad = &touchpad->gameObject();
  // Hits are taken in the order RaycastAll gives them. A Button met before the pad blocks the
  // press, while other objects are passed over: label then pad counts as a touch, button then pad
  // does not.
  for (const RaycastResult& hit : events->RaycastAll(point)) {
    if (hit.gameObject == pad) return true;
    if (hit.gameObject && hit.gameObject->GetComponent<Button>()) return false;
  }
  return false;
}

void MovementContoller::EaseVolume(float target) {
  if (!audioSource) return;
  // Moves a share of the remaining distance each frame. At 0.02 s the share is 0.04, so a volume
  // of 0.2 heading for 0.6 becomes 0.216. The clamp keeps a frame longer than half a second from
  // overshooting the target.
  float t = std::clamp(2.0f * Time::unscaledDeltaTime(), 0.0f, 1.0f);
  audioSource->volume = audioSource->volume + (target - audioSource->volume) * t;
}

void MovementContoller::MovementController(bool flag) {
  if (flag && PlayerPrefs::GetInt(SavedKeys::GuidStatusLevel) == 0 && TutorialController::instance &&
      TutorialController::instance->objectiveBox)
    TutorialController::instance->objectiveBox->SetActive(false);
  if (!componentToToggle) return;
  // Lights and volume are handled ahead of the waiting test below, so a waiting vehicle also shows
  // its brake lights and grows quieter.
  LightController(flag);
  if (flag) {
    if (audioSource && !audioSource->isPlaying() && audioSource->clip) audioSource->Play();
    EaseVolume(0.6f);
    // StopCar does not clear this handle itself, so one release starts one stop routine however
    // many frames it lasts. Clearing it here arms the next release.
    _activeStopRoutine = nullptr;
    componentToToggle->SetEnabled(true);
    // CarBrakeSound stays silent without this flag, so driving sets it.
    isCarBrakeSound = true;
  } else {
    EaseVolume(0.2f);
  }
  if (PlayerController::instance->isPlayerWait == Player::Waiting) {
    // A waiting vehicle stands at once: no coasting, no stop routine.
    componentToToggle->SetEnabled(false);
    return;
  }
  if (!flag && _activeStopRoutine == nullptr) _activeStopRoutine = StartCoroutine(StopCar(0.15f));
}

void MovementContoller::LightController(bool flag) {
  if (PlayerController::instance->breakLight)
    PlayerController::instance->breakLight->SetActive(!flag);
}

Routine MovementContoller::StopCar(float stopingTime) {
  // The reference is held across the wait, so the trails switched on are the ones switched off,
  // even if currentVehicle changes meanwhile.
  const auto& trails = Scooter() ? trailScooterRenderers : trailRenderers;
  if (touchTime > 0.4f) {
    SetEmitting(trails, true);
    CarBrakeSound();
  }
  co_await WaitForSecondsRealtime(stopingTime);
  if (componentToToggle) componentToToggle->SetEnabled(false);
  SetEmitting(trails, false);
}

void MovementContoller::CarBrakeSound() {
  GameManger* gm = GameManger::instance;
  PlayerController* player = PlayerController::instance;
  SoundManager* sound = SoundManager::instance;
  if (!gm || !player || !sound || !player->carBrakeAudioSource) return;
  if (gm->gameStatus != GameStaus::Gameplay || player->carBrakeAudioSource->isPlaying() || !isCarBrakeSound) return;
  if (player->audioSource && player->audioSource->isPlaying()) return;  // the skid sounds already
  player->carBrakeAudioSource->PlayOneShot(sound->carBrake);
}

void MovementContoller::CarBodyEffect(bool flag) {
  if (isBridge || !Car_Random::instance->instantiatedCar) return;
  Transform& body = Car_Random::instance->instantiatedCar->transform();
  // Only the x angle is replaced: -1 while driving, 0 otherwise. The heading and roll stay as they
  // are.
  Vector3 e = body.localEulerAngles();
  body.SetLocalEulerAngles(Vector3(flag ? -1.0f : 0.0f, e.y, e.z));
}

Routine MovementContoller::OnDrift() {
  // A drift shows only after a press of at least 0.3 s.
  if (touchTime < 0.3f) co_return;
  bool scooter = Scooter();
  SetEmitting(scooter ? trailScooterRenderers : trailRenderers, true);
  for (const auto& p : scooter ? smokeScooterParticles : smokeParticles)
    if (p) p->Play();
  co_await WaitForSecondsRealtime(2);
  scooter = Scooter();
  SetEmitting(scooter ? trailScooterRenderers : trailRenderers, false);
  for (const auto& p : scooter ? smokeScooterParticles : smokeParticles)
    if (p) p->Stop();
  _activeDriftRoutine = nullptr;
}

void MovementContoller::SetCarAttributes() {
  GameManger* gm = GameManger::instance;
  // Does nothing until Start has copied vehicleData from the game manager.
  if (vehicleData.empty() || !gm) return;
  for (const auto& entry : vehicleData) {
    if (entry.vehicleType != gm->currentVehicle) continue;
    // The speed comes from the shop, not from the entry's movementSpeed; the entry supplies only
    // the two sounds. There is no break, so with two entries of one type the later one's sounds
    // stay.
    float speed = CarShop::instance->vehicleSpeed;
    if (SplineAnimate* animator = Animator()) animator->MaxSpeed = speed;
    gm->UpdateCarSpeedUI(speed);  // the HUD shows the speed the vehicle will drive at
    // Only assigned here; MovementController plays it during a press once the source is idle.
    if (audioSource) audioSource->clip = entry.carEngineSound;
    SoundManager::instance->startEngineSound = entry.vehicleStartEngineSound;
    Debug::Log(Format("Vehicle Speed Set to: {0}", speed));
  }
}

void MovementContoller::SpeedController(bool flag) {
  SplineAnimate* animator = Animator();
  if (!animator) return;
  // Meant for repeated calls while true: each adds speedFactor times the frame time, so a factor
  // of 10 adds 0.2 in 0.02 s, up to maxValue. False drops straight back to Speed.
  animator->MaxSpeed = flag ? std::min(animator->MaxSpeed + speedFactor * Time::deltaTime(), maxValue) : Speed;
  Debug::Log(Format("Current Speed is: {0}", animator->MaxSpeed));
}

void MovementContoller::IncreaseSpeedManuly(float number) {
  SplineAnimate* animator = Animator();
  if (!animator) return;
  // Adds without an upper limit, and the gain lasts only until SetCarAttributes or SpeedController
  // sets MaxSpeed again.
  animator->MaxSpeed += number;
  GameManger::instance->UpdateCarSpeedUI(animator->MaxSpeed);
}
