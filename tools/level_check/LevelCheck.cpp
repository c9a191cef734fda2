/*
 * Measures a level's layout against its own route and collects whatever would make it unplayable
 * as readable problems. The route is flattened to the ground, and a placed object becomes one
 * number, its distance along the road, so that order and spacing turn into plain comparisons. The
 * single-level checks share two lists filled on the way, first dots and standing places, and must
 * therefore run in a fixed order. A separate check plays through the vehicle gates as a player who
 * buys nothing. The entry points for files and for the whole content folder gather both kinds of
 * result, and keep load failures apart from layout problems.
 */
#include "tools/level_check/LevelCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/core/Format.h"
#include "engine/spline/Spline.h"
#include "game/content/ContentLoader.h"
#include "game/economy/VehicleGates.h"

namespace dt::levelcheck {
namespace {

using namespace dt::content;

// A vehicle that stands still (at a stop, a fuel station, the start) must not stand in a hurdle's way.
constexpr float kStandClearance = 10.0f;

// Rounds to one decimal, so a value just past a limit can print like the limit: a gap of 3.04 with
// a tolerance of 3 reads "3.0 m off the route (tolerance 3.0 m)".
std::string Metres(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f m", double(v));
  return buf;
}

// Builds the path by which a problem names its place in the level. Calls can be chained:
// "dotGroups[1] (west)" followed by Item(".dots", 4) gives "dotGroups[1] (west).dots[4]".
std::string Item(const std::string& list, size_t i, const std::string& name = {}) {
  std::string s = list + "[" + std::to_string(i) + "]";
  if (!name.empty()) s += " (" + name + ")";
  return s;
}

// Dropping the height makes all distances and crossings those of the plan view, so a stretch that
// passes over another still counts as crossing it.
Vector3 Ground(Vector3 p) {
  p.y = 0;
  return p;
}

// The curve as a polyline on the ground, with the arc distance of every point.
struct Polyline {
  // Both lists grow together in Sample: distance[i] belongs to points[i], and segment i runs from
  // point i to point i + 1.
  std::vector<Vector3> points;
  std::vector<float> distance;
};

// Rounding the number of segments up keeps them no longer than the step, and equal in arc length:
// 10.4 m at a step of 1 gives 11 segments of about 0.95 m. At least one segment is made, so there
// are two points or more even for a very short curve.
Polyline Sample(const Spline& s, float step) {
  Polyline line;
  const float length = s.Length();
  const int count = std::max(1, int(std::ceil(length / step)));
  for (int i = 0; i <= count; ++i) {
    float d = length * float(i) / float(count);
    line.points.push_back(Ground(s.PositionAtDistance(d)));
    line.distance.push_back(d);
  }
  return line;
}

// The cross product on the ground plane: zero when a and b are parallel, and its sign tells on
// which side of a the vector b lies.
float Cross2(const Vector3& a, const Vector3& b) { return a.x * b.z - a.z * b.x; }

// Where segments pq and rs cross on the ground: the parameter along pq, if they do.
std::optional<float> Intersect(const Vector3& p, const Vector3& q, const Vector3& r, const Vector3& s) {
  // Solves p + t * d1 = r + u * d2; crossing both sides with one direction removes the other
  // unknown. With p (0, 0), q (4, 0), r (1, -1) and s (1, 1) in x and z, denom is 8, t is 2 / 8 =
  // 0.25 and u is 4 / 8 = 0.5: they meet a quarter of the way along pq.
  Vector3 d1 = q - p, d2 = s - r;
  float denom = Cross2(d1, d2);
  if (std::fabs(denom) < 1e-9f) return std::nullopt;  // parallel: touching along a line is no crossing
  float t = Cross2(r - p, d2) / denom;
  float u = Cross2(r - p, d1) / denom;
  // The ends count as part of a segment, so a crossing right at a polyline point is not lost
  // between two segments. In return, segments that share a point do meet here, and RouteShape has
  // to leave such pairs out.
  if (t < 0 || t > 1 || u < 0 || u > 1) return std::nullopt;
  return t;
}

// Good for one run over one level: Run moves the problems out, and the list of standing places is
// not reset. It keeps references to the level and the options, so both must outlive it.
class Checker {
 public:
  Checker(const LevelData& level, const Options& options) : level_(level), options_(options) {
    std::vector<Vector3> knots;
    // The knots are flattened before the spline is made, not after, so that arc lengths are ground
    // lengths and agree with the flattened points given to OnRoute.
    for (const Vector3& k : level.route.knots) knots.push_back(Ground(k));
    route_.SetKnots(std::move(knots), level.route.closed);
    line_ = Sample(route_, 1.0f);
  }

  std::vector<Problem> Run() {
    // Without a length there are no distances to compare, so this one problem stands for the whole
    // level.
    if (route_.Length() <= 0) {
      Add("route", "has no length: its knots all stand on one spot");
      return std::move(problems_);
    }
    RouteShape();
    // Must come before Paths, which reads the first-dot distances gathered here.
    DotGroups();
    Paths();
    // Passengers and FuelStation add the places where the vehicle waits, so both must run before
    // Hurdles compares its crossings with them.
    Passengers();
    for (size_t i = 0; i < level_.checkpoints.size(); ++i)
      OnRoute(Item("checkpoints", i, level_.checkpoints[i].name), level_.checkpoints[i].volume.position);
    for (size_t i = 0; i < level_.money.size(); ++i) OnRoute(Item("money", i), level_.money[i]);
    for (size_t i = 0; i < level_.gifts.size(); ++i) OnRoute(Item("gifts", i), level_.gifts[i]);
    Bridges();
    for (size_t i = 0; i < level_.driftZones.size(); ++i)
      OnRoute(Item("driftZones", i, level_.driftZones[i].name), level_.driftZones[i].volume.position);
    for (size_t i = 0; i < level_.comments.size(); ++i)
      OnRoute(Item("comments", i, level_.comments[i].name), level_.comments[i].volume.position);
    for (size_t i = 0; i < level_.trainCrossings.size(); ++i)
      OnRoute(Item("trainCrossings", i, level_.trainCrossings[i].name), level_.trainCrossings[i].volume.position);
    FuelStation();
    Hurdles();
    return std::move(problems_);
  }

 private:
  void Add(std::string object, std::string message) {
    problems_.push_back({level_.file, std::move(object), std::move(message)});
  }

  // Route distance of p; reports p when it stands farther than the tolerance from the route.
  float OnRoute(const std::string& object, const Vector3& p) {
    // The distance is returned even when the gap is reported, so the callers' order checks go on
    // with the nearest place on the route. A gap equal to the tolerance passes.
    float gap = 0;
    float d = route_.NearestDistance(Ground(p), &gap);
    if (gap > options_.tolerance)
      Add(object, Metres(gap) + " off the route (tolerance " + Metres(options_.tolerance) + ")");
    return d;
  }

  void RouteShape() {
    const auto& pts = line_.points;
    const size_t n = pts.size();
    for (size_t i = 0; i + 1 < n; ++i) {
      // Starts two segments on, because segment i + 1 shares a point with segment i and would be
      // taken for a crossing.
      for (size_t j = i + 2; j + 1 < n; ++j) {
        // On a closed route the first and last segments share the seam. With 101 points the
        // segments are 0 to 99, and the pair left out is 0 and 99.
        if (level_.route.closed && i == 0 && j + 2 == n) continue;  // the seam's neighbours
        if (auto t = Intersect(pts[i], pts[i + 1], pts[j], pts[j + 1])) {
          // The first place is interpolated within its segment: t = 0.25 between 12 m and 13 m
          // gives 12.25 m. The second one named in the message is just the start of segment j, so
          // it can fall short of the crossing by up to a segment.
          float a = line_.distance[i] + *t * (line_.distance[i + 1] - line_.distance[i]);
          Add("route", "crosses itself at " + Metres(a) + " along it (again at " + Metres(line_.distance[j]) + ")");
          return;  // one crossing is enough to know the route is wrong
        }
      }
    }
  }

  void DotGroups() {
    const auto& groups = level_.dotGroups;
    // The value -1 marks a group without dots; readers must check for dots before they compare it.
    firstDot_.assign(groups.size(), -1.0f);
    int underParent = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
      const DotGroup& group = groups[g];
      underParent += group.inDotsParent ? 1 : 0;
      const std::string object = Item("dotGroups", g, group.name);
      float previous = -1;
      // One misplaced dot often puts later ones out of order too, so a group reports this once.
      bool orderReported = false;
      for (size_t k = 0; k < group.dots.size(); ++k) {
        float d = OnRoute(object + Item(".dots", k), group.dots[k]);
        // Keeps the smallest distance in the group, which need not be that of the first dot
        // listed. The first dot has to seed it, since no distance along the route would be below
        // -1.
        if (k == 0 || d < firstDot_[g]) firstDot_[g] = d;
        // The reveal runs along the list, so the list must follow the road; a metre of slack
        // absorbs dots that sit side by side.
        if (k > 0 && d < previous - 1.0f && !orderReported) {
          // With dots at 20, 24 and 22.5 m the third is reported as 1.5 m behind; at 23.2 m it
          // would pass within the metre of slack.
          Add(object + Item(".dots", k), "out of driving order: " + Metres(previous - d) +
                                             " behind the dot listed before it");
          orderReported = true;
        }
        previous = d;
      }
    }
    if (underParent == 0)
      Add("dotGroups", "no group is under DotsParent, so no dots show when play starts");
  }

  void Paths() {
    const auto& groups = level_.dotGroups;
    // Filled while going through the triggers and read only after the last one, since any trigger
    // may open any group.
    std::vector<bool> opened(groups.size(), false);
    for (size_t p = 0; p < level_.paths.size(); ++p) {
      const PathTrigger& path = level_.paths[p];
      const std::string object = Item("paths", p, path.name);
      float at = OnRoute(object, path.volume.position);
      if (path.pathPoints.empty()) {
        Add(object, "opens no dot group");
        continue;
      }
      for (size_t k = 0; k < path.pathPoints.size(); ++k) {
        int g = path.pathPoints[k];
        if (g < 0 || size_t(g) >= groups.size()) continue;  // the loader rejects these
        opened[size_t(g)] = true;
        const DotGroup& group = groups[size_t(g)];
        // Only the first group listed has to hold dots; a later one may be empty.
        if (k == 0 && group.dots.empty())
          Add(object, "its first group " + group.name + " has no dots, so the trip bar has nothing to count");
        // The position test comes last and skips groups without dots, whose -1 would look like a
        // dot far behind. With a trigger at 120 m and a tolerance of 3, a first dot at 110 m is
        // below 117 and is reported as 10.0 m behind.
        if (group.inDotsParent)
          Add(object, "opens " + group.name + ", which is under DotsParent and shown from the start");
        else if (!group.dots.empty() && firstDot_[size_t(g)] < at - options_.tolerance)
          Add(object, "opens " + group.name + ", whose first dot lies " + Metres(at - firstDot_[size_t(g)]) +
                          " behind the trigger, where the vehicle has already passed");
      }
    }
    for (size_t g = 0; g < groups.size(); ++g)
      if (!groups[g].inDotsParent && !opened[g])
        Add(Item("dotGroups", g, groups[g].name), "is never shown: not under DotsParent and no stretch trigger opens it");
  }

  void Passengers() {
    const size_t count = level_.passengers.size();
    if (level_.kind == LevelKind::Normal && (count < 1 || count > 4))
      Add("passengers", "a normal level needs 1 to 4 passengers, this one has " + std::to_string(count));
    if (level_.kind == LevelKind::Fuel && count != 0)
      Add("passengers", "a fuel level has no passengers, this one has " + std::to_string(count));
    float previousDrop = -1;
    for (size_t i = 0; i < count; ++i) {
      const PassengerData& p = level_.passengers[i];
      const std::string object = Item("passengers", i, p.name);
      float pick = OnRoute(object + ".pick", p.pick);
      float drop = OnRoute(object + ".drop", p.drop);
      // Both stops are noted even if their order turns out wrong, so Hurdles still checks the
      // traffic around them.
      standing_.push_back({object + ".pick", pick});
      standing_.push_back({object + ".drop", drop});
      // Equal distances are reported too: the vehicle needs some road between pick-up and
      // drop-off, and likewise between a drop-off and the next pick-up.
      if (drop <= pick)
        Add(object + ".drop", "comes before its pick-up in driving order (pick-up at " + Metres(pick) +
                                  ", drop-off at " + Metres(drop) + " along the route)");
      if (i > 0 && pick <= previousDrop)
        Add(object + ".pick", "comes before the previous passenger's drop-off (" + Metres(pick) + " against " +
                                  Metres(previousDrop) + " along the route)");
      previousDrop = drop;
    }
  }

  void Bridges() {
    for (size_t i = 0; i < level_.bridges.size(); ++i) {
      const BridgePair& b = level_.bridges[i];
      const std::string object = Item("bridges", i, b.name);
      float enter = OnRoute(object + ".enter", b.enter.position);
      float exit = OnRoute(object + ".exit", b.exit.position);
      if (exit <= enter)
        Add(object + ".exit", "comes before its enter trigger in driving order, so the body pitch would stay off");
    }
  }

  void FuelStation() {
    // The cases leave one by one: a fuel level without a station, any other level without one,
    // then a normal level that has one. What remains is a station whose place is worth measuring.
    if (level_.kind == LevelKind::Fuel && !level_.fuelStation) {
      Add("fuelStation", "a fuel level needs a fuel station at the end of its route");
      return;
    }
    if (!level_.fuelStation) return;
    if (level_.kind == LevelKind::Normal) {
      Add("fuelStation", "a normal level must not have one: its trigger refuels an empty vehicle and wins the level");
      return;
    }
    const FuelStationData& station = *level_.fuelStation;
    float at = OnRoute("fuelStation.trigger", station.trigger.position);
    standing_.push_back({"fuelStation.trigger", at});
    // The zones need only lie near the route; the trigger alone counts as a standing place.
    for (size_t i = 0; i < station.zones.size(); ++i) OnRoute(Item("fuelStation.zones", i), station.zones[i].position);
  }

  void Hurdles() {
    standing_.push_back({"the start of the route", 0.0f});
    for (size_t h = 0; h < level_.hurdles.size(); ++h) {
      const HurdleData& hurdle = level_.hurdles[h];
      const std::string object = Item("hurdles", h, hurdle.name);
      std::vector<Vector3> knots;
      for (const Vector3& k : hurdle.knots) knots.push_back(Ground(k));
      Spline own(std::move(knots), hurdle.closed);
      if (own.Length() <= 0) {
        Add(object, "its spline has no length");
        continue;
      }
      // Sampled twice as finely as the route.
      Polyline path = Sample(own, 0.5f);
      std::vector<float> crossings;  // route distances where the hurdle's path meets the route
      // Tries every route segment against every hurdle segment, so the cost is the product of
      // both: 300 m of route and 40 m of hurdle path make about 300 * 80 = 24000 tests.
      for (size_t i = 0; i + 1 < line_.points.size(); ++i)
        for (size_t j = 0; j + 1 < path.points.size(); ++j)
          if (auto t = Intersect(line_.points[i], line_.points[i + 1], path.points[j], path.points[j + 1]))
            crossings.push_back(line_.distance[i] + *t * (line_.distance[i + 1] - line_.distance[i]));
      if (crossings.empty()) {
        Add(object, "its spline never crosses the route");
        continue;
      }
      for (const auto& [what, d] : standing_) {
        for (float c : crossings) {
          // For a stop at 50 m, a crossing at 58 m is reported as 8.0 m away, while one at 60 m
          // just passes.
          if (std::fabs(c - d) < kStandClearance) {
            Add(object, "crosses the route " + Metres(std::fabs(c - d)) + " from " + what +
                            ", where the vehicle stands still");
            // Leaves only the loop over crossings: a hurdle gets one message per standing place,
            // naming the first crossing found too close, not the closest, and the other places are
            // still checked.
            break;
          }
        }
      }
    }
  }

  const LevelData& level_;
  const Options& options_;
  Spline route_;
  Polyline line_;
  std::vector<float> firstDot_;                             // route distance of each group's first dot
  std::vector<std::pair<std::string, float>> standing_;    // where the vehicle waits, by route distance
  std::vector<Problem> problems_;
};

}  // namespace

std::vector<Problem> CheckLevel(const LevelData& level, const Options& options) {
  return Checker(level, options).Run();
}

// Plays the levels in order while tracking what the player owns, starting with the first car of
// the catalogue. A level's gates are tested before its win hands anything over, so a gift won at
// level 4 can help from level 5 on.
std::vector<Problem> CheckVehicleGates(const VehicleCatalogue& catalogue, int levels) {
  std::vector<Problem> problems;
  const auto& cars = catalogue.cars;
  std::vector<bool> owned(cars.size(), false);
  if (!owned.empty()) owned[0] = true;
  auto give = [&](int index, const char* what, int level) {
    // Turns a gift that the catalogue lacks into a problem, and keeps a bad index away from the
    // owned list.
    if (index < 0 || index >= int(cars.size())) {
      problems.push_back({"vehicles.json", "cars", Format("the {0} due at the win of level {1} is not in the catalogue", what, level)});
      return;
    }
    owned[size_t(index)] = true;
  };
  bool firstGiven = false;
  for (int level = 1; level <= levels; ++level) {
    for (const vehicle_gates::Gate& gate : vehicle_gates::kGates) {
      if (gate.level != level) continue;
      bool met = false;
      // One owned vehicle that meets the gate is enough, so the search stops there.
      for (size_t i = 0; i < cars.size() && !met; ++i)
        met = owned[i] && vehicle_gates::Meets(gate, int(i), &cars[i]);
      if (!met)
        problems.push_back({"vehicles.json", "cars",
                            Format("level {0} requires {1}, and a player who buys nothing has none by then", level,
                                   gate.required)});
    }
    // The win: at most one gift, the first gift before the truck, as the win screen hands them over.
    // Without a gift truck in the catalogue none comes, and a truck level says so above.
    int truck = vehicle_gates::GiftTruck(cars);
    // The gift rules are asked about the level the win leads to, hence level + 1. If both gifts
    // fall due together, the first gift wins and the truck waits for a later win. A missing truck
    // (below 0) is passed as already owned, which also keeps -1 from being used as an index.
    if (vehicle_gates::FirstGiftDue(level + 1, firstGiven)) {
      give(vehicle_gates::kCabIndex, "first gift (the cab)", level);
      firstGiven = true;
    } else if (vehicle_gates::TruckGiftDue(level + 1, truck < 0 || owned[size_t(truck)])) {
      give(truck, "gift truck", level);
    }
  }
  return problems;
}

namespace {
// A file that fails to load is noted and passed over, so one broken level does not hide the
// problems of the rest; only loaded levels are counted.
Report CheckFilesIn(const std::vector<std::filesystem::path>& files, const std::filesystem::path& base,
                    const Options& options) {
  Report report;
  for (const auto& file : files) {
    auto level = LoadLevel(file, base);
    if (!level) {
      report.unreadable.push_back(level.error);
      continue;
    }
    ++report.levelsChecked;
    for (Problem& p : CheckLevel(*level, options)) report.problems.push_back(std::move(p));
  }
  return report;
}
}  // namespace

Report CheckFiles(const std::vector<std::filesystem::path>& files, const Options& options) {
  return CheckFilesIn(files, ContentDir(), options);
}

// Reads as much as it can before giving up, so one run shows several failures at once. Only a
// missing manifest ends it early, because without it the level files are not known.
Report CheckContent(const std::filesystem::path& dir, const Options& options) {
  Report report;
  // The other files are read too: a level set that the game cannot load is not playable either.
  auto vehicles = LoadVehicles(dir / "vehicles.json", dir);
  if (!vehicles) report.unreadable.push_back(vehicles.error);
  if (auto c = LoadCharacters(dir / "characters.json", dir); !c) report.unreadable.push_back(c.error);
  if (auto d = LoadDays(dir / "days.json", dir); !d) report.unreadable.push_back(d.error);
  if (auto s = LoadSettings(dir / "settings.json", dir); !s) report.unreadable.push_back(s.error);
  auto manifest = LoadLevelManifest(dir / "levels" / "levels.json", dir);
  if (!manifest) {
    report.unreadable.push_back(manifest.error);
    return report;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& name : manifest->levels) files.push_back(dir / "levels" / name);
  for (const auto& name : manifest->fuelLevels) files.push_back(dir / "levels" / name);
  Report levels = CheckFilesIn(files, dir, options);
  report.levelsChecked = levels.levelsChecked;
  report.problems = std::move(levels.problems);
  // The gates can be tested only with a catalogue that loaded; if it did not, its error is already
  // listed.
  if (vehicles)
    for (Problem& p : CheckVehicleGates(*vehicles)) report.problems.push_back(std::move(p));
  // Appended rather than assigned, since the list may already hold failures of the other files.
  for (auto& u : levels.unreadable) report.unreadable.push_back(std::move(u));
  // What spans files (enough characters, each level of its listed kind) only the full load checks.
  if (report.unreadable.empty()) {
    // Runs only when each file loaded by itself; otherwise it would fail again on an error already
    // listed. Layout problems do not hold it back.
    auto all = LoadAllContent(dir);
    if (!all) report.unreadable.push_back(all.error);
  }
  return report;
}

}  // namespace dt::levelcheck
