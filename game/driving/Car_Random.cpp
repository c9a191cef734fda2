/*
 * Swaps the vehicle model under carPosition and refreshes what depends on it. Start, ChangeCar and
 * ChangeCarTemporary all lead to the same two steps: CarPosition replaces the model and records it
 * in instantiatedCar and placedIndex, then ModelChanged has the movement and the player controller
 * adapt. The steps must keep this order, so that both work from the vehicle now in place.
 */
#include "game/driving/Car_Random.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/World.h"
#include "game/driving/BreakLight.h"
#include "game/driving/MovementContoller.h"
#include "game/driving/PlayerController.h"
#include "game/economy/CarShop.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"

using namespace dt;

void Car_Random::Awake() { instance.Claim(this); }

void Car_Random::Start() { CarActivatorController(0); }

bool Car_Random::ValidIndex(int index) const {
  GameManger* gm = GameManger::instance;
  return gm && index >= 0 && index < int(gm->vehicleModels.size());
}

void Car_Random::CarActivatorController(int) {
  GameManger* gm = GameManger::instance;
  if (!gm || gm->vehicleModels.empty()) {
    Debug::LogError("Car_Random: no vehicle catalogue to place a model from");
    return;
  }
  int count = int(gm->vehicleModels.size());
  int index;
  if (random) {
    index = Random::Range(0, count);
  } else {
    index = PlayerPrefs::GetInt(SavedKeys::PlayerCar, 0);
    if (index < 0 || index >= count) {
      // A hand-edited save: drive the first vehicle rather than index past the catalogue.
      Debug::LogWarning(Format("Stored vehicle index {0} is outside the catalogue of {1}; vehicle 0 is used",
                               index, count));
      index = 0;
    }
    // Set before CarPosition and ModelChanged, because the first uses it to decide about the
    // scooter box and the second leads to SetCarAttributes, which picks the vehicle data by it.
    gm->currentVehicle = gm->vehicleModels[size_t(index)].VehicleType;
  }
  CarPosition(index);
  ModelChanged();
  Debug::Log(Format("{0}", index));
}

void Car_Random::ChangeCarTemporary(int index) {
  if (!ValidIndex(index)) {
    Debug::Log(Format("Car index: {0} is not Valid!", index));
    return;
  }
  GameManger::instance->currentVehicle = GameManger::instance->vehicleModels[size_t(index)].VehicleType;
  CarPosition(index);
  ModelChanged();
}

void Car_Random::ChangeCar(int index) {
  random = false;
  if (!ValidIndex(index)) {
    Debug::Log(Format("Car index: {0} is not Valid!", index));
    return;
  }
  // The save must come before the call: CarActivatorController ignores its argument and reads the
  // index back from the preferences.
  PlayerPrefs::SetInt(SavedKeys::PlayerCar, index);
  CarActivatorController(index);
}

void Car_Random::ModelChanged() {
  MovementContoller::instance->SetCarAttributes();
  PlayerController::instance->CollitionSizeController();
}

void Car_Random::CarPosition(int index) {
  GameManger* gm = GameManger::instance;
  if (!carPosition) {
    Debug::LogError("Car_Random: no carPosition to place the vehicle model under");
    return;
  }
  World& world = gameObject().world();
  // The child named "Effects" survives the swap. The new model is added after the loop, so it is
  // not caught by it.
  for (Transform* child : Transform::ChildList(carPosition->transform().children()))
    if (child->gameObject().name != "Effects") world.Destroy(&child->gameObject());
  Transform& at = carPosition->transform();
  GameObject* car = world.Instantiate(gm->vehicleModels[size_t(index)].vehicle, at.position(), at.rotation(), &at, false);
  // Must be set before the model starts: BreakLight::Start compares its own object with this
  // handle and registers its lights only on a match.
  instantiatedCar = car;
  placedIndex = index;
  gm->LoadHealth(index);
  // By now the index and health are recorded, even if no model was created.
  if (!car) return;
  auto* model = car->GetComponent<BreakLight>();
  if (model && model->spoiler) {
    // Played backwards into its closed pose; the level start plays it forwards again.
    model->spoiler->SetEnabled(false);
    model->spoiler->speed = -1;
    model->spoiler->SetEnabled(true);
    if (gm->currentVehicle == VehicleTypes::SCOOTER && model->scooterBox) model->scooterBox->SetActive(false);
  }
  car->SetActive(true);
  if (model && CarShop::instance->carDisplay)
    CarShop::instance->carDisplay->sprite = model->carShopDisplay;
}
