/*
 * Hides what a ray from the camera to its target hits, and gives the town's blocks the volumes
 * such a ray can find. Each Update first undoes the previous frame's hiding, then casts again and
 * lists the new hits in currentObstructions. With fading on, saved_ holds the original materials
 * of the renderers that are faded at the moment, and fadedCopies_ keeps the see-through copies for
 * reuse. TownObstacles retries each frame until the town is ready, then adds its boxes in a single
 * pass.
 */
#include "game/world/CameraObstruction.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/fx/Mesh.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Transform.h"
#include "game/world/TownBuilder.h"

using namespace dt;

namespace {
// Index 3 with generation 2 becomes 0x0000000300000002, so objects that share an index but not a
// generation get different keys.
uint64_t KeyOf(const Object& o) {
  const ObjectId id = o.objectId();
  return (uint64_t(id.index) << 32) | uint64_t(id.generation);
}
}  // namespace

void CameraObstruction::Update() {
  // Runs ahead of the early returns below, so losing the target also brings everything back.
  for (const auto& hidden : currentObstructions)
    if (hidden) SetRenderers(hidden.Get(), true);
  currentObstructions.clear();
  if (!target) return;
  const Vector3 from = transform().position();
  const Vector3 toTarget = target->transform().position() - from;
  const float distance = glm::length(toTarget);
  // Written as a negated test so that a NaN distance returns too, along with a camera standing on
  // its target.
  if (!(distance > 1e-4f)) return;
  // Collide is needed because the volumes TownObstacles adds are triggers.
  for (const RaycastHit& hit : Physics::RaycastAll(from, toTarget, distance, obstructionMask, QueryTriggerInteraction::Collide)) {
    GameObject* go = hit.gameObject;
    if (!go) continue;
    const bool listed = std::any_of(currentObstructions.begin(), currentObstructions.end(),
                                    [go](const Handle<GameObject>& h) { return h.Get() == go; });
    if (listed) continue;
    SetRenderers(go, false);
    currentObstructions.emplace_back(go);
  }
}

void CameraObstruction::OnDisable() { Restore(); }

void CameraObstruction::Restore() {
  for (const auto& hidden : currentObstructions)
    if (hidden) SetRenderers(hidden.Get(), true);
  currentObstructions.clear();
  // Faded renderers whose objects went away are forgotten; the live ones get their materials back.
  for (auto& [key, entry] : saved_)
    if (MeshRenderer* mr = entry.first.Get()) mr->materials = entry.second;
  saved_.clear();
}

void CameraObstruction::SetRenderers(GameObject* obj, bool enabled) {
  if (!obj) return;
  for (MeshRenderer* mr : obj->GetComponentsInChildren<MeshRenderer>(true)) {
    if (fadeAlpha <= 0) {
      mr->SetEnabled(enabled);
      continue;
    }
    const uint64_t key = KeyOf(*mr);
    auto it = saved_.find(key);
    if (enabled) {
      if (it == saved_.end()) continue;
      mr->materials = std::move(it->second.second);
      saved_.erase(it);
    } else if (it == saved_.end()) {
      std::vector<MaterialRef> faded;
      faded.reserve(mr->materials.size());
      for (const MaterialRef& m : mr->materials) faded.push_back(Faded(m));
      saved_.emplace(key, std::make_pair(Handle<MeshRenderer>(mr), mr->materials));
      mr->materials = std::move(faded);
    }
  }
}

MaterialRef CameraObstruction::Faded(const MaterialRef& original) {
  if (!original) return original;
  // The original is held weakly, so the cache does not keep it alive, and comparing the locked
  // pointer shows whether the address still means the same material.
  auto& slot = fadedCopies_[original.get()];
  // A copy made for a material that has since died (and whose address came back) is made anew.
  if (slot.second && slot.first.lock() == original) return slot.second;
  auto copy = std::make_shared<Material>(*original);
  copy->name += " (see-through)";
  // The opacity scales the material's own: 0.5 on an alpha of 0.4 gives 0.2. The cap keeps an
  // opaque material's copy below 1.
  copy->color.a = original->color.a * std::min(fadeAlpha, 0.99f);
  slot = {original, copy};
  return copy;
}

int ObstructionLayer() {
  constexpr int kLayer = 10;
  static const bool named = [] {
    if (LayerMask::NameToLayer("Obstruction") < 0) LayerMask::SetLayerName(kLayer, "Obstruction");
    return true;
  }();
  (void)named;
  const int layer = LayerMask::NameToLayer("Obstruction");
  return layer >= 0 ? layer : kLayer;
}

void TownObstacles::Start() { TryBuild(); }

void TownObstacles::Update() {
  if (!done_) TryBuild();
}

bool TownObstacles::TryBuild() {
  if (done_) return true;
  Transform* town = transform().Find("Town");
  const auto* view = town ? town->gameObject().GetComponent<town::TownView>() : nullptr;
  Transform* blocks = town ? town->Find("Blocks") : nullptr;
  // done_ stays false here, so the next Update tries again. A town without a TownView needs only
  // its Blocks child.
  if (!blocks || (view && !view->built())) return false;
  done_ = true;
  const int layer = ObstructionLayer();
  for (Transform* child : blocks->children()) {
    GameObject& block = child->gameObject();
    const MeshFilter* filter = block.GetComponent<MeshFilter>();
    if (!filter || !filter->mesh || block.GetComponent<Collider>()) continue;
    // Block meshes are in the level's coordinates under an unmoved parent: local is what counts.
    Vector3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    bool any = false;
    for (const Vector3& p : filter->mesh->positions) {
      if (p.y < minHeight) continue;
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
      any = true;
    }
    if (!any) continue;  // a park or an empty lot: nothing to hide behind
    // Wall vertices at ground level were skipped above, so lo.y may sit at the roof. With vertices
    // at 0 and 9 and minHeight 1.5, the box would be flat at 9; this makes it span 1.5 to 9, with
    // its centre at 5.25.
    lo.y = std::max(minHeight, 0.0f);
    auto* box = block.AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->center = (lo + hi) * 0.5f;
    box->size = hi - lo;
    block.layer = layer;
  }
  return true;
}
