// The day cycle's part of the scene: the fuel station of each fuel level (trigger, zones, stop
// marker, camera, confetti), the day bar on the home screen and the day summary panel.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/fx/Animator.h"
#include "engine/fx/Camera.h"
#include "engine/fx/Mesh.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/scene/World.h"
#include "engine/ui/UiBuilder.h"
#include "game/content/ContentTypes.h"
#include "game/driving/PlayerController.h"
#include "game/flow/GameManger.h"
#include "game/progression/DayBar.h"
#include "game/progression/Level_Indicator.h"
#include "game/scene/FeatureScenes.h"
#include "game/scene/SceneAssets.h"
#include "game/scene/SceneStyle.h"
#include "game/world/FuelStation.h"
#include "game/world/TownModels.h"

using namespace dt;
using namespace scene_style;

namespace day_scene {
namespace {

// ---- pictures drawn in code

float Smooth(float d, float px) { return std::clamp(0.5f - d / px, 0.0f, 1.0f); }  // coverage of d <= 0
float CircleD(float u, float v, float cx, float cy, float r) { return std::hypot(u - cx, v - cy) - r; }
float BoxD(float u, float v, float cx, float cy, float hx, float hy, float r) {
  float qx = std::abs(u - cx) - hx + r, qy = std::abs(v - cy) - hy + r;
  return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}
float SegmentD(float u, float v, float ax, float ay, float bx, float by, float r) {
  float px = u - ax, py = v - ay, dx = bx - ax, dy = by - ay;
  float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(px - dx * t, py - dy * t) - r;
}
Color Over(Color below, Color above, float coverage) {
  float a = above.a * coverage;
  float outA = a + below.a * (1 - a);
  if (outA <= 0) return Color{0, 0, 0, 0};
  auto mix = [&](float b, float t) { return (t * a + b * below.a * (1 - a)) / outA; };
  return Color{mix(below.r, above.r), mix(below.g, above.g), mix(below.b, above.b), outA};
}

constexpr int kIconSize = 96;
constexpr float kPx = 1.0f / kIconSize;

// A fuel pump (body, window, hose and nozzle) in `ink`, on a disc of `disc` when it is not clear.
SpritePtr FuelPump(const std::string& name, Color disc, Color ink, Color window) {
  return Sprite::Draw(name, kIconSize, kIconSize, [=](float u, float v) {
    Color c{0, 0, 0, 0};
    float inset = 0;
    if (disc.a > 0) {
      c = Over(c, disc, Smooth(CircleD(u, v, 0.5f, 0.5f, 0.48f), kPx));
      inset = 0.08f;
    }
    auto S = [&](float x) { return 0.5f + (x - 0.5f) * (1 - inset * 2); };  // shrink into the disc
    float body = BoxD(u, v, S(0.42f), S(0.5f), 0.2f * (1 - inset * 2), 0.3f * (1 - inset * 2), 0.04f);
    float base = BoxD(u, v, S(0.42f), S(0.17f), 0.26f * (1 - inset * 2), 0.04f * (1 - inset * 2), 0.02f);
    float hose = std::min(SegmentD(u, v, S(0.62f), S(0.66f), S(0.76f), S(0.66f), 0.035f),
                          std::min(SegmentD(u, v, S(0.76f), S(0.66f), S(0.8f), S(0.32f), 0.035f),
                                   SegmentD(u, v, S(0.8f), S(0.32f), S(0.7f), S(0.26f), 0.035f)));
    float nozzle = BoxD(u, v, S(0.8f), S(0.74f), 0.035f, 0.08f, 0.02f);
    c = Over(c, ink, Smooth(std::min(std::min(body, base), std::min(hose, nozzle)), kPx));
    float glass = BoxD(u, v, S(0.42f), S(0.62f), 0.12f * (1 - inset * 2), 0.1f * (1 - inset * 2), 0.02f);
    c = Over(c, window, Smooth(glass, kPx));
    return c;
  });
}

SpritePtr CheckDisc() {
  static SpritePtr s = Sprite::Draw("day_done", kIconSize, kIconSize, [](float u, float v) {
    Color c = Over(Color{0, 0, 0, 0}, kGreen, Smooth(CircleD(u, v, 0.5f, 0.5f, 0.48f), kPx));
    float tick = std::min(SegmentD(u, v, 0.28f, 0.52f, 0.43f, 0.36f, 0.06f), SegmentD(u, v, 0.43f, 0.36f, 0.73f, 0.68f, 0.06f));
    return Over(c, kWhite, Smooth(tick, kPx));
  });
  return s;
}

// The level to play now: a yellow disc with a play mark.
SpritePtr CurrentDisc() {
  static SpritePtr s = Sprite::Draw("day_current", kIconSize, kIconSize, [](float u, float v) {
    Color c = Over(Color{0, 0, 0, 0}, kButton, Smooth(CircleD(u, v, 0.5f, 0.5f, 0.48f), kPx));
    // A triangle pointing right, from three half-planes.
    float d = std::max({0.36f - u, (u - 0.36f) * 0.5f + std::abs(v - 0.5f) - 0.2f});
    return Over(c, kInk, Smooth(d, kPx));
  });
  return s;
}

SpritePtr FuelToCome() {
  static SpritePtr s = FuelPump("day_fuel", kTrack, kQuiet, kTrack);
  return s;
}
SpritePtr FuelNow() {
  static SpritePtr s = FuelPump("day_fuel_on", kFuel, kWhite, kFuel);
  return s;
}
SpritePtr FuelSign() {
  static SpritePtr s = FuelPump("fuel_sign", kClear, kFuel, kWhite);
  return s;
}
SpritePtr VehicleSign() {
  static SpritePtr s = FuelPump("fuel_vehicle_sign", WithAlpha(kInk, 0xD0), kFuel, kWhite);
  return s;
}
SpritePtr Ring() {
  static SpritePtr s = Sprite::FromShape("day_ring", SpriteShape::Ring, Vector2(96, 96), 0.12f);
  return s;
}

// ---- the day bar

constexpr float kIndicator = 84;
constexpr float kIndicatorGap = 14;

// Lays the day bar's indicators out in a centred row, shrunk to fit the row's width on long days;
// they are made at scene start, so the row arranges whatever children it has.
class IndicatorRow : public Component {
 public:
  void LateUpdate() override {
    std::vector<RectTransform*> items;
    for (Transform* child : transform().children())
      if (auto* rt = child->gameObject().GetComponent<RectTransform>()) items.push_back(rt);
    if (items.empty()) return;
    auto* own = GetComponent<RectTransform>();
    const float room = own ? own->sizeDelta.x : 0;
    const float n = float(items.size());
    const float size = room > 0 ? std::min(kIndicator, (room - kIndicatorGap * (n - 1)) / n) : kIndicator;
    float x = -(n * size + (n - 1) * kIndicatorGap) * 0.5f + size * 0.5f;
    for (RectTransform* rt : items) {
      UiRect::At(anchor::Center, {x, 0}, {size, size}).ApplyTo(*rt);
      x += size + kIndicatorGap;
    }
  }
};

Prefab IndicatorTemplate() {
  static const Prefab prefab("LevelIndicator", [](GameObject& root) {
    UiBuilder ui(root.world());
    ui.MakeElement(&root, UiRect::At(anchor::Center, {0, 0}, {kIndicator, kIndicator}));
    auto* indicator = root.AddComponent<Level_Indicator>();
    // Frame and picture are siblings: the bar hides the frame of the fuel level and shows its picture.
    indicator->outline = ui.AddImage(&root, "Outline", UiRect::Fill(), Ring(), kRim);
    Image* fill = ui.AddImage(&root, "Fill", UiRect::Fill(4, 4, 4, 4), nullptr, kWhite);
    fill->preserveAspect = true;
    fill->gameObject().SetActive(false);
    indicator->fillImage = fill;
    indicator->completeLevelSprite = CheckDisc();
    indicator->currentLevelSprite = CurrentDisc();
    indicator->fuelLevelSprite = FuelToCome();
    indicator->fuelLevelOnSprite = FuelNow();
  });
  return prefab;
}

// A round badge with a day number, either end of the bar.
Text* DayBadge(UiBuilder& ui, UiParent parent, const char* name, Vector2 at, Color color, Color ink) {
  Image* disc = ui.AddImage(parent, name, UiRect::At(anchor::Center, at, {84, 84}),
                            Sprite::FromShape("day_badge", SpriteShape::Circle, Vector2(96, 96)), color);
  return Label(ui, disc, "Number", UiRect::Fill(), "1", {font::kName, ink});
}

void BuildDayBar(const SceneContext& ctx) {
  GameManger& gm = ctx.gm;
  DayBar* bar = ctx.world.FindObjectOfType<DayBar>();
  if (!bar) bar = ctx.world.CreateGameObject("DayBar")->AddComponent<DayBar>();
  GameObject* menu = gm.menuPanel;
  if (!menu) {
    Debug::LogError("No home screen for the day bar");
    return;
  }
  gm.lvlIndicatorTemplate = IndicatorTemplate();

  UiBuilder ui(ctx.world);
  // Between the corner buttons, above the order board.
  Image* panel = ui.AddImage(menu, "DayBar", UiRect::At(anchor::Top, {0, -290}, {660, 236}),
                             Sprite::FromShape("day_panel", SpriteShape::RoundedRectangle, Vector2(660, 236), 0.18f),
                             kPanel);
  bar->dayDisplay = Label(ui, panel, "Title", UiRect::TopBand(60, 10), "DAY 1", {font::kBody, kButton});
  GameObject* row = &ui.AddEmpty(panel, "Track", UiRect::At(anchor::Center, {0, 4}, {660, 100}))->gameObject();
  // The line the indicators sit on, from today's badge to tomorrow's.
  ui.AddImage(row, "Line", UiRect::At(anchor::Center, {0, 0}, {540, 8}), nullptr, kTrack);
  bar->fromText = DayBadge(ui, row, "From", {-282, 0}, kButton, kInk);
  // Tomorrow's badge is the dim one: white on slate (5.4:1), where dark ink would not read.
  bar->toText = DayBadge(ui, row, "To", {282, 0}, kDimBadge, kWhite);
  GameObject* indicators = &ui.AddEmpty(row, "Indicators", UiRect::At(anchor::Center, {0, 0}, {460, 100}))->gameObject();
  indicators->AddComponent<IndicatorRow>();
  bar->lvlIndicatorContainer = indicators;

  GameObject* rides = &ui.AddEmpty(panel, "Rides", UiRect::BottomBand(56, 10))->gameObject();
  ui.AddImage(rides, "Icon", UiRect::At(anchor::Center, {-250, 0}, {48, 48}), scene_assets::Picture("icon_ride"));
  Label(ui, rides, "Text", UiRect::At(anchor::Center, {24, 0}, {480, 56}), "Deliver orders, then refuel",
        {font::kNote, kSoft});
  GameObject* refuel = &ui.AddEmpty(panel, "Refuel", UiRect::BottomBand(56, 10))->gameObject();
  ui.AddImage(refuel, "Icon", UiRect::At(anchor::Center, {-230, 0}, {52, 52}), FuelSign());
  Label(ui, refuel, "Text", UiRect::At(anchor::Center, {24, 0}, {440, 56}), "Refuel to end the day!",
        {font::kNote, kFuel});
  refuel->SetActive(false);
  bar->ridesStuff = {rides};
  bar->refuelingStuff = {refuel};
}

// ---- the day summary

Text* StatRow(UiBuilder& ui, UiParent parent, const char* name, float y, SpritePtr icon, const char* caption,
              Color valueColor) {
  Image* card = ui.AddImage(parent, name, UiRect::At(anchor::Center, {0, y}, {760, 150}),
                            Sprite::FromShape("day_card", SpriteShape::RoundedRectangle, Vector2(760, 150), 0.2f), kCard);
  ui.AddImage(card, "Icon", UiRect::At(anchor::Left, {30, 0}, {100, 100}), std::move(icon), kWhite)->preserveAspect = true;
  Label(ui, card, "Caption", UiRect::Fill(160, 0, 300, 0), caption, {font::kLead, kQuiet, TextAnchor::MiddleLeft});
  return Label(ui, card, "Value", UiRect::Fill(400, 0, 40, 0), "0",
               {font::kNumber, valueColor, TextAnchor::MiddleRight});
}

void BuildDaySummary(const SceneContext& ctx) {
  GameManger& gm = ctx.gm;
  UiBuilder ui(ctx.world);
  // The summary's only panel: the labels below are the ones the day's end fills.
  GameObject* panel = &ui.AddPanel(&ctx.canvas, "DaySummaryPanel", kPanel)->gameObject();
  gm.dayCompletePanel = panel;

  Label(ui, panel, "Title", UiRect::TopBand(140, 220), "DAY COMPLETE", {font::kBanner, kButton});
  Image* badge = ui.AddImage(panel, "DayBadge", UiRect::At(anchor::Center, {0, 430}, {260, 260}),
                             Sprite::FromShape("day_badge", SpriteShape::Circle, Vector2(96, 96)), kButton);
  Label(ui, badge, "Caption", UiRect::TopBand(60, 40), "DAY", {font::kControl, kInk});
  gm.totalDayDislpay.emplace_back(Label(ui, badge, "Number", UiRect::Fill(0, 20, 0, 60), "1", {font::kGiant, kInk}));

  gm.totalRidesDislpay.emplace_back(StatRow(ui, panel, "Rides", 150, scene_assets::Picture("icon_ride"), "RIDES", kWhite));
  gm.totalFuelDislpay.emplace_back(StatRow(ui, panel, "Fuel", -20, FuelSign(), "FUEL", kFuel));
  gm.totalIncomeDislpay.emplace_back(
      StatRow(ui, panel, "Income", -190, scene_assets::Picture("coin", SpriteShape::Circle), "INCOME", kButton));
  Label(ui, panel, "Note", UiRect::At(anchor::Center, {0, -330}, {900, 70}), "Daily costs: -100 coins",
        {font::kNote, kQuiet});

  GameManger* g = &gm;
  Button* next = Btn(ui, panel, "NextDayButton", UiRect::At(anchor::Bottom, {0, 260}, {560, 170}), "NEXT DAY",
                     Sized(kPrimaryButton, font::kEmphasis));
  Bind(next, g, [g] { g->NextDay(); });
  panel->SetActive(false);
}

// The sign above the vehicle in a fuel level gets its pump.
void DressFuelSigns(GameManger& gm) {
  GameObject* player = gm.playerModel;
  PlayerController* controller = player ? player->GetComponent<PlayerController>() : nullptr;
  if (!controller) return;
  for (const Handle<GameObject>* sign : {&controller->fuelVehicleCanvas, &controller->bikeFuelCanvas,
                                         &controller->carFuelCanvas, &controller->truckFuelCanvas})
    if (*sign)
      if (Transform* icon = (*sign)->transform().Find("Icon"))
        if (auto* image = icon->gameObject().GetComponent<Image>()) {
          image->sprite = VehicleSign();
          image->color = kWhite;
        }
}

// ---- the fuel station

GameObject* TriggerVolume(World& world, Transform& parent, const char* name, const content::Volume& volume) {
  GameObject* go = world.CreateGameObject(name, &parent);
  go->transform().SetPosition(volume.position);
  go->transform().SetRotation(math::Identity());  // the content's volumes are axis-aligned
  auto* box = go->AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = volume.size;
  return go;
}

// A pump island on the pavement beside the stop, in the station's colours, so that the vehicle
// fills up at a pump rather than in the middle of the road. Its long side runs along the road.
MeshRef PumpIslandMesh() {
  static const MeshRef mesh = [] {
    town::Shapes s;
    const Color red = Color::Hex("#E0483A"), white = Color::Hex("#F5F5F2"), kerb = Color::Hex("#CFCBC3");
    s.Box(Vector3(0, 0.12f, 0), Vector3(4.2f, 0.24f, 1.2f), kerb);
    for (float x : {-1.1f, 1.1f}) {
      s.Box(Vector3(x, 1.0f, 0), Vector3(0.8f, 1.6f, 0.55f), red);
      s.Box(Vector3(x, 1.45f, 0), Vector3(0.84f, 0.4f, 0.6f), white);
      s.Box(Vector3(x, 1.45f, 0.31f), Vector3(0.5f, 0.22f, 0.02f), Color::Hex("#2B2B3A"));  // the display
      s.Box(Vector3(x + 0.46f, 0.95f, 0.1f), Vector3(0.1f, 0.5f, 0.1f), Color::Hex("#2B2B3A"));  // the nozzle
    }
    // A price board on a post at one end.
    s.Box(Vector3(2.4f, 1.6f, 0), Vector3(0.15f, 3.2f, 0.15f), Color::Hex("#8C8C8C"));
    s.Box(Vector3(2.4f, 3.1f, 0), Vector3(0.2f, 1.0f, 1.4f), red);
    return s.Build("fuel_pump_island");
  }();
  return mesh;
}

void PlacePumpIsland(World& world, Transform& parent, const content::FuelStationData& data, float roadWidth) {
  Vector3 toStation = data.position - data.trigger.position;
  toStation.y = 0;
  if (glm::length(toStation) < 1e-3f) return;  // the station stands on the stop itself
  Vector3 side = glm::normalize(toStation);
  GameObject* island = world.CreateGameObject("PumpIsland", &parent);
  AddMesh(*island, PumpIslandMesh(), {town::TownMaterial()});
  Vector3 at = data.trigger.position + side * (roadWidth * 0.5f + 1.0f);
  at.y = 0;
  island->transform().SetPosition(at);
  // The pumps' front (+z) faces the stop across the kerb.
  island->transform().SetRotation(math::LookRotation(-side));
}

}  // namespace

void BuildLevelFuel(const LevelContext& ctx) {
  if (!ctx.data.fuelStation) return;
  const content::FuelStationData& data = *ctx.data.fuelStation;
  World& world = ctx.world;
  Transform& level = ctx.level.transform();

  Transform* found = level.Find("FuelStation");
  GameObject* stationObject = found ? &found->gameObject() : world.CreateGameObject("FuelStation", &level);
  if (!found) {
    stationObject->transform().SetPosition(data.position);
    stationObject->transform().SetLocalEulerAngles(Vector3(0, data.rotationY, 0));
  }
  auto* station = stationObject->AddComponent<FuelStation>();
  station->fuelTime = data.fuelTime;
  station->fuelCutAmount = data.fuelCutAmount;

  GameObject* trigger = TriggerVolume(world, stationObject->transform(), "FuelStationTrigger", data.trigger);
  auto* stationTrigger = trigger->AddComponent<FuelStation_Trigger>();
  stationTrigger->fuelStation = station;
  station->fuelStation_Trigger = stationTrigger;
  // The ring where the vehicle refuels pulses in real time: refuelling goes on when the game freezes.
  station->pickPointAnimator =
      scene_assets::StopRing(*trigger, Vector3(0, 0.05f - data.trigger.size.y * 0.5f, 0), 3.0f, kFuel, "stop_fuel", true);

  PlacePumpIsland(world, stationObject->transform(), data, ctx.data.town.roadWidth);

  // A pump sign floating over the stop, so that the player sees from afar where to stand.
  {
    UiBuilder ui(world);
    Canvas* sign = ui.AddWorldCanvas("FuelStopSign", Vector2(160, 160), &trigger->transform());
    // High enough to stay above the fuelling camera's view once the vehicle stands below it.
    sign->transform().localPosition = Vector3(0, 7.0f, 0);
    sign->transform().localScale = Vector3(0.02f);
    ui.AddImage(sign, "Icon", UiRect::Fill(), VehicleSign(), kWhite);
  }

  // The zones around the stop switch the body pitch off and on again.
  for (size_t i = 0; i < data.zones.size(); ++i) {
    GameObject* zone = TriggerVolume(world, stationObject->transform(), "FuelZone", data.zones[i]);
    zone->name += "_" + std::to_string(i);
    zone->tag = "Fuel_Station";
  }

  // The fuelling view: from the content's point, looking at the stop; above the chase cameras.
  GameObject* camera = world.CreateGameObject("FuelingCamera", &stationObject->transform());
  camera->transform().SetPosition(data.camera);
  camera->transform().LookAt(data.trigger.position);
  camera->AddComponent<Camera>()->depth = 10;
  camera->SetActive(false);
  station->fuelingCamera = camera;

  // Confetti over the stop; real time, since the win that follows freezes the game.
  const char* colors[] = {"#F1C40F", "#E74C3C", "#3498DB"};
  for (int i = 0; i < 3; ++i) {
    GameObject* go = world.CreateGameObject("Confetti_" + std::to_string(i), &stationObject->transform());
    go->transform().SetPosition(data.trigger.position + Vector3(float(i - 1) * 2.5f, 4.0f, 0));
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->useUnscaledTime = true;
    ps->loop = false;
    ps->duration = 1.5f;
    ps->burstCount = 60;
    ps->startLifetime = 2.0f;
    ps->startSpeed = 6;
    ps->startSize = 0.25f;
    ps->gravity = 6;
    ps->color = Color::Hex(colors[i]);
    go->SetActive(false);
    station->confeti.emplace_back(go);
  }
}

void BuildDay(const SceneContext& ctx) {
  BuildDayBar(ctx);
  BuildDaySummary(ctx);
  DressFuelSigns(ctx.gm);
}

}  // namespace day_scene
