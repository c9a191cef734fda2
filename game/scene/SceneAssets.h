#pragma once
// Everything of the scene that is made in code rather than read from content/: synthesised clips,
// menu pictures, vehicle and character models, effect templates. Made once per process and shared,
// since none of it changes while the game runs.
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"
#include "engine/fx/Material.h"
#include "engine/scene/Prefab.h"
#include "engine/ui/Sprite.h"
#include "game/content/ContentTypes.h"

namespace dt {
class Animator;
class GameObject;
class ParticleSystem;
}  // namespace dt

namespace scene_assets {
// A clip for a content sound name; the kind of sound follows the name ("..._loop" loops an engine
// hum, "..._start" revs up), anything else is a short tone of its own pitch.
dt::AudioClipRef Clip(std::string_view name);
dt::SpritePtr Picture(std::string_view name, dt::SpriteShape shape = dt::SpriteShape::RoundedRectangle);
dt::MaterialRef SharedMaterial(std::string_view name, dt::Color color);
// A catalogue vehicle: its model (game/driving/VehicleModels.h) with the descriptor's pictures, its
// wheels spinning at `wheelSpeed` times their rate while driven.
dt::Prefab VehiclePrefab(const dt::content::Cars& car, int index, float wheelSpeed = 50);
dt::Prefab CharacterPrefab(const dt::content::CharactersData& character);
// A one-shot burst of particles; the crash sequence plays it.
dt::Prefab ExplosionPrefab();
// A looping puff of smoke under `parent` at `at` (skids, a broken vehicle); it plays on waking
// unless the caller says otherwise.
dt::ParticleSystem* SmokeEmitter(dt::GameObject& parent, const char* name, dt::Vector3 at, dt::Color color);
// The glowing ring on the road that marks where the vehicle stops, under `parent` at `at`; its
// animator pulses it while the bool "isReach" is set (in real time when `unscaled`, so it also
// pulses on a frozen screen).
dt::Animator* StopRing(dt::GameObject& parent, dt::Vector3 at, float radius, dt::Color color,
                       std::string_view material, bool unscaled = false);
}  // namespace scene_assets
