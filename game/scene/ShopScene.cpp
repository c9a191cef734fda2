// The garage and the level-win gift: the 3D garage with its turntable and camera, the shop screen
// (tabs of scooters, cars and trucks, the viewed vehicle's speed and upgrade, buy, drive and back),
// the vehicle button template, the gift bar on the win screen, the tap-to-open gift and the claim
// panel, and the first-drive celebration.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/fx/Animator.h"
#include "engine/fx/Camera.h"
#include "engine/fx/Mesh.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/scene/World.h"
#include "engine/ui/Ui.h"
#include "game/content/ContentTypes.h"
#include "game/driving/BreakLight.h"
#include "game/economy/BuyButtonAction.h"
#include "game/economy/CarShop.h"
#include "game/economy/CoinSystem.h"
#include "game/economy/Gift_Panel.h"
#include "game/flow/GameManger.h"
#include "game/orders/OrderMassageHandler.h"
#include "game/scene/FeatureScenes.h"
#include "game/scene/SceneAssets.h"
#include "game/scene/SceneStyle.h"

using namespace dt;
using namespace scene_style;

namespace shop_scene {
namespace {

// The garage sits far below the town, so its camera never sees the streets.
const Vector3 kGaragePosition{0, -400, 0};
// The gift podium, in the same cellar, out of the garage camera's view.
const Vector3 kGiftPosition{0, -400, 80};
constexpr int kGiftLayer = 8;
constexpr float kTile = 230, kTileGap = 24;

// Lays the vehicle buttons of a tab out in rows, in sibling order (catalogue order).
class ButtonGrid : public Component {
 public:
  int columns = 4;
  void LateUpdate() override {
    int i = 0;
    for (Transform* child : transform().children()) {
      auto* rt = child->gameObject().GetComponent<RectTransform>();
      if (!rt || child->gameObject().IsPendingDestroy()) continue;
      int row = i / columns, col = i % columns;
      rt->anchorMin = rt->anchorMax = rt->pivot = Vector2(0, 1);
      rt->sizeDelta = Vector2(kTile, kTile);
      rt->anchoredPosition = Vector2(col * (kTile + kTileGap), -row * (kTile + kTileGap));
      ++i;
    }
  }
};

// Turns the display models slowly, in real time (the garage may open over a frozen game).
class Turntable : public Component {
 public:
  float degreesPerSecond = 24;
  void Update() override {
    transform().localRotation = transform().localRotation * math::Euler(Vector3(0, degreesPerSecond * Time::unscaledDeltaTime(), 0));
  }
};

// The speed bar of the viewed vehicle: its speed against the fastest the catalogue can reach.
class SpeedBar : public Component {
 public:
  Handle<Image> fill;
  float topSpeed = 40;
  void LateUpdate() override {
    if (fill && CarShop::instance && topSpeed > 0) fill->fillAmount = CarShop::instance->viewedSpeed / topSpeed;
  }
};

// The prompt under the closed gift says what the taps do: each one shakes it, and the tap past the
// game's limit opens it, so it counts down to that tap.
class PromptLabel : public Component {
 public:
  Handle<Gift_Panel> gift;
  Handle<Text> label;
  void LateUpdate() override {
    GameManger* gm = GameManger::instance;
    if (!gift || !label || !gm) return;
    int left = std::max(1, gm->maxTap + 1 - gift->counter);
    label->text = left == 1 ? "TAP TO OPEN!" : "TAP " + std::to_string(left) + " TIMES TO OPEN";
  }
};

// The claim panel's middle is dark unless the 3D gift view shows through it.
class GiftBackdrop : public Component {
 public:
  Handle<GameObject> view;
  Handle<GameObject> backdrop;
  void LateUpdate() override {
    if (backdrop) backdrop->SetActive(!(view && view->activeInHierarchy()));
  }
};

// The win screen's long bar follows the gift picture's fill, which is the bar of record.
class FillFollower : public Component {
 public:
  Handle<Image> from, to;
  void LateUpdate() override {
    if (from && to) to->fillAmount = float(from->fillAmount);
  }
};

template <class T>
T* Find(World& world) {
  return world.FindObjectOfType<T>();
}

// The garage's 3D view lies under every UI: while it is open, the order board that floats over the
// home screen steps aside, and comes back as it was when the garage closes.
class BoardAside : public Component {
 public:
  void OnEnable() override {
    GameObject* board = Board();
    wasShown_ = board && board->activeSelf();
    if (board) board->SetActive(false);
  }
  void OnDisable() override {
    if (GameObject* board = Board(); board && wasShown_) board->SetActive(true);
    wasShown_ = false;
  }

 private:
  static GameObject* Board() { return OrderMassageHandler::instance ? OrderMassageHandler::instance->om_Parent.Get() : nullptr; }
  bool wasShown_ = false;
};

// The upgrade control steps back while a locked vehicle is on offer: its own shown state is the
// shop's, so it is its slot that hides.
class UpgradeSlot : public Component {
 public:
  Handle<GameObject> upgrade;
  std::vector<Handle<GameObject>> buyControls;
  void LateUpdate() override {
    if (!upgrade) return;
    bool buying = false;
    for (auto& b : buyControls) buying = buying || (b && b->activeSelf());
    if (auto* image = upgrade->GetComponent<Image>()) image->SetEnabled(!buying);
    for (Transform* child : upgrade->transform().children()) child->gameObject().SetActive(!buying);
  }
};

// The claim panel is the whole screen: the game's main canvas steps aside while it shows, so the 3D
// gift view in its middle is all that shows through.
class MainCanvasAside : public Component {
 public:
  Handle<Canvas> canvas;
  void OnEnable() override {
    if (canvas) canvas->SetEnabled(false);
  }
  void OnDisable() override {
    if (canvas) canvas->SetEnabled(true);
  }
};

// The name of the vehicle on the turntable, from its model's name ("car_yellow_cab": YELLOW CAB).
class VehicleTitle : public Component {
 public:
  std::vector<Handle<GameObject>> models;
  std::vector<std::string> names;
  Handle<Text> label;
  void LateUpdate() override {
    if (!label) return;
    for (size_t i = 0; i < models.size() && i < names.size(); ++i)
      if (models[i] && models[i]->activeSelf()) label->text = names[i];
  }
  static std::string Title(const std::string& model) {
    std::string t = model;
    for (const char* prefix : {"scooter_", "car_", "truck_"})
      if (t.rfind(prefix, 0) == 0 && t.size() > std::string(prefix).size()) {
        std::string rest = t.substr(std::string(prefix).size());
        t = rest + (std::string(prefix) == "scooter_" ? " scooter" : std::string(prefix) == "truck_" ? " truck" : "");
        break;
      }
    for (char& ch : t) ch = ch == '_' ? ' ' : char(std::toupper(static_cast<unsigned char>(ch)));
    return t;
  }
};

// ---- pictures drawn here

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Edge(float d) { return Clamp01(0.5f - d * 48); }  // anti-aliased inside test for a signed distance
float BoxDistance(float u, float v, float cx, float cy, float hx, float hy) {
  float dx = std::fabs(u - cx) - hx, dy = std::fabs(v - cy) - hy;
  return std::max(dx, dy);
}

SpritePtr GiftSprite(const char* name, bool outline) {
  return Sprite::Draw(name, 128, 128, [outline](float u, float v) {
    float box = BoxDistance(u, v, 0.5f, 0.38f, 0.36f, 0.3f);
    float lid = BoxDistance(u, v, 0.5f, 0.72f, 0.42f, 0.08f);
    float body = std::min(box, lid);
    float ribbon = std::min(BoxDistance(u, v, 0.5f, 0.45f, 0.06f, 0.37f), BoxDistance(u, v, 0.5f, 0.72f, 0.42f, 0.03f));
    float bowL = std::hypot((u - 0.4f) / 1.4f, v - 0.86f) - 0.06f, bowR = std::hypot((u - 0.6f) / 1.4f, v - 0.86f) - 0.06f;
    float all = std::min({body, bowL, bowR});
    if (outline) {
      float ring = std::fabs(all) - 0.02f;
      return Color{1, 1, 1, Edge(ring)};
    }
    Color paper = kRed, band = kButton;
    bool onRibbon = ribbon < 0 || bowL < 0 || bowR < 0;
    Color c = onRibbon ? band : paper;
    c.a = Edge(all);
    return c;
  });
}

SpritePtr LockSprite() {
  return Sprite::Draw("shop_lock", 96, 96, [](float u, float v) {
    float body = BoxDistance(u, v, 0.5f, 0.35f, 0.28f, 0.22f);
    float shackle = std::fabs(std::hypot(u - 0.5f, std::max(0.0f, v - 0.57f)) - 0.17f) - 0.045f;
    if (v < 0.57f) shackle = std::max(shackle, BoxDistance(u, v, 0.5f, 0.62f, 0.25f, 0.05f));
    float keyhole = std::hypot(u - 0.5f, v - 0.38f) - 0.05f;
    float d = std::min(body, shackle);
    if (keyhole < 0 && body < 0) return Color{0.1f, 0.1f, 0.1f, 1};
    return Color{0.95f, 0.95f, 0.95f, Edge(d)};
  });
}

// A tab: a dim rounded bar, or bright with a white rim when selected.
SpritePtr TabSprite(const char* name, bool selected) {
  return Sprite::Draw(name, 192, 64, [selected](float u, float v) {
    float d = BoxDistance(u * 3, v, 1.5f, 0.5f, 1.3f, 0.3f) - 0.18f;
    float a = Edge(d / 3);
    // Dimmer than the chosen tab, still light enough for its dark label (6:1).
    if (!selected) return Color{0.72f, 0.72f, 0.76f, a};
    return Color{1, 1, 1, a};
  });
}

SpritePtr SelectSprite() {
  return Sprite::Draw("shop_select", 96, 96, [](float u, float v) {
    float outer = BoxDistance(u, v, 0.5f, 0.5f, 0.47f, 0.47f), inner = BoxDistance(u, v, 0.5f, 0.5f, 0.41f, 0.41f);
    return Color{1, 1, 1, Edge(std::max(outer, -inner))};
  });
}

// ---- 3D garage

// The garage's shapes are the same on every scene load. Each load still gets meshes of its own (the
// renderer uploads a mesh when it first draws it), copied from the shape made the first time.
MeshRef GarageShape(const char* name, Vector3 size, float radius, int sides) {
  static std::map<std::tuple<std::string, float, float, float, float, int>, Mesh> made;
  auto key = std::make_tuple(std::string(name), size.x, size.y, size.z, radius, sides);
  auto it = made.find(key);
  if (it == made.end()) {
    Mesh shape = sides > 0 ? Mesh::Cylinder(radius, size.y, sides) : Mesh::Box(size);
    it = made.emplace(std::move(key), WithOneSubmesh(std::move(shape), name)).first;
  }
  return std::make_shared<const Mesh>(it->second);
}

MeshRenderer* Block(World& world, Transform* parent, const char* name, Vector3 position, Vector3 size, Color color) {
  GameObject* go = world.CreateGameObject(name, parent);
  go->transform().localPosition = position;
  static int count = 0;
  return AddMesh(*go, GarageShape(name, size, 0, 0),
                 {Material::Create(std::string("garage_") + name + std::to_string(count++), color)});
}

struct Garage {
  GameObject* root = nullptr;
  Transform* models = nullptr;
};

Garage BuildGarage(World& world) {
  Garage g;
  g.root = world.CreateGameObject("Garage");
  g.root->transform().SetPosition(kGaragePosition);
  Transform* t = &g.root->transform();
  Block(world, t, "Floor", {0, -0.1f, 0}, {40, 0.2f, 40}, Color::Hex("#3B4252"));
  Block(world, t, "BackWall", {0, 6, 9}, {40, 12, 0.4f}, Color::Hex("#5E6B7D"));
  Block(world, t, "LeftWall", {-11, 6, 0}, {0.4f, 12, 30}, Color::Hex("#4C566A"));
  Block(world, t, "RightWall", {11, 6, 0}, {0.4f, 12, 30}, Color::Hex("#4C566A"));
  for (int i = -2; i <= 2; ++i)  // the garage door's slats behind the turntable
    Block(world, t, "Slat", {0, 1.5f + (i + 2) * 1.4f, 8.7f}, {12, 1.1f, 0.2f}, Color::Hex("#8394A8"));
  Block(world, t, "Stripe", {0, 0.01f, -4.5f}, {14, 0.02f, 0.4f}, kButton);
  GameObject* disc = world.CreateGameObject("Turntable", t);
  AddMesh(*disc, GarageShape("turntable", {0, 0.3f, 0}, 4.2f, 32),
          {Material::Create("garage_turntable", Color::Hex("#2E3440"))});
  disc->transform().localPosition = Vector3(0, 0.15f, 0);
  GameObject* ring = world.CreateGameObject("Rim", t);
  AddMesh(*ring, GarageShape("turntable_rim", {0, 0.2f, 0}, 4.4f, 32),
          {Material::Create("garage_rim", kButton)});
  ring->transform().localPosition = Vector3(0, 0.1f, 0);
  GameObject* models = world.CreateGameObject("Models", t);
  models->transform().localPosition = Vector3(0, 0.3f, 0);
  models->AddComponent<Turntable>();
  g.models = &models->transform();

  GameObject* cam = world.CreateGameObject("GarageCamera", t);
  // Pitched so that the turntable sits in the window between the top bar and the info panel.
  cam->transform().localPosition = Vector3(0, 5.6f, -14.5f);
  cam->transform().SetLocalEulerAngles(Vector3(32, 0, 0));
  auto* camera = cam->AddComponent<Camera>();
  camera->depth = 10;  // over the town's cameras while the garage is open
  camera->fieldOfView = 55;
  camera->backgroundColor = kPanelSolid;
  g.root->SetActive(false);
  return g;
}

// The gift podium with its own camera: shown while the claim panel shows a vehicle.
GameObject* BuildGiftView(World& world, GameManger& gm) {
  GameObject* view = world.CreateGameObject("GiftCar3D");
  view->transform().SetPosition(kGiftPosition);
  Transform* t = &view->transform();
  Block(world, t, "GiftFloor", {0, -0.1f, 0}, {30, 0.2f, 30}, Color::Hex("#2E3440"));
  Block(world, t, "GiftWall", {0, 6, 7}, {30, 12, 0.4f}, Color::Hex("#8E44AD"));
  GameObject* placement = world.CreateGameObject("GiftCarPlacement", t);
  placement->layer = kGiftLayer;
  // Turned to show the vehicle's front three-quarters; placed so that the per-type offsets of the
  // copies land near the middle of the view.
  placement->transform().localPosition = Vector3(-1.4f, 0, 1.5f);
  placement->transform().SetLocalEulerAngles(Vector3(0, 150, 0));
  gm.giftCarPalacement = placement;
  GameObject* cam = world.CreateGameObject("GiftCamera", t);
  cam->transform().localPosition = Vector3(0, 4, -13);
  cam->transform().SetLocalEulerAngles(Vector3(13, 0, 0));
  auto* camera = cam->AddComponent<Camera>();
  camera->depth = 11;
  camera->fieldOfView = 45;
  camera->backgroundColor = Color::Hex("#5B2C6F");
  view->SetActive(false);
  return view;
}

// The vehicle button: picture, price tag, lock over it, selection frame, tutorial hand.
Prefab ButtonTemplate() {
  static const SpritePtr lock = LockSprite(), frame = SelectSprite();
  static const SpritePtr hand = scene_assets::Picture("hand", SpriteShape::Circle);
  return Prefab("VehicleButton", [](GameObject& root) {
    UiBuilder ui(root.world());
    ui.MakeElement(&root, UiRect::At(anchor::TopLeft, {0, 0}, {kTile, kTile}));
    auto* bg = root.AddComponent<Image>();
    bg->color = kSlate;
    bg->sprite = Sprite::FromShape("shop_tile", SpriteShape::RoundedRectangle, {kTile, kTile}, 0.12f);
    auto* button = root.AddComponent<Button>();
    button->targetGraphic = bg;
    auto* action = root.AddComponent<BuyButtonAction>();
    Bind(button, action, [action] { action->OnSlection(); });

    Image* logo = ui.AddImage(&root, "Logo", UiRect::Fill(14, 50, 14, 14));
    logo->preserveAspect = true;
    logo->raycastTarget = false;
    action->carLogo = logo;
    Image* select = ui.AddImage(&root, "Select", UiRect::Fill(), frame, kGreen);
    select->raycastTarget = false;
    action->selectImage = Hidden(&select->gameObject());

    // The lock covers the whole tile: pressing a locked vehicle is pressing its lock.
    Image* lockCover = ui.AddImage(&root, "Lock", UiRect::Fill(), nullptr, kLocked);
    auto* lockButton = lockCover->gameObject().AddComponent<Button>();
    lockButton->targetGraphic = lockCover;
    // Viewing first, so the speed label shows this vehicle too; then the buy controls.
    Bind(lockButton, action, [action] {
      action->OnSlection();
      action->UnlockSelect();
    });
    Image* lockIcon = ui.AddImage(lockCover, "Icon", UiRect::At(anchor::TopRight, {-10, -10}, {64, 64}), lock);
    lockIcon->raycastTarget = false;
    action->lockButton = &lockCover->gameObject();

    Image* tag = ui.AddImage(&root, "PriceTag", UiRect::BottomBand(48, 4), nullptr, kDim);
    tag->raycastTarget = false;
    Text* price = Label(ui, tag, "Price", UiRect::Fill(), "", {font::kTag, kButton});
    action->priceTag = price;

    Image* pointer = ui.AddImage(&root, "Hand", UiRect::At(anchor::BottomRight, {20, -30}, {100, 100}), hand);
    pointer->raycastTarget = false;
    action->hand = Hidden(&pointer->gameObject());
  });
}

// The highest speed any vehicle reaches with every upgrade, for the speed bar's scale.
float TopSpeed(const GameManger& gm) {
  float top = 1;
  for (const auto& car : gm.vehicleModels) {
    float base = 25;
    for (const auto& d : gm.vehicleData)
      if (d.vehicleType == car.VehicleType) base = d.movementSpeed;
    top = std::max(top, base + float(car.totalUgrade * car.speedIncreaseAmount));
  }
  return top;
}

void BuildShopScreen(UiBuilder& ui, const SceneContext& ctx, Canvas& canvas, CarShop& shop, const Garage& garage) {
  GameManger& gm = ctx.gm;
  World& world = ctx.world;
  CarShop* s = &shop;

  GameObject* panel = &ui.AddEmpty(&canvas, "ShopPanel")->gameObject();
  panel->SetActive(false);
  panel->AddComponent<BoardAside>();
  shop.shopPanel = panel;
  shop.garadge = garage.root;

  // Top bar: back, title, balance.
  Image* top = ui.AddImage(panel, "TopBar", UiRect::TopBand(170), nullptr, kPanelSolid);
  Bind(Btn(ui, top, "BackButton", UiRect::At(anchor::Left, {24, 0}, {210, 140}), "BACK", kPrimaryButton), s,
       [s] { s->GarageController(false); });
  Label(ui, top, "Title", UiRect::At(anchor::Center, {0, 0}, {500, 120}), "GARAGE", {font::kHeadline, kButton});
  Image* coins = ui.AddImage(top, "Coins", UiRect::At(anchor::Right, {-30, 0}, {300, 100}),
                             Sprite::FromShape("coin_pill", SpriteShape::RoundedRectangle, Vector2(300, 100), 0.5f), kPanel);
  Image* coinIcon = ui.AddImage(coins, "Icon", UiRect::At(anchor::Left, {10, 0}, {76, 76}),
                                scene_assets::Picture("coin", SpriteShape::Circle), kWhite);
  coinIcon->raycastTarget = false;
  coinIcon->preserveAspect = true;
  if (CoinSystem* c = Find<CoinSystem>(world))
    c->coinText.emplace_back(Label(ui, coins, "Amount", UiRect::Fill(90, 0, 10, 0), "0", {font::kEmphasis}));

  // Everything below the turntable's window is solid, so nothing of the home screen shows through.
  ui.AddImage(panel, "Backdrop", UiRect::BottomBand(1140), nullptr, kPanelSolid);
  // Below the turntable: speed, upgrade and the price of a locked vehicle.
  Image* info = ui.AddImage(panel, "Info", UiRect::At(anchor::Bottom, {0, 900}, {1040, 230}), nullptr, kPanel);
  shop.carSpeedDisplayText = Label(ui, info, "Speed", UiRect::At(anchor::TopLeft, {30, -20}, {560, 70}), "Speed: 0kmh",
                                   {font::kBody, kWhite, TextAnchor::MiddleLeft});
  Image* barBack = ui.AddImage(info, "SpeedBar", UiRect::At(anchor::TopLeft, {30, -110}, {580, 44}), nullptr, kNight);
  Image* barFill = ui.AddFillBar(barBack, "Fill", UiRect::Fill(4, 4, 4, 4), kButton);
  auto* bar = info->gameObject().AddComponent<SpeedBar>();
  bar->fill = barFill;
  bar->topSpeed = TopSpeed(gm);
  Image* priceCoin = ui.AddImage(info, "PriceCoin", UiRect::At(anchor::BottomLeft, {30, 16}, {56, 56}),
                                 scene_assets::Picture("coin", SpriteShape::Circle));
  priceCoin->raycastTarget = false;
  shop.vehicleCostIcon = Hidden(&priceCoin->gameObject());
  shop.vehicleCostDispaly = Label(ui, info, "Price", UiRect::At(anchor::BottomLeft, {96, 14}, {494, 60}), "",
                                  {font::kControl, kButton, TextAnchor::MiddleLeft});
  Button* upgrade = Btn(ui, info, "UpgradeButton", UiRect::At(anchor::Right, {-30, 0}, {360, 170}), "",
                        ButtonStyle{kDeepBlue, {font::kCaption, kBlack}});
  Label(ui, upgrade, "Caption", UiRect::TopBand(80, 10), "UPGRADE", {font::kControl});
  Image* costCoin = ui.AddImage(upgrade, "Coin", UiRect::At(anchor::BottomLeft, {40, 16}, {60, 60}),
                                scene_assets::Picture("coin", SpriteShape::Circle));
  costCoin->raycastTarget = false;
  shop.vehicleUpgradeCost =
      Label(ui, upgrade, "Cost", UiRect::At(anchor::BottomLeft, {110, 12}, {200, 70}), "0", {font::kBody, kButton});
  shop.vehicleUpgradeButton = Hidden(&upgrade->gameObject());
  auto* slot = info->gameObject().AddComponent<UpgradeSlot>();
  slot->upgrade = &upgrade->gameObject();

  // The action row: drive an owned vehicle, or buy (coins or an ad) a locked one.
  UiRect action = UiRect::At(anchor::Bottom, {0, 730}, {620, 150});
  shop.driveButton =
      Hidden(&Btn(ui, panel, "DriveButton", action, "DRIVE", Sized(Filled(kPrimaryButton, kGreen), font::kSubtitle))
                  ->gameObject());
  shop.globalBuyButton =
      Hidden(&Btn(ui, panel, "BuyButton", action, "BUY", Sized(kPrimaryButton, font::kSubtitle))->gameObject());
  Button* adBuy =
      Btn(ui, panel, "RewardAdBuyButton", action, "WATCH AD", Sized(Filled(kPrimaryButton, kBlue), font::kSubtitle));
  AddAdBadge(ui, *adBuy);
  shop.rewardAdBuyButton = Hidden(&adBuy->gameObject());
  slot->buyControls = {shop.globalBuyButton, shop.rewardAdBuyButton};
  Image* hand = ui.AddImage(panel, "DriveHand", UiRect::At(anchor::Bottom, {220, 640}, {140, 140}),
                            scene_assets::Picture("hand", SpriteShape::Circle));
  hand->raycastTarget = false;
  shop.driveCarHandNav = Hidden(&hand->gameObject());

  // Tabs and the vehicle buttons.
  Image* lower = ui.AddImage(panel, "Vehicles", UiRect::BottomBand(700), nullptr, kPanelSolid);
  const char* tabNames[] = {"SCOOTERS", "CARS", "TRUCKS"};
  Handle<GameObject>* containers[] = {&shop.buyBikeButtonContainer, &shop.buyCarButtonContainer,
                                      &shop.buyTruckButtonContainer};
  // Drawn once per process, as every scene load shows the same tabs.
  static const SpritePtr normal = TabSprite("shop_tab", false), highlighted = TabSprite("shop_tab_on", true);
  for (int i = 0; i < 3; ++i) {
    Button* tab =
        Btn(ui, lower, std::string("Tab") + tabNames[i],
            UiRect::At(anchor::TopLeft, {30 + float(i) * 345, -20}, {330, 140}), tabNames[i], kPrimaryButton, normal);
    GameObject* page = &ui.AddEmpty(lower, std::string("Page") + tabNames[i], UiRect::Fill(30, 20, 30, 180))->gameObject();
    GameObject* grid = &ui.AddEmpty(page, "Grid", UiRect::Fill())->gameObject();
    grid->AddComponent<ButtonGrid>();
    *containers[i] = grid;
    shop.buttonPanelPairs.push_back(ButtonPanelPair{tab, normal, highlighted, page});
  }
  shop.buyButtonTemplate = ButtonTemplate();

  // The shop's short message.
  Image* objective = ui.AddImage(panel, "ShopMessage", UiRect::At(anchor::Top, {0, -200}, {800, 110}), nullptr, kPanel);
  shop.shopObjDisplay = Label(ui, objective, "Text", UiRect::Fill(), "", {font::kBody});
  shop.shopObjective = Hidden(&objective->gameObject());

  Text* title = Label(ui, panel, "VehicleName", UiRect::At(anchor::Top, {0, -190}, {900, 80}), "", {font::kEmphasis});
  Image* healthBack = ui.AddImage(panel, "VehicleHealthBack", UiRect::At(anchor::Top, {0, -262}, {620, 64}), nullptr, kPanelSolid);
  healthBack->raycastTarget = false;
  shop.healthDisplay = Label(ui, healthBack, "VehicleHealth", UiRect::Fill(), "", {font::kCaption});
  auto* names = panel->AddComponent<VehicleTitle>();
  names->label = title;
  if (GameObject* smoke = shop.needMaintenanceParticles) {
    smoke->transform().SetParent(garage.models->parent(), false);
    smoke->transform().localPosition = Vector3(0, 1.5f, 0);
  }
  // One display model per catalogue vehicle on the turntable. Their descriptors stay switched off:
  // only the driven model may take over the player's brake lights.
  for (size_t i = 0; i < gm.vehicleModels.size(); ++i) {
    GameObject* model = world.Instantiate(gm.vehicleModels[i].vehicle, garage.models, false);
    names->models.emplace_back(model);
    names->names.push_back(i < ctx.content.vehicles.cars.size() ? VehicleTitle::Title(ctx.content.vehicles.cars[i].vehicle) : "");
    if (!model) {
      shop.displayModels.emplace_back();
      continue;
    }
    if (auto* look = model->GetComponent<BreakLight>()) look->SetEnabled(false);
    model->transform().localPosition = Vector3(0);
    model->transform().localRotation = math::Identity();
    if (gm.vehicleModels[i].VehicleType == VehicleTypes::TRUCK) model->transform().localScale = Vector3(0.8f);
    if (gm.vehicleModels[i].VehicleType == VehicleTypes::SCOOTER) model->transform().localScale = Vector3(1.5f);
    model->SetActive(false);
    shop.displayModels.emplace_back(model);
  }

  // The home screen's garage button opens the garage on the driven vehicle.
  if (GameObject* shopButton = gm.carShopButton)
    Bind(shopButton->GetComponent<Button>(), s, [s] {
      s->GarageController(true);
      s->ShopEnter();
    });
}

// The gift bar on the win screen.
void BuildGiftBar(UiBuilder& ui, GameManger& gm, CarShop& shop) {
  GameObject* win = gm.levelWinPanel;
  if (!win) return;
  static const SpritePtr outlineSprite = GiftSprite("gift_outline", true), fillSprite = GiftSprite("gift_fill", false);
  gm.giftOutlineSprite = outlineSprite;
  gm.giftFillSprite = fillSprite;
  Image* back = ui.AddImage(win, "GiftBar", UiRect::At(anchor::Bottom, {0, 470}, {800, 240}), nullptr, kPanel);
  Label(ui, back, "Caption", UiRect::TopBand(60, 10), "MYSTERY VEHICLE", {font::kCaption, kButton});
  Image* outline =
      ui.AddImage(back, "Outline", UiRect::At(anchor::Left, {30, -20}, {160, 160}), gm.giftOutlineSprite, kGhost);
  Image* fill = ui.AddImage(outline, "Fill", UiRect::Fill(), gm.giftFillSprite);
  fill->type = ImageType::Filled;
  fill->fillMethod = FillMethod::Vertical;
  fill->fillOrigin = Image::kOriginBottom;
  fill->fillAmount = 0;
  shop.carOutline = outline;
  outline->gameObject().SetActive(false);  // the gift routine shows the bar
  shop.carLevelWin = fill;
  Image* barBack = ui.AddImage(back, "Bar", UiRect::At(anchor::Left, {220, -20}, {420, 50}), nullptr, kNight);
  Image* barFill = ui.AddFillBar(barBack, "Fill", UiRect::Fill(4, 4, 4, 4), kButton);
  auto* follow = barBack->gameObject().AddComponent<FillFollower>();
  follow->from = fill;
  follow->to = barFill;
  shop.mysteryCarProgress =
      Label(ui, back, "Percent", UiRect::At(anchor::Right, {-10, -20}, {170, 60}), "0.0%", {font::kCaption});
}

// The tap-to-open gift and the claim panel under one holder, the shop's claim panel.
void BuildClaimPanels(UiBuilder& ui, const SceneContext& ctx, Canvas& canvas, CarShop& shop) {
  GameManger& gm = ctx.gm;
  CarShop* s = &shop;
  GameObject* holder = &ui.AddEmpty(&canvas, "CarClaimPanel")->gameObject();
  holder->SetActive(false);
  shop.carClaimPanel = holder;
  auto* gift = holder->AddComponent<Gift_Panel>();
  holder->AddComponent<MainCanvasAside>()->canvas = &ctx.canvas;

  // Tap to open: the whole panel is the tap control.
  Image* tapBackground = ui.AddPanel(holder, "TapToOpenRewardPanel", WithAlpha(kNight, 0xF2));
  GameObject* tapPanel = Hidden(&tapBackground->gameObject());
  gm.tapToOpenRewardPanel = tapPanel;
  auto* tap = tapPanel->AddComponent<Button>();
  tap->targetGraphic = tapBackground;
  Bind(tap, gift, [gift] { gift->OnTapScreen(); });
  Text* title = Label(ui, tapPanel, "Title", UiRect::TopBand(160, 260), "A GIFT FOR YOU!", {font::kTitle, kButton});
  (void)title;
  Image* giftPicture = ui.AddImage(tapPanel, "Gift", UiRect::At(anchor::Center, {0, 150}, {520, 520}), gm.giftFillSprite);
  giftPicture->raycastTarget = false;
  gift->rectTransform = giftPicture->GetComponent<RectTransform>();
  gift->giftDisplayRawImage = &giftPicture->gameObject();
  auto* wobble = giftPicture->gameObject().AddComponent<Animator>();
  wobble->updateMode = Animator::UpdateMode::UnscaledTime;
  wobble->AddState("Idle", 1, true, [](GameObject& go, float) { go.transform().localRotation = math::Identity(); });
  wobble->AddState("Rotate", 0.5f, true, [](GameObject& go, float t) {
    go.transform().localRotation = math::Euler(Vector3(0, 0, 10 * std::sin(t * (2 * math::kPi))));
  });
  wobble->AddTransition("", "Rotate", "Rotate", true);
  wobble->AddTransition("Rotate", "Idle", "Rotate", false);
  gift->rotateAnim = wobble;

  Image* burst = ui.AddImage(tapPanel, "OpenBurst", UiRect::At(anchor::Center, {0, 150}, {700, 700}),
                             Sprite::FromShape("gift_burst", SpriteShape::Star, {700, 700}), kStarlight);
  burst->raycastTarget = false;
  auto* grow = burst->gameObject().AddComponent<Animator>();
  grow->updateMode = Animator::UpdateMode::UnscaledTime;
  grow->AddState("Open", 0.3f, false, [](GameObject& go, float t) { go.transform().localScale = Vector3(0.3f + 0.9f * t); });
  gift->openGiftAnim = Hidden(&burst->gameObject());
  Image* sparkle = ui.AddImage(tapPanel, "OpenSparkle", UiRect::At(anchor::Center, {0, 150}, {900, 900}),
                               Sprite::FromShape("gift_ring", SpriteShape::Ring, {900, 900}, 0.05f), kButton);
  sparkle->raycastTarget = false;
  gift->giftOpenParticle = Hidden(&sparkle->gameObject());

  GameObject* stars = &ui.AddEmpty(tapPanel, "Stars", UiRect::At(anchor::Center, {0, -250}, {700, 120}))->gameObject();
  gift->fillStarParent = stars;
  SpritePtr starShape = Sprite::FromShape("gift_star", SpriteShape::Star, {110, 110});
  for (int i = 0; i < 5; ++i) {
    GameObject* slot = &ui.AddEmpty(stars, "Star" + std::to_string(i), UiRect::At(anchor::Left, {float(i) * 140 + 15, 0}, {110, 110}))
                            ->gameObject();
    auto* pulse = slot->AddComponent<Animator>();
    pulse->updateMode = Animator::UpdateMode::UnscaledTime;
    pulse->AddState("Pulse", 0.6f, true, [](GameObject& go, float t) {
      go.transform().localScale = Vector3(1 + 0.15f * std::sin(t * (2 * math::kPi)));
    });
    pulse->SetEnabled(i == 0);
    Image* mark = ui.AddImage(slot, "Empty", UiRect::Fill(), starShape, kEmptyStar);
    mark->raycastTarget = false;
    Image* full = ui.AddImage(slot, "Full", UiRect::Fill(), starShape, kButton);
    full->raycastTarget = false;
    gift->questionMarkImage.emplace_back(&mark->gameObject());
    gift->fillImage.emplace_back(Hidden(&full->gameObject()));
  }
  SpritePtr spin = Sprite::FromShape("tap_to_spin", SpriteShape::RoundedRectangle, {600, 120}, 0.5f);
  SpritePtr open = Sprite::FromShape("tap_to_open", SpriteShape::RoundedRectangle, {600, 120}, 0.5f);
  Image* prompt = ui.AddImage(tapPanel, "Prompt", UiRect::At(anchor::Center, {0, -450}, {600, 120}), spin, kButton);
  prompt->raycastTarget = false;
  Text* promptText = Label(ui, prompt, "Text", UiRect::Fill(), "TAP TO OPEN!", {font::kBody, kPanelSolid});
  gift->tapImage = prompt;
  gift->tapToSpin = spin;
  gift->tapToOpen = open;
  auto* follow = prompt->gameObject().AddComponent<PromptLabel>();
  follow->gift = gift;
  follow->label = promptText;

  // The claim panel: what the gift holds and its buttons. Its middle lets the 3D gift view through.
  GameObject* claim = Hidden(&ui.AddPanel(holder, "ClaimGiftPanel", kClear)->gameObject());
  gm.claimGiftPanel = claim;
  Image* head = ui.AddImage(claim, "Head", UiRect::TopBand(560), nullptr, kPanelSolid);
  Label(ui, head, "Title", UiRect::At(anchor::Bottom, {0, 160}, {1000, 140}), "YOU GOT A GIFT!",
        {font::kTitle, kButton});
  Image* middle = ui.AddImage(claim, "Backdrop", UiRect::Fill(0, 700, 0, 560), nullptr, kPanelSolid);
  Image* frame = ui.AddImage(claim, "GiftView", UiRect::Fill(40, 720, 40, 580),
                             Sprite::FromShape("gift_frame", SpriteShape::Ring, {1000, 640}, 0.02f), kButton);
  frame->raycastTarget = false;
  gm.carGiftRawImage = frame;
  frame->gameObject().SetActive(false);
  Image* foot = ui.AddImage(claim, "Foot", UiRect::BottomBand(700), nullptr, kPanelSolid);
  Image* picture = ui.AddImage(claim, "GiftImage", UiRect::At(anchor::Center, {0, 200}, {420, 420}));
  picture->preserveAspect = true;
  picture->raycastTarget = false;
  gm.claimGiftImage = picture;
  gm.coinGiftSprite = scene_assets::Picture("coin", SpriteShape::Circle);
  gm.amountDisplay =
      Label(ui, claim, "Amount", UiRect::At(anchor::Center, {0, -60}, {600, 100}), "1000", {font::kHeadline, kButton});

  UiRect primary = UiRect::At(anchor::Bottom, {0, 420}, {620, 160});
  gm.simpleClaimRewardButton =
      Hidden(&Bind(Btn(ui, foot, "SimpleClaimButton", primary, "DRIVE IT!", Filled(kPrimaryButton, kGreen)), s, [s] {
                s->SelectFirstTime();
                s->NoThanksController();
              })->gameObject());
  gm.claimRewardButton =
      Hidden(&Bind(Btn(ui, foot, "ClaimButton", primary, "CLAIM", Filled(kPrimaryButton, kGreen)), s, [s] {
                s->CarClaimReward();
              })->gameObject());
  gm.coinClaimRewardButton = Hidden(&Bind(Btn(ui, foot, "CoinClaimButton", primary, "CLAIM", kPrimaryButton), s, [s] {
                                       s->CoinClaimReward();
                                     })->gameObject());
  gm.skipRewardButton = Hidden(&Bind(Btn(ui, foot, "SkipButton", UiRect::At(anchor::Bottom, {0, 220}, {420, 120}),
                                         "NO THANKS", Reachable(Sized(Filled(kPrimaryButton, kGray), font::kCaption))),
                                     s, [s] { s->NoThanksController(); })
                                    ->gameObject());
  Image* confetti = ui.AddImage(head, "Confetti", UiRect::At(anchor::Bottom, {0, 160}, {1000, 300}),
                                Sprite::FromShape("claim_confetti", SpriteShape::Star, {300, 300}), kConfetti);
  confetti->raycastTarget = false;
  confetti->preserveAspect = true;
  gift->claimPanelConfetti = Hidden(&confetti->gameObject());

  GameObject* view = BuildGiftView(ctx.world, gm);
  gm.giftCar3DParent = view;
  auto* backdrop = claim->AddComponent<GiftBackdrop>();
  backdrop->view = view;
  backdrop->backdrop = &middle->gameObject();
}

// The first drive of a new vehicle: a banner and confetti over the home screen.
void BuildCelebration(UiBuilder& ui, const SceneContext& ctx, Canvas& canvas, CarShop& shop) {
  GameManger& gm = ctx.gm;
  Image* banner = ui.AddImage(&canvas, "NewCarDriveNotification", UiRect::At(anchor::Center, {0, 420}, {960, 220}),
                              nullptr, kGo);
  Label(ui, banner, "Title", UiRect::TopBand(110, 10), "NEW VEHICLE!", {font::kHeadline});
  // Large enough to read over the home screen's confetti at a phone's size.
  Label(ui, banner, "Text", UiRect::BottomBand(90, 10), "Take it for its first drive", {font::kEmphasis});
  banner->raycastTarget = false;
  shop.newCarDriveNotification = Hidden(&banner->gameObject());
  GameObject* confetti = ctx.world.CreateGameObject("CelebrationParticles");
  if (gm.playerModel) confetti->transform().SetParent(&gm.playerModel->transform(), false);
  confetti->transform().localPosition = Vector3(0, 5, 0);
  auto* fx = confetti->AddComponent<ParticleSystem>();
  fx->useUnscaledTime = true;
  fx->color = kGreen;
  fx->burstCount = 40;
  fx->startSpeed = 6;
  fx->gravity = 6;
  shop.celebrationParticles = Hidden(confetti);
  if (gm.carShopButton) shop.hideObject.emplace_back(gm.carShopButton);
}

}  // namespace

void BuildShop(const SceneContext& ctx) {
  // The controllers publish themselves when the scene starts, after this build.
  CarShop* shop = Find<CarShop>(ctx.world);
  if (!shop) {
    Debug::LogError("The garage is not built: the scene has no CarShop");
    return;
  }
  shop->progressFactor = ctx.content.settings.shop.progressFactor;
  UiBuilder ui(ctx.world);
  // The garage and the gift screens cover every other screen of the game while they are open.
  Canvas* canvas = ui.AddCanvas("ShopCanvas", 5);
  Garage garage = BuildGarage(ctx.world);
  BuildShopScreen(ui, ctx, *canvas, *shop, garage);
  BuildGiftBar(ui, ctx.gm, *shop);
  BuildClaimPanels(ui, ctx, *canvas, *shop);
  BuildCelebration(ui, ctx, *canvas, *shop);
}

}  // namespace shop_scene
