/*
 * Tests the JSON content loaders, mostly by taking a small valid document, breaking one thing and
 * comparing the error with the exact text expected. The parse tests work on strings in memory, and
 * one of them feeds randomly damaged copies of a shipped level to the parser. The folder tests
 * write a complete content set to a temporary directory and then replace single files, which
 * covers rules that span files and the difference between loading everything and loading a level
 * on demand. The last test checks the shipped content for the order and the minimum counts the
 * game depends on.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

#include "engine/core/Log.h"
#include "game/content/ContentLoader.h"

namespace {

using nlohmann::json;
using namespace dt::content;

// The smallest level the loader accepts; each case below breaks one thing in it.
json MinimalLevel() {
  // Each call parses a new document, so callers may change the result freely. The contents serve
  // the cases below: two dot groups make 0 and 1 the valid indexes, and the first passenger has a
  // FURNITURE job with one sofa, so emptying that list breaks a rule. Fields left out here, such
  // as seed, money and gifts, are thereby shown to be optional.
  return json::parse(R"({
    "format": 1, "name": "tiny", "kind": "normal",
    "town": {"origin": [0, 0, 0], "blockSize": 40, "columns": 2, "rows": 2, "roadWidth": 8, "sidewalkWidth": 2},
    "route": {"knots": [[0, 0, 0], [50, 0, 0], [100, 0, 0]]},
    "dotGroups": [
      {"name": "dots_00", "inDotsParent": true, "dots": [[3, 1, 0], [6, 1, 0]]},
      {"name": "dots_01", "dots": [[60, 1, 0]]}
    ],
    "paths": [{"name": "path_01", "position": [55, 1, 0], "size": [6, 3, 6], "pathPoints": [1]}],
    "passengers": [
      {"name": "p1", "pick": [20, 1, 0], "drop": [50, 1, 0], "pickSide": "Left", "dropSide": "Right",
       "pickStop": [20, 0, 6], "dropStop": [50, 0, -6], "jobs": ["FOOD", "FURNITURE"],
       "pickBuilding": {"position": [20, 0, 13], "models": [{"pickUpType": "FOOD", "buildingModel": "cafe"}]},
       "dropBuilding": {"model": "house", "position": [50, 0, -13]},
       "loadPick": [22, 0, 6], "loadDrop": [52, 0, -6],
       "boxes": [{"model": "box", "boxType": "SIMPLE"}], "furniture": ["sofa"]},
      {"name": "p2", "pick": [60, 1, 0], "drop": [90, 1, 0], "pickSide": "Right", "dropSide": "Right",
       "pickStop": [60, 0, -6], "dropStop": [90, 0, -6], "jobs": ["UBER"],
       "pickBuilding": {"position": [60, 0, -13], "models": [{"pickUpType": "UBER", "buildingModel": "flat"}]},
       "dropBuilding": {"model": "house", "position": [90, 0, -13]},
       "loadPick": [62, 0, -6], "loadDrop": [92, 0, -6], "boxes": [], "furniture": []}
    ],
    "hurdles": [{"name": "car", "kind": "car", "knots": [[70, 0, -20], [70, 0, 20]], "speed": 8,
                 "models": ["traffic_blue"]}],
    "fuelStation": null
  })");
}

struct BadLevel {
  const char* what;
  // Works on the parsed document, which is then written out again. The text is therefore valid
  // JSON, and the rejection comes from the loader's own rules and not from the parser.
  std::function<void(json&)> breakIt;
  const char* message;  // the whole message, file name included
};

void PrintTo(const BadLevel& b, std::ostream* os) { *os << b.what; }

class LoaderRejects : public ::testing::TestWithParam<BadLevel> {};

TEST_P(LoaderRejects, WithOneMessageNamingFileFieldAndExpectation) {
  // Built anew for each row, since breakIt changes it in place.
  json level = MinimalLevel();
  GetParam().breakIt(level);
  dt::LogCapture log;
  // The JSON is passed as text; the second argument is the name that has to appear at the front of
  // the message.
  auto result = ParseLevel(level.dump(), "levels/normal/level_03.json");
  EXPECT_FALSE(result.ok());
  // The whole text is compared, so rewording a loader message means updating its row in the table.
  EXPECT_EQ(result.error, GetParam().message);
  // Stops the test if nothing was logged, because the next two lines read the first entry.
  ASSERT_EQ(log.lines().size(), 1u) << "one logged message per rejected file";
  EXPECT_EQ(log.lines()[0].level, dt::LogLevel::Error);
  EXPECT_EQ(log.lines()[0].text, result.error);
}

// Paths join members with dots and put zero-based indexes in brackets. A bad number inside a point
// is reported for the point: changing dots[1][2] names dots[1]. With two groups, pathPoints {1, 2}
// fails at its second entry, since 2 is past the last index 1. The seed 5000000000 is a whole
// number but exceeds 2147483647, the largest signed 32-bit value, so it gets a message of its own,
// apart from the one for 1.5.
const BadLevel kBadLevels[] = {
    {"point as text", [](json& j) { j["passengers"][1]["drop"] = "90,1,0"; },
     "levels/normal/level_03.json: passengers[1].drop: expected an array of 3 numbers"},
    {"point with two numbers", [](json& j) { j["passengers"][1]["drop"] = {90, 1}; },
     "levels/normal/level_03.json: passengers[1].drop: expected an array of 3 numbers"},
    {"point with a text inside", [](json& j) { j["dotGroups"][0]["dots"][1][2] = "0"; },
     "levels/normal/level_03.json: dotGroups[0].dots[1]: expected an array of 3 numbers"},
    {"missing object", [](json& j) { j.erase("route"); },
     "levels/normal/level_03.json: route: expected an object, but the field is missing"},
    {"missing list", [](json& j) { j.erase("dotGroups"); },
     "levels/normal/level_03.json: dotGroups: expected an array, but the field is missing"},
    {"misspelt field", [](json& j) { j["dotGroups"][1]["isReverce"] = true; },
     "levels/normal/level_03.json: dotGroups[1].isReverce: expected a known field (name, isReverse, "
     "inDotsParent, dots)"},
    {"unknown level kind", [](json& j) { j["kind"] = "boss"; },
     "levels/normal/level_03.json: kind: expected one of normal, fuel"},
    {"unknown job kind", [](json& j) { j["passengers"][0]["jobs"][1] = "PIZZA"; },
     "levels/normal/level_03.json: passengers[0].jobs[1]: expected one of NONE, FOOD, CARGO, UBER, FURNITURE"},
    {"no job at all", [](json& j) { j["passengers"][0]["jobs"][0] = "NONE"; },
     "levels/normal/level_03.json: passengers[0].jobs[0]: expected one of FOOD, CARGO, UBER, FURNITURE"},
    {"fraction for a whole number", [](json& j) { j["seed"] = 1.5; },
     "levels/normal/level_03.json: seed: expected a whole number"},
    {"whole number beyond 32 bits", [](json& j) { j["seed"] = 5000000000LL; },
     "levels/normal/level_03.json: seed: expected a whole number that fits 32 bits"},
    {"text for a flag", [](json& j) { j["dotGroups"][0]["inDotsParent"] = "yes"; },
     "levels/normal/level_03.json: dotGroups[0].inDotsParent: expected true or false"},
    {"group index past the end", [](json& j) { j["paths"][0]["pathPoints"] = {1, 2}; },
     "levels/normal/level_03.json: paths[0].pathPoints[1]: expected a dot group index from 0 to 1"},
    {"negative group index", [](json& j) { j["paths"][0]["pathPoints"] = {-1}; },
     "levels/normal/level_03.json: paths[0].pathPoints[0]: expected a dot group index from 0 to 1"},
    {"flat trigger", [](json& j) { j["paths"][0]["size"] = {6, 0, 6}; },
     "levels/normal/level_03.json: paths[0].size: expected 3 numbers above 0"},
    {"route of one knot", [](json& j) { j["route"]["knots"] = json::array({{0, 0, 0}}); },
     "levels/normal/level_03.json: route.knots: expected an array of at least 2 knots"},
    {"hurdle standing still", [](json& j) { j["hurdles"][0]["speed"] = 0; },
     "levels/normal/level_03.json: hurdles[0].speed: expected a number above 0"},
    {"hurdle without a model", [](json& j) { j["hurdles"][0]["models"] = json::array(); },
     "levels/normal/level_03.json: hurdles[0].models: expected an array of at least one name"},
    {"furniture job with no furniture", [](json& j) { j["passengers"][0]["furniture"] = json::array(); },
     "levels/normal/level_03.json: passengers[0].furniture: expected at least one furniture model for the "
     "furniture job"},
    {"empty model name", [](json& j) { j["passengers"][0]["dropBuilding"]["model"] = ""; },
     "levels/normal/level_03.json: passengers[0].dropBuilding.model: expected a text that is not empty"},
    {"station with an odd zone", [](json& j) {
       // The station is otherwise complete, with model, position, camera and trigger, so its
       // single zone is what gets rejected: one zone has no partner to toggle with.
       j["fuelStation"] = json::parse(R"({"model": "station", "position": [0, 0, 0], "camera": [0, 5, 0],
         "trigger": {"position": [95, 1, 0], "size": [6, 3, 6]}, "zones": [{"position": [90, 1, 0], "size": [6, 3, 6]}]})");
     },
     "levels/normal/level_03.json: fuelStation.zones: expected an even number of zone triggers (they toggle in pairs)"},
    {"coordinate out of range", [](json& j) { j["money"] = json::array({{1e30, 0, 0}}); },
     "levels/normal/level_03.json: money[0]: expected an array of 3 numbers of at most 1e7"},
    {"newer format", [](json& j) { j["format"] = 2; },
     "levels/normal/level_03.json: format: expected 1 (the format this game reads)"},
    {"not an object at the top", [](json& j) { j = json::array(); },
     "levels/normal/level_03.json: expected an object"},
};

INSTANTIATE_TEST_SUITE_P(Level, LoaderRejects, ::testing::ValuesIn(kBadLevels),
                         [](const auto& info) {
                           std::string name;
                           // Test names may hold only letters, digits and underscores, so "flat
                           // trigger" becomes flat_trigger. Two descriptions that differ only in
                           // punctuation would clash.
                           for (const char* c = info.param.what; *c; ++c) name += std::isalnum(*c) ? *c : '_';
                           return name;
                         });

TEST(Loader, AcceptsTheMinimalLevelWithDefaults) {
  auto level = ParseLevel(MinimalLevel().dump(), "tiny.json");
  // A failed parse has no level to look into, so the test must stop here before using the arrow
  // operator.
  ASSERT_TRUE(level.ok()) << level.error;
  EXPECT_EQ(level->file, "tiny.json");
  ASSERT_EQ(level->passengers.size(), 2u);
  EXPECT_EQ(level->passengers[0].pickSide, CarEnterPosition::Left);
  EXPECT_EQ(level->passengers[0].triggerSize, dt::Vector3(6, 3, 6));  // the default size
  // The hurdle gives no loop mode, so this is the default. Likewise dots_01 leaves out isReverse,
  // which reads as false, and a fuelStation of null counts as no station.
  EXPECT_EQ(level->hurdles[0].loop, SplineLoop::PingPong);
  EXPECT_FALSE(level->fuelStation.has_value());
  EXPECT_TRUE(level->dotGroups[0].inDotsParent);
  EXPECT_FALSE(level->dotGroups[1].isReverse);
}

TEST(Loader, SyntaxErrorNamesLineAndColumn) {
  dt::LogCapture log;
  // The third line is two spaces, "name" in quotes, a colon, a space and a comma. The name fills
  // columns 3 to 8, the colon is at 9 and the space at 10, so the comma standing where a value
  // belongs is at column 11.
  auto level = ParseLevel("{\n  \"format\": 1,\n  \"name\": ,\n}", "broken.json");
  ASSERT_FALSE(level.ok());
  // Compares the text up to the opening bracket. What follows is the JSON library's own wording,
  // which may differ between its releases.
  EXPECT_EQ(level.error.rfind("broken.json: line 3, column 11: expected valid JSON (", 0), 0u) << level.error;
  EXPECT_EQ(log.lines().size(), 1u);

  // Inputs that fail in different ways: nothing at all, blanks only, bytes that are not UTF-8,
  // arrays that are never closed, and a complete object with text after it. The last shows that
  // the parser must use up the whole input and not stop at the first valid value.
  for (const char* text : {"", "   ", "\xff\xfe{", "[[[[[[[[[[", "{\"format\": 1} trailing"}) {
    auto r = ParseLevel(text, "odd.json");
    EXPECT_FALSE(r.ok()) << text;
    EXPECT_NE(r.error.find("odd.json: "), std::string::npos);
    EXPECT_NE(r.error.find("expected valid JSON"), std::string::npos) << r.error;
  }
}

// Damaged copies of a shipped level (cut short, bytes changed, values swapped for other types) are
// rejected with a message or, rarely, still valid; never a crash or an exception.
TEST(Loader, SurvivesDamagedFiles) {
  auto manifest = LoadLevelManifest(ContentDir() / "levels" / "levels.json");
  ASSERT_TRUE(manifest.ok()) << manifest.error;
  std::ifstream in(ContentDir() / "levels" / manifest->levels[0]);
  std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A stream that failed to open would give an empty string. This catches that, and it also keeps
  // pick from being called with a size of 0.
  ASSERT_GT(original.size(), 1000u);
  // The undamaged text must be accepted, otherwise the rejections counted below would say nothing
  // about the damage.
  ASSERT_TRUE(ParseLevel(original, "d.json").ok());

  // A fixed seed repeats the same damage on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 rng(7);
  // Returns an index from 0 to n - 1. n must be above 0, because n - 1 would wrap around to the
  // largest size_t.
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  // One value for most JSON types, plus some awkward ones: 1e39 is too large for a float, and the
  // last is a string holding a lone 0xC3, the first byte of a two-byte UTF-8 character without its
  // second.
  const char* replacements[] = {"null", "\"x\"", "-1", "1e39", "[]", "{}", "true", "[1,2]", "0.5", "\"\xc3\""};
  dt::LogCapture quiet;
  int rejected = 0;
  for (int i = 0; i < 300; ++i) {
    std::string text = original;
    // The three kinds of damage take turns, so each is applied 100 times.
    switch (i % 3) {
      case 0:
        // The new length is at most size - 1, so at least one byte is cut off, and the result may
        // be empty.
        text.resize(pick(text.size()));
        break;
      case 1:
        // The four positions are drawn independently and may coincide, and a new byte may equal
        // the old one. A copy can therefore come out less damaged than four changes suggest, or
        // even still valid.
        for (int k = 0; k < 4; ++k) text[pick(text.size())] = char(pick(256));
        break;
      default: {
        // Replace one value after a colon with a value of another kind.
        size_t colon = text.find(':', pick(text.size()));
        // A start beyond the last colon finds nothing, so the search falls back to the first colon
        // in the file.
        if (colon == std::string::npos) colon = text.find(':');
        // The value is taken to end at the next comma, closing brace or line end. For an array
        // written on one line that is its first element only: "origin": [0, 0, 0] with null
        // becomes "origin":null, 0, 0], which is broken syntax and not just a wrong type.
        size_t end = text.find_first_of(",}\n", colon + 1);
        text.replace(colon + 1, end - colon - 1, replacements[pick(std::size(replacements))]);
      }
    }
    auto level = ParseLevel(text, "d.json");
    if (!level.ok()) {
      ++rejected;
      // Copies that still parse are accepted without further checks; rejected ones must name the
      // file, whatever kind of damage they had.
      EXPECT_EQ(level.error.rfind("d.json: ", 0), 0u) << level.error;
    }
  }
  // Each kind of damage accounts for 100 of the 300 copies, so more than 200 rejections can't come
  // from two kinds alone: all three must produce some.
  EXPECT_GT(rejected, 200);
}

// The other files: one representative fault each, where the rule is the loader's own.
struct BadFile {
  const char* what;
  // One signature for all the parsers. Their results have different types, so each row goes
  // through a small function that hands back just the error text.
  std::function<std::string(std::string_view, std::string_view)> parse;
  // Owns its text, unlike the other fields, because the first row is put together at run time from
  // several pieces.
  std::string text;
  const char* message;
};

// These adapters drop the parsed value and keep the error. The two views are the JSON text and the
// file name, in the order the parsers take them.
std::string Vehicles(std::string_view t, std::string_view f) { return ParseVehicles(t, f).error; }
std::string Days(std::string_view t, std::string_view f) { return ParseDays(t, f).error; }
std::string Characters(std::string_view t, std::string_view f) { return ParseCharacters(t, f).error; }
std::string SettingsOf(std::string_view t, std::string_view f) { return ParseSettings(t, f).error; }
std::string Manifest(std::string_view t, std::string_view f) { return ParseLevelManifest(t, f).error; }

// A fragment without braces, spliced into each vehicle record of the first row. It fills in the
// sound fields, so the order of the records is the fault that gets reported.
constexpr const char* kSound = R"("carEngineSound": "e", "vehicleStartEngineSound": "s")";

void PrintTo(const BadFile& b, std::ostream* os) { *os << b.what; }

class OtherFilesReject : public ::testing::TestWithParam<BadFile> {};

TEST_P(OtherFilesReject, WithTheFieldAndTheRule) {
  // Holds the messages logged during the parse. Unlike the level cases, this test does not count
  // them.
  dt::LogCapture log;
  EXPECT_EQ(GetParam().parse(GetParam().text, "f.json"), GetParam().message);
}

// Where a text breaks more than one rule, the expected message shows which check comes first. The
// single day with totallvl 1 is rejected for that value and not for being one of six entries, and
// the manifest with "../x.json" for the name and not for its empty fuelLevels. In the first row
// the types run SCOOTER, TRUCK, CAR, so index 1 is the first one out of place.
const BadFile kBadFiles[] = {
    {"type records out of order", Vehicles,
     (std::string(R"({"format": 1, "cars": [{"vehicle": "v", "VehicleType": "CAR"}], "vehicleData": [
        {"vehicleType": "SCOOTER", "pickUp": ["FOOD"], "movementSpeed": 20, "fuelingCost": 1, )") + kSound + R"(},
        {"vehicleType": "TRUCK", "pickUp": ["FOOD"], "movementSpeed": 20, "fuelingCost": 1, )" + kSound + R"(},
        {"vehicleType": "CAR", "pickUp": ["FOOD"], "movementSpeed": 20, "fuelingCost": 1, )" + kSound + "}]}"),
     "f.json: vehicleData[1].vehicleType: expected CAR (the records are indexed by vehicle type)"},
    {"no type records", Vehicles,
     R"({"format": 1, "vehicleData": [], "cars": []})",
     "f.json: vehicleData: expected 3 records: SCOOTER, CAR, TRUCK"},
    {"five days", Days,
     R"({"format": 1, "dayData": [{"day": "DAY_1", "totallvl": 3}, {"day": "DAY_2", "totallvl": 3},
        {"day": "DAY_3", "totallvl": 3}, {"day": "DAY_4", "totallvl": 3}, {"day": "DAY_5", "totallvl": 3}]})",
     "f.json: dayData: expected 6 entries, DAY_1 to DAY_6"},
    {"a day of only the fuel level", Days, R"({"format": 1, "dayData": [{"day": "DAY_1", "totallvl": 1}]})",
     "f.json: dayData[0].totallvl: expected a whole number from 2 to 50"},
    {"colour that is not one", Characters,
     R"({"format": 1, "characters": [{"name": "A", "profilePic": "p", "characterModel": "m",
        "colors": {"skin": "pink", "hair": "#000000", "shirt": "#000000", "pants": "#000000"}}]})",
     "f.json: characters[0].colors.skin: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\""},
    {"plain http address", SettingsOf,
     R"({"format": 1, "privacyPolicyUrl": "http://a.example/p", "storePageUrl": "https://a.example/s"})",
     "f.json: privacyPolicyUrl: expected an https:// address"},
    {"one order kind", SettingsOf,
     R"({"format": 1, "privacyPolicyUrl": "https://a.example/p", "storePageUrl": "https://a.example/s",
        "orderBoard": {"orderData": [{"pickUp": "FOOD", "pickUpImage": "i"}]}})",
     "f.json: orderBoard.orderData: expected an array of at least 2 order kinds"},
    {"misspelt setting", SettingsOf,
     R"({"format": 1, "privacyPolicyUrl": "https://a.example/p", "storePageUrl": "https://a.example/s",
        "coins": {"rewardCoinAmont": 5}})",
     "f.json: coins.rewardCoinAmont: expected a known field (rewardCoinAmount)"},
    {"ad gap of negative seconds", SettingsOf,
     R"({"format": 1, "privacyPolicyUrl": "https://a.example/p", "storePageUrl": "https://a.example/s",
        "ads": {"interstitialGapSeconds": -90}})",
     "f.json: ads.interstitialGapSeconds: expected seconds, 0 or more"},
    {"level outside the folder", Manifest, R"({"format": 1, "levels": ["../x.json"], "fuelLevels": []})",
     "f.json: levels[0]: expected a file name inside the levels folder"},
};

INSTANTIATE_TEST_SUITE_P(Files, OtherFilesReject, ::testing::ValuesIn(kBadFiles), [](const auto& info) {
  std::string name;
  // Same mapping as for the level cases: "five days" becomes five_days, as test names can't
  // contain spaces.
  for (const char* c = info.param.what; *c; ++c) name += std::isalnum(*c) ? *c : '_';
  return name;
});

// ---- Whole folders.

class ContentFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The seed and the test's own name both go into the folder name, so different tests of this
    // fixture don't write into each other's files when they run at the same time.
    dir_ = std::filesystem::temp_directory_path() /
           ("dt_content_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Starts from an empty folder even if an interrupted run left one behind; removing a folder
    // that does not exist is not an error.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "levels");
    // Start from the shipped files so the fixture stays valid as the format grows.
    for (const char* f : {"vehicles.json", "characters.json", "days.json", "settings.json"})
      std::filesystem::copy_file(ContentDir() / f, dir_ / f);
    // Only the kind changes, so this fuel level still has a null fuelStation. The loader accepts
    // that, as the first test below relies on.
    json fuel = MinimalLevel();
    fuel["kind"] = "fuel";
    Write("levels/a.json", MinimalLevel().dump());
    Write("levels/b.json", MinimalLevel().dump());
    Write("levels/f.json", fuel.dump());
    // Two normal levels and one fuel level are the fewest the loader takes, so removing one from
    // either list makes the set invalid.
    Write("levels/levels.json", R"({"format": 1, "levels": ["a.json", "b.json"], "fuelLevels": ["f.json"]})");
  }
  // GoogleTest also calls this after a failed ASSERT in the test body, so the folder does not stay
  // behind.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Replaces the file if it exists, which is how the tests break one file of a valid set. The
  // temporary stream closes at the end of the statement, so a load on the next line sees the full
  // text. The subfolder must already exist.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

  std::filesystem::path dir_;
};

TEST_F(ContentFolder, LoadsAndNamesFilesRelativeToTheFolder) {
  auto all = LoadAllContent(dir_);
  ASSERT_TRUE(all.ok()) << all.error;
  EXPECT_EQ(all->levels.size(), 2u);
  // The levels keep the order of the manifest, and file holds the path relative to the content
  // folder, not the temporary one.
  EXPECT_EQ(all->levels[1].file, "levels/b.json");

  json broken = MinimalLevel();
  broken["passengers"][1]["drop"] = "x";
  Write("levels/b.json", broken.dump());
  // Created after the first load, so the count below belongs to the failed load alone.
  dt::LogCapture log;
  all = LoadAllContent(dir_);
  EXPECT_EQ(all.error, "levels/b.json: passengers[1].drop: expected an array of 3 numbers");
  EXPECT_EQ(log.lines().size(), 1u);
}

// Start-up reads no level file: a broken one is rejected, with the same message, when it is needed.
TEST_F(ContentFolder, AStartReadsNoLevelAndABrokenOneIsRejectedWhenItIsNeeded) {
  Write("levels/b.json", "{");
  // One good entry and three that fail for different reasons: b.json is cut short, f.json is a
  // fuel level listed under levels, and gone.json does not exist.
  Write("levels/levels.json", R"({"format": 1, "levels": ["a.json", "b.json", "f.json", "gone.json"],
      "fuelLevels": ["f.json"]})");
  auto start = LoadStartContent(dir_);
  ASSERT_TRUE(start.ok()) << start.error;
  EXPECT_TRUE(start->levels.empty());
  // All four names are kept, even that of the file that does not exist: the start-up load takes
  // the names from the manifest and leaves the files closed.
  EXPECT_EQ(start->levelFiles.levels.size(), 4u);
  // The kind passed in stands for the list the name was taken from. f.json is accepted here as
  // Fuel and rejected below as Normal, with the same file contents.
  EXPECT_TRUE(LoadListedLevel(dir_, "a.json", LevelKind::Normal).ok());
  EXPECT_TRUE(LoadListedLevel(dir_, "f.json", LevelKind::Fuel).ok());
  struct Case {
    const char* name;
    const char* error;  // the start of it
  } cases[] = {{"b.json", "levels/b.json: line 1, column 2: expected valid JSON"},
               {"f.json", "levels/f.json: kind: expected normal, as it is listed under levels in levels/levels.json"},
               {"gone.json", "levels/gone.json: expected a readable file"}};
  for (const Case& c : cases) {
    // A new capture for each case, so the check for one message is not disturbed by the cases
    // before it.
    dt::LogCapture log;
    auto level = LoadListedLevel(dir_, c.name, LevelKind::Normal);
    EXPECT_FALSE(level.ok()) << c.name;
    EXPECT_EQ(level.error.rfind(c.error, 0), 0u) << level.error;
    ASSERT_EQ(log.lines().size(), 1u) << c.name;
  }
}

TEST_F(ContentFolder, RejectsWhatSpansFiles) {
  dt::LogCapture log;
  // f.json appears in both lists. Its kind fits fuelLevels, so the complaint is about its entry
  // under levels.
  Write("levels/levels.json", R"({"format": 1, "levels": ["a.json", "f.json"], "fuelLevels": ["f.json"]})");
  EXPECT_EQ(LoadAllContent(dir_).error,
            "levels/f.json: kind: expected normal, as it is listed under levels in levels/levels.json");

  Write("levels/levels.json", R"({"format": 1, "levels": ["a.json"], "fuelLevels": ["f.json"]})");
  EXPECT_EQ(LoadAllContent(dir_).error, "levels/levels.json: levels: expected at least 2 normal levels");

  Write("levels/levels.json", R"({"format": 1, "levels": ["a.json", "missing.json"], "fuelLevels": ["f.json"]})");
  EXPECT_EQ(LoadAllContent(dir_).error, "levels/missing.json: expected a readable file");

  // The manifest is made valid again first. With missing.json still listed, the set would break
  // two rules and the character count might not be the one reported.
  Write("levels/levels.json", R"({"format": 1, "levels": ["a.json", "b.json"], "fuelLevels": ["f.json"]})");
  // One character makes a valid file on its own. It fails only against settings.json, whose
  // messageCanDisplayed asks for three order cards, so the message names both files.
  Write("characters.json", R"({"format": 1, "characters": [{"name": "A", "profilePic": "p", "characterModel": "m",
      "colors": {"skin": "#000000", "hair": "#000000", "shirt": "#000000", "pants": "#000000"}}]})");
  EXPECT_EQ(LoadAllContent(dir_).error,
            "characters.json: characters: expected at least 3 characters, one per order card "
            "(settings.json: orderBoard.messageCanDisplayed)");
  // The capture covers the whole test: four failed loads with one message each.
  EXPECT_EQ(log.lines().size(), 4u);
}

// What the rest of the game counts on in the shipped content.
TEST(ShippedContent, HoldsWhatTheGameExpects) {
  auto all = LoadAllContent();
  ASSERT_TRUE(all.ok()) << all.error;
  EXPECT_GE(all->levels.size(), 20u);
  EXPECT_GE(all->fuelLevels.size(), 3u);

  const auto& cars = all->vehicles.cars;
  // Must stop the test on failure, because fixed positions in the list are read next.
  ASSERT_GE(cars.size(), 9u);
  EXPECT_EQ(cars[0].VehicleType, VehicleTypes::SCOOTER);
  // The place in the list matters as well as the type: moving another vehicle to index 2 would
  // change which one is the first gift.
  EXPECT_EQ(cars[2].VehicleType, VehicleTypes::CAR);  // the first gift vehicle, the yellow cab
  EXPECT_EQ(cars[2].vehicle, "car_yellow_cab");
  // -1 stands for no truck found. The ASSERT below rules it out before the value is turned into an
  // unsigned index, where it would become a huge number.
  int lastTruck = -1, trucks = 0;
  for (size_t i = 0; i < cars.size(); ++i)
    if (cars[i].VehicleType == VehicleTypes::TRUCK) lastTruck = int(i), ++trucks;
  // With two or more trucks in the list, only the last one is checked for isOnGift; the earlier
  // ones may be either.
  EXPECT_GE(trucks, 2);
  ASSERT_GE(lastTruck, 0);
  EXPECT_TRUE(cars[size_t(lastTruck)].isOnGift) << "the level-9 gift is the last gift truck";

  // The first order card of each vehicle type is a job that type can do.
  const auto& types = all->vehicles.vehicleData;
  EXPECT_TRUE(types[0].Check(PickUpTypes::FOOD));
  EXPECT_TRUE(types[1].Check(PickUpTypes::UBER));
  EXPECT_TRUE(types[2].Check(PickUpTypes::FURNITURE));
  const auto& orders = all->settings.orderBoard.orderData;
  // Tied to the position in the file: adding an order kind after FURNITURE would make this fail.
  EXPECT_EQ(orders.back().pickUp, PickUpTypes::FURNITURE) << "the kind held back before the truck level";

  EXPECT_GE(all->characters.size(), 8u);
  EXPECT_EQ(all->days.dayData.size(), 6u);
  // Needed as a check of its own, because the loader accepts a fuel level whose station is null.
  for (const auto& level : all->fuelLevels) EXPECT_TRUE(level.fuelStation.has_value()) << level.file;
}

}  // namespace
