// The health screens: the heart row of the HUD, the home screen's repair button and its effect, the
// revived vehicle's glow, and the garage's smoke for a broken vehicle.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/fx/Animator.h"
#include "engine/fx/Material.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/scene/World.h"
#include "engine/ui/Ui.h"
#include "game/driving/DamageParticles.h"
#include "game/economy/CarShop.h"
#include "game/flow/GameManger.h"
#include "game/flow/HealthPoint.h"
#include "game/orders/OrderMassageHandler.h"
#include "game/scene/FeatureScenes.h"
#include "game/scene/SceneAssets.h"
#include "game/scene/SceneStyle.h"

using namespace dt;
using namespace scene_style;

namespace health_scene {
namespace {

const Color kSlot = WithAlpha(kNight, 0xB0);

// Coverage of an implicit shape at a pixel, from a 4x4 grid of samples: smooth edges at any size.
template <class Inside>
float Coverage(float u, float v, float pixel, Inside inside) {
  int hits = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (inside(u + (float(i) - 1.5f) * pixel / 4, v + (float(j) - 1.5f) * pixel / 4)) ++hits;
  return float(hits) / 16.0f;
}

bool InHeart(float u, float v, float scale) {
  float x = (u - 0.5f) * 2.7f / scale, y = (v - 0.47f) * 2.7f / scale;
  float a = x * x + y * y - 1;
  return a * a * a - x * x * y * y * y <= 0;
}

// A white heart: tinted dark it is the empty slot, red it is the point.
SpritePtr DrawHeart(const char* name, float scale) {
  constexpr int kSize = 64;
  return Sprite::Draw(name, kSize, kSize, [scale](float u, float v) {
    return Color{1, 1, 1, Coverage(u, v, 1.0f / kSize, [scale](float x, float y) { return InHeart(x, y, scale); })};
  });
}

float Dist(float ax, float ay, float bx, float by) { return std::hypot(ax - bx, ay - by); }

SpritePtr DrawWrench() {
  constexpr int kSize = 96;
  auto inside = [](float x, float y) {
    // The handle: a capsule along the diagonal.
    float t = std::clamp(((x - 0.24f) + (y - 0.24f)) / (2 * 0.42f), 0.0f, 1.0f);
    bool handle = Dist(x, y, 0.24f + 0.42f * t, 0.24f + 0.42f * t) < 0.075f;
    bool head = Dist(x, y, 0.7f, 0.7f) < 0.2f && Dist(x, y, 0.83f, 0.83f) > 0.13f;
    bool tail = Dist(x, y, 0.22f, 0.22f) < 0.13f && Dist(x, y, 0.22f, 0.22f) > 0.055f;
    return handle || head || tail;
  };
  return Sprite::Draw("hp_wrench", kSize, kSize, [inside](float u, float v) {
    return Color{1, 1, 1, Coverage(u, v, 1.0f / kSize, inside)};
  });
}

// Drawn once per process: every scene load shows the same two hearts.
SpritePtr HeartSlot() {
  static const SpritePtr sprite = DrawHeart("hp_heart_slot", 1.0f);
  return sprite;
}
SpritePtr HeartFill() {
  static const SpritePtr sprite = DrawHeart("hp_heart_fill", 0.8f);
  return sprite;
}

// A white open-end wrench lying corner to corner, drawn once.
SpritePtr WrenchSprite() {
  static const SpritePtr sprite = DrawWrench();
  return sprite;
}

// One health point: a dark heart slot with the red heart ("Fill") over it.
Prefab HeartPointPrefab() {
  SpritePtr slot = HeartSlot();
  SpritePtr fill = HeartFill();
  return Prefab("HealthPoint", [slot, fill](GameObject& root) {
    World& world = root.world();
    auto* rt = root.AddComponent<RectTransform>();
    rt->sizeDelta = Vector2(64, 64);
    auto* image = root.AddComponent<Image>();
    image->sprite = slot;
    image->color = kSlot;
    image->raycastTarget = false;
    GameObject* heart = world.CreateGameObject("Fill", &root.transform());
    heart->AddComponent<RectTransform>()->Stretch();
    auto* heartImage = heart->AddComponent<Image>();
    heartImage->sprite = fill;
    heartImage->color = kHeart;
    heartImage->raycastTarget = false;
    root.AddComponent<HealthPoint>()->hpFill = heart;
  });
}

// Keeps the garage's repair button shown exactly while the vehicle in view has no points left, in
// the place of the drive button, which the health display hides then.
class RepairWhileBroken : public Component {
 public:
  Handle<GameObject> button;
  void LateUpdate() override {
    GameManger* gm = GameManger::instance;
    bool broken = gm && gm->remainingHealth <= 0;
    if (button && button->activeSelf() != broken) button->SetActive(broken);
  }
};

// The garage's own repair button, where the drive button is, for the vehicle on the turntable.
void BuildShopRepairButton(UiBuilder& ui, GameManger& gm, CarShop* shop, SpritePtr wrench) {
  GameObject* drive = shop ? shop->driveButton.Get() : nullptr;
  auto* driveRect = drive ? drive->GetComponent<RectTransform>() : nullptr;
  Transform* panel = drive ? drive->transform().parent() : nullptr;
  if (!driveRect || !panel) return;  // no garage screen: the home screen's button repairs
  RectTransform* holder = ui.AddEmpty(panel, "RepairHolder");
  UiRect at;
  at.anchorMin = driveRect->anchorMin;
  at.anchorMax = driveRect->anchorMax;
  at.pivot = driveRect->pivot;
  at.position = driveRect->anchoredPosition;
  at.size = driveRect->sizeDelta;
  Button* button = Btn(ui, holder, "RepairButton", at, "REPAIR", ButtonStyle{kOrange, {font::kStrong, kBlack}});
  if (Text* caption = UiBuilder::LabelOf(*button)) UiRect::Fill(120, 0, 210, 0).ApplyTo(*caption->GetComponent<RectTransform>());
  Image* icon = ui.AddImage(button, "Wrench", UiRect::At(anchor::Left, {26, 0}, {90, 90}), wrench, kInk);
  icon->raycastTarget = false;
  Image* pill = ui.AddImage(button, "Cost", UiRect::At(anchor::Right, {-18, 0}, {190, 104}), nullptr, kInk);
  pill->raycastTarget = false;
  Image* coin = ui.AddImage(pill, "Coin", UiRect::At(anchor::Left, {8, 0}, {60, 60}), scene_assets::Picture("coin", SpriteShape::Circle));
  coin->raycastTarget = false;
  gm.maintenanceCostDisplay.push_back(Label(ui, pill, "Amount", UiRect::Fill(68, 0, 0, 0), "0", {font::kLead, kButton}));
  GameManger* g = &gm;
  Bind(button, g, [g] { g->ResetHealthToMax(); });
  button->gameObject().SetActive(false);
  holder->gameObject().AddComponent<RepairWhileBroken>()->button = &button->gameObject();
}

// "SERVICE DONE" over the home screen or the garage, its wrench working while the effect shows (a
// repair and a speed upgrade both run it).
void BuildRepairEffect(UiBuilder& ui, GameManger& gm, SpritePtr wrench) {
  // Its own canvas over the garage's (sorting 5), so the banner shows in the garage as well as at home.
  Canvas* top = ui.AddCanvas("HealthCanvas", 6);
  Image* banner = ui.AddImage(top, "RepairHealthEffect", UiRect::At(anchor::Center, {0, 420}, {820, 180}),
                              nullptr, kDone);
  banner->raycastTarget = false;
  Image* tool = ui.AddImage(banner, "Wrench", UiRect::At(anchor::Left, {30, 0}, {130, 130}), wrench, kWhite);
  tool->raycastTarget = false;
  Label(ui, banner, "Text", UiRect::Fill(170, 0, 20, 0), "SERVICE DONE!", {font::kStrong});
  auto* work = tool->gameObject().AddComponent<Animator>();
  work->updateMode = Animator::UpdateMode::UnscaledTime;
  // The only state: showing the effect (re-enabling the animator) starts it. Two turns of the
  // wrench per second, as if tightening a bolt.
  work->AddState("VehicleWork", 0.5f, true, [](GameObject& go, float t) {
    go.transform().SetLocalEulerAngles(Vector3(0, 0, 25 * std::sin(t * 2 * math::kPi)));
  });
  work->SetEnabled(false);
  gm.vehicleWorkAnimator = work;
  gm.repairHealthEffect = &banner->gameObject();
  banner->gameObject().SetActive(false);
}

// The garage shows its own smoke for a broken vehicle, sized per type as the road vehicle's is.
void BuildShopSmoke(World& world, CarShop* shop) {
  if (!shop) return;
  GameObject* root = shop->needMaintenanceParticles;
  if (!root) {
    root = world.CreateGameObject("ShopSmoke");
    root->SetActive(false);
    shop->needMaintenanceParticles = root;
  }
  if (root->GetComponent<DamageParticles>()) return;  // the garage brought its own
  // Over the turntable, so it rises from the vehicle on show; hidden with the garage.
  if (shop->garadge && !root->transform().parent()) {
    root->transform().SetParent(&shop->garadge->transform(), false);
    root->transform().localPosition = Vector3(0, 0.3f, 0);
  }
  auto* damage = root->AddComponent<DamageParticles>();
  struct Puff {
    const char* name;
    Vector3 at;
    Handle<GameObject>* slot;
  } puffs[] = {{"ScooterSmokes", {0, 1.0f, 0.4f}, &damage->scooterSmokes},
               {"CarSmokes", {0, 1.0f, 1.6f}, &damage->carSmokes},
               {"TruckSmokes", {0, 2.2f, 2.6f}, &damage->truckSmokes}};
  for (const Puff& p : puffs) {
    ParticleSystem* ps = scene_assets::SmokeEmitter(*root, p.name, p.at, Color::Hex("#555555C0"));
    ps->useUnscaledTime = true;  // the garage may be open on a frozen win screen
    GameObject* go = &ps->gameObject();
    go->SetActive(false);
    *p.slot = go;
  }
}

}  // namespace

// The home screen's repair button: "REPAIR" with a wrench on the left, the price in a dark pill on
// the right. The home screen's builder places it among its controls; the health display shows it.
GameObject* BuildRepairButton(UiBuilder& ui, GameManger& gm, GameObject* menu) {
  Button* control = Btn(ui, menu, "MaintenanceButton", UiRect::At(anchor::Bottom, {0, 420}, {520, 140}), "REPAIR");
  GameObject* button = Hidden(&control->gameObject());
  // The caption says what the button does; the pill shows what it costs.
  if (Text* caption = UiBuilder::LabelOf(*control))
    UiRect::Fill(110, 0, 200, 0).ApplyTo(*caption->GetComponent<RectTransform>());
  Image* icon = ui.AddImage(button, "Wrench", UiRect::At(anchor::Left, {24, 0}, {84, 84}), WrenchSprite(), kInk);
  icon->raycastTarget = false;
  Image* pill = ui.AddImage(button, "Cost", UiRect::At(anchor::Right, {-16, 0}, {180, 96}), nullptr, kInk);
  pill->raycastTarget = false;
  Image* coin = ui.AddImage(pill, "Coin", UiRect::At(anchor::Left, {8, 0}, {56, 56}),
                            scene_assets::Picture("coin", SpriteShape::Circle));
  coin->raycastTarget = false;
  gm.maintenanceCostDisplay = {Label(ui, pill, "Amount", UiRect::Fill(64, 0, 0, 0), "0", {font::kControl, kButton})};
  GameManger* g = &gm;
  Bind(control, g, [g] { g->ResetHealthToMax(); });
  return button;
}

// "Your vehicle needs maintenance!" with a wrench, over the home screen.
GameObject* BuildMaintenanceNotice(UiBuilder& ui, Canvas* canvas) {
  Image* notice =
      ui.AddImage(canvas, "CarNeedMaintenance", UiRect::At(anchor::Center, {0, 400}, {900, 160}), nullptr, kAlert);
  GameObject* go = Hidden(&notice->gameObject());
  Label(ui, notice, "Text", UiRect::Fill(), "Your vehicle needs maintenance!");
  Image* icon = ui.AddImage(notice, "Wrench", UiRect::At(anchor::Left, {24, 0}, {110, 110}), WrenchSprite(), kWhite);
  icon->raycastTarget = false;
  return go;
}

// The driven vehicle's health on the home screen, so a player sees it run down before it breaks
// (a broken one shows the repair button instead): a heart and "left/most". On the order board it sits
// in the board's corner; with the board away, above the play button.
class HomeHealth : public Component {
 public:
  Handle<GameObject> chip;
  Handle<Text> count;
  Handle<GameObject> board;  // set for the copy that stands in while the board is away
  void LateUpdate() override {
    GameManger* gm = GameManger::instance;
    if (!gm || !chip) return;
    bool show = gm->maxHealth > 0 && gm->remainingHealth > 0 && !(board && board->activeInHierarchy());
    if (chip->activeSelf() != show) chip->SetActive(show);
    if (show && count) count->text = std::to_string(gm->remainingHealth) + "/" + std::to_string(gm->maxHealth);
  }
};

void BuildHomeHealth(UiBuilder& ui, GameManger& gm, GameObject* parent, UiRect rect, GameObject* board) {
  if (!parent) return;
  GameObject* holder = &ui.AddEmpty(parent, "HealthChipHolder", rect)->gameObject();
  Image* chip = ui.AddImage(holder, "HealthChip", UiRect::Fill(),
                            Sprite::FromShape("health_chip", SpriteShape::RoundedRectangle, Vector2(260, 96), 0.4f), kChip);
  chip->raycastTarget = false;
  Image* heart = ui.AddImage(chip, "Heart", UiRect::At(anchor::Left, {18, 0}, {64, 64}), HeartFill(), kHeart);
  heart->raycastTarget = false;
  auto* look = holder->AddComponent<HomeHealth>();
  look->chip = &chip->gameObject();
  look->count = Label(ui, chip, "Count", UiRect::Fill(90, 0, 14, 0), "", {font::kBody});
  look->board = board;
}

void BuildHealth(const SceneContext& ctx) {
  GameManger& gm = ctx.gm;
  UiBuilder ui(ctx.world);
  SpritePtr wrench = WrenchSprite();

  gm.healthPointTemplate = HeartPointPrefab();
  // The scene's components wake after the build: the garage is found, not reached by its instance.
  CarShop* shop = ctx.world.FindObjectOfType<CarShop>();
  BuildShopRepairButton(ui, gm, shop, wrench);
  BuildRepairEffect(ui, gm, wrench);
  BuildShopSmoke(ctx.world, shop);
  GameObject* board = nullptr;
  if (auto* orders = ctx.world.FindObjectOfType<OrderMassageHandler>()) board = orders->om_Parent;
  BuildHomeHealth(ui, gm, board, UiRect::At(anchor::TopRight, {-30, -22}, {230, 96}), nullptr);
  BuildHomeHealth(ui, gm, gm.menuPanel, UiRect::At(anchor::Bottom, {0, 420}, {230, 96}), board);

  // Right after a revive the body glows white-blue for the grace time.
  auto glow = Material::Create("revive_glow", Color{0.75f, 0.9f, 1, 1});
  glow->emission = Color{0.35f, 0.55f, 0.8f, 1};
  gm.riviveMeshMat = {glow};
}

}  // namespace health_scene
