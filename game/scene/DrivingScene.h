#pragma once
// The driving part of the scene "Game": the player vehicle with its controllers, effects and small
// world-space canvases, and the route objects of a level (dot groups, stretch triggers,
// checkpoints, money, gifts and bridge triggers), all from content/.
#include <vector>

#include "game/content/ContentTypes.h"

namespace dt {
class World;
class GameObject;
}  // namespace dt
class GameManger;

namespace driving_scene {
// The player object ("Player"), registered as gm.playerModel.
dt::GameObject* BuildPlayer(dt::World& world, const dt::content::Settings& settings, GameManger& gm);
// The route objects of one level under `level`. The level's "DotsParent" holds the groups shown when
// play starts; the others wait, hidden, under "RouteDots" for the stretch trigger that opens them.
void BuildRoute(dt::World& world, dt::GameObject& level, const dt::content::LevelData& data, const GameManger& gm);
}  // namespace driving_scene
