/*
 * Answers ray queries against the live colliders and keeps the table of layer names that masks are
 * built from. Both public casts run through CastRay, which bounds the segment, gathers candidates,
 * filters them and passes each exact hit to a callback. The callbacks differ only in what they
 * keep: the nearest hit, or all of them for sorting afterwards. The name table is shared by every
 * world.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace dt {
namespace {
// Indexed by layer number and built on first use; slots without a name hold an empty string.
std::array<std::string, 32>& LayerNames() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}

bool HitsTriggers(QueryTriggerInteraction q) {
  return q == QueryTriggerInteraction::Collide ||
         (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}

// Every point a ray can hit lies in this box: the segment's bounds, grown by a margin well above
// the rounding of a shape's bounds and of the hit test. Unbounded for an endless ray.
physics::Aabb Reach(const Vector3& origin, const Vector3& dir, float maxDistance) {
  // Multiplying infinity by a zero direction component would give NaN. The infinite box also makes
  // CollidersNear decline, so the live list is scanned.
  if (!std::isfinite(maxDistance)) return physics::Aabb{Vector3(-INFINITY), Vector3(INFINITY)};
  const Vector3 end = origin + dir * maxDistance;
  const Vector3 lo = glm::min(origin, end), hi = glm::max(origin, end);
  const float far = std::max({std::fabs(lo.x), std::fabs(lo.y), std::fabs(lo.z), std::fabs(hi.x), std::fabs(hi.y),
                              std::fabs(hi.z), maxDistance});
  // The relative part follows float rounding, which grows with the coordinates: from the origin
  // 100 units along x, the margin is 0.001 + 0.01 = 0.011.
  const Vector3 margin(1e-3f + far * 1e-4f);
  return physics::Aabb{lo - margin, hi + margin};
}

// Visits every collider a ray can see with its hit; returns false when the ray itself is unusable.
template <class Fn>
bool CastRay(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
             QueryTriggerInteraction q, Fn&& onHit) {
  float len = glm::length(direction);
  // The negated comparisons also reject NaN; an infinite maxDistance passes.
  if (!(len > 1e-12f) || !std::isfinite(len) || !std::isfinite(origin.x) || !std::isfinite(origin.y) ||
      !std::isfinite(origin.z) || !(maxDistance >= 0))
    return false;
  // With a unit direction, distances are world units: (0, 0, 5) with maxDistance 10 reaches 10
  // units, not 50.
  Vector3 dir = direction / len;
  bool triggers = HitsTriggers(q);
  World* world = World::Current();
  const physics::Aabb reach = Reach(origin, dir, maxDistance);
  // Only the colliders near the segment, unless it is too long for the grid to help.
  static std::vector<Collider*> near;
  // The buffer keeps its room between casts, so onHit must not start a cast that refills it during
  // this loop.
  const std::vector<Collider*>& candidates =
      physics::CollidersNear(reach, near) ? near : physics::LiveColliders();
  for (Collider* c : candidates) {
    GameObject& go = c->gameObject();
    // Without a current world, colliders of every world are considered.
    if (world && &go.world() != world) continue;
    if (!mask.Contains(go.layer) || (c->isTrigger && !triggers)) continue;
    if (c->IsPendingDestroy() || go.IsPendingDestroy()) continue;
    physics::Aabb box;
    const physics::Shape* shape = c->FiniteWorldShape(&box);
    // Candidates were matched by cell on x and z only; this compares the real bounds, y included,
    // before the exact test.
    if (!shape || !box.Overlaps(reach)) continue;
    const physics::Shape& s = *shape;
    float t;
    Vector3 n;
    if (!physics::RayCast(s, origin, dir, maxDistance, t, n)) continue;
    RaycastHit hit;
    hit.collider = c;
    hit.gameObject = &go;
    hit.rigidbody = c->attachedRigidbody();
    hit.transform = &go.transform();
    hit.distance = t;
    hit.point = origin + dir * t;
    hit.normal = n;
    onHit(hit);
  }
  return true;
}
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // An empty name would otherwise match the first unnamed slot.
  if (name.empty()) return -1;
  auto& names = LayerNames();
  // If two layers share a name, the lowest number wins.
  for (int i = 0; i < 32; ++i)
    if (names[size_t(i)] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= 32) return {};
  return LayerNames()[size_t(layer)];
}

// Starts empty and adds one bit per known name: "Default" and "Water" give 1 + 16 = 17.
LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  LayerMask m;
  for (std::string_view n : names) {
    int layer = NameToLayer(n);
    if (layer < 0)
      Debug::LogWarning("LayerMask::GetMask: no layer is named '" + std::string(n) + "'; it is left out");
    else
      m = m.With(layer);
  }
  return m;
}

void LayerMask::SetLayerName(int layer, std::string_view name) {
  if (layer < 0 || layer >= 32) {
    Debug::LogError(Format("LayerMask::SetLayerName: layer {0} is outside 0..31", layer));
    return;
  }
  // Masks already built hold bits, not names, so renaming leaves them unchanged.
  LayerNames()[size_t(layer)] = std::string(name);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask layerMask,
                      QueryTriggerInteraction queryTriggers) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask, queryTriggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask layerMask, QueryTriggerInteraction queryTriggers) {
  bool found = false;
  CastRay(origin, direction, maxDistance, layerMask, queryTriggers, [&](const RaycastHit& h) {
    // The found test comes first because the caller's hit may hold an old distance. On a miss hit
    // stays untouched; on a tie the earlier candidate stays.
    if (!found || h.distance < hit.distance) hit = h;
    found = true;
  });
  return found;
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            LayerMask layerMask, QueryTriggerInteraction queryTriggers) {
  std::vector<RaycastHit> hits;
  CastRay(origin, direction, maxDistance, layerMask, queryTriggers,
          [&](const RaycastHit& h) { hits.push_back(h); });
  // Stable, so hits at equal distance keep the order of the live list.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}
}  // namespace dt
