#pragma once
// The passengers of every level: their pick-up and drop-off points with triggers and markers, the
// customer's body, the buildings at both ends per job, the food, cargo and furniture loads at both
// ends, the customer's lines and the happy-face popup, all from content/.
namespace dt {
class World;
}
namespace dt::content {
struct GameContent;
}
class GameManger;

namespace passenger_scene {
// Fills the objects tagged "Passenger" under gm.levels (made in content order) with their parts.
void BuildPassengers(dt::World& world, GameManger& gm, const dt::content::GameContent& content);
}  // namespace passenger_scene
