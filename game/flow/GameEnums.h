#pragma once
// The enumerations that several controllers share. Values are fixed: they are stored in objects and
// compared across controllers, and the content records use the same numbering (a static_cast converts).
#include <cstdint>

enum class GameStaus : int32_t { None = 0, Win = 1, Pause = 2, Fail = 3, Gameplay = 4, Continue = 5 };
enum class LevelState : int32_t { Normal = 0, Fuelling = 1 };
// The vehicle's occupancy and standing order.
enum class Player : int32_t { None = 0, Occupied = 1, Waiting = 2, Fuelling = 3 };
// What a stop is for.
enum class Passenger : int32_t { None = 0, Pick = 1, Drop = 2 };
enum class Drift : int32_t { None = 0, Left = 1, Right = 2 };
enum class PickUpTypes : int32_t { NONE = 0, FOOD = 1, CARGO = 2, UBER = 3, FURNITURE = 4 };
enum class VehicleTypes : int32_t { SCOOTER = 0, CAR = 1, TRUCK = 2 };
enum class OrderType : int32_t { SIMPLE = 0, VIP = 1, VIP_RARE = 2 };
enum class CarEnterPosition : int32_t { Left = 0, Right = 1 };
enum class Day : int32_t { DAY_1 = 0, DAY_2 = 1, DAY_3 = 2, DAY_4 = 3, DAY_5 = 4, DAY_6 = 5 };
enum class BoxInnerType : int32_t { SIMPLE = 0, FOOD = 1, PREMIUME = 2 };
enum class RewardType : int32_t { COIN = 0, VEHICLE = 1 };
enum class SoundState : int32_t { none = 0, VibrateOn = 1, VibrateOff = 2 };
