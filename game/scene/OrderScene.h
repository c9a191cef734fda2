#pragma once
// The delivery part of the scene "Game": the order board's cards and controls, the level progress
// widgets, the vehicle's guide line and every level's passengers, with the scene values from content/.
namespace dt {
class World;
}
namespace dt::content {
struct GameContent;
}
class GameManger;

namespace order_scene {
// Needs the controllers, the UI panels, the player and the levels built before it.
void BuildOrderScene(dt::World& world, GameManger& gm, const dt::content::GameContent& content);
}  // namespace order_scene
