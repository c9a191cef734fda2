#pragma once
// Keeps the camera's target in view: every frame a ray from the camera to the target collects what
// stands on `obstructionMask` between them, and those objects (with their descendants) are drawn
// see-through, or not at all, for that frame. What was hidden last frame is switched back on first,
// in the same frame, so an object that stays in the way does not flicker and one that leaves the
// ray reappears in the first frame it is clear.
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/fx/Material.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class CameraObstruction : public dt::Component {
 public:
  dt::Handle<dt::GameObject> target;     // what must stay visible; none: nothing is hidden
  dt::LayerMask obstructionMask;         // layers whose objects may be hidden
  std::vector<dt::Handle<dt::GameObject>> currentObstructions;  // hidden in this frame
  // 0 switches the renderers off; above 0 they stay on with their materials replaced by copies at
  // this opacity, so a whole merged block of houses turns to glass rather than leaving a hole.
  float fadeAlpha = 0;

  void Update() override;
  // A camera switched off gives back everything it hid.
  void OnDisable() override;

  // Switches every mesh renderer on `obj` and its descendants on or off (or see-through and back,
  // with fadeAlpha). Null or destroyed objects are ignored.
  void SetRenderers(dt::GameObject* obj, bool enabled);

 private:
  void Restore();
  dt::MaterialRef Faded(const dt::MaterialRef& original);

  // Materials a faded renderer had, to put back; keyed by the renderer's id.
  std::unordered_map<uint64_t, std::pair<dt::Handle<dt::MeshRenderer>, std::vector<dt::MaterialRef>>> saved_;
  std::unordered_map<const dt::Material*, std::pair<std::weak_ptr<dt::Material>, dt::MaterialRef>> fadedCopies_;
};

// The name of the layer that the town's obstruction volumes are on ("Obstruction"); named on first use.
int ObstructionLayer();

// The town's static geometry is merged into one mesh per block, without colliders. When the town
// of its level has been built this gives every block a trigger volume around the block's buildings
// (the part of the mesh above `minHeight`, so pavements and lawns never count), on the obstruction
// layer, so that a camera's obstruction ray finds the block that stands in its way.
class TownObstacles : public dt::Component {
 public:
  float minHeight = 1.5f;  // world units above the level's ground

  void Start() override;
  void Update() override;
  bool done() const { return done_; }
  // Adds the volumes now if the town is built (Start and the first updates try it).
  bool TryBuild();

 private:
  bool done_ = false;
};
