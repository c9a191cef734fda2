#include "game/driving/Car_Random.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/World.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"

using namespace dt;

void Car_Random::Awake() {
  if (!instance) instance = this;
}

void Car_Random::Start() { CarActivatorController(0); }

void Car_Random::OnDestroy() {
  if (instance == this) instance = nullptr;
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
    gm->currentVehicle = gm->vehicleModels[size_t(index)].VehicleType;
  }
  CarPosition(index);
  // TODO: filled in with the player vehicle (SetCarAttributes, collision sizing).
  Debug::Log(Format("{0}", index));
}

// TODO: filled in with the player vehicle (spoiler played backwards, scooter box, shop display).
void Car_Random::CarPosition(int index) {
  GameManger* gm = GameManger::instance;
  if (!carPosition) return;
  for (Transform* child : std::vector<Transform*>(carPosition->transform().children()))
    if (child->gameObject().name != "Effects") gameObject().world().Destroy(&child->gameObject());
  Transform& at = carPosition->transform();
  GameObject* car = gameObject().world().Instantiate(gm->vehicleModels[size_t(index)].vehicle, at.position(),
                                                     at.rotation(), &at, false);
  instantiatedCar = car;
  gm->LoadHealth(index);
  if (car) car->SetActive(true);
}
