#pragma once
// The hazards' low-poly models, built in code like the town's (vertex-coloured, one mesh each):
// traffic cars, trains, the pedestrians that can be hit (walking and limp), their marker, the
// harmless civilians, the level-crossing signal and its bell. Models stand on y = 0 facing +z.
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"
#include "engine/scene/Prefab.h"

namespace hazard_models {

// A traffic car ("traffic_sedan_blue", "traffic_taxi_black", "traffic_van_white",
// "traffic_pickup_red", "traffic_hatch_green"): kind and colour follow the words of the name, an
// unknown name gives a grey sedan. Its root carries the solid box a crash needs.
dt::Prefab TrafficCarPrefab(std::string_view name);
// Length of a traffic car of that name, so the scene can put the look-ahead just past its bumper.
float TrafficCarLength(std::string_view name);

// A train ("train_red", "train_blue", "train_freight"), centred on its origin, kTrainLength long.
// Mesh only: the hurdle's own object carries the train's box.
dt::Prefab TrainPrefab(std::string_view name);
inline constexpr float kTrainLength = 38.0f;
inline const dt::Vector3 kTrainSize{3.2f, 4.2f, kTrainLength};

// A walking figure for a pedestrian hurdle ("pedestrian_student", "pedestrian_jogger",
// "pedestrian_shopper"), with the customers' walk ("walk") and a solid box on its root.
dt::Prefab PedestrianPrefab(std::string_view name);
// The same figure lying on the road, for after the hit.
dt::Prefab RagdollPrefab(std::string_view name);
// A warning marker that floats and turns over a pedestrian.
dt::Prefab MarkerPrefab();
// A harmless passer-by ("civilian_a".."civilian_d", any other name gets colours of its own): the
// walking figure without a collider.
dt::Prefab CivilianPrefab(std::string_view name);

// The level-crossing signal: post, crossbuck and two lamp heads. The lit lamps are children named
// "LampA" and "LampB" (hidden at first).
dt::Prefab CrossingSignalPrefab();
// The crossing bell: two strokes a second, made to loop.
dt::AudioClipRef CrossingBellClip();

}  // namespace hazard_models
