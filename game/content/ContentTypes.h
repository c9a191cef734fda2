#pragma once
// The game's content as plain records, one to one with the JSON files under content/ (the format is
// written down in docs/content-format.md). World units are metres, y is up; routes lie on y = 0.
// Model, sound and picture fields hold template names that the game's builders turn into objects.
//
// The loaders (ContentLoader.h) guarantee what the comments promise: counts, ranges and indices are
// checked before a record is handed out, so the scene builder may index without guarding.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/content/VehicleRecords.h"

namespace dt::content {

// Same names and numbering as the game's enumerations, so a static_cast converts between them.
enum class PickUpTypes { NONE = 0, FOOD = 1, CARGO = 2, UBER = 3, FURNITURE = 4 };
enum class VehicleTypes { SCOOTER = 0, CAR = 1, TRUCK = 2 };
enum class OrderType { SIMPLE = 0, VIP = 1, VIP_RARE = 2 };
enum class CarEnterPosition { Left = 0, Right = 1 };
enum class Day { DAY_1 = 0, DAY_2 = 1, DAY_3 = 2, DAY_4 = 3, DAY_5 = 4, DAY_6 = 5 };
enum class BoxInnerType { SIMPLE = 0, FOOD = 1, PREMIUME = 2 };
enum class RewardType { COIN = 0, VEHICLE = 1 };
enum class Drift { None = 0, Left = 1, Right = 2 };
enum class SoundState { none = 0, VibrateOn = 1, VibrateOff = 2 };

// Content-only enumerations.
enum class LevelKind { Normal, Fuel };
enum class HurdleKind { Car, Train, Pedestrian };
enum class SplineLoop { Once, Loop, PingPong };

// A box-shaped trigger volume, axis-aligned, centred on `position`; every size component is > 0.
struct Volume {
  Vector3 position{0.0f};
  Vector3 size{6.0f, 3.0f, 6.0f};
};

struct PlacedModel {
  std::string model;
  Vector3 position{0.0f};
  float rotationY = 0;  // degrees about y; 0 faces +z
};

// ---- Town layout, drawn by the renderer; the rules never read it.
struct TownBlock {
  Vector3 center{0.0f};
  Vector3 size{0.0f};  // x and z extent of the pavement slab, y its height
  std::string kind;    // "residential", "commercial" or "park"
};
struct TownStrip {     // a canal or a railway: a straight band from `from` to `to`
  Vector3 from{0.0f}, to{0.0f};
  float width = 0;
};
struct TownProp {      // street furniture and trees; the scene tags their colliders "props"
  std::string model;
  Vector3 position{0.0f};
  float rotationY = 0;
  float scale = 1;
};
struct Town {
  Vector3 origin{0.0f};  // the crossing with the smallest x and z
  float blockSize = 40;  // distance between parallel road centre lines
  int columns = 1, rows = 1;  // blocks along x and along z (>= 1)
  float roadWidth = 8, sidewalkWidth = 2;
  std::vector<TownBlock> blocks;
  std::vector<TownStrip> water, railways;
  std::vector<Volume> bridgeDecks;
  std::vector<TownProp> props;
};

// ---- Level objects.
struct RouteData {
  std::vector<Vector3> knots;  // at least 2, centripetal Catmull-Rom through them
  bool closed = false;
};

// A `DotActivator` group: its dots are the group's children in this order (driving order).
struct DotGroup {
  std::string name;
  bool isReverse = false;
  bool inDotsParent = false;  // a child of the level's "DotsParent": shown when play starts
  std::vector<Vector3> dots;
};

// A `Path` stretch trigger; pathPoints index dotGroups (checked), entry 0 is counted for the trip bar.
struct PathTrigger {
  std::string name;
  Volume volume;
  std::vector<int> pathPoints;
  bool isDots = false;  // also tagged "Dots"
};

struct CheckpointData {
  std::string name;
  Volume volume;
  Vector3 sideProp{0.0f};  // the prop raised beside the road
  float rotationY = 0;
};

struct LocationBuildingData {
  PickUpTypes pickUpType = PickUpTypes::NONE;
  std::string buildingModel;
};

struct PickBuilding {  // one spot, one building per job kind (`PassengerBuilding.PickDrop_Buildings`)
  Vector3 position{0.0f};
  float rotationY = 0;
  std::vector<LocationBuildingData> models;
};

struct BoxModel {  // a `BoxCargo` model with its `BoxData` kind and `SubCetegory` variants
  std::string model;
  BoxInnerType boxType = BoxInnerType::SIMPLE;
  std::vector<std::string> variants;
};

// One job of the level. Points are trigger centres on the route, stops the kerb spots where the
// customer waits (`PickToStop`, `DropToStop`).
struct PassengerData {
  std::string name;
  Vector3 pick{0.0f}, drop{0.0f};
  Vector3 triggerSize{6.0f, 3.0f, 6.0f};
  CarEnterPosition pickSide = CarEnterPosition::Right;  // `pickPoint`
  CarEnterPosition dropSide = CarEnterPosition::Right;  // `dropPoint`
  Vector3 pickStop{0.0f}, dropStop{0.0f};
  std::vector<PickUpTypes> jobs;  // job kinds this passenger can be given (not empty, no NONE)
  PickBuilding pickBuilding;
  PlacedModel dropBuilding;       // `DropBuidling`
  Vector3 loadPick{0.0f}, loadDrop{0.0f};  // where boxes and furniture stand at the two ends
  std::vector<BoxModel> boxes;             // one list for the pick-up and the drop-off copies
  std::vector<std::string> furniture;
  std::vector<std::string> lines;          // `passengerMasseg`
};

struct BridgePair {  // two "Bridge" triggers: body pitch off from `enter` to `exit`
  std::string name;
  Volume enter, exit;
};

struct DriftZone {  // a `Skid_Draw`
  std::string name;
  Volume volume;
  Drift driftType = Drift::Left;
};

struct CommentTrigger {  // a `CommentPasser`
  std::string name;
  Volume volume;
  std::vector<std::string> comments;  // at least one
  bool isRealWorldCanvas = false;
  bool isEmoji = true;
  Vector3 canvas{0.0f};  // the roadside bubble
};

// A `Hurdle` with its own spline: knots (>= 2), speed in units per second (> 0), start offset along it.
struct HurdleData {
  std::string name;
  HurdleKind kind = HurdleKind::Car;
  std::vector<Vector3> knots;
  bool closed = false;
  float speed = 8;
  SplineLoop loop = SplineLoop::PingPong;
  float startDistance = 0;
  std::vector<std::string> models;  // AI_Cars, TrainModels or the walking figure; at least one
  float rayDistance = 10;
};

struct TrainCrossingData {  // a `TrainLightController`
  std::string name;
  Volume volume;
  Vector3 signal{0.0f};
  float rotationY = 0;
  float speed = 1;
};

struct CivilianSpawner {  // a `CivilianController`
  std::string name;
  Vector3 spawnPoint{0.0f};
  std::vector<Vector3> knots;
  bool closed = true;
  int maxObjects = 10;
  float spawnInterval = 2;
  std::vector<std::string> models;  // `awam`, at least one
};

struct BuildingSpot {  // a `RandomBuilding`
  Vector3 position{0.0f};
  float rotationY = 0;
  std::vector<std::string> buildings;
};

struct FuelStationData {
  std::string model;
  Vector3 position{0.0f};
  float rotationY = 0;
  Volume trigger;                 // the `FuelStation_Trigger`
  std::vector<Volume> zones;      // "Fuel_Station" zone triggers, in pairs
  float fuelTime = 4;
  int fuelCutAmount = 100;
  Vector3 camera{0.0f};           // `fuelingCamera`
};

struct LevelData {
  std::string file;  // as named in messages: relative to the content folder when inside it
  std::string name;
  LevelKind kind = LevelKind::Normal;
  int seed = 0;
  Town town;
  RouteData route;
  std::vector<DotGroup> dotGroups;
  std::vector<PathTrigger> paths;
  std::vector<CheckpointData> checkpoints;
  std::vector<PassengerData> passengers;  // served in this order
  std::vector<Vector3> money;
  std::vector<Vector3> gifts;
  std::vector<BridgePair> bridges;
  std::vector<DriftZone> driftZones;
  std::vector<CommentTrigger> comments;
  std::vector<HurdleData> hurdles;
  std::vector<TrainCrossingData> trainCrossings;
  std::vector<CivilianSpawner> civilians;
  std::vector<BuildingSpot> buildingSpots;
  std::optional<FuelStationData> fuelStation;
};

// ---- Catalogue, characters and days.

// One per vehicle type; the loader guarantees three records in the order SCOOTER, CAR, TRUCK.
using VehicleData = VehicleRecord<VehicleTypes, PickUpTypes, std::string>;
// `vehicle` is the model's template name.
using Cars = CarRecord<VehicleTypes, std::string>;

struct VehicleCatalogue {
  std::vector<VehicleData> vehicleData;
  std::vector<Cars> cars;  // `vehicleModels`; at least one
};

struct CharactersData {
  std::string name;
  std::string profilePic;
  std::string characterModel;
  Color skin, hair, shirt, pants;
};

struct DayClass {
  Day day = Day::DAY_1;
  int totallvl = 2;  // levels of the day, the fuel level included; >= 2
};

struct DayTable {
  int totalLvlIndicatorCanbeDisplayed = 6;
  std::vector<DayClass> dayData;  // exactly six, DAY_1 to DAY_6 in order
};

// ---- Scene settings: values the scene sets on components, grouped by component.
struct OrderData {
  PickUpTypes pickUp = PickUpTypes::FOOD;
  std::string pickUpImage;
  OrderType orderType = OrderType::SIMPLE;
};

struct DailyReawardData {
  int day = 1;
  RewardType reward = RewardType::COIN;
  int coinAmount = 0;
};

struct Settings {
  std::string privacyPolicyUrl;  // https
  std::string storePageUrl;      // https
  struct GameManager {
    int levelRandomParcentage = 75;
    bool isRandomLevel = false;
    float loadingTime = 5;
    bool isDebugConsole = true;
    float rivivePanelTime = 3;
    int maxTap = 5;
  } gameManager;
  struct OrderBoard {
    int messageCanDisplayed = 3;
    int scooterRestrictedLevelUpto = 4;
    int truckRestrictedLevelUpto = 10;
    int rareOrderChance = 30;
    int rareOrderProbability = 100;
    std::vector<OrderData> orderData;  // at least two; 0 and 1 the early kinds, the last the truck kind
  } orderBoard;
  struct Coins {
    int rewardCoinAmount = 100;
  } coins;
  struct Shop {
    float progressFactor = 0.5f;
  } shop;
  struct DailyReward {
    std::vector<DailyReawardData> data;  // at least one
  } dailyReward;
  struct Player {
    std::string findPassenger = "Find Passenger";
    bool isCarObjectiveDisplay = true;
    Vector3 bikieColliderSize{1.0f, 1.6f, 2.2f};
    Vector3 carColliderSize{2.0f, 1.6f, 4.4f};
    Vector3 truckColliderSize{2.6f, 3.0f, 7.0f};
  } player;
  struct CarRandom {
    bool random = false;
  } carRandom;
  struct Movement {
    float Speed = 5;
    float speedFactor = 2;
    float maxValue = 50;
  } movement;
  struct Passenger {
    float speed = 5;
    std::string pickMassage = "Waiting...";
    std::string dropMassage = "Clean Ride!";
    std::vector<std::string> happyFace;
  } passenger;
  struct Comments {
    std::vector<std::string> emoji;  // `GameManger.emoji`
  } comments;
  struct BodyShake {
    float shakeIntensity = 0.1f;
    float shakeSpeed = 5;
    float rotationIntensity = 1;
    bool isCarShake = true;
  } bodyShake;
  struct Wheels {
    float speed = 50;
  } wheels;
  struct Sound {
    float volume = 1;
    SoundState vibrateState = SoundState::VibrateOn;
  } sound;
  struct Tutorial {
    std::vector<std::string> instruction;
  } tutorial;
  struct Ads {
    std::string MaxSdkKey;
    std::vector<std::string> interstitialAdUnitIdA, rewardedAdUnitIdA;
    std::string BannerAdUnitIdA, BannerAdUnitIdA2, AppOpenAdUnitIdA, mrecAdUnitIdA;
    Color color{0, 0, 0, 0};
    bool hasSetConsent = true;
    bool isConsetFormAvailableForCountry = false;
    bool test = false;
    bool hasMrec = false;
    // How often interstitials may interrupt play, and when the banner first shows (AdPacing.h).
    int firstInterstitialAfterWins = 0;
    float interstitialGapSeconds = 0;
    float quietAfterRewardedSeconds = 0;
    bool bannerAfterFirstLevelStart = false;
  } ads;
};

// The levels file: play order of the normal levels and the fuel levels, paths relative to levels/.
struct LevelManifest {
  std::vector<std::string> levels;
  std::vector<std::string> fuelLevels;
};

struct GameContent {
  VehicleCatalogue vehicles;
  std::vector<CharactersData> characters;
  DayTable days;
  Settings settings;
  LevelManifest levelFiles;           // levels/levels.json: what `levels` and `fuelLevels` hold, or will
  std::vector<LevelData> levels;      // at least two, in play order (empty from LoadStartContent)
  std::vector<LevelData> fuelLevels;  // at least one (empty from LoadStartContent)
};

// Names as written in the files ("FOOD", "Left", "pingPong"...), for messages and tools.
const char* ToString(PickUpTypes v);
const char* ToString(VehicleTypes v);
const char* ToString(HurdleKind v);
const char* ToString(LevelKind v);

}  // namespace dt::content
