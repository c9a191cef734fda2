#pragma once
// What game code uses from physics: layer masks, collision records, ray casts. Include this one header.
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace dt {
class GameObject;
class Transform;

// 32 layers; bit n stands for layer n. Layers have names for masks built from names; 0 "Default",
// 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water" and 5 "UI" are named from the start.
struct LayerMask {
  uint32_t value = 0;

  constexpr LayerMask() = default;
  constexpr LayerMask(uint32_t bits) : value(bits) {}
  constexpr operator uint32_t() const { return value; }

  static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
  static constexpr LayerMask Nothing() { return LayerMask(0u); }
  // A layer outside 0..31 gives the empty mask.
  static constexpr LayerMask Layer(int layer) { return layer >= 0 && layer < 32 ? LayerMask(1u << layer) : LayerMask(); }
  // False for a layer outside 0..31.
  constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
  constexpr LayerMask With(int layer) const { return LayerMask(value | Layer(layer).value); }
  constexpr LayerMask Without(int layer) const { return LayerMask(value & ~Layer(layer).value); }

  // -1 for an unknown name. Unknown names in GetMask are logged and left out.
  static int NameToLayer(std::string_view name);
  static std::string LayerToName(int layer);  // empty when unnamed or out of range
  static LayerMask GetMask(std::initializer_list<std::string_view> names);
  // Names a layer (0..31); an out-of-range layer is logged and ignored.
  static void SetLayerName(int layer, std::string_view name);
};

enum class QueryTriggerInteraction {
  UseGlobal,  // Physics::queriesHitTriggers decides
  Ignore,     // triggers are never hit
  Collide,    // triggers are hit
};

// What a collision message tells one side about the other. Pointers are valid during the call.
struct Collision {
  Collider* collider = nullptr;      // the other side's collider
  GameObject* gameObject = nullptr;  // the other collider's object
  Rigidbody* rigidbody = nullptr;    // the other side's body, null for static scenery
  Transform* transform = nullptr;    // the other collider's transform
  Vector3 relativeVelocity{0, 0, 0};  // this side's velocity minus the other's
  Vector3 contactPoint{0, 0, 0};     // roughly the middle of the touching region
};

struct RaycastHit {
  Collider* collider = nullptr;
  GameObject* gameObject = nullptr;
  Rigidbody* rigidbody = nullptr;
  Transform* transform = nullptr;
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};  // surface normal at the point, facing the ray
  float distance = 0;
};

class Physics {
 public:
  // Layers a ray sees unless told otherwise: every layer but "Ignore Raycast" (2).
  static constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // Whether queries with UseGlobal hit triggers; true by default.
  static inline bool queriesHitTriggers = true;

  // Rays see every effectively enabled collider of the current world, static ones too, on the layers
  // of the mask. A collider that contains the ray's origin is not hit. A zero or non-finite direction
  // hits nothing. The direction need not be unit length.
  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                      LayerMask layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction queryTriggers = QueryTriggerInteraction::UseGlobal);
  // The nearest hit.
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = kInfinity, LayerMask layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction queryTriggers = QueryTriggerInteraction::UseGlobal);
  // Every hit, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance = kInfinity,
                                            LayerMask layerMask = kDefaultRaycastLayers,
                                            QueryTriggerInteraction queryTriggers = QueryTriggerInteraction::UseGlobal);
};
}  // namespace dt
