#pragma once
// The town's low-poly models, built in code from boxes, prisms, cylinders, cones and spheres, each
// part coloured per vertex so that a whole block, prop or building is one mesh drawn with the one
// white material (TownMaterial) in a single draw call; identical props share one mesh, which the
// renderer instances.
//
// Model space: the model stands on y = 0, centred on the origin, its front (door, shop window,
// pump side) facing +z; a placed model's rotationY turns that front toward the road.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fx/Material.h"
#include "engine/fx/Mesh.h"
#include "engine/scene/Prefab.h"

namespace town {
using dt::Color;
using dt::Vector3;

// Appends coloured parts to one mesh, all placed through a current frame (a lot's position and
// heading), so a building is written in its own coordinates wherever it stands.
//
// Colours are given as the face should look in the sun, and baked per face: the renderer's sun
// stands high, so walls would get half the light of roofs and streets; faces are stored darker the
// more they face up, and TownMaterial's tint (kLightLift) lifts everything back. Roofs and streets
// keep their colour, walls come out about half as bright again as they would.
class Shapes {
 public:
  // Parts added from now on are moved to `position` and turned by `yawDegrees` about y.
  void SetFrame(const Vector3& position, float yawDegrees);
  void ResetFrame() { SetFrame(Vector3(0), 0); }

  // Boxes are open at the bottom (nothing looks at their underside); `center` is the box centre.
  void Box(const Vector3& center, const Vector3& size, const Color& color, float yawDegrees = 0);
  // A gable roof: a triangular prism on a base of size.x by size.z, ridge along x, size.y high.
  void Gable(const Vector3& baseCenter, const Vector3& size, const Color& color);
  // Sloped slab (an awning): high at the back, low at the front (+z), like a ramp turned round.
  void Slope(const Vector3& center, const Vector3& size, const Color& color);
  void Cylinder(const Vector3& baseCenter, float radius, float height, const Color& color, int sides = 8);
  void Cone(const Vector3& baseCenter, float radius, float height, const Color& color, int sides = 8);
  void Ball(const Vector3& center, const Vector3& radii, const Color& color);
  // A flat rectangle facing up, size.x by size.y.
  void Flat(const Vector3& center, const dt::Vector2& size, const Color& color, float yawDegrees = 0);
  void Add(const dt::Mesh& part, const dt::Matrix4& local, const Color& color);

  size_t VertexCount() const { return positions_.size(); }
  bool empty() const { return positions_.empty(); }
  dt::MeshRef Build(std::string name) const;

 private:
  dt::Matrix4 frame_{1};
  std::vector<Vector3> positions_, normals_;
  std::vector<Color> colors_;
  std::vector<uint32_t> indices_;
};

// How much TownMaterial brightens what Shapes baked (see Shapes).
inline constexpr float kLightLift = 1.5f;

// A small deterministic generator: the town looks the same on every load of a level, and drawing
// from it never disturbs the game's own random numbers.
class TownRandom {
 public:
  explicit TownRandom(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
  uint32_t Next();
  float Range(float lo, float hi);               // lo..hi
  int Range(int lo, int hiExclusive);            // lo..hi-1; lo when hi <= lo
  bool Chance(float p) { return Range(0.0f, 1.0f) < p; }

 private:
  uint64_t state_;
};

uint32_t HashName(std::string_view s);

// The white, vertex-coloured material every town mesh uses.
dt::MaterialRef TownMaterial();

// Kinds of filler building the block builder raises; named models map onto them too.
enum class BuildingKind { House, Cottage, Apartments, Shop, Office, Warehouse, Hall };
struct BuildingStyle {
  BuildingKind kind = BuildingKind::House;
  float width = 9, depth = 8;  // footprint: width along x, depth along z (front at +depth/2)
  int floors = 1;
  Color wall, roof, accent;
};
// Appends a building in the current frame of `shapes`, standing on `groundY`.
void AddBuilding(Shapes& shapes, const BuildingStyle& style, float groundY = 0);

// A named building model ("house_pink", "pizzeria_green", "warehouse_grey"...): its kind, size and
// colours follow the words of the name; an unknown name gives a plain house (logged once).
BuildingStyle StyleOfBuilding(std::string_view model);
dt::MeshRef BuildingMesh(std::string_view model);      // shared per name
dt::Prefab BuildingPrefab(std::string_view model);      // one object with that mesh

// Street furniture and trees ("tree_round", "bench", "street_lamp"...); unknown names give a small
// post (logged once). Meshes are shared per name.
dt::MeshRef PropMesh(std::string_view model);
// The solid part a vehicle can touch (a tree's trunk, not its crown), for the prop's box collider;
// centred on x and z, standing on y = 0.
Vector3 PropColliderSize(std::string_view model);

// The station of a fuel level: canopy over two pump islands with the kiosk behind them.
dt::MeshRef FuelStationMesh();

}  // namespace town
