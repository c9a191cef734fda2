/*
 * Turns the JSON content files into the game's records and refuses data the game could not run
 * with. A Load call goes through LoadWith, which names and reads the file, then through the
 * matching Parse function and ParseWith to one top-level reader, which hands the same Reader down
 * to the Read overloads of the nested records. The outcome comes back as a Loaded with either a
 * value or an error text that has already been logged. LoadStartContent and LoadAllContent join
 * the files and check the rules that span them. The content folder override is kept between calls,
 * so it has to be set before ContentDir is asked.
 */
#include "game/content/ContentLoader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"
#include "game/ads/SdkKey.h"
#include "game/content/JsonReader.h"

#ifndef DT_DEFAULT_CONTENT_DIR
// Used when the build defines no folder of its own. It is a relative path, so it is resolved
// against the working directory.
#define DT_DEFAULT_CONTENT_DIR "content"
#endif

namespace dt::content {
namespace detail {

// The rows must stand in the order of the enum's values, starting at 0 and without gaps, because
// ToString uses the value as an index into this table. A value added to the enum needs its row at
// the same place. The tables for VehicleTypes, HurdleKind and LevelKind are indexed in the same
// way.
template <>
struct EnumNames<PickUpTypes> {
  static constexpr std::pair<const char*, PickUpTypes> values[] = {
      {"NONE", PickUpTypes::NONE}, {"FOOD", PickUpTypes::FOOD}, {"CARGO", PickUpTypes::CARGO},
      {"UBER", PickUpTypes::UBER}, {"FURNITURE", PickUpTypes::FURNITURE}};
};
// ReadVehicles also quotes these names, through ToString, when a type record stands in the wrong
// place.
template <>
struct EnumNames<VehicleTypes> {
  static constexpr std::pair<const char*, VehicleTypes> values[] = {
      {"SCOOTER", VehicleTypes::SCOOTER}, {"CAR", VehicleTypes::CAR}, {"TRUCK", VehicleTypes::TRUCK}};
};
template <>
struct EnumNames<OrderType> {
  static constexpr std::pair<const char*, OrderType> values[] = {
      {"SIMPLE", OrderType::SIMPLE}, {"VIP", OrderType::VIP}, {"VIP_RARE", OrderType::VIP_RARE}};
};
template <>
struct EnumNames<CarEnterPosition> {
  static constexpr std::pair<const char*, CarEnterPosition> values[] = {
      {"Left", CarEnterPosition::Left}, {"Right", CarEnterPosition::Right}};
};
// ReadDays casts the entry numbers 0 to 5 to Day and builds the expected text as DAY_ plus the
// number plus 1, so DAY_1 has to be value 0 and the texts have to keep this pattern.
template <>
struct EnumNames<Day> {
  static constexpr std::pair<const char*, Day> values[] = {{"DAY_1", Day::DAY_1}, {"DAY_2", Day::DAY_2},
                                                           {"DAY_3", Day::DAY_3}, {"DAY_4", Day::DAY_4},
                                                           {"DAY_5", Day::DAY_5}, {"DAY_6", Day::DAY_6}};
};
template <>
struct EnumNames<BoxInnerType> {
  static constexpr std::pair<const char*, BoxInnerType> values[] = {
      {"SIMPLE", BoxInnerType::SIMPLE}, {"FOOD", BoxInnerType::FOOD}, {"PREMIUME", BoxInnerType::PREMIUME}};
};
template <>
struct EnumNames<RewardType> {
  static constexpr std::pair<const char*, RewardType> values[] = {{"COIN", RewardType::COIN},
                                                                  {"VEHICLE", RewardType::VEHICLE}};
};
template <>
struct EnumNames<Drift> {
  static constexpr std::pair<const char*, Drift> values[] = {
      {"None", Drift::None}, {"Left", Drift::Left}, {"Right", Drift::Right}};
};
template <>
struct EnumNames<SoundState> {
  static constexpr std::pair<const char*, SoundState> values[] = {
      {"none", SoundState::none}, {"VibrateOn", SoundState::VibrateOn}, {"VibrateOff", SoundState::VibrateOff}};
};
// LoadListedLevel puts these texts into its message when a level's kind does not match the list
// that names it.
template <>
struct EnumNames<LevelKind> {
  static constexpr std::pair<const char*, LevelKind> values[] = {{"normal", LevelKind::Normal},
                                                                 {"fuel", LevelKind::Fuel}};
};
template <>
struct EnumNames<HurdleKind> {
  static constexpr std::pair<const char*, HurdleKind> values[] = {
      {"car", HurdleKind::Car}, {"train", HurdleKind::Train}, {"pedestrian", HurdleKind::Pedestrian}};
};
template <>
struct EnumNames<SplineLoop> {
  static constexpr std::pair<const char*, SplineLoop> values[] = {
      {"once", SplineLoop::Once}, {"loop", SplineLoop::Loop}, {"pingPong", SplineLoop::PingPong}};
};

// Shared by the level, vehicle, character, day, settings and manifest files. The test is for
// equality, so raising it refuses all files that still carry the previous number.
constexpr int kFormat = 1;

// Strictly above 0 on each axis: a flat size such as (2, 0, 4) fails, and so does a NaN, since its
// comparison is false.
bool Positive(const Vector3& v) { return v.x > 0 && v.y > 0 && v.z > 0; }

// Every file starts with its format number, so that an old file is told apart from a broken one.
bool ReadFormat(Obj& o) {
  // When the number cannot be read, the function leaves before the Check, so the 0 set here is not
  // judged as if the file had said it.
  int format = 0;
  if (!o.Req("format", format)) return false;
  return o.Check(format == kFormat, "format", std::to_string(kFormat) + " (the format this game reads)");
}

// The && makes the emptiness test wait for a successful read; otherwise a missing field could be
// reported as an empty text. Most callers drop the result, because the failure is also kept in the
// Reader, which ParseWith asks at the end.
bool ReadName(Obj& o, std::string_view key, std::string& out) {
  return o.Req(key, out) && o.Check(!out.empty(), key, "a text that is not empty");
}

// Refuses a missing list, then an empty list, then the first empty name in it. For the list "a",
// "" the error points at index 1.
bool ReadModels(Obj& o, std::string_view key, std::vector<std::string>& out) {
  if (!o.Req(key, out)) return false;
  if (!o.Check(!out.empty(), key, "an array of at least one name")) return false;
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i].empty()) return o.reader().Fail(Index(o.Path(key), i), "a text that is not empty");
  return true;
}

// Two knots are the least that give a line a start and an end. The key is fixed, so routes,
// hurdles and civilian spawners all call their line "knots".
bool ReadKnots(Obj& o, std::vector<Vector3>& out) {
  return o.Req("knots", out) && o.Check(out.size() >= 2, "knots", "an array of at least 2 knots");
}

// ---- Records shared by several objects.

bool Read(Reader& r, const Json& j, const std::string& path, Volume& out) {
  // This is the pattern of the record readers: fields are read and checked one after another
  // without testing each result, and Finish gives the outcome for the whole record.
  Obj o(r, j, path);
  o.Req("position", out.position);
  o.Req("size", out.size);
  o.Check(Positive(out.size), "size", "3 numbers above 0");
  return o.Finish();
}

// Objects that are one trigger volume carry its two fields inline next to their own.
bool ReadVolumeFields(Obj& o, Volume& out) {
  // There is no Finish here because the Obj belongs to the caller, which has more fields to read
  // from the same object and closes it itself.
  o.Req("position", out.position);
  o.Req("size", out.size);
  return o.Check(Positive(out.size), "size", "3 numbers above 0");
}

// A rotation left out of the file keeps the value the record was constructed with, as other Opt
// fields do.
bool Read(Reader& r, const Json& j, const std::string& path, PlacedModel& out) {
  Obj o(r, j, path);
  ReadName(o, "model", out.model);
  o.Req("position", out.position);
  o.Opt("rotationY", out.rotationY);
  return o.Finish();
}

// ---- Town.

bool Read(Reader& r, const Json& j, const std::string& path, TownBlock& out) {
  Obj o(r, j, path);
  o.Req("center", out.center);
  o.Req("size", out.size);
  // The height may be 0, so a size of (10, 0, 8) passes as a flat block, while a 0 in x or z
  // fails.
  o.Check(out.size.x > 0 && out.size.z > 0 && out.size.y >= 0, "size", "an x and z extent above 0");
  ReadName(o, "kind", out.kind);
  return o.Finish();
}

bool Read(Reader& r, const Json& j, const std::string& path, TownStrip& out) {
  Obj o(r, j, path);
  o.Req("from", out.from);
  o.Req("to", out.to);
  o.Req("width", out.width);
  o.Check(out.width > 0, "width", "a number above 0");
  return o.Finish();
}

bool Read(Reader& r, const Json& j, const std::string& path, TownProp& out) {
  Obj o(r, j, path);
  ReadName(o, "model", out.model);
  o.Req("position", out.position);
  o.Opt("rotationY", out.rotationY);
  o.Opt("scale", out.scale);
  // The Check runs even when the field was left out, so the default in the record has to satisfy
  // it too. The same goes for the other Opt and Check pairs below.
  o.Check(out.scale > 0, "scale", "a number above 0");
  return o.Finish();
}

bool Read(Reader& r, const Json& j, const std::string& path, Town& out) {
  Obj o(r, j, path);
  o.Req("origin", out.origin);
  o.Req("blockSize", out.blockSize);
  o.Check(out.blockSize > 0, "blockSize", "a number above 0");
  o.Req("columns", out.columns);
  // With the same limit on rows, the grid has at most 1000 x 1000, one million, cells.
  o.Check(out.columns >= 1 && out.columns <= 1000, "columns", "a whole number from 1 to 1000");
  o.Req("rows", out.rows);
  o.Check(out.rows >= 1 && out.rows <= 1000, "rows", "a whole number from 1 to 1000");
  o.Req("roadWidth", out.roadWidth);
  // This compares with blockSize, so blockSize has to be read first. With a block of 40, a road of
  // 8 passes and a road of 40 fails, since it would leave no room for the block.
  o.Check(out.roadWidth > 0 && out.roadWidth < out.blockSize, "roadWidth", "a number above 0 and below blockSize");
  o.Req("sidewalkWidth", out.sidewalkWidth);
  // Here 0 is a valid choice, meaning a town without sidewalks.
  o.Check(out.sidewalkWidth >= 0, "sidewalkWidth", "a number of at least 0");
  o.Opt("blocks", out.blocks);
  o.Opt("water", out.water);
  o.Opt("railways", out.railways);
  o.Opt("bridgeDecks", out.bridgeDecks);
  o.Opt("props", out.props);
  return o.Finish();
}

// ---- Level objects.

bool Read(Reader& r, const Json& j, const std::string& path, RouteData& out) {
  Obj o(r, j, path);
  ReadKnots(o, out.knots);
  o.Opt("closed", out.closed);
  return o.Finish();
}

// Paths refer to a group by its position in the level's dotGroups array, not by its name, so
// inserting or moving a group in the file changes what the existing indices mean.
bool Read(Reader& r, const Json& j, const std::string& path, DotGroup& out) {
  Obj o(r, j, path);
  ReadName(o, "name", out.name);
  o.Opt("isReverse", out.isReverse);
  o.Opt("inDotsParent", out.inDotsParent);
  o.Req("dots", out.dots);
  return o.Finish();
}

bool Read(Reader& r, const Json& j, const std::string& path, PathTrigger& out) {
  Obj o(r, j, path);
  ReadName(o, "name", out.name);
  ReadVolumeFields(o, out.volume);
  // These are indices into the level's dotGroups. This reader sees one trigger and not the groups,
  // so ReadLevel checks the range once both lists are there.
  o.Req("pathPoints", out.pathPoints);
  o.Opt("isDots", out.isDots);
  return o.Finish();
}

bool Read(Reader& r, const Json& j, const std::string& path, CheckpointData& out) {
  Obj o(r, j, path);
  ReadName(o, "name", out.name);
  ReadVolumeFields(o, out.volume);
  o.Req("sideProp", out.sideProp);
  o.Opt("rotationY", out.rotationY);
  return o.Finish();
}

bool Read(Reader& r, const Json& j, const std::string& path, LocationBuildingData& out) {
  Obj o(r, j, path);
  o.Req("pickUpType", out.pickUpType);
  ReadName(o, "buildingModel", out.buildingModel);
  return o.Finish();
}

// Used for both ends of a passenger's trip, the pick building and the drop building, so each of
// them needs at least one model.
bool Read(Reader& r, const Json& j, const std::string& path, PickBuilding& out) {
  Obj o(r, j, path);
  o.Req("position", out.position);
  o.Opt("rotationY", out.rotationY);
  o.Req("models", out.models);
  o.Check(!out.models.empty(), "models", "an array of at least one building");
  return o.Finish();
}

bool Read(Reader& r, const Json& j, const std::string& path, BoxModel& out) {
  Obj o(r, j, path);
  ReadName(o, "model", out.model);
  o.Req("boxType", out.boxType);
  o.Opt("variants", out.variants);
  return o.Finish();
}

// The jobs have to be read before the checks on boxes and furniture at the end, since they decide
// which of the two lists may be empty.
bool Read(Reader& r, const Json& j, const std::string& path, PassengerData& out) {
  Obj o(r, j, path);
  ReadName(o, "name", out.name);
  o.Req("pick", out.pick);
  o.Req("drop", out.drop);
  o.Opt("triggerSize", out.triggerSize);
  o.Check(Positive(out.triggerSize), "triggerSize", "3 numbers above 0");
  o.Req("pickSide", out.pickSide);
  o.Req("dropSide", out.dropSide);
  o.Req("pickStop", out.pickStop);
  o.Req("dropStop", out.dropStop);
  o.Req("jobs", out.jobs);
  o.Check(!out.jobs.empty(), "jobs", "an array of at least one job kind");
  // NONE is a proper name in the enum table, so reading the list accepts it, and it has to be
  // refused here. The o.ok() in the condition ends the loop at the first failure.
  for (size_t i = 0; o.ok() && i < out.jobs.size(); ++i)
    if (out.jobs[i] == PickUpTypes::NONE) r.Fail(Index(o.Path("jobs"), i), "one of FOOD, CARGO, UBER, FURNITURE");
  o.Req("pickBuilding", out.pickBuilding);
  o.Req("dropBuilding", out.dropBuilding);
  o.Req("loadPick", out.loadPick);
  o.Req("loadDrop", out.loadDrop);
  // Both lists must be present in the file even when the jobs do not use them; an UBER passenger
  // may give two empty arrays.
  o.Req("boxes", out.boxes);
  o.Req("furniture", out.furniture);
  o.Opt("lines", out.lines);
  // A food or cargo job picks a box model by kind and a furniture job draws one at random: the
  // game cannot do either from an empty set.
  auto wants = [&](PickUpTypes t) { return std::find(out.jobs.begin(), out.jobs.end(), t) != out.jobs.end(); };
  // Reads as "if food or cargo is wanted, boxes must not be empty". Jobs of FOOD with no boxes
  // fail; jobs of UBER with no boxes pass, because the first half is already true.
  o.Check(!(wants(PickUpTypes::FOOD) || wants(PickUpTypes::CARGO)) || !out.boxes.empty(), "boxes",
          "at least one box model for the food and cargo jobs");
  // The same form for furniture: the list is only required to have entries when FURNITURE is among
  // the jobs.
  o.Check(!wants(PickUpTypes::FURNITURE) || !out.furniture.empty(), "furniture",
          "at least one furniture model for the furniture job");
  return o.Finish();
}

bool Read(Reader& r, const Json& j, const std::string& path, BridgePair& out) {
  Obj o(r, j, path);
  ReadName(o, "name", out.name);
  o.Req("enter", out.enter);
  o.Req("exit", out.exit);
  return o.Finish();
}

bool Read(Reader& r, const Json& j, const std::string& path, DriftZone& out) {
  Obj o(r, j, path);
  ReadName(o, "name", out.name);
  ReadVolumeFields(o, out.volume);
  o.Req("driftType", out.driftType);
  return o.Finish();
}

bool Read(Reader& r, const Json& j, const std::string& path, CommentTrigger& out) {
  Obj o(r, j, path);
  ReadName(o, "name", out.name);
  ReadVolumeFields(o, out.volume);
  o.Req("comments", out.comments);
  o.Check(!out.comments.empty(), "comments", "an array of at least one comment");
  o.Opt("isRealWorldCanvas", out.isRealWorldCanvas);
  o.Opt("isEmoji", out.isEmoji);
  o.Req("canvas", out.canvas);
  return o.Finish();
}

bool Read(Reader& r, const Json& j, const std::string& path, HurdleData& out) {
  Obj o(r, j, path);
  ReadName(o, "name", out.name);
  o.Req("kind", out.kind);
  ReadKnots(o, out.knots);
  o.Opt("closed", out.closed);
  o.Req("speed", out.speed);
  // A speed of 0 is refused as well as a negative one, so direction cannot be expressed by the
  // sign here.
  o.Check(out.speed > 0, "speed", "a number above 0");
  o.Opt("loop", out.loop);
  o.Opt("startDistance", out.startDistance);
  // Only the lower end is checked; the length of the line through the knots is not worked out
  // here.
  o.Check(out.startDistance >= 0, "startDistance", "a number of at least 0");
  ReadModels(o, "models", out.models);
  o.Opt("rayDistance", out.rayDistance);
  o.Check(out.rayDistance >= 0, "rayDistance", "a number of at least 0");
  return o.Finish();
}

bool Read(Reader& r, const Json& j, const std::string& path, TrainCrossingData& out) {
  Obj o(r, j, path);
  ReadName(o, "name", out.name);
  ReadVolumeFields(o, out.volume);
  o.Req("signal", out.signal);
  o.Opt("rotationY", out.rotationY);
  o.Opt("speed", out.speed);
  return o.Finish();
}

bool Read(Reader& r, const Json& j, const std::string& path, CivilianSpawner& out) {
  Obj o(r, j, path);
  ReadName(o, "name", out.name);
  o.Req("spawnPoint", out.spawnPoint);
  ReadKnots(o, out.knots);
  o.Opt("closed", out.closed);
  o.Opt("maxObjects", out.maxObjects);
  // A maximum of 0 is accepted, and so is an interval of 0 below; only negative values are
  // refused.
  o.Check(out.maxObjects >= 0, "maxObjects", "a whole number of at least 0");
  o.Opt("spawnInterval", out.spawnInterval);
  o.Check(out.spawnInterval >= 0, "spawnInterval", "a number of at least 0");
  ReadModels(o, "models", out.models);
  return o.Finish();
}

bool Read(Reader& r, const Json& j, const std::string& path, BuildingSpot& out) {
  Obj o(r, j, path);
  o.Req("position", out.position);
  o.Opt("rotationY", out.rotationY);
  o.Req("buildings", out.buildings);  // an empty spot is allowed: it shows nothing
  return o.Finish();
}

bool Read(Reader& r, const Json& j, const std::string& path, FuelStationData& out) {
  Obj o(r, j, path);
  ReadName(o, "model", out.model);
  o.Req("position", out.position);
  o.Opt("rotationY", out.rotationY);
  o.Req("trigger", out.trigger);
  o.Opt("zones", out.zones);
  // No zones at all is allowed, as 0 % 2 is 0. Two or four pass, three fail because one would have
  // no partner.
  o.Check(out.zones.size() % 2 == 0, "zones", "an even number of zone triggers (they toggle in pairs)");
  o.Opt("fuelTime", out.fuelTime);
  // Has to be strictly positive, unlike many other times and amounts in these files, where 0 is
  // accepted.
  o.Check(out.fuelTime > 0, "fuelTime", "a number above 0");
  o.Opt("fuelCutAmount", out.fuelCutAmount);
  o.Req("camera", out.camera);
  return o.Finish();
}

// Lets a level say null for "no fuel station". Any other value has to be a complete station.
bool Read(Reader& r, const Json& j, const std::string& path, std::optional<FuelStationData>& out) {
  // After an earlier failure nothing is read and the output stays as it was.
  if (!r.ok()) return false;
  if (j.is_null()) {
    out.reset();
    return true;
  }
  // The station is read into a local first, so a failed read leaves the output untouched instead
  // of holding half a station.
  FuelStationData station;
  if (!Read(r, j, path, station)) return false;
  out = std::move(station);
  return true;
}

bool ReadLevel(Reader& r, const Json& j, LevelData& out) {
  // The path of the root object is empty, so the paths in error messages begin with a field name.
  Obj o(r, j, "");
  ReadFormat(o);
  ReadName(o, "name", out.name);
  o.Req("kind", out.kind);
  o.Opt("seed", out.seed);
  o.Req("town", out.town);
  o.Req("route", out.route);
  o.Req("dotGroups", out.dotGroups);
  o.Req("paths", out.paths);
  o.Opt("checkpoints", out.checkpoints);
  o.Opt("passengers", out.passengers);
  o.Opt("money", out.money);
  o.Opt("gifts", out.gifts);
  o.Opt("bridges", out.bridges);
  o.Opt("driftZones", out.driftZones);
  o.Opt("comments", out.comments);
  o.Opt("hurdles", out.hurdles);
  o.Opt("trainCrossings", out.trainCrossings);
  o.Opt("civilians", out.civilians);
  o.Opt("buildingSpots", out.buildingSpots);
  o.Opt("fuelStation", out.fuelStation);
  // The index check below needs both lists complete, so it runs only on a level whose fields were
  // all read without an error.
  if (!o.Finish()) return false;
  // Group references are indices; one that points nowhere would crash the scene builder.
  const int groups = int(out.dotGroups.size());
  for (size_t p = 0; p < out.paths.size(); ++p) {
    for (size_t k = 0; k < out.paths[p].pathPoints.size(); ++k) {
      int g = out.paths[p].pathPoints[k];
      // With 3 groups the indices 0, 1 and 2 pass, and -1 and 3 fail. With no groups every index
      // fails, but a path with an empty pathPoints list still passes.
      if (g < 0 || g >= groups) {
        // Without the separate text for no groups, the message would ask for an index "from 0 to
        // -1".
        std::string expected = groups == 0 ? std::string("a dot group index, but there are no dot groups")
                                           : "a dot group index from 0 to " + std::to_string(groups - 1);
        // Stops at the first bad index and names both the path entry and the position in its
        // pathPoints.
        return r.Fail(Index(Join(Index("paths", p), "pathPoints"), k), expected);
      }
    }
  }
  return true;
}

// ---- Catalogue, characters, days, settings, manifest.

bool Read(Reader& r, const Json& j, const std::string& path, VehicleData& out) {
  Obj o(r, j, path);
  o.Req("vehicleType", out.vehicleType);
  o.Req("pickUp", out.pickUp);
  o.Req("movementSpeed", out.movementSpeed);
  o.Check(out.movementSpeed > 0, "movementSpeed", "a number above 0");
  o.Req("fuelingCost", out.fuelingCost);
  o.Check(out.fuelingCost >= 0, "fuelingCost", "a whole number of at least 0");
  ReadName(o, "carEngineSound", out.carEngineSound);
  ReadName(o, "vehicleStartEngineSound", out.vehicleStartEngineSound);
  return o.Finish();
}

// Costs and amounts may be 0 but not negative, while health starts at 1. Each of these fields is
// optional, so the defaults go through the same checks.
bool Read(Reader& r, const Json& j, const std::string& path, Cars& out) {
  Obj o(r, j, path);
  ReadName(o, "vehicle", out.vehicle);
  o.Req("VehicleType", out.VehicleType);
  o.Opt("isOnGift", out.isOnGift);
  o.Opt("health", out.health);
  o.Check(out.health >= 1, "health", "a whole number of at least 1");
  o.Opt("repairCost", out.repairCost);
  o.Check(out.repairCost >= 0, "repairCost", "a whole number of at least 0");
  o.Opt("totalUgrade", out.totalUgrade);
  o.Check(out.totalUgrade >= 0, "totalUgrade", "a whole number of at least 0");
  o.Opt("upgradingCost", out.upgradingCost);
  o.Check(out.upgradingCost >= 0, "upgradingCost", "a whole number of at least 0");
  o.Opt("speedIncreaseAmount", out.speedIncreaseAmount);
  o.Check(out.speedIncreaseAmount >= 0, "speedIncreaseAmount", "a whole number of at least 0");
  o.Opt("vehicleCost", out.vehicleCost);
  o.Check(out.vehicleCost >= 0, "vehicleCost", "a whole number of at least 0");
  o.Opt("onWatchAD", out.onWatchAD);
  return o.Finish();
}

bool ReadVehicles(Reader& r, const Json& j, VehicleCatalogue& out) {
  Obj o(r, j, "");
  ReadFormat(o);
  o.Req("vehicleData", out.vehicleData);
  // The game indexes the type records by VehicleTypes.
  const VehicleTypes order[] = {VehicleTypes::SCOOTER, VehicleTypes::CAR, VehicleTypes::TRUCK};
  // This count also protects the loop below: with 4 records the check fails, o.ok() turns false,
  // and order is not indexed past its 3 entries.
  o.Check(out.vehicleData.size() == 3, "vehicleData", "3 records: SCOOTER, CAR, TRUCK");
  for (size_t i = 0; o.ok() && i < out.vehicleData.size(); ++i)
    if (out.vehicleData[i].vehicleType != order[i])
      r.Fail(Join(Index("vehicleData", i), "vehicleType"),
             std::string(ToString(order[i])) + " (the records are indexed by vehicle type)");
  o.Req("cars", out.cars);
  o.Check(!out.cars.empty(), "cars", "an array of at least one vehicle");
  return o.Finish();
}

bool Read(Reader& r, const Json& j, const std::string& path, CharactersData& out) {
  Obj o(r, j, path);
  ReadName(o, "name", out.name);
  ReadName(o, "profilePic", out.profilePic);
  ReadName(o, "characterModel", out.characterModel);
  // The file groups the four colours in an object of their own while the record keeps them side by
  // side, so a second Obj is opened on the member and finished separately.
  if (const Json* colors = o.Member("colors")) {
    Obj c(r, *colors, o.Path("colors"));
    c.Req("skin", out.skin);
    c.Req("hair", out.hair);
    c.Req("shirt", out.shirt);
    c.Req("pants", out.pants);
    c.Finish();
  } else {
    // Member returns null for a missing field without failing, so the failure has to be raised
    // here; otherwise the character would silently keep its default colours.
    r.Fail(o.Path("colors"), "an object with skin, hair, shirt and pants colours", ", but the field is missing");
  }
  return o.Finish();
}

bool ReadCharacters(Reader& r, const Json& j, std::vector<CharactersData>& out) {
  Obj o(r, j, "");
  ReadFormat(o);
  o.Req("characters", out);
  o.Check(!out.empty(), "characters", "an array of at least one character");
  return o.Finish();
}

bool Read(Reader& r, const Json& j, const std::string& path, DayClass& out) {
  Obj o(r, j, path);
  o.Req("day", out.day);
  o.Req("totallvl", out.totallvl);
  // A day is its normal levels plus the fuel level that ends it.
  o.Check(out.totallvl >= 2 && out.totallvl <= 50, "totallvl", "a whole number from 2 to 50");
  return o.Finish();
}

bool ReadDays(Reader& r, const Json& j, DayTable& out) {
  Obj o(r, j, "");
  ReadFormat(o);
  o.Opt("totalLvlIndicatorCanbeDisplayed", out.totalLvlIndicatorCanbeDisplayed);
  o.Check(out.totalLvlIndicatorCanbeDisplayed >= 1 && out.totalLvlIndicatorCanbeDisplayed <= 6,
          "totalLvlIndicatorCanbeDisplayed", "a whole number from 1 to 6");
  o.Req("dayData", out.dayData);
  // Fails before the order is compared, so the cast to Day below stays within the six days.
  o.Check(out.dayData.size() == 6, "dayData", "6 entries, DAY_1 to DAY_6");
  // Entry i must be the day with value i: entry 0 is DAY_1, and a wrong entry 2 is reported as
  // expecting DAY_3.
  for (size_t i = 0; o.ok() && i < out.dayData.size(); ++i)
    if (out.dayData[i].day != Day(int(i)))
      r.Fail(Join(Index("dayData", i), "day"), "DAY_" + std::to_string(i + 1) + " (entries in day order)");
  return o.Finish();
}

bool Read(Reader& r, const Json& j, const std::string& path, OrderData& out) {
  Obj o(r, j, path);
  o.Req("pickUp", out.pickUp);
  // NONE can be read as an enum name but is no order, so it is refused separately, as in the
  // passenger's jobs.
  o.Check(out.pickUp != PickUpTypes::NONE, "pickUp", "one of FOOD, CARGO, UBER, FURNITURE");
  ReadName(o, "pickUpImage", out.pickUpImage);
  o.Opt("orderType", out.orderType);
  return o.Finish();
}

bool Read(Reader& r, const Json& j, const std::string& path, DailyReawardData& out) {
  Obj o(r, j, path);
  o.Req("day", out.day);
  o.Req("reward", out.reward);
  o.Opt("coinAmount", out.coinAmount);
  o.Check(out.coinAmount >= 0, "coinAmount", "a whole number of at least 0");
  return o.Finish();
}

// rfind with position 0 tests only the start of the text, which makes it a prefix test. The scheme
// is 8 characters long, so a size above 8 demands at least one character after it. The comparison
// is case-sensitive.
bool ReadUrl(Obj& o, std::string_view key, std::string& out) {
  return o.Req(key, out) &&
         o.Check(out.rfind("https://", 0) == 0 && out.size() > 8, key, "an https:// address");
}

// The sections of the settings, one record each.
void ReadSection(Obj& s, Settings::GameManager& g) {
  // The compiler picks the overload by the type of the record. These functions do not call Finish;
  // the section lambda in ReadSettings opens the Obj and finishes it.
  s.Opt("levelRandomParcentage", g.levelRandomParcentage);
  s.Check(g.levelRandomParcentage >= 0, "levelRandomParcentage", "a whole number of at least 0");
  s.Opt("isRandomLevel", g.isRandomLevel);
  s.Opt("loadingTime", g.loadingTime);
  s.Opt("isDebugConsole", g.isDebugConsole);
  s.Opt("rivivePanelTime", g.rivivePanelTime);
  s.Check(g.rivivePanelTime > 0, "rivivePanelTime", "a number above 0");
  s.Opt("maxTap", g.maxTap);
  s.Check(g.maxTap >= 1, "maxTap", "a whole number of at least 1");
}

void ReadSection(Obj& s, Settings::OrderBoard& b) {
  s.Opt("messageCanDisplayed", b.messageCanDisplayed);
  // This is the lower end; the upper end depends on the number of characters, which stand in
  // another file, so LoadStartContent checks it.
  s.Check(b.messageCanDisplayed >= 1, "messageCanDisplayed", "a whole number of at least 1");
  s.Opt("scooterRestrictedLevelUpto", b.scooterRestrictedLevelUpto);
  s.Opt("truckRestrictedLevelUpto", b.truckRestrictedLevelUpto);
  s.Opt("rareOrderChance", b.rareOrderChance);
  s.Opt("rareOrderProbability", b.rareOrderProbability);
  s.Check(b.rareOrderProbability >= 1, "rareOrderProbability", "a whole number of at least 1");
  // The section as a whole may be left out, but one that is present must list its orders.
  s.Req("orderData", b.orderData);
  // The level restrictions draw from entries 0 and 1 and hold back the last one.
  s.Check(b.orderData.size() >= 2, "orderData", "an array of at least 2 order kinds");
}

void ReadSection(Obj& s, Settings::Coins& x) {
  s.Opt("rewardCoinAmount", x.rewardCoinAmount);
}

void ReadSection(Obj& s, Settings::Shop& x) {
  s.Opt("progressFactor", x.progressFactor);
  s.Check(x.progressFactor > 0, "progressFactor", "a number above 0");
}

void ReadSection(Obj& s, Settings::DailyReward& x) {
  // As with orderData, this is required once the section is there, although the section itself is
  // optional.
  s.Req("data", x.data);
  s.Check(!x.data.empty(), "data", "an array of at least one day");
}

void ReadSection(Obj& s, Settings::Player& p) {
  s.Opt("findPassenger", p.findPassenger);
  s.Opt("isCarObjectiveDisplay", p.isCarObjectiveDisplay);
  s.Opt("bikieColliderSize", p.bikieColliderSize);
  s.Check(Positive(p.bikieColliderSize), "bikieColliderSize", "3 numbers above 0");
  s.Opt("carColliderSize", p.carColliderSize);
  s.Check(Positive(p.carColliderSize), "carColliderSize", "3 numbers above 0");
  s.Opt("truckColliderSize", p.truckColliderSize);
  s.Check(Positive(p.truckColliderSize), "truckColliderSize", "3 numbers above 0");
}

void ReadSection(Obj& s, Settings::CarRandom& x) {
  s.Opt("random", x.random);
}

void ReadSection(Obj& s, Settings::Movement& x) {
  s.Opt("Speed", x.Speed);
  s.Opt("speedFactor", x.speedFactor);
  s.Opt("maxValue", x.maxValue);
}

void ReadSection(Obj& s, Settings::Passenger& x) {
  s.Opt("speed", x.speed);
  s.Check(x.speed > 0, "speed", "a number above 0");
  s.Opt("pickMassage", x.pickMassage);
  s.Opt("dropMassage", x.dropMassage);
  s.Opt("happyFace", x.happyFace);
}

void ReadSection(Obj& s, Settings::Comments& x) {
  s.Opt("emoji", x.emoji);
}

void ReadSection(Obj& s, Settings::BodyShake& x) {
  s.Opt("shakeIntensity", x.shakeIntensity);
  s.Opt("shakeSpeed", x.shakeSpeed);
  s.Opt("rotationIntensity", x.rotationIntensity);
  s.Opt("isCarShake", x.isCarShake);
}

void ReadSection(Obj& s, Settings::Wheels& x) {
  s.Opt("speed", x.speed);
}

void ReadSection(Obj& s, Settings::Sound& x) {
  s.Opt("volume", x.volume);
  // Both ends count: 0 and 1 are valid volumes.
  s.Check(x.volume >= 0 && x.volume <= 1, "volume", "a number from 0 to 1");
  s.Opt("vibrateState", x.vibrateState);
}

void ReadSection(Obj& s, Settings::Tutorial& x) {
  s.Opt("instruction", x.instruction);
}

void ReadSection(Obj& s, Settings::Ads& a) {
  s.Opt("MaxSdkKey", a.MaxSdkKey);
  // The key may be left empty. The length test in ValidSdkKey would refuse an empty one, so that
  // case is let through before it is called.
  s.Check(a.MaxSdkKey.empty() || house_ads::ValidSdkKey(a.MaxSdkKey), "MaxSdkKey", "86 letters and digits");
  s.Opt("interstitialAdUnitIdA", a.interstitialAdUnitIdA);
  s.Opt("rewardedAdUnitIdA", a.rewardedAdUnitIdA);
  s.Opt("BannerAdUnitIdA", a.BannerAdUnitIdA);
  s.Opt("BannerAdUnitIdA2", a.BannerAdUnitIdA2);
  s.Opt("AppOpenAdUnitIdA", a.AppOpenAdUnitIdA);
  s.Opt("mrecAdUnitIdA", a.mrecAdUnitIdA);
  s.Opt("color", a.color);
  s.Opt("hasSetConsent", a.hasSetConsent);
  s.Opt("isConsetFormAvailableForCountry", a.isConsetFormAvailableForCountry);
  s.Opt("test", a.test);
  s.Opt("hasMrec", a.hasMrec);
  s.Opt("firstInterstitialAfterWins", a.firstInterstitialAfterWins);
  // For this and the two waiting times below, 0 is accepted.
  s.Check(a.firstInterstitialAfterWins >= 0, "firstInterstitialAfterWins", "a number of levels, 0 or more");
  s.Opt("interstitialGapSeconds", a.interstitialGapSeconds);
  s.Check(a.interstitialGapSeconds >= 0, "interstitialGapSeconds", "seconds, 0 or more");
  s.Opt("quietAfterRewardedSeconds", a.quietAfterRewardedSeconds);
  s.Check(a.quietAfterRewardedSeconds >= 0, "quietAfterRewardedSeconds", "seconds, 0 or more");
  s.Opt("bannerAfterFirstLevelStart", a.bannerAfterFirstLevelStart);
}

bool ReadSettings(Reader& r, const Json& j, Settings& out) {
  Obj o(r, j, "");
  ReadFormat(o);
  ReadUrl(o, "privacyPolicyUrl", out.privacyPolicyUrl);
  ReadUrl(o, "storePageUrl", out.storePageUrl);
  // Each section is optional; absent fields keep the component defaults.
  auto section = [&](std::string_view key, auto& record) {
    // After a failure the remaining sections are skipped, so they are not read on top of an error.
    if (!o.ok()) return;
    const Json* m = o.Member(key);
    // A missing section is no error: its record is left as constructed.
    if (!m) return;
    // The section's key becomes the start of the path, so an error names the section as well as
    // the field.
    Obj s(r, *m, o.Path(key));
    // The lambda takes the record as auto&, so each call below compiles to the ReadSection for
    // that record's type. A new section needs an overload above and a call below.
    ReadSection(s, record);
    s.Finish();
  };
  section("gameManager", out.gameManager);
  section("orderBoard", out.orderBoard);
  section("coins", out.coins);
  section("shop", out.shop);
  section("dailyReward", out.dailyReward);
  section("player", out.player);
  section("carRandom", out.carRandom);
  section("movement", out.movement);
  section("passenger", out.passenger);
  section("comments", out.comments);
  section("bodyShake", out.bodyShake);
  section("wheels", out.wheels);
  section("sound", out.sound);
  section("tutorial", out.tutorial);
  section("ads", out.ads);
  return o.Finish();
}

bool ReadManifest(Reader& r, const Json& j, LevelManifest& out) {
  Obj o(r, j, "");
  ReadFormat(o);
  o.Req("levels", out.levels);
  o.Req("fuelLevels", out.fuelLevels);
  // The key serves twice, to choose the list and to name it in the error, so both lists share one
  // set of rules.
  for (const char* key : {"levels", "fuelLevels"}) {
    // The string_view makes this compare the characters; comparing the two const char* directly
    // would compare addresses.
    const auto& list = std::string_view(key) == "levels" ? out.levels : out.fuelLevels;
    // LoadListedLevel appends these names to the levels folder, and appending a path that starts
    // with a slash would replace the folder instead. The test for two dots looks anywhere in the
    // name, so "a..b.json" is refused too, while "sub/a.json" passes.
    for (size_t i = 0; o.ok() && i < list.size(); ++i)
      if (list[i].empty() || list[i].find("..") != std::string::npos || list[i].front() == '/')
        r.Fail(Index(key, i), "a file name inside the levels folder");
  }
  return o.Finish();
}

// ---- Files.

template <class T, class Fn>
Loaded<T> ParseWith(std::string_view text, std::string_view file, Fn&& read) {
  // The reader fills a local value, which is moved into the result only after everything
  // succeeded, so a caller does not see a partly read record.
  Reader r{std::string(file)};
  Json j;
  T value{};
  Loaded<T> result;
  // The steps depend on each other from left to right: no reading without parsed JSON. r.ok() is
  // asked as well because many failures are recorded in the Reader while the return value of the
  // step is dropped.
  if (r.Parse(text, j) && read(r, j, value) && r.ok()) {
    result.value = std::move(value);
  } else {
    // The fallback makes sure that a result without a value carries a message even if the Reader
    // has none.
    result.error = r.error().empty() ? std::string(file) + ": expected a readable file" : r.error();
    // Parse failures are logged here, so functions further up pass the error on without logging it
    // again.
    Debug::LogError(result.error);
  }
  return result;
}

// The path is a static inside the function, so it exists as soon as anyone asks for it, whatever
// the order in which other statics are set up. It is returned by reference so that SetContentDir
// can assign to it.
std::filesystem::path& ContentDirOverride() {
  static std::filesystem::path dir;
  return dir;
}

// The path relative to `base` when it lies inside it, else as given; '/' separators either way.
std::string DisplayName(const std::filesystem::path& path, const std::filesystem::path& base) {
  // A file named inside the folder needs no look at the disk (on the phone page every look is slow).
  if (path.is_absolute() == base.is_absolute() && !base.empty()) {
    // Works on the text of the two paths alone: with base "content", the path
    // "content/levels/a.json" becomes "levels/a.json". Normalising first removes parts such as
    // "./" that would spoil the match.
    auto rel = path.lexically_normal().lexically_relative(base.lexically_normal());
    // A leading ".." means the path lies outside the base, and "." means it is the base itself.
    // Both go on to the slower comparison below.
    if (!rel.empty() && *rel.begin() != ".." && *rel.begin() != ".") return rel.generic_string();
  }
  // The slower way resolves links and the working directory, so a relative path can be matched
  // with an absolute base. The error_code overloads report a failed lookup instead of throwing, as
  // this is only a name for messages.
  std::error_code ec;
  auto full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  auto root = std::filesystem::weakly_canonical(std::filesystem::absolute(base, ec), ec);
  if (!ec && !root.empty()) {
    auto rel = full.lexically_relative(root);
    if (!rel.empty() && *rel.begin() != "..") return rel.generic_string();
  }
  return path.generic_string();
}

bool ReadFile(const std::filesystem::path& path, std::string& text) {
  std::error_code ec;
  // A folder or a missing path ends here. The check comes before opening because some platforms
  // let a stream open a folder.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  // Opening at the end makes tellg give the size. Binary mode keeps that size equal to the number
  // of characters read, with no line-end conversion.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  // One read of the whole file: a stream copy goes a character at a time, which the start-up feels
  // in the browser.
  const std::streamoff size = in.tellg();
  // tellg gives -1 on failure, which would become a huge number in the cast to size_t.
  if (size < 0) return false;
  text.resize(size_t(size));
  in.seekg(0);
  in.read(text.data(), size);
  // Fewer characters than measured count as a failure, so a cut-off text is not parsed. An empty
  // file succeeds with an empty text and is left to the parser.
  return !in.bad() && in.gcount() == size;
}

template <class T, class Parse>
Loaded<T> LoadWith(const std::filesystem::path& path, const std::filesystem::path& base, Parse&& parse) {
  // The name is worked out before the file is read, so that both a missing file and a bad field
  // are reported under the same name.
  std::string name = DisplayName(path, base);
  std::string text;
  if (!ReadFile(path, text)) {
    Loaded<T> result;
    result.error = name + ": expected a readable file";
    // The parse function is not reached in this case, so the error has to be logged here; either
    // way one failed load gives one log entry.
    Debug::LogError(result.error);
    return result;
  }
  return parse(text, name);
}

}  // namespace detail

// ---- Public API.

const char* ToString(PickUpTypes v) { return detail::EnumNames<PickUpTypes>::values[int(v)].first; }
// The value is used directly as an index, so it has to be one of the values that have a row in the
// table.
const char* ToString(VehicleTypes v) { return detail::EnumNames<VehicleTypes>::values[int(v)].first; }
const char* ToString(HurdleKind v) { return detail::EnumNames<HurdleKind>::values[int(v)].first; }
const char* ToString(LevelKind v) { return detail::EnumNames<LevelKind>::values[int(v)].first; }

// The environment variable wins over the override, and the override over the built-in folder. The
// choice is made anew on each call, so a later SetContentDir takes effect for later calls, unless
// the variable is set.
std::filesystem::path ContentDir() {
  const char* env = std::getenv("DT_CONTENT_DIR");
  // A variable that is set but empty counts as not set.
  if (env && *env) return env;
  if (!detail::ContentDirOverride().empty()) return detail::ContentDirOverride();
  return DT_DEFAULT_CONTENT_DIR;
}

// Passing an empty path removes the override, after which ContentDir falls back to the built-in
// folder.
void SetContentDir(std::filesystem::path dir) { detail::ContentDirOverride() = std::move(dir); }

Loaded<LevelData> ParseLevel(std::string_view text, std::string_view file) {
  auto result = detail::ParseWith<LevelData>(text, file, detail::ReadLevel);
  // The level remembers the name it was read under, which LoadListedLevel later uses in its own
  // message. The other records do not keep theirs.
  if (result) result->file = std::string(file);
  return result;
}
Loaded<VehicleCatalogue> ParseVehicles(std::string_view text, std::string_view file) {
  return detail::ParseWith<VehicleCatalogue>(text, file, detail::ReadVehicles);
}
Loaded<std::vector<CharactersData>> ParseCharacters(std::string_view text, std::string_view file) {
  return detail::ParseWith<std::vector<CharactersData>>(text, file, detail::ReadCharacters);
}
Loaded<DayTable> ParseDays(std::string_view text, std::string_view file) {
  return detail::ParseWith<DayTable>(text, file, detail::ReadDays);
}
Loaded<Settings> ParseSettings(std::string_view text, std::string_view file) {
  return detail::ParseWith<Settings>(text, file, detail::ReadSettings);
}
Loaded<LevelManifest> ParseLevelManifest(std::string_view text, std::string_view file) {
  return detail::ParseWith<LevelManifest>(text, file, detail::ReadManifest);
}

// In the Load functions, base only shortens the name shown in messages; it is not joined to path,
// so the caller passes a path that can be opened as it is.
Loaded<LevelData> LoadLevel(const std::filesystem::path& path, const std::filesystem::path& base) {
  return detail::LoadWith<LevelData>(path, base, ParseLevel);
}
Loaded<VehicleCatalogue> LoadVehicles(const std::filesystem::path& path, const std::filesystem::path& base) {
  return detail::LoadWith<VehicleCatalogue>(path, base, ParseVehicles);
}
Loaded<std::vector<CharactersData>> LoadCharacters(const std::filesystem::path& path,
                                                   const std::filesystem::path& base) {
  return detail::LoadWith<std::vector<CharactersData>>(path, base, ParseCharacters);
}
Loaded<DayTable> LoadDays(const std::filesystem::path& path, const std::filesystem::path& base) {
  return detail::LoadWith<DayTable>(path, base, ParseDays);
}
Loaded<Settings> LoadSettings(const std::filesystem::path& path, const std::filesystem::path& base) {
  return detail::LoadWith<Settings>(path, base, ParseSettings);
}
Loaded<LevelManifest> LoadLevelManifest(const std::filesystem::path& path, const std::filesystem::path& base) {
  return detail::LoadWith<LevelManifest>(path, base, ParseLevelManifest);
}

Loaded<GameContent> LoadStartContent(const std::filesystem::path& dir) {
  Loaded<GameContent> result;
  // Content is gathered here and moved into the result at the very end, so a failure on the way
  // returns an error and no value.
  GameContent all;
  // For errors from the Load functions, which have logged them already. The result has no value at
  // this point, so the returned copy counts as failed.
  auto fail = [&](std::string message) {
    result.error = std::move(message);
    return result;
  };
  // For rules between files that are checked here: nobody has logged these yet.
  auto failLogged = [&](std::string message) {
    Debug::LogError(message);
    return fail(std::move(message));
  };

  // The files are read one by one and the first failure ends the start, so one call reports one
  // problem. The characters and settings both have to be in place before the card check below.
  auto vehicles = LoadVehicles(dir / "vehicles.json", dir);
  if (!vehicles) return fail(vehicles.error);
  all.vehicles = std::move(*vehicles);
  auto characters = LoadCharacters(dir / "characters.json", dir);
  if (!characters) return fail(characters.error);
  all.characters = std::move(*characters);
  auto days = LoadDays(dir / "days.json", dir);
  if (!days) return fail(days.error);
  all.days = std::move(*days);
  auto settings = LoadSettings(dir / "settings.json", dir);
  if (!settings) return fail(settings.error);
  all.settings = std::move(*settings);

  // One board shows messageCanDisplayed cards, each with a different customer.
  int cards = all.settings.orderBoard.messageCanDisplayed;
  // With 3 cards and 2 characters the start fails; with 3 and 3 it passes, each card having its
  // own customer.
  if (int(all.characters.size()) < cards)
    return failLogged("characters.json: characters: expected at least " + std::to_string(cards) +
                      " characters, one per order card (settings.json: orderBoard.messageCanDisplayed)");

  auto manifest = LoadLevelManifest(dir / "levels" / "levels.json", dir);
  if (!manifest) return fail(manifest.error);
  // The next-level draw needs two normal levels to choose between.
  if (manifest->levels.size() < 2)
    return failLogged("levels/levels.json: levels: expected at least 2 normal levels");
  // Days end with a fuel level, so an empty list would leave nothing to end them with.
  if (manifest->fuelLevels.empty())
    return failLogged("levels/levels.json: fuelLevels: expected at least 1 fuel level");
  // Just the file names are kept. The level files themselves are not opened here; LoadListedLevel
  // reads one when asked, and LoadAllContent reads them all.
  all.levelFiles = std::move(*manifest);
  result.value = std::move(all);
  return result;
}

Loaded<LevelData> LoadListedLevel(const std::filesystem::path& dir, const std::string& name, LevelKind kind) {
  auto level = LoadLevel(dir / "levels" / name, dir);
  // A level that failed to load skips this block and is returned with the error it already has.
  // The comparison catches a file that is valid by itself but stands in the wrong list.
  if (level && level->kind != kind) {
    // The message has to be built before the value is reset below, because it reads the file name
    // out of the level.
    std::string message = level->file + ": kind: expected " + ToString(kind) + ", as it is listed under " +
                          (kind == LevelKind::Normal ? "levels" : "fuelLevels") + " in levels/levels.json";
    Debug::LogError(message);
    // Dropping the value turns the successful load into a failed one, so callers need to test only
    // one thing.
    level.value.reset();
    level.error = std::move(message);
  }
  return level;
}

Loaded<GameContent> LoadAllContent(const std::filesystem::path& dir) {
  // The start content comes first, because its manifest holds the names of the level files to
  // read.
  auto result = LoadStartContent(dir);
  if (!result) return result;
  for (LevelKind kind : {LevelKind::Normal, LevelKind::Fuel}) {
    const bool normal = kind == LevelKind::Normal;
    // Both sides of the choice are existing vectors of the same type, so the loop walks one of
    // them without a copy. The body appends to levels or fuelLevels, not to the list being walked.
    for (const std::string& name : normal ? result->levelFiles.levels : result->levelFiles.fuelLevels) {
      // Levels are appended in the order of the manifest, so the level at index i belongs to the
      // file name at index i of its list.
      auto level = LoadListedLevel(dir, name, kind);
      if (!level) {
        // A fresh result is returned because the one at hand already holds a value with some
        // levels in it, and it would otherwise pass as a success.
        Loaded<GameContent> failed;
        failed.error = std::move(level.error);
        return failed;
      }
      (normal ? result->levels : result->fuelLevels).push_back(std::move(*level));
    }
  }
  return result;
}

}  // namespace dt::content
