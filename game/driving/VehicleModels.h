#pragma once
// The player's vehicle models, built in code from low-poly primitives: a scooter, a sedan, the yellow
// cab, a sports car, a van, a box truck and a furniture truck. The model name picks the shape
// ("scooter_red", "car_yellow_cab", "truck_furniture_green"); a name that matches no shape gets the
// plain shape of its type. Every model faces +z with its wheels on y = 0 and carries a BreakLight
// descriptor and a CarWheelRotate for its wheels.
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "game/flow/GameEnums.h"

namespace vehicle_models {

enum class Shape { Scooter, Sedan, Cab, Sport, Van, BoxTruck, FurnitureTruck };

Shape ShapeOf(const std::string& name, VehicleTypes type);

// Fills `root` with the model. The descriptor's pictures are left to the caller.
void Build(dt::GameObject& root, const std::string& name, VehicleTypes type, dt::Color bodyColor);

// The furniture a truck can carry, in the order its FurnitureManager lists them.
extern const char* const kFurniture[5];

}  // namespace vehicle_models
