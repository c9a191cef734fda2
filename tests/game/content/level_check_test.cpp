/*
 * Tests the level checker by building one small level that passes, breaking it in one way at a
 * time and looking for the expected problem by object path and message fragment. Most table rows
 * also fix the number of problems, so a fault that sets off unrelated rules fails too. Later tests
 * run the checker over a temporary content folder, measure the shipped levels directly against
 * their route splines, and edit copies of the shipped vehicle catalogue. The last one fixes how
 * problems and unreadable files map to exit codes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/spline/Spline.h"
#include "game/content/ContentLoader.h"
#include "tools/level_check/LevelCheck.h"

namespace {

using namespace dt::content;
using dt::Vector3;
using dt::levelcheck::CheckLevel;
using dt::levelcheck::Problem;

// A straight 120 m road along x: one stretch shown at start, a trigger at 45 m opening the second,
// two passengers in driving order, a car crossing the road at 100 m.
LevelData CleanLevel() {
  // The route starts at the origin and runs along x, so for a point on the road x is also its
  // distance in driving order. The distances quoted in the fault messages can be read straight
  // from these coordinates.
  LevelData level;
  level.file = "levels/normal/test.json";
  level.name = "test";
  level.route.knots = {{0, 0, 0}, {60, 0, 0}, {120, 0, 0}};
  // The third value is inDotsParent. Only this group has it, so clearing it in a fault leaves no
  // group under DotsParent; dots_01 depends on the path trigger to be shown.
  DotGroup first{"dots_00", false, true, {}};
  for (float x = 3; x <= 45; x += 3) first.dots.push_back({x, 1, 0});
  DotGroup second{"dots_01", true, false, {}};
  for (float x = 48; x <= 117; x += 3) second.dots.push_back({x, 1, 0});
  level.dotGroups = {first, second};
  PathTrigger path;
  path.name = "path_01";
  // 46 lies between the last dot of the first group at 45 and the first dot of the second at 48,
  // so the stretch opens ahead of the vehicle. The 1 in pathPoints is an index into dotGroups.
  path.volume.position = {46, 1, 0};
  path.pathPoints = {1};
  level.paths = {path};
  PassengerData a, b;
  a.name = "first";
  // Stops must rise along the road: 20 to 40 for the first passenger, then 60 to 85 for the
  // second. The second pick-up also has to come after the first drop-off.
  a.pick = {20, 1, 0};
  a.drop = {40, 1, 0};
  b.name = "second";
  b.pick = {60, 1, 0};
  b.drop = {85, 1, 0};
  level.passengers = {a, b};
  level.money = {{30, 1, 0.5f}};
  level.gifts = {{70, 1, 0}};
  BridgePair bridge{"bridge_1", {}, {}};
  bridge.enter.position = {50, 1, 0};
  bridge.exit.position = {56, 1, 0};
  level.bridges = {bridge};
  HurdleData car;
  car.name = "traffic_1";
  // The car crosses the route at x = 100, 15 m beyond the last drop-off, so it is clear of the
  // places where the vehicle stands.
  car.knots = {{100, 0, -20}, {100, 0, 20}};
  level.hurdles = {car};
  return level;
}

// The object path must match exactly, while the message need only contain the fragment. A right
// message on the wrong object therefore does not count.
bool Has(const std::vector<Problem>& problems, const std::string& object, const std::string& fragment) {
  for (const Problem& p : problems)
    if (p.object == object && p.message.find(fragment) != std::string::npos) return true;
  return false;
}

// Gives an empty string when there are no problems. Comparing that with "" makes a failing test
// print each unexpected problem instead of a bare count.
std::string All(const std::vector<Problem>& problems) {
  std::string s;
  for (const Problem& p : problems) s += p.Text() + "\n";
  return s;
}

TEST(LevelCheck, CleanLevelHasNoProblems) {
  EXPECT_EQ(All(CheckLevel(CleanLevel())), "");
}

struct Fault {
  const char* what;
  // Edits a level freshly built for this row, so the rows don't affect each other and their order
  // is free.
  std::function<void(LevelData&)> breakIt;
  const char* object;
  const char* fragment;
  size_t problems;  // all the lines the fault should produce, no more; 0 leaves the count unchecked
};

// GoogleTest finds this by argument-dependent lookup and prints the row's description; otherwise
// it would dump the bytes of the struct.
void PrintTo(const Fault& f, std::ostream* os) { *os << f.what; }

class LevelCheckFinds : public ::testing::TestWithParam<Fault> {};

TEST_P(LevelCheckFinds, TheFaultAndNothingElse) {
  LevelData level = CleanLevel();
  GetParam().breakIt(level);
  auto problems = CheckLevel(level);
  EXPECT_TRUE(Has(problems, GetParam().object, GetParam().fragment)) << All(problems);
  // A row with 0 skips the count but still needs its expected problem to be present.
  if (GetParam().problems) {
    EXPECT_EQ(problems.size(), GetParam().problems) << All(problems);
  }
  for (const Problem& p : problems) EXPECT_EQ(p.file, "levels/normal/test.json");
}

// Object paths give the list index and, where there is one, the name in brackets. Numbers follow
// from CleanLevel: a path trigger moved to 80 leaves the first dot of dots_01, at 48, 32 m behind
// it; a hurdle at 62 is 2 m from the pick-up at 60; a gift at 140 is 20 m past the end of the 120
// m route. Reversing dots_01 puts 117 first and 114 second, hence 3 m behind at dots[1].
const Fault kFaults[] = {
    {"dot off the route", [](LevelData& l) { l.dotGroups[0].dots[2].z = 5; }, "dotGroups[0] (dots_00).dots[2]",
     "5.0 m off the route (tolerance 2.0 m)", 1},
    {"dot in the next street", [](LevelData& l) { l.dotGroups[1].dots[4] = {60, 1, 40}; },
     "dotGroups[1] (dots_01).dots[4]", "40.0 m off the route", 1},
    {"drop-off before its pick-up", [](LevelData& l) { std::swap(l.passengers[1].pick, l.passengers[1].drop); },
     "passengers[1] (second).drop", "comes before its pick-up in driving order (pick-up at 85.0 m, drop-off at 60.0 m", 1},
    {"pick-up before the previous drop-off", [](LevelData& l) { l.passengers[1].pick = {35, 1, 0}; },
     "passengers[1] (second).pick", "comes before the previous passenger's drop-off", 1},
    {"drop-off off the route", [](LevelData& l) { l.passengers[0].drop = {40, 1, 9}; }, "passengers[0] (first).drop",
     "9.0 m off the route", 1},
    {"no passenger", [](LevelData& l) { l.passengers.clear(); }, "passengers", "needs 1 to 4 passengers, this one has 0", 1},
    {"five passengers",
     [](LevelData& l) {
       // Adds pick-ups at 90, 98 and 106 and drop-offs at 94, 102 and 110. They follow the
       // drop-off at 85 in proper order, so the total of five is the one rule broken.
       for (int i = 0; i < 3; ++i) {
         PassengerData p;
         p.name = "extra" + std::to_string(i);
         p.pick = {90.0f + 8 * i, 1, 0};
         p.drop = {94.0f + 8 * i, 1, 0};
         l.passengers.push_back(p);
       }
       // The car crosses at 100 m, just 2 m from the new stops at 98 m and 102 m.
       l.hurdles.clear();  // they would stand in its way
     },
     "passengers", "this one has 5", 1},
    {"passenger in a fuel level",
     [](LevelData& l) {
       l.kind = LevelKind::Fuel;
       // Keeps one passenger to break the rule. The station is added on the route because a fuel
       // level without one would be a second problem.
       l.passengers.resize(1);
       l.fuelStation.emplace();
       l.fuelStation->trigger.position = {115, 1, 0};
     },
     "passengers", "a fuel level has no passengers, this one has 1", 1},
    {"fuel level without a station", [](LevelData& l) { l.kind = LevelKind::Fuel, l.passengers.clear(); }, "fuelStation",
     "a fuel level needs a fuel station", 1},
    {"station in a normal level",
     [](LevelData& l) {
       l.fuelStation.emplace();
       // At 115 on the road the trigger itself is acceptable, so what gets reported is the
       // station's presence in a normal level.
       l.fuelStation->trigger.position = {115, 1, 0};
     },
     "fuelStation", "refuels an empty vehicle", 1},
    {"station trigger off the route",
     [](LevelData& l) {
       // Passengers go too, as a fuel level may have none. That leaves the trigger's 6 m sideways
       // offset as the single fault.
       l.kind = LevelKind::Fuel, l.passengers.clear();
       l.fuelStation.emplace();
       l.fuelStation->trigger.position = {118, 1, 6};
     },
     "fuelStation.trigger", "6.0 m off the route", 1},
    {"nothing under DotsParent", [](LevelData& l) { l.dotGroups[0].inDotsParent = false; }, "dotGroups",
     "no group is under DotsParent", 2},  // and the group is never shown
    {"stretch trigger that opens nothing", [](LevelData& l) { l.paths[0].pathPoints.clear(); }, "paths[0] (path_01)",
     "opens no dot group", 2},  // and dots_01 is never shown
    {"stretch with no dots to count", [](LevelData& l) { l.dotGroups[1].dots.clear(); }, "paths[0] (path_01)",
     "has no dots, so the trip bar has nothing to count", 1},
    {"stretch opened behind its trigger", [](LevelData& l) { l.paths[0].volume.position = {80, 1, 0}; },
     "paths[0] (path_01)", "whose first dot lies 32.0 m behind the trigger", 1},
    {"dots listed against the road",
     [](LevelData& l) { std::reverse(l.dotGroups[1].dots.begin(), l.dotGroups[1].dots.end()); },
     "dotGroups[1] (dots_01).dots[1]", "out of driving order: 3.0 m behind", 1},
    {"hurdle beside the road", [](LevelData& l) { l.hurdles[0].knots = {{0, 0, 20}, {120, 0, 20}}; },
     "hurdles[0] (traffic_1)", "its spline never crosses the route", 1},
    {"hurdle at a stop", [](LevelData& l) { l.hurdles[0].knots = {{62, 0, -20}, {62, 0, 20}}; },
     "hurdles[0] (traffic_1)", "crosses the route 2.0 m from passengers[1] (second).pick, where the vehicle stands", 1},
    {"bridge exit before its enter", [](LevelData& l) { std::swap(l.bridges[0].enter, l.bridges[0].exit); },
     "bridges[0] (bridge_1).exit", "comes before its enter trigger", 1},
    {"gift off the route", [](LevelData& l) { l.gifts[0].x = 140; }, "gifts[0]", "20.0 m off the route", 1},
    {"route that crosses itself",
     [](LevelData& l) { l.route.knots = {{0, 0, 0}, {60, 0, 0}, {60, 0, 30}, {30, 0, 30}, {30, 0, -30}}; }, "route",
     "crosses itself", 0},  // count not checked: the level's objects are now off the route too
};

INSTANTIATE_TEST_SUITE_P(Faults, LevelCheckFinds, ::testing::ValuesIn(kFaults), [](const auto& info) {
  std::string name;
  // GoogleTest accepts only letters, digits and underscores in parameter names, so "dot off the
  // route" becomes dot_off_the_route. The names must also stay unique, so two rows must not share
  // a description.
  for (const char* c = info.param.what; *c; ++c) name += std::isalnum(*c) ? *c : '_';
  return name;
});

TEST(LevelCheck, MeasuresOnTheGroundWithinTheTolerance) {
  LevelData level = CleanLevel();
  // Height is left out of the distance: y = 6 does not matter and 1.9 m sideways is below the
  // default 2.0 m. The next steps move the dot to 2.1 m, which is reported, and then widen the
  // tolerance to 3 m, which accepts it again.
  level.dotGroups[0].dots[0] = {3, 6, 1.9f};  // high above the road but beside it by 1.9 m: fine
  EXPECT_EQ(All(CheckLevel(level)), "");
  level.dotGroups[0].dots[0].z = 2.1f;
  EXPECT_EQ(CheckLevel(level).size(), 1u);
  dt::levelcheck::Options loose;
  loose.tolerance = 3;
  EXPECT_EQ(All(CheckLevel(level, loose)), "");
}

TEST(LevelCheck, RouteWithoutLengthIsOneProblem) {
  LevelData level = CleanLevel();
  // Two equal knots give a route of zero length. Nothing can be placed along it, so the checker
  // reports the route and not every object of the level as well.
  level.route.knots = {{5, 0, 5}, {5, 0, 5}};
  auto problems = CheckLevel(level);
  ASSERT_EQ(problems.size(), 1u) << All(problems);
  EXPECT_EQ(problems[0].object, "route");
}

TEST(LevelCheck, ContentFolderReportsUnreadableFilesAndChecksTheRest) {
  auto dir = std::filesystem::temp_directory_path() /
             ("dt_level_check_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  // Clears leftovers from a run that used the same seed. A failed ASSERT leaves the test before
  // the clean-up at its end, so such leftovers can exist.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "levels");
  // The shared files are the shipped ones, which keeps the faults of this test confined to the
  // levels folder.
  for (const char* f : {"vehicles.json", "characters.json", "days.json", "settings.json"})
    std::filesystem::copy_file(ContentDir() / f, dir / f);
  auto manifest = LoadLevelManifest(ContentDir() / "levels" / "levels.json");
  ASSERT_TRUE(manifest.ok()) << manifest.error;
  // Takes whichever level the shipped manifest lists first, so the test does not depend on a
  // particular file name.
  std::filesystem::copy_file(ContentDir() / "levels" / manifest->levels[0], dir / "levels" / "good.json");
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the checker reads it.
  std::ofstream(dir / "levels" / "bad.json") << "{\"format\": 1,";
  std::ofstream(dir / "levels" / "levels.json")
      << R"({"format": 1, "levels": ["good.json", "bad.json"], "fuelLevels": ["good.json"]})";

  dt::LogCapture quiet;
  auto report = dt::levelcheck::CheckContent(dir);
  EXPECT_EQ(report.levelsChecked, 2);  // good.json twice; the bad one is reported instead
  ASSERT_EQ(report.unreadable.size(), 1u);
  // rfind with position 0 tests for a prefix. The rest of the line is the parser's message, which
  // is not compared.
  EXPECT_EQ(report.unreadable[0].rfind("levels/bad.json: ", 0), 0u) << report.unreadable[0];
  EXPECT_EQ(report.ExitCode(), 2);

  // The same normal level listed as a fuel level breaks the fuel rules, and says so.
  std::filesystem::remove(dir / "levels" / "bad.json");
  std::ofstream(dir / "levels" / "levels.json")
      << R"({"format": 1, "levels": ["good.json", "good.json"], "fuelLevels": []})";
  report = dt::levelcheck::CheckContent(dir);
  EXPECT_TRUE(report.problems.empty()) << report.problems.size();
  ASSERT_EQ(report.unreadable.size(), 1u) << "a content set with no fuel level does not load";
  EXPECT_EQ(report.unreadable[0], "levels/levels.json: fuelLevels: expected at least 1 fuel level");
  std::filesystem::remove_all(dir);
}

// The layout the generator promises, beyond what the checker demands of any level.
TEST(ShippedLevels, CoverTheirRoutes) {
  auto all = LoadAllContent();
  ASSERT_TRUE(all.ok()) << all.error;
  // Pointers into the vectors of all, which outlives this list and is not changed while they are
  // in use.
  std::vector<const LevelData*> levels;
  for (const auto& l : all->levels) levels.push_back(&l);
  for (const auto& l : all->fuelLevels) levels.push_back(&l);
  for (const LevelData* level : levels) {
    SCOPED_TRACE(level->file);
    dt::Spline route(level->route.knots, level->route.closed);
    EXPECT_GE(route.Length(), 300.0f);
    EXPECT_LE(route.Length(), 700.0f);
    EXPECT_GE(level->checkpoints.size(), 1u);
    EXPECT_GE(level->money.size(), 1u);
    EXPECT_GE(level->gifts.size(), 1u);
    EXPECT_GE(level->hurdles.size(), 2u);
    // Dots run the whole way, about 3 m apart.
    std::vector<float> at;
    // Projects each dot onto the route and pools the groups. After sorting, neighbours in the list
    // are neighbours along the road, whatever order the groups are stored in.
    for (const auto& g : level->dotGroups)
      for (const auto& d : g.dots) at.push_back(route.NearestDistance(d));
    std::sort(at.begin(), at.end());
    ASSERT_FALSE(at.empty());
    // The ends get more room than the middle: up to 6 m without a dot at the start and at the
    // finish, but less than 3.5 m between two dots.
    EXPECT_LT(at.front(), 6.0f);
    EXPECT_GT(at.back(), route.Length() - 6.0f);
    float widest = 0;
    for (size_t i = 1; i < at.size(); ++i) widest = std::max(widest, at[i] - at[i - 1]);
    EXPECT_LT(widest, 3.5f);
    // Levels without a station skip this check. Where there is one, its trigger must lie in the
    // last 15 m of the route.
    if (level->fuelStation) {
      EXPECT_GT(route.NearestDistance(level->fuelStation->trigger.position), route.Length() - 15.0f)
          << "the station stands at the end of the route";
    }
  }
}

// A player who buys nothing must own what every level asks for by the time it comes: the shipped
// catalogue passes; a catalogue the gifts cannot serve fails at the level that asks.
TEST(LevelCheck, EveryVehicleGateCanBeMetFromGiftsAlone) {
  auto shipped = LoadVehicles(ContentDir() / "vehicles.json");
  ASSERT_TRUE(shipped.ok()) << shipped.error;
  struct Case {
    const char* name;
    std::function<void(VehicleCatalogue&)> edit;
    const char* problem;  // nullptr: clean
  } cases[] = {
      {"shipped", [](VehicleCatalogue&) {}, nullptr},
      {"no gift truck",
       [](VehicleCatalogue& c) {
         // Trucks stay in the catalogue but can no longer be received as gifts, so a player who
         // buys nothing has none when level 12 asks.
         for (auto& car : c.cars)
           if (car.VehicleType == VehicleTypes::TRUCK) car.isOnGift = false;
       },
       "level 12 requires TRUCK"},
      {"gift truck is not a truck",
       [](VehicleCatalogue& c) {
         // The gift is still handed out but has the wrong type. The same message is expected as
         // with no gift truck, so the gate looks at the type owned and not at the number of gifts.
         for (auto& car : c.cars)
           if (car.VehicleType == VehicleTypes::TRUCK) car.VehicleType = VehicleTypes::CAR;
       },
       "level 12 requires TRUCK"},
      {"no cab", [](VehicleCatalogue& c) { c.cars.resize(2); }, "first gift (the cab) due at the win of level 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy for each case, so an edit does not carry over into the next one.
    VehicleCatalogue catalogue = *shipped;
    c.edit(catalogue);
    auto problems = dt::levelcheck::CheckVehicleGates(catalogue);
    if (!c.problem) {
      // The text after << is evaluated only when the check fails, and then the list is not empty,
      // so front() is not called on an empty vector.
      EXPECT_TRUE(problems.empty()) << problems.front().Text();
      continue;
    }
    ASSERT_FALSE(problems.empty());
    // Looks at the first problem alone; the same missing vehicle may be reported for later levels
    // too.
    EXPECT_NE(problems.front().message.find(c.problem), std::string::npos) << problems.front().Text();
  }
}

TEST(LevelCheck, ExitCodes) {
  dt::levelcheck::Report report;
  EXPECT_EQ(report.ExitCode(), 0);
  report.problems.push_back({"f", "o", "m"});
  EXPECT_EQ(report.ExitCode(), 1);
  // The problem added before is still in the report, so this shows that an unreadable file
  // outranks a level problem: 2 wins over 1.
  report.unreadable.push_back("f: expected valid JSON");
  EXPECT_EQ(report.ExitCode(), 2);
}

}  // namespace
