#pragma once
// The passengers of a level: their pick-up and drop-off points with triggers and markers, the
// customer's body, the buildings at both ends per job, the food, cargo and furniture loads at both
// ends, the customer's lines and the happy-face popup, all from content/.
#include <vector>

namespace dt {
class World;
class GameObject;
}  // namespace dt
namespace dt::content {
struct PassengerData;
struct Settings;
}  // namespace dt::content

namespace passenger_scene {
// Fills the level's children tagged "Passenger" (made in content order) with their parts.
void BuildLevelPassengers(dt::World& world, dt::GameObject& level, const std::vector<dt::content::PassengerData>& passengers,
                          const dt::content::Settings& settings);
}  // namespace passenger_scene
