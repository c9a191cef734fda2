/*
 * One pass sets each listed model on or off, so a call for another job also undoes the previous
 * choice; at a drop-off point that pass hides them all.
 */
#include "game/orders/PassengerBuilding.h"

void PassengerBuilding::BuidlingSpawner(PickUpTypes pickUpType) {
  for (auto& entry : PickDrop_Buildings)
    if (entry.buildingModel) entry.buildingModel->SetActive(entry.pickUpType == pickUpType && !isDropPoint);
  if (isDropPoint && DropBuidling) DropBuidling->SetActive(true);
}
