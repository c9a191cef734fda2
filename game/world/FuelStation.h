#pragma once
// The fuel station of a fuel level. An empty vehicle entering the station's trigger starts the
// refuelling: the bar above the vehicle fills over `fuelTime` seconds of real time, the vehicle
// type's fuel price is taken (unchecked, the balance may go negative) and shown, confetti plays and
// the level is won, provided it is still in play (a crash during the filling wins nothing). The
// vehicle is not held: the touch pad still drives it until the win hides it.
#include <vector>

#include "engine/core/Object.h"
#include "engine/fx/Animator.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tasks/Routine.h"
#include "engine/ui/Image.h"

class FuelStation_Trigger;

class FuelStation : public dt::Component {
 public:
  dt::Handle<FuelStation_Trigger> fuelStation_Trigger;  // the station's own trigger; nothing reads it
  float fuelTime = 4;                                   // real seconds the filling takes
  std::vector<dt::Handle<dt::GameObject>> confeti;      // shown once the refuel is paid
  // Set while the refuelling runs; cleared as soon as the filling ends (before the payment).
  dt::Coroutine _activeFillRoutine;
  dt::Handle<dt::Animator> pickPointAnimator;  // the stop marker; bool "isReach" while refuelling
  dt::Handle<dt::GameObject> fuelingCamera;    // the view of the station, shown when refuelling starts
  // The price last charged: replaced by the vehicle type's fuelingCost when filling ends, and kept
  // when no vehicle record matches the current type.
  int fuelCutAmount = 100;
  dt::Handle<dt::GameObject> fuelFillParent;  // the bar above the vehicle, taken at scene start
  dt::Handle<dt::Image> fuelFillImage;

  void Start() override;
  // Starts the refuelling unless one is running (then it only logs).
  void Start_Fuelling();
  dt::Routine FillingFuel();
  // Takes the fuel bar above the vehicle from the player controller.
  void GetFuelUI();

 private:
  // The steps of FillingFuel: the vehicle stands for the filling; the price taken and shown; the
  // bar full with confetti.
  void BeginFilling();
  void PayForFuel();
  void CelebrateFilled();
};

// The station's trigger volume. Reacts to the vehicle ("Player") only while it carries nothing and
// is not fuelling; the station is found among its parents when the scene leaves it empty.
class FuelStation_Trigger : public dt::Component {
 public:
  float wait = 1;  // nothing reads it
  dt::Handle<FuelStation> fuelStation;

  void Start() override;
  void OnTriggerEnter(dt::Collider& other) override;
};
