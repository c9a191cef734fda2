#pragma once
// The delivery part of the scene "Game": the order board's cards and controls, the level progress
// widgets and the vehicle's guide line, with the scene values from content/ (each level's passengers
// are built with the level: PassengerScene.h).
namespace dt {
class World;
}
namespace dt::content {
struct GameContent;
}
class GameManger;

namespace order_scene {
// Needs the controllers, the UI panels and the player built before it.
void BuildOrderScene(dt::World& world, GameManger& gm, const dt::content::GameContent& content);
}  // namespace order_scene
