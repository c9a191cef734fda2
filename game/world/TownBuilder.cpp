#include "game/world/TownBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <unordered_set>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/world/RandomBuilding.h"
#include "game/world/TownModels.h"
#include "game/world/TownPalette.h"

using namespace dt;

namespace town {
namespace {
namespace pal = palette;
using content::Town;
using content::TownBlock;

// Heights above the ground plane (y = 0), low to high, so that overlapping flat layers never fight.
constexpr float kAsphaltY = 0.02f;
constexpr float kMarkY = 0.035f;
constexpr float kWaterY = 0.07f;
constexpr float kDeckTop = 0.16f;

constexpr float kSetback = 0.6f;  // from the pavement to the building fronts

// Content may describe a grid far larger than any level needs (the format allows 1000 x 1000) or a
// strip running for kilometres; past these sizes the town is drawn plainer rather than hanging.
constexpr int kMaxMarkedCrossings = 2500;  // lane and crossing markings up to this many crossings
constexpr float kMaxStripLength = 3000;    // canal and railway beyond this length are cut short
constexpr int kMaxTreesPerSide = 500;
constexpr float kMaxOutskirtsRow = 1500;   // houses along each outer street, at most this far
constexpr size_t kMaxBlocks = 2000, kMaxProps = 5000;

// A strip's direction on the ground and its usable length (cut to kMaxStripLength, logged).
bool StripAxis(const content::TownStrip& strip, const char* what, Vector3& dir, float& length) {
  dir = strip.to - strip.from;
  dir.y = 0;
  length = glm::length(dir);
  if (length < 0.1f) return false;
  dir /= length;
  if (length > kMaxStripLength) {
    Debug::LogWarning(Format("Town: a {0} of {1} m is drawn for its first {2} m only", what, length, kMaxStripLength));
    length = kMaxStripLength;
  }
  return true;
}

float YawOf(const Vector3& dir) { return std::atan2(dir.x, dir.z) * math::kRad2Deg; }

// ---- blocks

// One row of lots along an edge of the block's yard, the fronts facing out to the road.
struct Row {
  Vector3 start;   // the row's outer corner where it begins
  Vector3 along;   // unit, the row runs this way
  Vector3 inward;  // unit, from the front into the block
  float length = 0;
  float depth = 0;
  bool corners = false;  // the row runs out to the block's corners
};

struct Interval {
  float a, b;
};

// The parts of [0, length] that no kept-clear place claims.
std::vector<Interval> FreeIntervals(const Row& row, const std::vector<KeepClear>& keep) {
  std::vector<Interval> free = {{0, row.length}};
  for (const KeepClear& k : keep) {
    const Vector3 rel = k.position - row.start;
    const float u = glm::dot(rel, row.along), v = glm::dot(rel, row.inward);
    if (v < -k.radius || v > row.depth + k.radius) continue;
    std::vector<Interval> next;
    for (const Interval& i : free) {
      if (u + k.radius <= i.a || u - k.radius >= i.b) {
        next.push_back(i);
        continue;
      }
      if (u - k.radius > i.a) next.push_back({i.a, u - k.radius});
      if (u + k.radius < i.b) next.push_back({u + k.radius, i.b});
    }
    free = std::move(next);
  }
  return free;
}

// Whether something reaching `reach` metres round p would stand on a kept-clear place.
bool Claimed(const std::vector<KeepClear>& keep, const Vector3& p, float reach = 0) {
  for (const KeepClear& k : keep) {
    const float dx = p.x - k.position.x, dz = p.z - k.position.z, r = k.radius + reach;
    if (dx * dx + dz * dz < r * r) return true;
  }
  return false;
}

// `corner`: the lot stands where two streets meet; it stays low so that a turning camera sees past it.
BuildingStyle FillerStyle(TownRandom& rnd, bool commercial, bool corner, float width, float depth) {
  BuildingStyle b;
  b.wall = pal::kWalls[size_t(rnd.Range(0, int(pal::kWalls.size())))];
  b.roof = pal::kRoofs[size_t(rnd.Range(0, int(pal::kRoofs.size())))];
  b.accent = pal::kAccents[size_t(rnd.Range(0, int(pal::kAccents.size())))];
  b.width = width;
  b.depth = depth;
  const float pick = rnd.Range(0.0f, 1.0f);
  if (!commercial) {
    if (pick < 0.55f || width < 8) {
      b.kind = BuildingKind::House;
      b.floors = rnd.Range(1, 3);
    } else if (pick < 0.78f) {
      b.kind = BuildingKind::Cottage;
      b.floors = 1;
    } else {
      b.kind = BuildingKind::Apartments;
      b.floors = rnd.Range(3, 5);
    }
  } else {
    if (pick < 0.45f) {
      b.kind = BuildingKind::Shop;
      b.floors = rnd.Range(1, 4);
    } else if (pick < 0.72f) {
      b.kind = BuildingKind::Apartments;
      b.floors = rnd.Range(3, 6);
    } else if (pick < 0.9f || width < 10) {
      b.kind = BuildingKind::Office;
      b.floors = rnd.Range(4, 6);
      b.wall = Color::Hex("#DDE6EE");
    } else {
      b.kind = BuildingKind::Hall;
      b.floors = 1;
    }
  }
  if (corner && b.floors > 2) {
    b.kind = commercial ? BuildingKind::Shop : BuildingKind::House;
    b.floors = 2;
  }
  return b;
}

void FillRow(Shapes& s, const Row& row, const std::vector<KeepClear>& keep, bool commercial, float groundY,
             TownRandom& rnd) {
  const float minW = commercial ? 8 : 7, maxW = commercial ? 12 : 10;
  for (const Interval& free : FreeIntervals(row, keep)) {
    float cursor = free.a;
    while (free.b - cursor >= minW * 0.75f) {
      float w = rnd.Range(minW, maxW);
      if (free.b - cursor - w < minW * 0.75f) w = free.b - cursor;
      if (w > maxW * 1.5f) w = maxW;
      const float gap = commercial ? rnd.Range(0.1f, 0.4f) : rnd.Range(0.8f, 1.8f);
      const float depth = std::min(row.depth, commercial ? row.depth - rnd.Range(0.0f, 1.5f) : rnd.Range(7.0f, 9.5f));
      if (w - gap >= 4 && depth >= 4) {
        const Vector3 front = row.start + row.along * (cursor + w * 0.5f);
        const Vector3 center = front + row.inward * (depth * 0.5f);
        s.SetFrame(Vector3(center.x, 0, center.z), YawOf(-row.inward));
        const bool corner = row.corners && (cursor < row.depth || cursor + w > row.length - row.depth);
        AddBuilding(s, FillerStyle(rnd, commercial, corner, w - gap, depth), groundY);
      }
      cursor += w;
    }
  }
  s.ResetFrame();
}

void Tree(Shapes& s, const Vector3& at, TownRandom& rnd) {
  const float k = rnd.Range(0.8f, 1.2f);
  s.Cylinder(at, 0.2f * k, 1.5f * k, pal::kTrunk, 5);
  if (rnd.Chance(0.5f)) {
    s.Ball(at + Vector3(0, 2.5f * k, 0), Vector3(1.4f, 1.25f, 1.4f) * k, rnd.Chance(0.5f) ? pal::kLeaves : pal::kLeavesDark);
  } else {
    s.Cone(at + Vector3(0, 1.0f * k, 0), 1.4f * k, 3.6f * k, pal::kLeavesDark, 7);
  }
}

void ParkBlock(Shapes& s, const Vector3& c, float w, float d, float top, const std::vector<KeepClear>& keep) {
  s.Flat(Vector3(c.x, top, c.z), Vector2(w, d), pal::kParkGrass);
  s.Flat(Vector3(c.x, top + 0.01f, c.z), Vector2(w, 2.2f), pal::kPath);
  s.Flat(Vector3(c.x, top + 0.01f, c.z), Vector2(2.2f, d), pal::kPath);
  // A low hedge round the lawn, open where the paths come out.
  const float h = 0.7f, t = 0.7f, opening = 1.6f;
  const float segX = w * 0.5f - opening, segZ = d * 0.5f - opening;
  for (float sx : {-1.0f, 1.0f}) {
    for (float sz : {-1.0f, 1.0f}) {
      // A hedge gives way to a building another builder puts in the park (a station).
      const Vector3 alongX(c.x + sx * (opening + segX * 0.5f), top + h * 0.5f, c.z + sz * (d * 0.5f - t * 0.5f));
      const Vector3 alongZ(c.x + sx * (w * 0.5f - t * 0.5f), top + h * 0.5f, c.z + sz * (opening + segZ * 0.5f));
      if (segX > 0.5f && !Claimed(keep, alongX, segX * 0.5f)) s.Box(alongX, Vector3(segX, h, t), pal::kLeavesDark);
      if (segZ > 0.5f && !Claimed(keep, alongZ, segZ * 0.5f)) s.Box(alongZ, Vector3(t, h, segZ), pal::kLeavesDark);
    }
  }
}

MeshRef BlockMesh(const TownBlock& block, const Town& town, const std::vector<KeepClear>& keep, TownRandom rnd) {
  Shapes s;
  const Vector3 c = block.center;
  const float h = std::max(block.size.y, 0.05f);
  s.Box(Vector3(c.x, h * 0.5f, c.z), Vector3(block.size.x, h, block.size.z), pal::kPavement);
  const float w = block.size.x - 2 * town.sidewalkWidth, d = block.size.z - 2 * town.sidewalkWidth;
  if (w < 2 || d < 2) return s.Build("block");
  const float top = h + 0.01f;
  if (block.kind == "park") {
    ParkBlock(s, c, w, d, top, keep);
    return s.Build("park");
  }
  s.Flat(Vector3(c.x, top, c.z), Vector2(w, d), pal::kGrass);

  const bool commercial = block.kind == "commercial";
  const float W = w - 2 * kSetback, D = d - 2 * kSetback;
  const float x0 = c.x - W * 0.5f, x1 = c.x + W * 0.5f, z0 = c.z - D * 0.5f, z1 = c.z + D * 0.5f;
  std::vector<Row> rows;
  if (std::min(W, D) >= 9) {
    const float depth = math::Clamp(std::min(W, D) * 0.5f - 1.0f, 4.5f, 11.0f);
    rows.push_back({Vector3(x0, 0, z0), Vector3(1, 0, 0), Vector3(0, 0, 1), W, depth, true});    // south face
    rows.push_back({Vector3(x1, 0, z1), Vector3(-1, 0, 0), Vector3(0, 0, -1), W, depth, true});  // north face
    if (D - 2 * depth >= 5) {
      rows.push_back({Vector3(x0, 0, z1 - depth), Vector3(0, 0, -1), Vector3(1, 0, 0), D - 2 * depth, depth});
      rows.push_back({Vector3(x1, 0, z0 + depth), Vector3(0, 0, 1), Vector3(-1, 0, 0), D - 2 * depth, depth});
    }
    // A tree or two in the yard behind the rows.
    const float yardW = W - 2 * depth, yardD = D - 2 * depth;
    if (yardW > 3 && yardD > 3)
      for (int i = rnd.Range(1, 3); i > 0; --i) {
        const Vector3 at(c.x + rnd.Range(-yardW, yardW) * 0.3f, top, c.z + rnd.Range(-yardD, yardD) * 0.3f);
        if (!Claimed(keep, at)) Tree(s, at, rnd);
      }
  } else if (std::max(W, D) >= 7 && std::min(W, D) >= 4.5f) {
    // A narrow piece (cut by the canal or the railway): one row along its long side.
    const float depth = std::min(std::min(W, D), 11.0f);
    if (W >= D) rows.push_back({Vector3(x0, 0, z0), Vector3(1, 0, 0), Vector3(0, 0, 1), W, depth});
    else rows.push_back({Vector3(x0, 0, z1), Vector3(0, 0, -1), Vector3(1, 0, 0), D, depth});
  }
  for (const Row& row : rows) FillRow(s, row, keep, commercial, top, rnd);
  return s.Build(commercial ? "commercial" : "residential");
}

// ---- roads

MeshRef RoadsMesh(const Town& t) {
  Shapes s;
  const float rw = t.roadWidth, sw = t.sidewalkWidth, bs = t.blockSize;
  const float spanX = float(t.columns) * bs, spanZ = float(t.rows) * bs;
  const Vector3 o = t.origin;
  const Vector3 mid = o + Vector3(spanX * 0.5f, 0, spanZ * 0.5f);
  s.Flat(Vector3(mid.x, kAsphaltY, mid.z), Vector2(spanX + rw, spanZ + rw), pal::kAsphalt);

  // Pavements on the outer side of the outermost roads.
  const float kerbH = t.blocks.empty() ? 0.2f : std::max(t.blocks.front().size.y, 0.05f);
  const float outer = rw * 0.5f + sw * 0.5f;
  const float lenX = spanX + rw + 2 * sw, lenZ = spanZ + rw;
  s.Box(Vector3(mid.x, kerbH * 0.5f, o.z - outer), Vector3(lenX, kerbH, sw), pal::kPavement);
  s.Box(Vector3(mid.x, kerbH * 0.5f, o.z + spanZ + outer), Vector3(lenX, kerbH, sw), pal::kPavement);
  s.Box(Vector3(o.x - outer, kerbH * 0.5f, mid.z), Vector3(sw, kerbH, lenZ), pal::kPavement);
  s.Box(Vector3(o.x + spanX + outer, kerbH * 0.5f, mid.z), Vector3(sw, kerbH, lenZ), pal::kPavement);

  if ((t.columns + 1) * (t.rows + 1) > kMaxMarkedCrossings) {
    Debug::LogWarning(Format("Town: a grid of {0} x {1} blocks is drawn without road markings", t.columns, t.rows));
    return s.Build("roads");
  }

  // Dashed centre lines between crossings.
  const float clear = rw * 0.5f + sw + 1.0f, dash = 2.2f, pitch = 4.4f;
  auto dashes = [&](const Vector3& from, const Vector3& dir, float length) {
    for (float u = clear; u + dash <= length - clear; u += pitch)
      s.Flat(from + dir * (u + dash * 0.5f) + Vector3(0, kMarkY, 0), Vector2(0.18f, dash), pal::kLaneMark, YawOf(dir));
  };
  for (int j = 0; j <= t.rows; ++j)
    for (int i = 0; i < t.columns; ++i)
      dashes(o + Vector3(float(i) * bs, 0, float(j) * bs), Vector3(1, 0, 0), bs);
  for (int i = 0; i <= t.columns; ++i)
    for (int j = 0; j < t.rows; ++j)
      dashes(o + Vector3(float(i) * bs, 0, float(j) * bs), Vector3(0, 0, 1), bs);

  // Zebra crossings on every arm of every other crossing.
  const int stripes = std::max(3, int(rw / 1.3f));
  for (int i = 0; i <= t.columns; ++i)
    for (int j = 0; j <= t.rows; ++j) {
      if ((i + j) % 2) continue;
      const Vector3 node = o + Vector3(float(i) * bs, 0, float(j) * bs);
      const Vector3 arms[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
      for (const Vector3& a : arms) {
        const int ni = i + int(a.x), nj = j + int(a.z);
        if (ni < 0 || nj < 0 || ni > t.columns || nj > t.rows) continue;
        const Vector3 across(a.z, 0, -a.x);
        const Vector3 at = node + a * (rw * 0.5f + sw * 0.5f + 0.2f);
        for (int k = 0; k < stripes; ++k) {
          const float off = (float(k) - float(stripes - 1) * 0.5f) * (rw - 1.0f) / float(stripes - 1);
          s.Flat(at + across * off + Vector3(0, kMarkY, 0), Vector2(0.55f, 2.2f), pal::kLaneMark, YawOf(a));
        }
      }
    }
  return s.Build("roads");
}

// ---- canal and bridges

MeshRef WaterMesh(const Town& t) {
  if (t.water.empty() && t.bridgeDecks.empty()) return nullptr;
  Shapes s;
  for (const content::TownStrip& strip : t.water) {
    Vector3 dir;
    float length;
    if (strip.width <= 0 || !StripAxis(strip, "canal", dir, length)) continue;
    const Vector3 across(dir.z, 0, -dir.x);
    const Vector3 mid = strip.from + dir * (length * 0.5f);
    const float yaw = YawOf(dir);
    s.Flat(Vector3(mid.x, kWaterY, mid.z), Vector2(strip.width, length), pal::kWater, yaw);
    // Ripples: pale dashes drifting down the middle of the water.
    for (float u = 2; u + 3 < length; u += 7.5f)
      for (float side : {-0.22f, 0.22f}) {
        const Vector3 p = strip.from + dir * (u + (side > 0 ? 3.5f : 0.0f) + 1.5f) + across * (side * strip.width);
        s.Flat(Vector3(p.x, kWaterY + 0.005f, p.z), Vector2(0.25f, 3.0f), pal::kWaterLight, yaw);
      }
    // Stone banks on both sides, broken where a bridge deck crosses.
    std::vector<Interval> decks;
    for (const content::Volume& v : t.bridgeDecks) {
      const float u = glm::dot(v.position - strip.from, dir);
      const float half = 0.5f * (std::abs(dir.x) * v.size.x + std::abs(dir.z) * v.size.z);
      decks.push_back({u - half, u + half});
    }
    std::sort(decks.begin(), decks.end(), [](const Interval& a, const Interval& b) { return a.a < b.a; });
    float cursor = 0;
    auto bank = [&](float a, float b) {
      if (b - a < 0.2f) return;
      for (float side : {-1.0f, 1.0f}) {
        const Vector3 p = strip.from + dir * ((a + b) * 0.5f) + across * (side * (strip.width * 0.5f + 0.3f));
        s.Box(Vector3(p.x, 0.22f, p.z), Vector3(0.6f, 0.44f, b - a), pal::kStone, yaw);
      }
    };
    for (const Interval& d : decks) {
      bank(cursor, std::min(d.a, length));
      cursor = std::max(cursor, d.b);
    }
    bank(cursor, length);
  }
  const Vector3 flow = t.water.empty() ? Vector3(0, 0, 1) : glm::normalize(t.water.front().to - t.water.front().from);
  for (const content::Volume& v : t.bridgeDecks) {
    // The road runs across the flow; railings stand at the deck's edges along the road.
    const Vector3 road(flow.z, 0, -flow.x);
    const float along = std::abs(road.x) * v.size.x + std::abs(road.z) * v.size.z;
    const float wide = std::abs(flow.x) * v.size.x + std::abs(flow.z) * v.size.z;
    const float yaw = YawOf(road);
    s.Box(Vector3(v.position.x, kDeckTop * 0.5f, v.position.z), Vector3(wide, kDeckTop, along), pal::kAsphalt, yaw);
    for (float side : {-1.0f, 1.0f}) {
      const Vector3 edge = v.position + flow * (side * (wide * 0.5f - t.sidewalkWidth * 0.5f));
      s.Box(Vector3(edge.x, kDeckTop + 0.1f, edge.z), Vector3(t.sidewalkWidth, 0.2f, along), pal::kPavement, yaw);
      const Vector3 rail = v.position + flow * (side * (wide * 0.5f - 0.1f));
      s.Box(Vector3(rail.x, kDeckTop + 1.0f, rail.z), Vector3(0.12f, 0.12f, along), pal::kRailing, yaw);
      for (float u = -along * 0.5f + 0.2f; u <= along * 0.5f; u += 1.6f) {
        const Vector3 post = rail + road * u;
        s.Box(Vector3(post.x, kDeckTop + 0.5f, post.z), Vector3(0.12f, 1.0f, 0.12f), pal::kRailing, yaw);
      }
    }
  }
  return s.empty() ? nullptr : s.Build("canal");
}

// ---- railway

MeshRef RailwayMesh(const Town& t) {
  if (t.railways.empty()) return nullptr;
  Shapes s;
  const float rw = t.roadWidth, sw = t.sidewalkWidth, bs = t.blockSize;
  for (const content::TownStrip& strip : t.railways) {
    Vector3 dir;
    float length;
    if (!StripAxis(strip, "railway", dir, length)) continue;
    const Vector3 across(dir.z, 0, -dir.x);
    const float yaw = YawOf(dir);
    // Where streets cross the track: the road lines perpendicular to it.
    std::vector<Interval> crossings;
    const bool alongZ = std::abs(dir.z) >= std::abs(dir.x);
    const int lines = std::min(alongZ ? t.rows : t.columns, kMaxMarkedCrossings);
    for (int k = 0; k <= lines; ++k) {
      const float line = alongZ ? t.origin.z + float(k) * bs : t.origin.x + float(k) * bs;
      const float u = alongZ ? (line - strip.from.z) / dir.z : (line - strip.from.x) / dir.x;
      crossings.push_back({u - rw * 0.5f - sw, u + rw * 0.5f + sw});
    }
    std::sort(crossings.begin(), crossings.end(), [](const Interval& a, const Interval& b) { return a.a < b.a; });
    const float bed = std::max(strip.width * 0.8f, 2.6f), gauge = 0.72f;
    auto at = [&](float u, float off, float y) {
      const Vector3 p = strip.from + dir * u + across * off;
      return Vector3(p.x, y, p.z);
    };
    auto track = [&](float a, float b) {
      if (b - a < 0.5f) return;
      s.Box(at((a + b) * 0.5f, 0, 0.12f), Vector3(bed, 0.24f, b - a), pal::kBallast, yaw);
      for (float u = a + 0.5f; u < b - 0.2f; u += 1.1f)
        s.Box(at(u, 0, 0.28f), Vector3(bed * 0.85f, 0.1f, 0.28f), pal::kSleeper, yaw);
      for (float side : {-gauge, gauge}) s.Box(at((a + b) * 0.5f, side, 0.39f), Vector3(0.1f, 0.12f, b - a), pal::kRail, yaw);
    };
    auto crossing = [&](float a, float b) {
      s.Box(at((a + b) * 0.5f, 0, 0.03f), Vector3(bed, 0.06f, b - a), Color::Hex("#8E8A84"), yaw);
      for (float side : {-gauge, gauge}) s.Box(at((a + b) * 0.5f, side, 0.07f), Vector3(0.1f, 0.04f, b - a), pal::kRail, yaw);
    };
    float cursor = 0;
    for (const Interval& c : crossings) {
      const float a = std::max(c.a, 0.0f), b = std::min(c.b, length);
      if (b <= a) continue;
      track(cursor, a);
      crossing(a, b);
      cursor = b;
    }
    track(cursor, length);
  }
  return s.empty() ? nullptr : s.Build("railway");
}

// ---- outskirts

// A row of houses facing the town across its outer streets, woods behind them and hills in the
// haze, so that the view past the last street is not bare. Other builders' buildings and the
// railway (which runs on past the town) keep their room here too.
std::vector<MeshRef> OutskirtsMeshes(const Town& t, const std::vector<KeepClear>& keep, TownRandom rnd) {
  const float margin = t.roadWidth * 0.5f + t.sidewalkWidth;
  const Vector3 lo = t.origin - Vector3(margin, 0, margin);
  const Vector3 hi = t.origin + Vector3(float(t.columns) * t.blockSize + margin, 0, float(t.rows) * t.blockSize + margin);
  std::vector<KeepClear> claimed = keep;
  for (const content::TownStrip& st : t.railways) {
    Vector3 dir;
    float len;
    if (!StripAxis(st, "railway", dir, len)) continue;
    for (float u = 0; u <= len; u += 3) claimed.push_back({st.from + dir * u, st.width * 0.5f + 3.5f});
  }
  const float houses = 9.5f, near = houses + 2, far = 45;
  struct Side {
    Row row;        // the houses, fronts toward the town
    Vector3 a, b;   // the woods behind them
  };
  const Side sides[4] = {
      {{Vector3(lo.x - near, 0, lo.z - 1), Vector3(1, 0, 0), Vector3(0, 0, -1), hi.x - lo.x + 2 * near, houses},
       Vector3(lo.x - far, 0, lo.z - far), Vector3(hi.x + far, 0, lo.z - near)},
      {{Vector3(hi.x + near, 0, hi.z + 1), Vector3(-1, 0, 0), Vector3(0, 0, 1), hi.x - lo.x + 2 * near, houses},
       Vector3(lo.x - far, 0, hi.z + near), Vector3(hi.x + far, 0, hi.z + far)},
      {{Vector3(lo.x - 1, 0, hi.z), Vector3(0, 0, -1), Vector3(-1, 0, 0), hi.z - lo.z, houses},
       Vector3(lo.x - far, 0, lo.z - near), Vector3(lo.x - near, 0, hi.z + near)},
      {{Vector3(hi.x + 1, 0, lo.z), Vector3(0, 0, 1), Vector3(1, 0, 0), hi.z - lo.z, houses},
       Vector3(hi.x + near, 0, lo.z - near), Vector3(hi.x + far, 0, hi.z + near)}};
  std::vector<MeshRef> out;
  for (const Side& side : sides) {
    Shapes s;
    Row row = side.row;
    row.length = std::min(row.length, kMaxOutskirtsRow);
    FillRow(s, row, claimed, false, 0, rnd);
    const float area = (side.b.x - side.a.x) * (side.b.z - side.a.z);
    for (int i = std::min(int(area / 90.0f), kMaxTreesPerSide); i > 0; --i) {
      const Vector3 p(rnd.Range(side.a.x, side.b.x), 0, rnd.Range(side.a.z, side.b.z));
      if (!Claimed(claimed, p)) Tree(s, p, rnd);
    }
    const Vector3 centre = (side.a + side.b) * 0.5f, outward = side.row.inward;
    const float span = std::max(side.b.x - side.a.x, side.b.z - side.a.z);
    for (int i = 0; i < 4; ++i) {
      const Vector3 p = centre + outward * rnd.Range(110.0f, 160.0f) + side.row.along * (rnd.Range(-0.5f, 0.5f) * span);
      const float r = rnd.Range(35.0f, 60.0f);
      s.Ball(Vector3(p.x, 0, p.z), Vector3(r, rnd.Range(10.0f, 18.0f), r), i % 2 ? pal::kLeavesDark : pal::kGrass);
    }
    out.push_back(s.Build("outskirts"));
  }
  return out;
}

// ---- cache

uint64_t Digest(const TownPlan& plan) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    h = (h ^ bits) * 1099511628211ull;
  };
  auto mixV = [&](const Vector3& v) {
    mix(v.x);
    mix(v.y);
    mix(v.z);
  };
  const Town& t = plan.town;
  mixV(t.origin);
  mix(t.blockSize);
  mix(float(t.columns));
  mix(float(t.rows));
  mix(t.roadWidth);
  mix(t.sidewalkWidth);
  for (auto& b : t.blocks) {
    mixV(b.center);
    mixV(b.size);
    mix(float(HashName(b.kind)));
  }
  for (auto* strips : {&t.water, &t.railways})
    for (auto& st : *strips) {
      mixV(st.from);
      mixV(st.to);
      mix(st.width);
    }
  for (auto& v : t.bridgeDecks) {
    mixV(v.position);
    mixV(v.size);
  }
  for (auto& k : plan.keepClear) {
    mixV(k.position);
    mix(k.radius);
  }
  return h;
}
}  // namespace

TownPlan PlanOf(const content::LevelData& level) {
  TownPlan plan;
  plan.seed = uint64_t(uint32_t(level.seed)) ^ (uint64_t(HashName(level.name)) << 32);
  plan.town = level.town;
  plan.buildingSpots = level.buildingSpots;
  for (const auto& p : level.passengers) {
    plan.keepClear.push_back({p.pickBuilding.position, 6.5f});
    plan.keepClear.push_back({p.dropBuilding.position, 6.5f});
  }
  for (const auto& spot : level.buildingSpots) plan.keepClear.push_back({spot.position, 6.5f});
  if (level.fuelStation) {
    plan.fuelStation = content::PlacedModel{level.fuelStation->model, level.fuelStation->position,
                                            level.fuelStation->rotationY};
    plan.keepClear.push_back({level.fuelStation->position, 9.5f});
  }
  plan.key = Format("{0}|{1}|{2}", level.file.empty() ? level.name : level.file, level.seed, Digest(plan));
  return plan;
}

size_t TownMeshes::VertexCount() const {
  size_t n = 0;
  auto add = [&](const MeshRef& m) {
    if (m) n += m->VertexCount();
  };
  add(roads);
  add(water);
  add(railway);
  for (auto& b : blocks) add(b);
  for (auto& o : outskirts) add(o);
  return n;
}

std::shared_ptr<const TownMeshes> TownMeshesOf(const TownPlan& plan) {
  // A scene shows one level at a time; keeping the last two covers a retry and a level switch
  // (a town is several megabytes, which counts on a phone and in a browser tab).
  static std::deque<std::pair<std::string, std::shared_ptr<const TownMeshes>>> cache;
  constexpr size_t kKept = 2;
  for (auto& [key, meshes] : cache)
    if (key == plan.key) return meshes;

  auto meshes = std::make_shared<TownMeshes>();
  const Town& t = plan.town;
  meshes->roads = RoadsMesh(t);
  TownRandom rnd(plan.seed);
  if (t.blocks.size() > kMaxBlocks)
    Debug::LogWarning(Format("Town: {0} blocks listed, the first {1} are built", t.blocks.size(), kMaxBlocks));
  for (size_t i = 0; i < std::min(t.blocks.size(), kMaxBlocks); ++i)
    meshes->blocks.push_back(BlockMesh(t.blocks[i], t, plan.keepClear, TownRandom(rnd.Next())));
  meshes->water = WaterMesh(t);
  meshes->railway = RailwayMesh(t);
  meshes->outskirts = OutskirtsMeshes(t, plan.keepClear, TownRandom(rnd.Next()));
  cache.emplace_front(plan.key, meshes);
  if (cache.size() > kKept) cache.pop_back();
  return meshes;
}

void PrepareTown(const content::LevelData& level) {
  const TownPlan plan = PlanOf(level);
  const auto meshes = TownMeshesOf(plan);
  std::vector<MeshRef> shown = {meshes->roads};
  shown.insert(shown.end(), meshes->blocks.begin(), meshes->blocks.end());
  shown.push_back(meshes->water);
  shown.push_back(meshes->railway);
  shown.insert(shown.end(), meshes->outskirts.begin(), meshes->outskirts.end());
  for (size_t i = 0; i < std::min(plan.town.props.size(), kMaxProps); ++i)
    shown.push_back(PropMesh(plan.town.props[i].model));
  for (const content::BuildingSpot& spot : plan.buildingSpots)
    for (const std::string& model : spot.buildings) shown.push_back(BuildingMesh(model));
  if (plan.fuelStation) shown.push_back(FuelStationMesh());
  // Shared models repeat (a town has many trees of a kind): each is listed once, where it first
  // comes. The list keeps the order TownView builds and the frame walks in, which is the order a
  // first frame would upload them: draws are ordered by upload, and surfaces that meet at the same
  // depth keep the look they had.
  std::vector<MeshRef> once;
  std::unordered_set<const Mesh*> listed;
  for (MeshRef& mesh : shown)
    if (mesh && listed.insert(mesh.get()).second) once.push_back(std::move(mesh));
  ExpectMeshes(once);
}

// ---- the scene objects

namespace {
GameObject* MeshObject(World& world, Transform& parent, const char* name, const MeshRef& mesh) {
  GameObject* go = world.CreateGameObject(name, &parent);
  AddMesh(*go, mesh, {TownMaterial()});
  return go;
}
}  // namespace

void TownView::OnEnable() {
  if (!built_) Build();
}

void TownView::Build() {
  if (built_ || !plan) return;
  built_ = true;
  World& world = gameObject().world();
  World::ConstructionScope scope(world);
  Transform& root = transform();
  const TownPlan& p = *plan;
  const auto meshes = TownMeshesOf(p);

  MeshObject(world, root, "Roads", meshes->roads);
  GameObject* blocks = world.CreateGameObject("Blocks", &root);
  for (size_t i = 0; i < meshes->blocks.size(); ++i)
    MeshObject(world, blocks->transform(), p.town.blocks[i].kind.c_str(), meshes->blocks[i]);
  if (meshes->water) MeshObject(world, root, "Canal", meshes->water);
  if (meshes->railway) MeshObject(world, root, "Railway", meshes->railway);
  for (const MeshRef& m : meshes->outskirts) MeshObject(world, root, "Outskirts", m);

  // Props stand alone: one shared mesh per kind (drawn instanced) and a collider the vehicle can hit.
  GameObject* props = world.CreateGameObject("Props", &root);
  if (p.town.props.size() > kMaxProps)
    Debug::LogWarning(Format("Town: {0} props listed, the first {1} are built", p.town.props.size(), kMaxProps));
  for (size_t i = 0; i < std::min(p.town.props.size(), kMaxProps); ++i) {
    const content::TownProp& prop = p.town.props[i];
    GameObject* go = MeshObject(world, props->transform(), prop.model.c_str(), PropMesh(prop.model));
    go->tag = "props";
    go->transform().localPosition = prop.position;
    go->transform().SetLocalEulerAngles(Vector3(0, prop.rotationY, 0));
    go->transform().localScale = Vector3(prop.scale > 0 ? prop.scale : 1.0f);
    auto* box = go->AddComponent<BoxCollider>();
    box->size = PropColliderSize(prop.model);
    box->center = Vector3(0, box->size.y * 0.5f, 0);
  }

  // A spot's alternatives are its children; its RandomBuilding shows one of them each time it is
  // enabled, drawn from the game's generator.
  GameObject* spots = world.CreateGameObject("BuildingSpots", &root);
  for (size_t i = 0; i < p.buildingSpots.size(); ++i) {
    const content::BuildingSpot& spot = p.buildingSpots[i];
    GameObject* go = world.CreateGameObject(Format("BuildingSpot_{0}", i), &spots->transform());
    go->transform().localPosition = spot.position;
    go->transform().SetLocalEulerAngles(Vector3(0, spot.rotationY, 0));
    for (const std::string& model : spot.buildings) world.Instantiate(BuildingPrefab(model), &go->transform());
    go->AddComponent<RandomBuilding>();
  }
  if (p.fuelStation) {
    GameObject* station = MeshObject(world, root, "FuelStationModel", FuelStationMesh());
    station->transform().localPosition = p.fuelStation->position;
    station->transform().SetLocalEulerAngles(Vector3(0, p.fuelStation->rotationY, 0));
  }
}

GameObject* BuildTown(World& world, Transform& level, const content::LevelData& data) {
  GameObject* go = world.CreateGameObject("Town", &level);
  // Filled in while inactive: an active parent outside a construction scope would wake TownView at
  // once, before it has its plan.
  go->SetActive(false);
  auto* view = go->AddComponent<TownView>();
  view->plan = std::make_shared<const TownPlan>(PlanOf(data));
  go->SetActive(true);
  return go;
}

}  // namespace town
