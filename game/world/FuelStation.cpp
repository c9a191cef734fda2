/*
 * Runs a refuelling as one coroutine, from the vehicle entering the trigger to the level win. The
 * trigger checks the player's state and calls Start_Fuelling, which starts FillingFuel; that
 * prepares the scene, fills the bar, takes the payment, celebrates a second later and hands over
 * to the game manager. The player's state and _activeFillRoutine together keep a second refuelling
 * from starting during the filling.
 */
#include "game/world/FuelStation.h"

#include <algorithm>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "game/driving/PlayerController.h"
#include "game/economy/CoinSystem.h"
#include "game/flow/GameManger.h"
#include "game/flow/SoundManager.h"
#include "game/orders/PassengerController.h"
#include "game/progression/LevelProgress.h"

using namespace dt;

namespace {
void Show(const Handle<GameObject>& go, bool shown) {
  if (go) go->SetActive(shown);
}
}  // namespace

void FuelStation::Start() {
  _activeFillRoutine = nullptr;
  GetFuelUI();
}

// Without a player the handles keep what they held. FillingFuel tests them before use, so the
// refuelling also runs with no bar to show.
void FuelStation::GetFuelUI() {
  PlayerController* player = PlayerController::instance;
  if (!player) {
    Debug::LogWarning("Fuel station '" + gameObject().name + "' found no player vehicle for its fuel bar");
    return;
  }
  fuelFillImage = player->fuelFill;
  fuelFillParent = player->fuelImageParent;
}

void FuelStation::Start_Fuelling() {
  if (_activeFillRoutine) {
    Debug::Log("Fuelling is in process!");
    return;
  }
  _activeFillRoutine = StartCoroutine(FillingFuel());
}

Routine FuelStation::FillingFuel() {
  // Read again after every wait: nothing of another object is kept across frames.
  BeginFilling();
  Show(fuelFillParent, true);
  if (fuelFillImage) fuelFillImage->fillAmount = 0;
  // Real time, so that the filling goes on whatever the time scale.
  float elapsed = 0;
  // With a fuelTime of 4, one second gives a quarter of the bar. The last frame usually
  // overshoots, which the clamp holds at 1; a fuelTime of 0 skips the loop and the line after it
  // fills the bar.
  while (elapsed < fuelTime) {
    elapsed += Time::unscaledDeltaTime();
    if (fuelFillImage) fuelFillImage->fillAmount = std::clamp(fuelTime > 0 ? elapsed / fuelTime : 1.0f, 0.0f, 1.0f);
    co_await NextFrame();
  }
  if (fuelFillImage) fuelFillImage->fillAmount = 1;
  _activeFillRoutine = nullptr;
  PayForFuel();

  co_await WaitForSecondsRealtime(1);
  CelebrateFilled();
  // A pause at this moment holds the win back until the game resumes (or the scene goes).
  Handle<GameManger> gm(GameManger::instance);
  // The wait tests the handle before the status, so it also ends when the manager is destroyed;
  // the check after it then leaves without a win.
  if (gm && gm->gameStatus == GameStaus::Pause)
    co_await WaitUntil([gm] { return !gm || gm->gameStatus != GameStaus::Pause; });
  if (!gm) co_return;
  // A crash during the filling keeps its fail screen.
  if (gm->gameStatus == GameStaus::Fail || gm->gameStatus == GameStaus::Win) {
    Debug::LogWarning(Format("Refuelled while the level is over (status {0}): no win", int(gm->gameStatus)));
    co_return;
  }
  // The win runs as a coroutine of the game manager, and this routine ends without waiting for it.
  gm->StartCoroutine(gm->LevelWin(true, 1));
}

void FuelStation::BeginFilling() {
  PlayerController* player = PlayerController::instance;
  if (player) Show(player->fuelVehicleCanvas, false);
  if (pickPointAnimator) pickPointAnimator->SetBool("isReach", true);
  Show(fuelingCamera, true);
  SoundManager::instance->VibrateController(1);
  HoldVehicleMotion();
  if (player) player->playerState = Player::Fuelling;
  Trace::Event("refuel_start", {{"station", gameObject().name}, {"fuelTime", fuelTime}});
}

// The price is settled first because the display, the message and the coin removal all read
// fuelCutAmount. Two records for the current type with costs 50 and 80 would charge 80.
void FuelStation::PayForFuel() {
  // The price of the vehicle type in use; the last matching record counts.
  if (GameManger* gm = GameManger::instance)
    for (const auto& data : gm->vehicleData)
      if (data.vehicleType == gm->currentVehicle) fuelCutAmount = data.fuelingCost;

  PlayerController* player = PlayerController::instance;
  if (player->fuelCutAmountDisplay) player->fuelCutAmountDisplay->text = Format("-${0}", fuelCutAmount);
  player->StartCoroutine(player->DisplayMassage(Format("Paid: {0} ", fuelCutAmount), 3.0f));
  Show(player->fuelDeductionCanvas, true);
  CoinSystem::instance->removeCoin(fuelCutAmount, "fuel");
  Trace::Event("refuel_paid", {{"amount", fuelCutAmount}});
}

void FuelStation::CelebrateFilled() {
  // PayForFuel showed this canvas, and the one-second wait between the two steps is how long it
  // stays up.
  Show(PlayerController::instance->fuelDeductionCanvas, false);
  for (auto& c : confeti) Show(c, true);
  if (LevelProgress* progress = LevelProgress::instance)
    for (auto& bar : progress->fillBar)
      if (bar) bar->fillAmount = 1;
  if (pickPointAnimator) pickPointAnimator->SetBool("isReach", false);
}

void FuelStation_Trigger::Start() {
  if (fuelStation) return;
  // The nearest station among the parents (the trigger's own object first).
  fuelStation = gameObject().GetComponentInParent<FuelStation>();
}

void FuelStation_Trigger::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  Debug::Log("Player Triger");
  PlayerController* player = PlayerController::instance;
  // BeginFilling sets the state to Fuelling, so another entry during the filling normally stops
  // here, before the guard in Start_Fuelling is needed.
  if (!player || player->playerState != Player::None) return;
  if (!fuelStation) {
    Debug::LogWarning("Fuel Station Script Refference is Empty! In Fuel Trigger Script!");
    return;
  }
  fuelStation->Start_Fuelling();
}
