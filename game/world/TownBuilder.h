#pragma once
// A level's town, built from its content: the road grid with markings and pavements, city blocks
// with their buildings, parks, the canal with its bridges, the railway, the props with their
// "props" colliders, the building spots and, in fuel levels, the station.
//
// The town of a level is made the first time its level is shown (TownView), not while a level is
// built hidden. Static geometry is merged into one mesh per block
// (plus roads, water, railway and outskirts), all vertex-coloured with one material: a town costs
// roughly a hundred draw calls. Meshes are cached by level, so a reload of the same level reuses them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/fx/Mesh.h"
#include "engine/scene/Component.h"
#include "game/content/ContentTypes.h"

namespace dt {
class GameObject;
class Transform;
class World;
}  // namespace dt

namespace town {

// Where another builder puts a building, and how much room it needs.
struct KeepClear {
  dt::Vector3 position{0.0f};
  float radius = 6.5f;
};

// Everything the town is made from, copied out of the level so that it outlives the content.
struct TownPlan {
  std::string key;  // identifies the layout for the mesh cache (file, seed and a digest of the data)
  uint64_t seed = 0;
  dt::content::Town town;
  std::vector<dt::content::BuildingSpot> buildingSpots;
  std::optional<dt::content::PlacedModel> fuelStation;
  // Pick-up and drop-off buildings, the spots and the station: no filler building stands there.
  std::vector<KeepClear> keepClear;
};
TownPlan PlanOf(const dt::content::LevelData& level);

// The merged static meshes of a town, in the level's coordinates. Null entries are parts the town
// does not have (no canal, no railway).
struct TownMeshes {
  dt::MeshRef roads;                 // asphalt, lane and crossing markings, outer pavements
  std::vector<dt::MeshRef> blocks;   // one per content block, in content order
  dt::MeshRef water;                 // canal water, banks and bridge decks
  dt::MeshRef railway;               // ballast, sleepers, rails, level-crossing plates
  std::vector<dt::MeshRef> outskirts;  // trees and hills around the town, one mesh per side
  size_t VertexCount() const;
};
// Cached by plan key (the last few towns are kept).
std::shared_ptr<const TownMeshes> TownMeshesOf(const TownPlan& plan);

// Makes the town meshes of a level about to be shown (into the cache above) and asks the renderer to
// upload them and the shared models the town uses, ahead of the level's first frame.
void PrepareTown(const dt::content::LevelData& level);

// Builds the town of one level in the shown level's coordinates: it appears on first show.
class TownView : public dt::Component {
 public:
  std::shared_ptr<const TownPlan> plan;

  bool built() const { return built_; }
  // Makes the children now (the first OnEnable does it; tests call it directly).
  void Build();
  void OnEnable() override;

 private:
  bool built_ = false;
};

// Adds the "Town" object under a level; its children appear the first time the level is shown.
dt::GameObject* BuildTown(dt::World& world, dt::Transform& level, const dt::content::LevelData& data);

}  // namespace town
