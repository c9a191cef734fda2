/*
 * Turns model names into low-poly, vertex-coloured meshes for buildings, street props and a fuel
 * station. Unit primitives are built once, then Shapes scales, places and appends them to one
 * growing vertex list that Build copies out as a single-submesh mesh. A building name is first
 * resolved to a style and then to parts, while a prop name selects its parts directly; both
 * results are cached by name. Mesh colours and the one shared material belong together, because
 * each carries half of the same brightness correction. The function-local caches fill on first use
 * without a lock, so calls must not overlap on several threads.
 */
#include "game/world/TownModels.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/world/TownPalette.h"

using namespace dt;

namespace town {
namespace {
namespace pal = palette;


// Unit box without its bottom face.
const Mesh& OpenBox() {
  // Centred on the origin with edge 1, so a scale equals the finished size in metres. A raised box
  // has no underside to draw.
  static const Mesh mesh = [] {
    Mesh m;
    const float h = 0.5f;
    const Vector3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h},
                          {-h, h, -h},  {h, h, -h},  {h, h, h},  {-h, h, h}};
    // The last argument is a point inside the solid. The corner lists do not share one winding
    // (back and front run the same way in x), so the outward side has to come from that point.
    AddConvexFace(m, {p[4], p[5], p[6], p[7]}, Vector3(0));  // top
    AddConvexFace(m, {p[0], p[1], p[5], p[4]}, Vector3(0));  // back (-z)
    AddConvexFace(m, {p[3], p[2], p[6], p[7]}, Vector3(0));  // front (+z)
    AddConvexFace(m, {p[0], p[3], p[7], p[4]}, Vector3(0));  // left (-x)
    AddConvexFace(m, {p[1], p[2], p[6], p[5]}, Vector3(0));  // right (+x)
    return WithOneSubmesh(std::move(m), "OpenBox");
  }();
  return mesh;
}

// Unit gable prism: base 1 x 1 on y = 0, ridge along x at height 1 over z = 0.
const Mesh& Prism() {
  static const Mesh mesh = [] {
    Mesh m;
    const Vector3 bl(-0.5f, 0, -0.5f), br(0.5f, 0, -0.5f), fl(-0.5f, 0, 0.5f), fr(0.5f, 0, 0.5f);
    // The base lies at y = 0 rather than around the centre, so Gable takes the height of the eaves
    // and grows upwards from it. The base itself has no face.
    const Vector3 rl(-0.5f, 1, 0), rr(0.5f, 1, 0), inside(0, 0.3f, 0);
    AddConvexFace(m, {bl, br, rr, rl}, inside);
    AddConvexFace(m, {fl, fr, rr, rl}, inside);
    AddConvexFace(m, {bl, fl, rl}, inside);
    AddConvexFace(m, {br, fr, rr}, inside);
    return WithOneSubmesh(std::move(m), "Prism");
  }();
  return mesh;
}

// Diameter and height are 1, which is why the callers scale by radius * 2. One mesh is kept per
// side count; std::map nodes do not move, so a returned reference stays valid when other side
// counts are added later.
const Mesh& UnitCylinder(int sides) {
  static std::map<int, Mesh> meshes;
  auto it = meshes.find(sides);
  if (it == meshes.end()) it = meshes.emplace(sides, Mesh::Cylinder(0.5f, 1, sides)).first;
  return it->second;
}

const Mesh& UnitCone(int sides) {
  static std::map<int, Mesh> meshes;
  auto it = meshes.find(sides);
  if (it == meshes.end()) it = meshes.emplace(sides, Mesh::Cone(0.5f, 1, sides)).first;
  return it->second;
}

const Mesh& UnitBall() {
  static const Mesh mesh = Mesh::Sphere(0.5f, 4, 8);
  return mesh;
}

const Mesh& UnitWedge() {
  static const Mesh mesh = Mesh::Wedge(Vector3(1));
  return mesh;
}

const Mesh& UnitQuad() {
  static const Mesh mesh = Mesh::Quad(Vector2(1));
  return mesh;
}

Quaternion Yaw(float degrees) { return math::Euler(0, degrees, 0); }

// Scales brightness and leaves alpha alone. Factors below 1 darken; nothing clamps the result for
// larger ones.
Color Shade(const Color& c, float f) { return Color{c.r * f, c.g * f, c.b * f, c.a}; }

// Matches anywhere in the name, not just whole words between underscores.
bool Has(std::string_view s, std::string_view word) { return s.find(word) != std::string_view::npos; }

// The colour a model's name asks for ("house_pink"), or false.
bool ColorOfWord(std::string_view name, Color& out) {
  // Tried in table order and the first word found wins: a name holding both "blue" and "pink"
  // comes out pink. When nothing matches, out is left untouched, so callers must look at the
  // return value before using it.
  static const std::pair<const char*, const char*> named[] = {
      {"pink", "#F4B8C5"},  {"blue", "#A9CDF0"},  {"green", "#B5DFA8"}, {"yellow", "#F7DD86"},
      {"white", "#F4F2EC"}, {"orange", "#F6B77C"}, {"tan", "#E3C9A0"},   {"grey", "#C3C7CC"},
      {"red", "#EFA59A"},   {"brown", "#C9A27E"},  {"glass", "#B8D8EE"}, {"striped", "#F7E9D2"}};
  for (auto& [word, hex] : named)
    if (Has(name, word)) {
      out = Color::Hex(hex);
      return true;
    }
  return false;
}

// Logs a name the town has no model for, once per name.
void WarnUnknown(const char* what, std::string_view name) {
  // Buildings and props share this set and it is keyed on the name alone. The transparent
  // comparator lets count take the string_view without making a string.
  static std::set<std::string, std::less<>> told;
  if (told.count(name)) return;
  told.emplace(name);
  Debug::LogWarning(Format("Town: no {0} model named \"{1}\"; a plain one stands in", what, std::string(name)));
}

// Returns the cached mesh or makes it once. The right side of the final assignment is evaluated
// before the map entry is created, so a make that throws leaves no null mesh behind.
template <class Make>
MeshRef Shared(std::map<std::string, MeshRef, std::less<>>& cache, std::string_view name, Make make) {
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  return cache[std::string(name)] = make();
}

// Window bands wrap all four walls of a floor: a darker ring standing a hair proud of the wall.
void WindowBands(Shapes& s, float w, float d, float groundY, float floorHeight, int floors, float firstFloor,
                 const Color& color, float bandHeight) {
  // Each band is a full box through the building of which only the rim shows, 0.04 outside each
  // wall so the surfaces do not flicker. A house on ground 0 with floors of 2.9 and a first floor
  // at 0.3 gets bands centred at 1.75 and 4.65.
  for (int f = 0; f < floors; ++f) {
    const float y = groundY + firstFloor + float(f) * floorHeight + floorHeight * 0.5f;
    s.Box(Vector3(0, y, 0), Vector3(w + 0.08f, bandHeight, d + 0.08f), color);
  }
}

// Stands on the ground at the +z front. For d = 8.5 the wall is at 4.25, a window band reaches
// 4.29 and the door spans 4.23 to 4.35, so it covers the band and has its back edge sunk in the
// wall.
void Door(Shapes& s, float x, float d, float groundY, const Color& color, float width = 1.1f) {
  s.Box(Vector3(x, groundY + 1.05f, d * 0.5f + 0.04f), Vector3(width, 2.1f, 0.12f), color);
}
}  // namespace

// ---- Shapes

void Shapes::SetFrame(const Vector3& position, float yawDegrees) { frame_ = ComposeTRS(position, Yaw(yawDegrees)); }

// Appends one part, transformed by local and then by the current frame. The size must be non-zero
// on every axis, because the normal matrix needs an inverse.
void Shapes::Add(const Mesh& part, const Matrix4& local, const Color& color) {
  const Matrix4 m = frame_ * local;
  const glm::mat3 linear(m);
  // Parts are stretched unevenly, and the plain matrix would tilt the normals of sloped faces. The
  // inverse transpose keeps them perpendicular.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
  const bool mirrored = glm::determinant(linear) < 0;
  // Taken before any vertex is appended, since the part's indices count from its own zero: with 20
  // vertices already stored, index 3 becomes 23.
  const auto base = uint32_t(positions_.size());
  for (size_t i = 0; i < part.positions.size(); ++i) {
    positions_.push_back(Vector3(m * Vector4(part.positions[i], 1)));
    Vector3 n = normalMatrix * part.normals[i];
    const float len = glm::length(n);
    // A normal too short to divide by falls back to the part's own, unrotated one. The comparison
    // is also false for NaN, which takes the same way out.
    n = len > 1e-12f ? n / len : part.normals[i];
    normals_.push_back(n);
    // Up-facing faces are stored darker by the lift the material adds back (see Shapes).
    const float up = math::Clamp01(n.y);
    // Runs from 1 on walls to 1 / kLightLift on level tops. If the lift were 1.25, a top would be
    // stored at 0.8 and return to 1.0 in the material, while a wall would end at 1.25 times its
    // colour.
    const float shade = 1.0f - (1.0f - 1.0f / kLightLift) * up;
    colors_.push_back(Color{color.r * shade, color.g * shade, color.b * shade, color.a});
  }
  for (size_t i = 0; i + 2 < part.indices.size(); i += 3) {
    const uint32_t a = base + part.indices[i], b = base + part.indices[i + 1], c = base + part.indices[i + 2];
    // A negative scale turns triangles inside out, so two corners are swapped to keep the outer
    // side in front.
    if (mirrored) indices_.insert(indices_.end(), {a, c, b});
    else indices_.insert(indices_.end(), {a, b, c});
  }
}

// Copies the arrays instead of moving them, so the same Shapes can take more parts and be built
// again.
MeshRef Shapes::Build(std::string name) const {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = std::move(name);
  mesh->positions = positions_;
  mesh->normals = normals_;
  mesh->colors = colors_;
  mesh->indices = indices_;
  mesh->submeshes = {SubMesh{0, uint32_t(indices_.size())}};
  return mesh;
}

// The size applies before the yaw, so width and depth follow the box's own axes and it turns about
// its own centre. The frame's yaw comes on top.
void Shapes::Box(const Vector3& center, const Vector3& size, const Color& color, float yawDegrees) {
  Add(OpenBox(), ComposeTRS(center, Yaw(yawDegrees), size), color);
}

void Shapes::Gable(const Vector3& baseCenter, const Vector3& size, const Color& color) {
  Add(Prism(), ComposeTRS(baseCenter, math::Identity(), size), color);
}

// The wedge gets a half turn about y, so its slope faces the opposite way along z. Awnings and
// porch roofs on the +z front rely on this.
void Shapes::Slope(const Vector3& center, const Vector3& size, const Color& color) {
  Add(UnitWedge(), ComposeTRS(center, Yaw(180), size), color);
}

void Shapes::Cylinder(const Vector3& baseCenter, float radius, float height, const Color& color, int sides) {
  Add(UnitCylinder(sides), ComposeTRS(baseCenter + Vector3(0, height * 0.5f, 0), math::Identity(),
                                      Vector3(radius * 2, height, radius * 2)),
      color);
}

void Shapes::Cone(const Vector3& baseCenter, float radius, float height, const Color& color, int sides) {
  Add(UnitCone(sides), ComposeTRS(baseCenter + Vector3(0, height * 0.5f, 0), math::Identity(),
                                  Vector3(radius * 2, height, radius * 2)),
      color);
}

void Shapes::Ball(const Vector3& center, const Vector3& radii, const Color& color) {
  Add(UnitBall(), ComposeTRS(center, math::Identity(), radii * 2.0f), color);
}

// The quad lies in the ground plane: size.y is its extent along z, and the y scale of 1 only keeps
// the matrix invertible.
void Shapes::Flat(const Vector3& center, const Vector2& size, const Color& color, float yawDegrees) {
  Add(UnitQuad(), ComposeTRS(center, Yaw(yawDegrees), Vector3(size.x, 1, size.y)), color);
}

// ---- TownRandom

uint32_t TownRandom::Next() {
  // splitmix64: tiny, well mixed, and the same on every platform.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  // The upper half of the mixed value is returned. The sequence depends only on the starting
  // state, so adding, removing or reordering a draw changes every value drawn after it.
  return uint32_t((z ^ (z >> 31)) >> 32);
}

// Both ends can occur: the largest draws and the divisor round to the same float, 2^32, which
// gives hi itself. A draw of 2^31 in Range(2, 6) gives 4.
float TownRandom::Range(float lo, float hi) { return lo + (hi - lo) * float(Next()) / 4294967295.0f; }

int TownRandom::Range(int lo, int hiExclusive) {
  // An empty range gives lo without a draw, so the sequence does not advance. It also keeps the
  // modulo below from dividing by zero.
  if (hiExclusive <= lo) return lo;
  // Range(2, 5) with a draw of 7 gives 2 + 7 % 3 = 3.
  return lo + int(Next() % uint32_t(hiExclusive - lo));
}

// FNV-1a in 32 bits with intended wraparound. The cast to uint8_t makes the result the same
// whether char is signed or not. Changing it would recolour the buildings that take colours from
// their name's hash.
uint32_t HashName(std::string_view s) {
  uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ uint8_t(c)) * 16777619u;
  return h;
}

MaterialRef TownMaterial() {
  // The lift multiplies the vertex colours and cancels the darkening done in Shapes::Add. Shapes
  // meshes drawn with another material would show their tops too dark.
  static const MaterialRef material = Material::Create("town", Color{kLightLift, kLightLift, kLightLift, 1});
  return material;
}

// ---- Buildings

void AddBuilding(Shapes& s, const BuildingStyle& b, float g) {
  // The footprint is centred on the frame's origin with width along x, the front faces +z, and g
  // is the height of the ground there.
  const float w = b.width, d = b.depth;
  switch (b.kind) {
    case BuildingKind::House:
    case BuildingKind::Cottage: {
      const float floorH = 2.9f;
      // The extra 0.3 is a plinth and must match the firstFloor value passed to WindowBands. Two
      // floors give 6.1, and centring the box at half of that puts its base on g.
      const float h = float(b.floors) * floorH + 0.3f;
      s.Box(Vector3(0, g + h * 0.5f, 0), Vector3(w, h, d), b.wall);
      WindowBands(s, w, d, g, floorH, b.floors, 0.3f, pal::kWindow, 0.75f);
      Door(s, -w * 0.22f, d, g, pal::kDoor);
      // The roof overhangs a little, so its edge casts a readable line on the walls.
      const float roofH = b.kind == BuildingKind::Cottage ? d * 0.42f : d * 0.34f;
      s.Gable(Vector3(0, g + h, 0), Vector3(w + 0.6f, roofH, d + 0.7f), b.roof);
      // The chimney runs from 0.2 to 1.0 of the roof height: its foot is buried in the slope and
      // its top is level with the ridge. With a depth of 8.5 the slope passes its middle at about
      // 0.72.
      if (b.kind == BuildingKind::House)
        s.Box(Vector3(w * 0.28f, g + h + roofH * 0.6f, -d * 0.15f), Vector3(0.6f, roofH * 0.8f, 0.6f),
              Shade(b.roof, 0.8f));
      else  // a porch roof over the door
        s.Slope(Vector3(-w * 0.22f, g + 2.45f, d * 0.5f + 0.45f), Vector3(1.8f, 0.35f, 0.9f), b.roof);
      break;
    }
    case BuildingKind::Apartments: {
      const float floorH = 3.0f;
      const float h = float(b.floors) * floorH + 0.4f;
      s.Box(Vector3(0, g + h * 0.5f, 0), Vector3(w, h, d), b.wall);
      WindowBands(s, w, d, g, floorH, b.floors, 0.4f, pal::kWindow, 0.85f);
      // Entrance: a door with a small canopy; a parapet and a stair hut on the flat roof.
      Door(s, 0, d, g, pal::kDoor, 1.4f);
      s.Box(Vector3(0, g + 2.45f, d * 0.5f + 0.6f), Vector3(2.2f, 0.2f, 1.2f), b.accent);
      s.Box(Vector3(0, g + h + 0.2f, 0), Vector3(w + 0.3f, 0.4f, d + 0.3f), Shade(b.wall, 0.85f));
      // The hut starts 0.2 above the wall top, inside the 0.4 thick slab, so no gap shows under
      // it.
      s.Box(Vector3(w * 0.2f, g + h + 0.9f, -d * 0.15f), Vector3(2.4f, 1.4f, 2.0f), pal::kRoofFlat);
      break;
    }
    case BuildingKind::Office: {
      const float floorH = 3.2f;
      const float h = float(b.floors) * floorH + 0.5f;
      s.Box(Vector3(0, g + h * 0.5f, 0), Vector3(w, h, d), b.wall);
      WindowBands(s, w, d, g, floorH, b.floors, 0.5f, pal::kGlass, 2.1f);
      Door(s, 0, d, g, Shade(pal::kGlass, 0.7f), 2.0f);
      s.Box(Vector3(0, g + h + 0.15f, 0), Vector3(w + 0.2f, 0.3f, d + 0.2f), Shade(b.wall, 0.8f));
      s.Box(Vector3(-w * 0.2f, g + h + 0.8f, 0), Vector3(3.0f, 1.2f, 2.5f), pal::kRoofFlat);
      break;
    }
    case BuildingKind::Shop: {
      const float groundH = 3.6f, floorH = 3.0f;
      // The taller ground floor is counted apart, and a floor count of 0 or 1 means no upper
      // floors. One floor gives a height of 3.9, two give 6.9.
      const int upper = std::max(0, b.floors - 1);
      const float h = groundH + float(upper) * floorH + 0.3f;
      s.Box(Vector3(0, g + h * 0.5f, 0), Vector3(w, h, d), b.wall);
      // Shop window across the ground floor, an awning in the shop's colour and a sign above it.
      s.Box(Vector3(0, g + 1.5f, 0), Vector3(w + 0.08f, 2.2f, d + 0.08f), pal::kGlass);
      Door(s, w * 0.3f, d, g, Shade(pal::kGlass, 0.6f), 1.4f);
      s.Slope(Vector3(0, g + 3.0f, d * 0.5f + 0.75f), Vector3(w * 0.92f, 0.5f, 1.5f), b.accent);
      if (upper > 0) {
        // Upper floors are counted from the top of the ground floor, hence the raised ground and a
        // first floor of 0. The first upper band is centred at 3.6 + 1.5 = 5.1.
        WindowBands(s, w, d, g + groundH, floorH, upper, 0, pal::kWindow, 0.85f);
        s.Box(Vector3(0, g + h + 0.2f, 0), Vector3(w + 0.3f, 0.4f, d + 0.3f), Shade(b.wall, 0.85f));
      } else {
        // A single-storey shop carries a sign along the front edge of its roof in place of the
        // edge slab.
        s.Box(Vector3(0, g + h + 0.5f, d * 0.5f - 0.3f), Vector3(w * 0.6f, 1.0f, 0.3f), b.accent);
      }
      break;
    }
    case BuildingKind::Warehouse: {
      // The height is fixed and b.floors is not read here; the hall below does the same.
      const float h = 5.2f;
      s.Box(Vector3(0, g + h * 0.5f, 0), Vector3(w, h, d), b.wall);
      s.Box(Vector3(0, g + 4.3f, 0), Vector3(w + 0.08f, 0.6f, d + 0.08f), pal::kWindow);
      // The gate sits left of the centre so that the door fits beside it: at width 11 the gate
      // spans -4.1 to 0.8 and the door 3.0 to 4.1. Its top at 3.6 stays under the window strip,
      // which starts at 4.0.
      s.Box(Vector3(-w * 0.15f, g + 1.8f, d * 0.5f + 0.05f), Vector3(w * 0.45f, 3.6f, 0.12f), Shade(b.wall, 0.65f));
      Door(s, w * 0.32f, d, g, pal::kDoor);
      s.Gable(Vector3(0, g + h, 0), Vector3(w + 0.4f, 1.2f, d + 0.4f), b.roof);
      s.Box(Vector3(0, g + h + 1.6f, d * 0.5f - 0.2f), Vector3(w * 0.5f, 1.0f, 0.3f), b.accent);
      break;
    }
    case BuildingKind::Hall: {
      const float h = 4.6f;
      s.Box(Vector3(0, g + h * 0.5f, 0), Vector3(w, h, d), b.wall);
      s.Box(Vector3(0, g + 2.0f, 0), Vector3(w + 0.08f, 2.4f, d + 0.08f), pal::kGlass);
      Door(s, 0, d, g, Shade(pal::kGlass, 0.6f), 2.4f);
      s.Gable(Vector3(0, g + h, 0), Vector3(w + 0.8f, d * 0.4f, d + 0.8f), b.roof);
      s.Slope(Vector3(0, g + 3.6f, d * 0.5f + 0.9f), Vector3(w * 0.8f, 0.5f, 1.8f), b.accent);
      break;
    }
  }
}

BuildingStyle StyleOfBuilding(std::string_view model) {
  const uint32_t h = HashName(model);
  BuildingStyle b;
  // Wall, roof and accent start from different bits of one hash, so they vary separately while a
  // name keeps its look from run to run. The branches below may replace them.
  b.wall = pal::kWalls[h % pal::kWalls.size()];
  b.roof = pal::kRoofs[(h >> 8) % pal::kRoofs.size()];
  b.accent = pal::kAccents[(h >> 16) % pal::kAccents.size()];
  Color named;
  const bool hasColor = ColorOfWord(model, named);
  if (hasColor) b.wall = named;
  // Sets everything but the roof, which stays as hashed. A colour in the name beats the default
  // wall: "bakery_pink" gets pink walls with the bakery's accent. The default needs at least six
  // entries in kWalls.
  auto shop = [&](const char* accentHex, int floors) {
    b.kind = BuildingKind::Shop;
    b.width = 10;
    b.depth = 9;
    b.floors = floors;
    b.accent = Color::Hex(accentHex);
    if (!hasColor) b.wall = pal::kWalls[5];
  };
  if (Has(model, "cottage")) {
    // The list is complete before b is assigned, so b.wall, b.roof and b.accent on the right are
    // still the colours chosen above.
    b = {BuildingKind::Cottage, 8.5f, 7.5f, 1, b.wall, b.roof, b.accent};
  } else if (Has(model, "house")) {
    b = {BuildingKind::House, 9.5f, 8.5f, 2, b.wall, b.roof, b.accent};
  } else if (Has(model, "apartments")) {
    b = {BuildingKind::Apartments, 11, 10, 4, b.wall, b.roof, b.accent};
  } else if (Has(model, "hotel")) {
    b = {BuildingKind::Apartments, 11, 10, 5, b.wall, b.roof, Color::Hex("#D9A441")};
  } else if (Has(model, "office")) {
    // The wall is fixed here, so a colour word in an office's name has no effect.
    b = {BuildingKind::Office, 10.5f, 10, 5, Color::Hex("#DDE6EE"), b.roof, b.accent};
  } else if (Has(model, "warehouse") || Has(model, "depot")) {
    b = {BuildingKind::Warehouse, 11, 10, 1, b.wall, pal::kRoofs[1], Color::Hex("#F2B134")};
  } else if (Has(model, "market") || Has(model, "hall")) {
    b = {BuildingKind::Hall, 11, 10, 1, b.wall, pal::kRoofs[0], Color::Hex("#59B36B")};
  } else if (Has(model, "pizzeria")) {
    shop("#3FA34D", 1);
  } else if (Has(model, "restaurant")) {
    shop("#D64541", 2);
  } else if (Has(model, "bakery")) {
    shop("#E8A33D", 1);
  } else if (Has(model, "cafe")) {
    shop("#F27BA6", 1);
  } else if (Has(model, "post_office")) {
    shop("#2F6BD6", 2);
  } else if (Has(model, "furniture")) {
    shop("#F08A24", 2);
    // Has to follow the call, which sets the width to 10.
    b.width = 11;
  } else if (Has(model, "shop")) {
    shop("#3FA7D6", 2);
  } else {
    // The kind and size stay at the defaults of BuildingStyle, with the colours chosen above.
    WarnUnknown("building", model);
  }
  return b;
}

MeshRef BuildingMesh(std::string_view model) {
  // Keyed by the full name, so "house_pink" and "house_blue" are separate meshes. Entries are kept
  // until the program ends.
  static std::map<std::string, MeshRef, std::less<>> cache;
  return Shared(cache, model, [&] {
    Shapes s;
    AddBuilding(s, StyleOfBuilding(model));
    return s.Build(std::string(model));
  });
}

Prefab BuildingPrefab(std::string_view model) {
  std::string name(model);
  // The lambda holds its own string, so it does not depend on the caller's view staying alive. The
  // mesh is looked up when the lambda runs, not when the prefab is created.
  return Prefab(name, [name](GameObject& root) { AddMesh(root, BuildingMesh(name), {TownMaterial()}); });
}

// ---- Props

namespace {
void Tree(Shapes& s, bool cone, float scale) {
  s.Cylinder(Vector3(0), 0.2f * scale, 1.6f * scale, pal::kTrunk, 6);
  if (cone) {
    // The cones overlap, 1.1 to 3.5 and 2.4 to 4.5 at scale 1, and the trunk ends at 1.6 inside
    // the lower one, so no gaps show.
    s.Cone(Vector3(0, 1.1f * scale, 0), 1.5f * scale, 2.4f * scale, pal::kLeavesDark, 7);
    s.Cone(Vector3(0, 2.4f * scale, 0), 1.1f * scale, 2.1f * scale, pal::kLeaves, 7);
  } else {
    s.Ball(Vector3(0, 2.7f * scale, 0), Vector3(1.45f, 1.3f, 1.45f) * scale, pal::kLeaves);
    s.Ball(Vector3(0.5f, 3.3f, 0.3f) * scale, Vector3(0.8f) * scale, pal::kLeavesLight);
  }
}

void BuildProp(Shapes& s, std::string_view model) {
  // Props are matched by their exact name, unlike buildings: a suffix such as "_red" leads to the
  // plain post at the end. Each prop stands on y = 0 around the origin.
  if (model == "tree_round") {
    Tree(s, false, 1);
  } else if (model == "tree_cone") {
    Tree(s, true, 1);
  } else if (model == "street_lamp") {
    s.Cylinder(Vector3(0), 0.22f, 0.3f, pal::kMetal, 6);
    s.Cylinder(Vector3(0), 0.09f, 4.2f, pal::kMetal, 6);
    s.Box(Vector3(0, 4.35f, 0), Vector3(0.5f, 0.5f, 0.5f), pal::kLampGlow);
    s.Box(Vector3(0, 4.7f, 0), Vector3(0.7f, 0.15f, 0.7f), pal::kMetal);
  } else if (model == "bench") {
    s.Box(Vector3(0, 0.45f, 0), Vector3(1.7f, 0.1f, 0.5f), pal::kWood);
    s.Box(Vector3(0, 0.8f, -0.22f), Vector3(1.7f, 0.45f, 0.08f), pal::kWood);
    for (float x : {-0.7f, 0.7f}) s.Box(Vector3(x, 0.22f, 0), Vector3(0.08f, 0.45f, 0.45f), pal::kMetal);
  } else if (model == "hydrant") {
    const Color red = Color::Hex("#D8402F");
    s.Cylinder(Vector3(0), 0.17f, 0.62f, red, 8);
    s.Cylinder(Vector3(0, 0.62f, 0), 0.12f, 0.14f, red, 8);
    s.Box(Vector3(0, 0.42f, 0), Vector3(0.56f, 0.12f, 0.12f), red);
  } else if (model == "bin") {
    s.Cylinder(Vector3(0), 0.3f, 0.85f, Color::Hex("#3E8E5A"), 8);
    s.Cylinder(Vector3(0, 0.85f, 0), 0.33f, 0.08f, Color::Hex("#2F6F46"), 8);
  } else if (model == "mailbox") {
    s.Box(Vector3(0, 0.45f, 0), Vector3(0.12f, 0.9f, 0.12f), pal::kMetal);
    s.Box(Vector3(0, 1.15f, 0), Vector3(0.5f, 0.55f, 0.42f), Color::Hex("#2F6BD6"));
    // The box below ends at 1.425, so the lid starts just inside it and leaves no seam.
    s.Gable(Vector3(0, 1.42f, 0), Vector3(0.5f, 0.18f, 0.42f), Color::Hex("#24539F"));
  } else if (model == "bush") {
    // Reaches 0.05 below the ground, so the bush looks rooted rather than balanced on a point.
    s.Ball(Vector3(0, 0.45f, 0), Vector3(0.8f, 0.5f, 0.7f), pal::kLeavesDark);
    s.Ball(Vector3(0.45f, 0.5f, 0.2f), Vector3(0.5f, 0.45f, 0.5f), pal::kLeaves);
  } else if (model == "fountain") {
    s.Cylinder(Vector3(0), 1.7f, 0.55f, pal::kStone, 10);
    // The basin is solid, and the water is a thin disc on top of it that leaves a stone rim 0.25
    // wide.
    s.Cylinder(Vector3(0, 0.55f, 0), 1.45f, 0.02f, pal::kWater, 10);
    s.Cylinder(Vector3(0), 0.22f, 1.5f, pal::kStone, 6);
    s.Cylinder(Vector3(0, 1.5f, 0), 0.65f, 0.22f, pal::kStone, 8);
    s.Cylinder(Vector3(0, 1.72f, 0), 0.5f, 0.02f, pal::kWaterLight, 8);
  } else {
    WarnUnknown("prop", model);
    s.Box(Vector3(0, 0.5f, 0), Vector3(0.25f, 1.0f, 0.25f), pal::kMetal);
  }
}
}  // namespace

MeshRef PropMesh(std::string_view model) {
  static std::map<std::string, MeshRef, std::less<>> cache;
  return Shared(cache, model, [&] {
    Shapes s;
    BuildProp(s, model);
    return s.Build(std::string(model));
  });
}

// Full sizes, simpler than the meshes. Trees get just a column around the trunk, 0.5 wide against
// a crown about 2.9 across, so things can pass beneath the leaves. A new prop needs an entry here
// as well as in BuildProp.
Vector3 PropColliderSize(std::string_view model) {
  static const std::pair<const char*, Vector3> sizes[] = {
      {"tree_round", {0.5f, 3.5f, 0.5f}}, {"tree_cone", {0.5f, 3.5f, 0.5f}}, {"street_lamp", {0.3f, 4.8f, 0.3f}},
      {"bench", {1.7f, 1.0f, 0.5f}},      {"hydrant", {0.4f, 0.75f, 0.4f}},  {"bin", {0.66f, 0.95f, 0.66f}},
      {"mailbox", {0.5f, 1.5f, 0.45f}},   {"bush", {1.6f, 0.9f, 1.4f}},      {"fountain", {3.4f, 1.8f, 3.4f}}};
  for (auto& [name, size] : sizes)
    if (model == name) return size;
  // Equals the plain post that BuildProp makes for unknown names; change the two together.
  return {0.25f, 1.0f, 0.25f};
}

// ---- Fuel station

MeshRef FuelStationMesh() {
  static const MeshRef mesh = [] {
    Shapes s;
    const Color red = Color::Hex("#E0483A"), white = Color::Hex("#F5F5F2"), concrete = Color::Hex("#CFCBC3");
    // Forecourt, canopy on four pillars, two pump islands.
    // The forecourt stands a little above a block's kerb, so it shows over pavement and lawn alike.
    s.Box(Vector3(0, 0.15f, 0.5f), Vector3(14, 0.3f, 15), concrete);
    for (float x : {-4.6f, 4.6f})
      for (float z : {0.0f, 4.6f}) s.Box(Vector3(x, 2.4f, z), Vector3(0.35f, 4.8f, 0.35f), white);
    s.Box(Vector3(0, 5.0f, 2.3f), Vector3(11.5f, 0.5f, 8.0f), white);
    // Slightly wider than the white slab and lower, so it hides the slab's bottom edge and leaves
    // a white strip from 4.95 to 5.25 above it. The pillars end at 4.8, inside both.
    s.Box(Vector3(0, 4.75f, 2.3f), Vector3(11.6f, 0.4f, 8.1f), red);
    for (float x : {-2.2f, 2.2f}) {
      // Rests on the forecourt, whose top is at 0.3.
      s.Box(Vector3(x, 0.4f, 2.3f), Vector3(1.0f, 0.2f, 3.6f), white);
      for (float z : {1.4f, 3.2f}) {
        s.Box(Vector3(x, 1.05f, z), Vector3(0.7f, 1.5f, 0.5f), red);
        s.Box(Vector3(x, 1.4f, z), Vector3(0.74f, 0.35f, 0.54f), white);
      }
    }
    // Kiosk behind the pumps.
    s.Box(Vector3(0, 1.8f, -4.6f), Vector3(9.0f, 3.6f, 4.4f), white);
    s.Box(Vector3(0, 1.4f, -4.6f), Vector3(9.08f, 1.8f, 4.48f), pal::kGlass);
    s.Box(Vector3(0, 3.75f, -4.6f), Vector3(9.3f, 0.5f, 4.7f), red);
    // The kiosk wall is at z = -2.4 and its glass at -2.36, so a door reaching -2.30 stands in
    // front of both.
    s.Box(Vector3(2.5f, 1.05f, -2.36f), Vector3(1.4f, 2.1f, 0.12f), Shade(pal::kGlass, 0.6f));
    // Price sign on a pole by the road.
    s.Box(Vector3(6.6f, 2.6f, 6.8f), Vector3(0.25f, 5.2f, 0.25f), pal::kMetal);
    s.Box(Vector3(6.6f, 5.3f, 6.8f), Vector3(0.3f, 1.8f, 1.6f), red);
    // Thicker than the red board by 0.02 on each side, so the white panel shows on both of its x
    // faces.
    s.Box(Vector3(6.6f, 5.3f, 6.8f), Vector3(0.34f, 0.5f, 1.2f), white);
    return s.Build("fuel_station");
  }();
  return mesh;
}

}  // namespace town
