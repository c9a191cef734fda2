#pragma once
// One job of a level (a ride, or a food, cargo or furniture delivery), standing for its customer. Its
// pick-up and drop-off points are children with a PickPassenger and a DropPassenger trigger, which
// start the two sequences here. The order board gives it its job at acceptance. The object is shown
// by the game controller when it is this passenger's turn; it starts then.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/fx/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tasks/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "game/flow/GameEnums.h"

class PassengerBuilding;
class FurnitureManager;
class BoxCargo;
class BreakLight;
class GameManger;

class PassengerController : public dt::Component {
 public:
  Passenger passengerState = Passenger::Pick;  // Pick until the pick-up completes, then Drop for good
  dt::Handle<dt::GameObject> passengerModel;   // the customer's body; the character is made under it
  dt::Handle<dt::GameObject> dropPassengerModel;  // the customer waiting at the destination (not rides)
  dt::Handle<dt::GameObject> dropPosition;     // hidden until the pick-up completes
  dt::Handle<dt::GameObject> pickPosition;     // shown once play runs
  dt::Handle<dt::Animator> animator;           // bool "walk"; found under passengerModel when empty
  dt::Handle<dt::GameObject> PickToCar;        // the vehicle's door on the pick-up side (set at start)
  dt::Handle<dt::GameObject> PickToStop;       // where the customer waits
  dt::Handle<dt::GameObject> DropToCar;        // the vehicle's door on the drop-off side (set at start)
  dt::Handle<dt::GameObject> DropToStop;       // where the customer goes at the destination
  float speed = 5;                             // walking speed, world units per second of game time
  bool isMove = false;                         // true while a walk is under way
  std::string dropMassage = "Clean Ride!";     // not shown by any sequence
  std::string pickMassage = "Waiting...";
  dt::Handle<dt::Animator> dropPointAnimator, pickPointAnimator;  // bool "isReach" while the vehicle stands
  std::vector<std::string> passengerMasseg;    // the customer's lines during the ride
  CarEnterPosition pickPoint = CarEnterPosition::Right, dropPoint = CarEnterPosition::Right;
  PickUpTypes pickUptype = PickUpTypes::NONE;  // the job, set by the order board
  std::vector<dt::Handle<PassengerBuilding>> passengerBuildings;
  std::vector<dt::Handle<FurnitureManager>> furnitureManagers;  // at the pick-up point
  std::vector<dt::Handle<BoxCargo>> boxCargo;                   // at the pick-up point
  dt::Handle<FurnitureManager> dropFurniturePoint;
  dt::Handle<BoxCargo> dropBoxPoint;
  bool isDropPoint = false;  // set at the end of the pick-up; nothing reads it
  dt::Handle<dt::GameObject> emojiCanvas;
  dt::Handle<dt::Image> emojiImage;
  std::vector<dt::SpritePtr> happyFace;

  // Hides both points, makes a random customer character and takes the vehicle's door points.
  void Start() override;
  // Shows the pick-up point once play runs.
  void LateUpdate() override;

  // The pick-up sequence: the vehicle is held, the customer boards or the load is loaded, the
  // drop-off point and the guide line appear. Waits in real time (`stay` too); the walk in game time.
  dt::Routine Pick_Controller(float stay);
  // The drop-off sequence: the customer gets out or the load is unloaded, then the rating.
  dt::Routine Drop_Controller(float stay);
  // The customer's stars and face, once per drop-off: at its end, or at once for the level's last
  // customer, whose win screen would otherwise cover them.
  void Rate();
  // Walks passengerModel from StartPosition to within 0.5 units of Target at `speed`, facing it.
  dt::Routine PassengerMove(dt::Handle<dt::GameObject> Target, dt::Handle<dt::GameObject> StartPosition);
  // One of the customer's lines, 5 seconds from now, for 3 seconds.
  dt::Routine PassengerMassageController();
  void CharacterVarientController();
  void Get_VehiclePoints();

 private:
  // The steps of the two sequences. A load's customer waits at the destination as a copy.
  void PlaceCustomerAtDropOff(const GameManger& gm);
  // The customer or the load aboard; the drop-off point shown.
  void TakeAboard();
  // The guide line to the drop-off, the prompt and the customer's lines.
  void GuideToDropOff();
  // The customer out or the load unloaded; the vehicle free again.
  void Unload();
  // The last customer stops the vehicle for the win; otherwise the prompt asks for the next one.
  void AfterDropOff();

  int characterIndex_ = -1;  // the character made at start, repeated on the copy at the destination
  bool rated_ = false;       // this customer was rated
};

// The vehicle model in use, or null.
BreakLight* CurrentVehicleModel();
// What a stop does to the moving vehicle when it arrives: no stop routine pending, engine sound
// stopped, wheels still.
void HoldVehicleMotion();
