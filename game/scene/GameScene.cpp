#include "game/scene/GameScene.h"

#include <memory>
#include <optional>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/fx/Animator.h"
#include "engine/fx/BlurEffect.h"
#include "engine/fx/Camera.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/World.h"
#include "engine/spline/SplineAnimate.h"
#include "engine/spline/SplineContainer.h"
#include "engine/ui/Ui.h"
#include "game/ads/AdsHandler.h"
#include "game/content/ContentLoader.h"
#include "game/driving/Car_Random.h"
#include "game/driving/MovementContoller.h"
#include "game/driving/PlayerController.h"
#include "game/economy/CarShop.h"
#include "game/economy/CoinSystem.h"
#include "game/flow/GameManger.h"
#include "game/flow/ResumedOrder.h"
#include "game/flow/SavedStateCheck.h"
#include "game/flow/SoundManager.h"
#include "game/orders/OrderMassageHandler.h"
#include "game/progression/DayBar.h"
#include "game/progression/LevelProgress.h"
#include "game/progression/TutorialController.h"
#include "game/progression/WelcomeScreenHandler.h"
#include "game/scene/DrivingScene.h"
#include "game/scene/FeatureScenes.h"
#include "game/scene/OrderScene.h"
#include "game/scene/PassengerScene.h"
#include "game/scene/SceneAssets.h"
#include "game/scene/SceneStyle.h"
#include "game/world/CameraFollower.h"
#include "game/world/TownBuilder.h"

using namespace dt;
using namespace scene_style;
namespace assets = scene_assets;

namespace {

// The content is read once per content folder and kept: it is data of the scene, not game state,
// and the scene is rebuilt after every level. A level file is read only when its level is first
// needed (built or prepared): start-up reads one of them, not all.
struct SceneContent {
  std::string dir;
  content::GameContent content;
  // Per list (normal, fuel): the level once read; a file that was rejected stays null and is not
  // read again (its message is in the log once).
  std::vector<std::unique_ptr<content::LevelData>> levels[2];
  std::vector<bool> tried[2];
};

SceneContent& SceneData() {
  static std::optional<SceneContent> cached;
  std::string dir = content::ContentDir().string();
  if (!cached || dir != cached->dir) {
    cached.emplace();
    cached->dir = dir;
    auto loaded = content::LoadStartContent(content::ContentDir());
    if (loaded) {
      cached->content = std::move(*loaded);
    } else {
      Debug::LogError("The scene \"Game\" is built without levels or vehicles: the content did not load (" +
                      loaded.error + ")");
    }
    const auto& files = cached->content.levelFiles;
    for (int fuel = 0; fuel < 2; ++fuel) {
      const size_t n = (fuel ? files.fuelLevels : files.levels).size();
      cached->levels[fuel].resize(n);
      cached->tried[fuel].assign(n, false);
    }
  }
  return *cached;
}

const content::GameContent& Content() { return SceneData().content; }

// Level i of a list, read on first use; null when its file was rejected or i is outside the list.
const content::LevelData* LevelOf(bool fuel, size_t i) {
  SceneContent& c = SceneData();
  auto& list = c.levels[fuel];
  if (i >= list.size()) return nullptr;
  if (!c.tried[fuel][i]) {
    c.tried[fuel][i] = true;
    const auto& files = fuel ? c.content.levelFiles.fuelLevels : c.content.levelFiles.levels;
    auto level = content::LoadListedLevel(content::ContentDir(), files[i],
                                          fuel ? content::LevelKind::Fuel : content::LevelKind::Normal);
    if (level) list[i] = std::make_unique<content::LevelData>(std::move(*level));
  }
  return list[i].get();
}

template <class To, class From>
To As(From v) {
  return static_cast<To>(static_cast<int>(v));
}

// ---- world objects

std::vector<Handle<GameObject>> BuildCameras(World& world, GameManger& gm) {
  struct View {
    const char* name;
    Vector3 position;
    Vector3 euler;
  } views[] = {{"Main Camera", {0, 18, -16}, {45, 0, 0}},
               {"Top Camera", {0, 40, -4}, {80, 0, 0}},
               {"Low Camera", {0, 6, -12}, {18, 0, 0}}};
  std::vector<Handle<GameObject>> cameras;
  for (auto& v : views) {
    GameObject* go = world.CreateGameObject(v.name);
    go->transform().localPosition = v.position;
    go->transform().SetLocalEulerAngles(v.euler);
    go->AddComponent<Camera>();
    cameras.emplace_back(go);
  }
  gm.uiBlur = cameras[0]->AddComponent<BlurEffect>();
  for (size_t i = 1; i < cameras.size(); ++i) cameras[i]->SetActive(false);
  return cameras;
}

GameObject* BuildLevel(World& world, Transform* parent, const content::LevelData& data, GameManger& gm) {
  GameObject* level = world.CreateGameObject(data.name, parent);
  GameObject* route = world.CreateGameObject("Route", &level->transform());
  route->AddComponent<SplineContainer>()->SetKnots(data.route.knots, data.route.closed);

  driving_scene::BuildRoute(world, *level, data, gm);
  // Passengers in content order: the tag search returns them in creation order, the serving order.
  for (const auto& p : data.passengers) {
    GameObject* passenger = world.CreateGameObject(p.name, &level->transform());
    passenger->tag = "Passenger";
    passenger->transform().SetPosition(p.pickStop);
  }
  if (data.fuelStation) {
    GameObject* station = world.CreateGameObject("FuelStation", &level->transform());
    station->transform().SetPosition(data.fuelStation->position);
    station->transform().SetLocalEulerAngles(Vector3(0, data.fuelStation->rotationY, 0));
  }
  town::BuildTown(world, level->transform(), data);
  const LevelContext levelCtx{world, gm, data, *level};
  hazard_scene::BuildLevelHazards(levelCtx);
  day_scene::BuildLevelFuel(levelCtx);
  feel_scene::BuildLevelFeel(levelCtx);
  if (data.kind == content::LevelKind::Normal) {
    passenger_scene::BuildLevelPassengers(world, *level, data.passengers, Content().settings);
    onboarding_scene::BuildLevelWinEffect(levelCtx);
  }
  // Exactly one level is shown at a time, and only by the level loading.
  level->SetActive(false);
  return level;
}

void FillCatalogue(GameManger& gm, const content::GameContent& c) {
  for (const auto& v : c.vehicles.vehicleData) {
    GameManger::VehicleData d;
    d.vehicleType = As<VehicleTypes>(v.vehicleType);
    for (auto p : v.pickUp) d.pickUp.push_back(As<PickUpTypes>(p));
    d.movementSpeed = v.movementSpeed;
    d.fuelingCost = v.fuelingCost;
    d.carEngineSound = assets::Clip(v.carEngineSound);
    d.vehicleStartEngineSound = assets::Clip(v.vehicleStartEngineSound);
    gm.vehicleData.push_back(std::move(d));
  }
  for (size_t i = 0; i < c.vehicles.cars.size(); ++i) {
    const auto& car = c.vehicles.cars[i];
    GameManger::Cars entry;
    entry.vehicle = assets::VehiclePrefab(car, int(i), c.settings.wheels.speed);
    entry.isOnGift = car.isOnGift;
    entry.VehicleType = As<VehicleTypes>(car.VehicleType);
    entry.health = car.health;
    entry.repairCost = car.repairCost;
    entry.totalUgrade = car.totalUgrade;
    entry.upgradingCost = car.upgradingCost;
    entry.speedIncreaseAmount = car.speedIncreaseAmount;
    entry.vehicleCost = car.vehicleCost;
    entry.onWatchAD = car.onWatchAD;
    gm.vehicleModels.push_back(std::move(entry));
  }
  for (const auto& ch : c.characters)
    gm.passengersCharacters.push_back({assets::CharacterPrefab(ch), assets::Picture(ch.profilePic, SpriteShape::Circle),
                                       ch.name});
  gm.totalLvlIndicatorCanbeDisplayed = c.days.totalLvlIndicatorCanbeDisplayed;
  for (const auto& d : c.days.dayData) gm.dayData.push_back({As<Day>(d.day), d.totallvl});
}

void BuildSound(World& world, const content::Settings& settings) {
  GameObject* go = world.CreateGameObject("SoundManager");
  auto* sm = go->AddComponent<SoundManager>();
  GameObject* general = world.CreateGameObject("General", &go->transform());
  auto* generalSource = general->AddComponent<AudioSource>();
  generalSource->playOnAwake = false;
  generalSource->volume = settings.sound.volume;
  GameObject* music = world.CreateGameObject("Music", &go->transform());
  auto* musicSource = music->AddComponent<AudioSource>();
  musicSource->clip = assets::Clip("music_theme");
  musicSource->loop = true;
  musicSource->volume = 0.5f;
  sm->generealAudioSource = generalSource;
  sm->bgmAudioSource = musicSource;
  sm->vibrateState = As<SoundState>(settings.sound.vibrateState);
  sm->cashAudioClip = assets::Clip("cash");
  sm->buttonClip = assets::Clip("button");
  sm->carSkid = assets::Clip("skid_hit");
  sm->carCrash = assets::Clip("car_crash");
  sm->collect = assets::Clip("collect");
  sm->carBrake = assets::Clip("brake");
  sm->startEngineSound = assets::Clip("engine_scooter_start");
  sm->propHitSound = {assets::Clip("prop_hit_1"), assets::Clip("prop_hit_2")};
  sm->repairDone = assets::Clip("repair_done");
}

// ---- UI

// The home screen's buttons slide away when a level starts ("Reverse") and back at home.
Animator* MenuButtonAnimator(GameObject& button) {
  auto* anim = button.AddComponent<Animator>();
  anim->updateMode = Animator::UpdateMode::UnscaledTime;
  anim->AddState("Idle", 0.5f, true);
  anim->AddState("Reverse", 0.5f, false);
  anim->AddTransition("", "Reverse", "Reverse", true);
  anim->AddTransition("Reverse", "Idle", "Reverse", false);
  return anim;
}

// The pad's own feedback: it brightens under a holding finger, as the vehicle starts to move.
class PadLook : public Component {
 public:
  static inline const Color kIdle = WithAlpha(kInk, 0x40);
  static inline const Color kHeld = WithAlpha(kButton, 0x59);
  void Update() override {
    auto* image = GetComponent<Image>();
    auto* events = EventSystem::Current();
    if (!image || !events) return;
    bool held = false;
    Input::Pointer p = Input::PrimaryPointer();
    // As the driving reads it: the pad under the finger, with no button above it (pictures over the
    // pad, such as the pointing hand, do not count).
    if (p.held)
      for (const RaycastResult& hit : events->RaycastAll(p.position)) {
        if (hit.gameObject == &gameObject()) held = true;
        if (held || (hit.gameObject && hit.gameObject->GetComponent<Button>())) break;
      }
    image->color = held ? kHeld : kIdle;
  }
};

// Three times nothing is nothing: the bonus offer shows only on a level that earned coins.
class EarningsBonus : public Component {
 public:
  Handle<GameObject> button;
  Handle<CoinSystem> coins;
  void LateUpdate() override {
    if (button && coins) button->SetActive(coins->totalEarningLevel > 0);
  }
};

// A switch's label follows the setting, whichever control changed it.
class SwitchLabel : public Component {
 public:
  Handle<Text> label;
  bool vibration = false;
  std::string name;
  void LateUpdate() override {
    if (!label) return;
    bool on = vibration ? SoundManager::instance && SoundManager::instance->vibrateState != SoundState::VibrateOff
                        : AudioListener::volume() > 0;
    label->text = name + (on ? ": ON" : ": OFF");
  }
};

// The sound and vibration switches, one above the other, centred at y.
void SoundSwitches(UiBuilder& ui, GameObject* parent, float y) {
  struct Row {
    const char* object;
    const char* name;
    bool vibration;
  } rows[] = {{"SoundSwitch", "SOUND", false}, {"VibrationSwitch", "VIBRATION", true}};
  for (int i = 0; i < 2; ++i) {
    Button* b = Btn(ui, parent, rows[i].object, UiRect::At(anchor::Center, {0, y - float(i) * 190}, {620, 160}), "",
                    ButtonStyle{kSwitch, {font::kBody}});
    auto* look = b->gameObject().AddComponent<SwitchLabel>();
    look->label = UiBuilder::LabelOf(*b);
    look->vibration = rows[i].vibration;
    look->name = rows[i].name;
    look->LateUpdate();
    Bind(b, b, [vibration = rows[i].vibration] {
      if (!SoundManager::instance) return;
      if (vibration) SoundManager::instance->VibrateController(0);
      else SoundManager::instance->MuteGame();
    });
  }
}

// The revive offer inside the fail panel, before the plain fail screen: a countdown ring around the
// seconds left on a dark disc, the ad-paid revive and the decline.
void BuildReviveOffer(UiBuilder& ui, GameManger& gm, GameObject* fail) {
  GameObject* offer = &ui.AddEmpty(fail, "RivivePanel")->gameObject();
  gm.rivivePanel = Hidden(offer);
  const UiRect ring = UiRect::At(anchor::Center, {0, 40}, {320, 320});
  Image* disc = ui.AddImage(offer, "Disc", UiRect::At(anchor::Center, {0, 40}, {340, 340}),
                            Sprite::FromShape("revive_disc", SpriteShape::Circle, {128, 128}), kInk);
  disc->raycastTarget = false;
  Label(ui, offer, "Title", UiRect::TopBand(160, 300), "REVIVE?", kTitleText);
  Image* fill = ui.AddImage(offer, "TimerFill", ring, Sprite::FromShape("revive_ring", SpriteShape::Ring, {128, 128}, 0.14f),
                            kButton);
  fill->type = ImageType::Filled;
  fill->fillMethod = FillMethod::Radial360;
  fill->fillOrigin = Image::kOriginTop;
  fill->fillClockwise = false;
  fill->raycastTarget = false;
  gm.riviveTimerFill = fill;
  gm.countdownReviveText =
      Label(ui, offer, "Countdown", UiRect::At(anchor::Center, {0, 40}, {300, 200}), "3", {font::kCountdown});
  Label(ui, offer, "Subtitle", UiRect::TopBand(90, 470), "Watch a short ad to drive on", {font::kControl, kPale});

  GameManger* g = &gm;
  Button* revive = Btn(ui, offer, "ReviveButton", UiRect::At(anchor::Bottom, {0, 430}, {560, 170}), "REVIVE",
                       Sized(kPrimaryButton, font::kStrong));
  Image* adTag = ui.AddImage(revive, "AdTag", UiRect::At(anchor::TopRight, {14, 14}, {96, 56}), nullptr, kInk);
  adTag->raycastTarget = false;
  Label(ui, adTag, "Text", UiRect::Fill(), "AD", {font::kMicro, kButton});
  Bind(revive, g, [g] { g->ReviveByRewardAD(); });
  Bind(Btn(ui, offer, "NoThanksButton", UiRect::At(anchor::Bottom, {0, 240}, {460, 140}), "NO, THANKS",
           ButtonStyle{kVeil, {font::kCaption}}),
       g, [g] { g->ShutDownRivive(); });
}

struct Controllers {
  OrderMassageHandler* orders;
  CarShop* shop;
  TutorialController* tutorial;
  CoinSystem* coins;
};

// The driving HUD: the touch pad, pause, the counters and the level's messages (drawn below the menus).
GameObject* BuildHud(UiBuilder& ui, GameManger& gm, Canvas* canvas, const content::Settings& settings) {
  GameManger* g = &gm;
  GameObject* gameplay = &ui.AddEmpty(canvas, "GameplayPanel")->gameObject();
  gm.gameplayPanel = Hidden(gameplay);
  // The touch pad: a band the player can see, brighter while a finger holds it.
  Image* pad = ui.AddImage(gameplay, "Touchpad", UiRect::BottomBand(700), nullptr, PadLook::kIdle);
  pad->gameObject().AddComponent<PadLook>();
  Image* padHint = ui.AddImage(pad, "Hint", UiRect::At(anchor::Center, {0, 40}, {520, 100}),
                               Sprite::FromShape("pad_hint", SpriteShape::RoundedRectangle, Vector2(520, 100), 0.5f), kChip);
  padHint->raycastTarget = false;
  Label(ui, padHint, "Text", UiRect::Fill(), "HOLD TO DRIVE", {font::kControl});
  gm.touchpad = pad;
  gm.gameplayHandPoint = Hidden(&ui.AddImage(gameplay, "HandPoint", UiRect::At(anchor::Bottom, {0, 300}, {160, 160}),
                                             assets::Picture("hand", SpriteShape::Circle))->gameObject());
  Bind(Btn(ui, gameplay, "PauseButton", UiRect::At(anchor::TopRight, {-30, -30}, {140, 140}), "II"), g,
       [g] { g->PausePanelController(true); });
  // The HUD's numbers sit on dark chips with what they count: customers left, and the speed.
  Image* left = ui.AddImage(gameplay, "Customers", UiRect::At(anchor::TopLeft, {30, -30}, {230, 110}),
                            Sprite::FromShape("hud_chip", SpriteShape::RoundedRectangle, Vector2(230, 110), 0.3f), kChip);
  left->raycastTarget = false;
  Image* person = ui.AddImage(left, "Icon", UiRect::At(anchor::Left, {12, 0}, {86, 86}), assets::Picture("icon_ride"));
  person->raycastTarget = false;
  person->preserveAspect = true;
  gm.remainingPassengerText.emplace_back(
      Label(ui, left, "RemainingPassengers", UiRect::Fill(100, 0, 10, 0), "0", {font::kNumber}));
  Image* speed = ui.AddImage(gameplay, "SpeedChip", UiRect::At(anchor::BottomRight, {-30, 720}, {200, 130}),
                             Sprite::FromShape("hud_chip", SpriteShape::RoundedRectangle, Vector2(230, 110), 0.3f), kChip);
  speed->raycastTarget = false;
  Label(ui, speed, "Caption", UiRect::TopBand(44, 6), "SPEED", {font::kMicro, kSoft});
  gm.carSpeedDisplay = Label(ui, speed, "Speed", UiRect::Fill(0, 6, 0, 44), "0", {font::kStrong});
  // Below the hearts (which start 160 units down), so the trip bar never covers them.
  GameObject* distance = &ui.AddEmpty(gameplay, "DropDistance", UiRect::TopBand(40, 350))->gameObject();
  gm.dropDistanceUIParent = Hidden(distance);
  gm.dropDistanceFill = ui.AddFillBar(distance, "Fill", UiRect::Fill(100, 0, 100, 0), kGreen);
  GameObject* prompt = &ui.AddImage(gameplay, "Prompt", UiRect::At(anchor::Top, {0, -420}, {900, 120}), nullptr, kPanel)
                            ->gameObject();
  gm.promptParent = Hidden(prompt);
  gm.promptText = Label(ui, prompt, "Text", UiRect::Fill(), "");
  gm.checkPointText = Hidden(&Label(ui, gameplay, "CheckPoint", UiRect::At(anchor::Center, {0, 300}, {800, 120}),
                                    "CHECKPOINT", {font::kHeadline})->gameObject());
  GameObject* health = &ui.AddEmpty(gameplay, "HealthPoints", UiRect::At(anchor::TopLeft, {30, -160}, {400, 70}))
                            ->gameObject();
  gm.healthPointContainer = health;
  GameObject* comment = &ui.AddImage(gameplay, "Comment", UiRect::At(anchor::Top, {0, -560}, {860, 160}), nullptr, kPanel)
                             ->gameObject();
  gm.commentTextParent = Hidden(comment);
  // A customer's remark can be long: it shrinks to fit its box rather than run out of it.
  gm.commentTextDisplay = Label(ui, comment, "Text", UiRect::Fill(30, 0, 30, 0), "", {font::kEmphasis});
  gm.commentTextDisplay->resizeTextForBestFit = true;
  gm.commentTextDisplay->resizeTextMinSize = font::kCaption;
  gm.commentTextDisplay->resizeTextMaxSize = font::kBody;
  for (const auto& e : settings.comments.emoji) gm.emoji.push_back(assets::Picture(e, SpriteShape::Circle));

  return gameplay;
}

GameObject* BuildHome(UiBuilder& ui, GameManger& gm, const Controllers& ctl, Canvas* canvas,
                      const content::Settings& settings) {
  GameManger* g = &gm;
  GameObject* menu = &ui.AddEmpty(canvas, "MenuPanel")->gameObject();
  gm.menuPanel = menu;
  Button* play = Btn(ui, menu, "PlayButton", UiRect::At(anchor::Bottom, {0, 220}, {520, 170}), "PLAY");
  Bind(play, g, [g] { g->Play(); });
  gm.fullPlayButton = &play->gameObject();
  // The garage's way in shows the driven vehicle over its caption.
  Button* shop = Btn(ui, menu, "ShopButton", UiRect::At(anchor::BottomLeft, {40, 220}, {200, 170}), "GARAGE",
                     Sized(kPrimaryButton, font::kNote));
  UiRect::BottomBand(60, 4).ApplyTo(*UiBuilder::LabelOf(*shop)->GetComponent<RectTransform>());
  // Its first child is the warning badge of a broken vehicle.
  GameObject* badge = &ui.AddImage(shop, "Badge", UiRect::At(anchor::TopRight, {10, 10}, {50, 50}),
                                   assets::Picture("badge", SpriteShape::Circle), kRed)
                           ->gameObject();
  badge->transform().SetAsFirstSibling();
  badge->SetActive(false);
  Image* vehicle = ui.AddImage(shop, "Vehicle", UiRect::Fill(10, 60, 10, 10));
  vehicle->preserveAspect = true;
  vehicle->raycastTarget = false;
  ctl.shop->carDisplay = vehicle;
  gm.carShopButton = &shop->gameObject();
  gm.menuButtonsAnimator = {MenuButtonAnimator(play->gameObject()), MenuButtonAnimator(shop->gameObject())};
  Bind(Btn(ui, menu, "CameraButton", UiRect::At(anchor::TopLeft, {40, -40}, {150, 150}), "CAM"), g,
       [g] { g->CameraController(); });
  Bind(Btn(ui, menu, "ExitButton", UiRect::At(anchor::TopRight, {-40, -40}, {150, 150}), "X"), g,
       [g] { g->ExitContoller(GameManger::kExitToggle); });
  // The settings (sound, vibration, the privacy policy) behind the corner button.
  Btn(ui, menu, "PrivacyButton", UiRect::At(anchor::TopRight, {-40, -210}, {150, 150}), "\u2699",
      Sized(kPrimaryButton, font::kHeadline));
  Button* mute = Btn(ui, menu, "MuteButton", UiRect::At(anchor::TopLeft, {40, -210}, {150, 150}), "");
  gm.soundOnSprite = assets::Picture("sound_on", SpriteShape::Circle);
  gm.soundOffSprite = assets::Picture("sound_off", SpriteShape::Ring);
  gm.muteButton = mute->GetComponent<Image>();
  gm.muteButton->sprite = gm.soundOnSprite;
  Bind(mute, g, [] {
    if (SoundManager::instance) SoundManager::instance->MuteGame();
  });
  Button* vibrate = Btn(ui, menu, "VibrateButton", UiRect::At(anchor::TopLeft, {40, -380}, {150, 150}), "");
  gm.vibrateOnSprite = assets::Picture("vibrate_on", SpriteShape::Circle);
  gm.vibrateOffSprite = assets::Picture("vibrate_off", SpriteShape::Ring);
  gm.vibrateButton = vibrate->GetComponent<Image>();
  gm.vibrateButton->sprite =
      settings.sound.vibrateState == content::SoundState::VibrateOff ? gm.vibrateOffSprite : gm.vibrateOnSprite;
  Bind(vibrate, g, [] {
    if (SoundManager::instance) SoundManager::instance->VibrateController(0);
  });
  gm.hideAtTutotial = {&shop->gameObject()};

  return menu;
}

// Loading and exit (the day summary is the day builder's).
void BuildLoadingAndExit(UiBuilder& ui, GameManger& gm, Canvas* canvas) {
  GameManger* g = &gm;
  GameObject* loading = &ui.AddPanel(canvas, "LoadingPanel", kNight)->gameObject();
  gm.loadingPanel = loading;
  Label(ui, loading, "Title", UiRect::At(anchor::Center, {0, 200}, {900, 160}), "DELIVERY TOWN", {font::kCountdown});
  gm.loadingFill = ui.AddFillBar(loading, "Fill", UiRect::At(anchor::Center, {0, -100}, {800, 40}), kButton);

  GameObject* exit = &ui.AddPanel(canvas, "ExitPanel", kPanel)->gameObject();
  gm.exitPanel = Hidden(exit);
  Label(ui, exit, "Question", UiRect::At(anchor::Center, {0, 200}, {900, 160}), "Quit the game?", {font::kSubtitle});
  Bind(Btn(ui, exit, "YesButton", UiRect::At(anchor::Center, {-200, -50}, {300, 150}), "YES"), g,
       [g] { g->ExitContoller(GameManger::kExitQuit); });
  Bind(Btn(ui, exit, "NoButton", UiRect::At(anchor::Center, {200, -50}, {300, 150}), "NO"), g,
       [g] { g->ExitContoller(GameManger::kExitToggle); });
}

// The end of a level (win, crash with the revive offer) and the pause; returns the win panel.
GameObject* BuildLevelPanels(UiBuilder& ui, GameManger& gm, Canvas* canvas) {
  GameManger* g = &gm;
  GameObject* win = &ui.AddPanel(canvas, "LevelWinPanel", kPanel)->gameObject();
  gm.levelWinPanel = Hidden(win);
  Label(ui, win, "Title", UiRect::TopBand(160, 300), "LEVEL COMPLETED", {font::kTitle});
  Button* noThanks = Btn(ui, win, "NoThanksButton", UiRect::At(anchor::Bottom, {0, 260}, {520, 160}), "CONTINUE");
  Bind(noThanks, g, [g] { g->Retry(); });
  gm.noThanksButton = {Hidden(&noThanks->gameObject())};

  GameObject* fail = &ui.AddPanel(canvas, "LevelFailPanel", kPanel)->gameObject();
  gm.levelFailPanel = Hidden(fail);
  BuildReviveOffer(ui, gm, fail);
  GameObject* failScreen = &ui.AddEmpty(fail, "FailScreen")->gameObject();
  gm.failScreen = Hidden(failScreen);
  Label(ui, failScreen, "Title", UiRect::TopBand(160, 300), "CRASHED!", {font::kTitle});
  Bind(Btn(ui, failScreen, "RetryButton", UiRect::At(anchor::Bottom, {0, 260}, {520, 160}), "RETRY"), g,
       [g] { g->Retry(); });

  GameObject* pause = &ui.AddPanel(canvas, "LevelPausePanel", kPanel)->gameObject();
  gm.levelPausePanel = Hidden(pause);
  Label(ui, pause, "Title", UiRect::TopBand(160, 300), "PAUSED", {font::kTitle});
  Bind(Btn(ui, pause, "ResumeButton", UiRect::At(anchor::Center, {0, 100}, {520, 160}), "RESUME"), g,
       [g] { g->PausePanelController(false); });
  Bind(Btn(ui, pause, "RetryButton", UiRect::At(anchor::Center, {0, -90}, {520, 160}), "RETRY"), g,
       [g] { g->Retry(); });
  // Home leaves the level as Retry does (the taken order is dropped), without an interstitial.
  Bind(Btn(ui, pause, "HomeButton", UiRect::At(anchor::Center, {0, -280}, {520, 160}), "HOME"), g, [g] {
    Time::SetTimeScale(1);
    resumed_order::Forget();
    g->All_Panel_Off();
    if (g->loadingPanel) g->loadingPanel->SetActive(true);
    SceneManager::LoadSceneAsync("Game");
  });
  SoundSwitches(ui, pause, -520);
  return win;
}

// Settings, from the home screen, and the rate-us question.
void BuildSettingsAndRateUs(UiBuilder& ui, GameManger& gm, Canvas* canvas) {
  GameManger* g = &gm;
  // Settings: sound, vibration and the privacy policy.
  GameObject* settingsPanel = &ui.AddPanel(canvas, "SettingsPanel", kPanel)->gameObject();
  Hidden(settingsPanel);
  Label(ui, settingsPanel, "Title", UiRect::TopBand(160, 300), "SETTINGS", {font::kTitle});
  SoundSwitches(ui, settingsPanel, 240);
  Bind(Btn(ui, settingsPanel, "PrivacyPolicyButton", UiRect::At(anchor::Center, {0, -170}, {620, 160}), "PRIVACY POLICY"),
       g, [g] { g->PrivacyPolicy(); });
  Handle<GameObject> settingsHandle(settingsPanel);
  Bind(Btn(ui, settingsPanel, "CloseButton", UiRect::At(anchor::Center, {0, -380}, {620, 160}), "CLOSE"), g,
       [settingsHandle] {
         if (settingsHandle) settingsHandle->SetActive(false);
       });

  GameObject* rate = &ui.AddPanel(canvas, "RateUsPanel", kPanel)->gameObject();
  gm.rateUsPanel = Hidden(rate);
  Label(ui, rate, "Question", UiRect::At(anchor::Center, {0, 200}, {900, 160}), "Enjoying Delivery Town?", {font::kNumber});
  Bind(Btn(ui, rate, "RateButton", UiRect::At(anchor::Center, {0, -50}, {520, 160}), "RATE US"), g,
       [g] { g->RateUs(); });
  Handle<GameObject> rateHandle(rate);
  Bind(Btn(ui, rate, "LaterButton", UiRect::At(anchor::Center, {0, -260}, {520, 160}), "LATER"), g, [rateHandle] {
    if (rateHandle) rateHandle->SetActive(false);
  });
}

void BuildCoins(UiBuilder& ui, CoinSystem* coins, Canvas* canvas, GameObject* menu, GameObject* gameplay, GameObject* win) {
  // Coins: the balance on the home screen and in the HUD, the level's earnings on the win screen,
  // the cash flash, and the two rewarded-ad bonuses.
  // The balance: a gold coin and the amount on a dark pill, readable over any street.
  auto counter = [&](GameObject* parent) {
    Image* pill = ui.AddImage(parent, "Coins", UiRect::At(anchor::Top, {0, -40}, {360, 110}),
                              Sprite::FromShape("coin_pill", SpriteShape::RoundedRectangle, Vector2(360, 110), 0.5f), kPanel);
    pill->raycastTarget = false;
    Image* icon = ui.AddImage(pill, "Icon", UiRect::At(anchor::Left, {14, 0}, {84, 84}),
                              assets::Picture("coin", SpriteShape::Circle), kWhite);
    icon->raycastTarget = false;
    icon->preserveAspect = true;
    return Label(ui, pill, "Amount", UiRect::Fill(110, 0, 20, 0), "0", {font::kStrong});
  };
  coins->coinText.emplace_back(counter(menu));
  coins->coinText.emplace_back(counter(gameplay));
  coins->totalEarningText.emplace_back(
      Label(ui, win, "Earnings", UiRect::At(anchor::Center, {0, 200}, {700, 120}), "0", {font::kHeadline}));
  GameObject* cash = &ui.AddImage(canvas, "CashAnimation", UiRect::At(anchor::Top, {0, -170}, {220, 220}),
                                  assets::Picture("cash", SpriteShape::Circle), kGold)
                          ->gameObject();
  coins->cashAnimate = Hidden(cash);
  Button* freeCoins = Btn(ui, menu, "FreeCoinsButton", UiRect::At(anchor::TopRight, {-40, -380}, {150, 150}),
                          "+" + std::to_string(coins->rewardCoinAmount));
  Bind(freeCoins, coins, [coins] { coins->rewardcoin(); });
  AddAdBadge(ui, *freeCoins);
  Button* triple = Btn(ui, win, "TripleEarningsButton", UiRect::At(anchor::Center, {0, 0}, {520, 160}), "x3 COINS");
  Bind(triple, coins, [coins] { coins->DoubleEarningReward(); });
  AddAdBadge(ui, *triple);
  auto* bonus = win->AddComponent<EarningsBonus>();
  bonus->button = &triple->gameObject();
  bonus->coins = coins;
}

void BuildObjectiveBox(UiBuilder& ui, const Controllers& ctl, Canvas* canvas) {
  // The tutorial's objective, just above the touch pad: below the first card at home, over the
  // pad's edge while driving. It sits over the fade and never catches a tap meant for the controls.
  Image* box = ui.AddImage(canvas, "ObjectiveBox", UiRect::At(anchor::Bottom, {0, 760}, {900, 150}), nullptr, kPanel);
  box->raycastTarget = false;
  ctl.tutorial->objectiveText = Label(ui, box, "Text", UiRect::Fill(), "", {font::kEmphasis});
  ctl.tutorial->objectiveBox = Hidden(&box->gameObject());
}

void BuildLevelStartGuard(UiBuilder& ui, GameManger& gm) {
  // Over every screen but the ads, for the second between a start and the road: the home screen's
  // controls are on their way out then, and a tap on one (the garage, the daily reward) would open
  // its screen over the level that is starting.
  Canvas* guardCanvas = ui.AddCanvas("LevelStartGuardCanvas", 50);
  Image* guard = ui.AddImage(guardCanvas, "LevelStartGuard", UiRect::Fill(), nullptr, kClear);
  gm.levelStartGuard = Hidden(&guard->gameObject());
}

Canvas* BuildUi(World& world, GameManger& gm, const Controllers& ctl, const content::Settings& settings) {
  UiBuilder ui(world);
  Canvas* canvas = ui.AddCanvas("Canvas");

  GameObject* gameplay = BuildHud(ui, gm, canvas, settings);
  GameObject* menu = BuildHome(ui, gm, ctl, canvas, settings);
  // The order board opens over the home screen. It also comes back during a level, when the home
  // screen is hidden: it sits on the canvas itself, drawn over the HUD and the home screen and under
  // every other panel, and leaves the home screen's top and bottom rows (coins, settings, shop) free.
  GameObject* board = &ui.AddImage(canvas, "OrderBoard", UiRect::Fill(40, 400, 40, 540), nullptr, kPanel)->gameObject();
  Label(ui, board, "Title", UiRect::TopBand(120, 160), "ORDERS", {font::kSubtitle});
  gm.tutorialFadeImage = Hidden(&ui.AddPanel(canvas, "TutorialFade", kDim)->gameObject());

  BuildLoadingAndExit(ui, gm, canvas);
  GameObject* win = BuildLevelPanels(ui, gm, canvas);
  BuildSettingsAndRateUs(ui, gm, canvas);

  // Notices and the shop's message holder.
  gm.carNeedMaintenanceObj = health_scene::BuildMaintenanceNotice(ui, canvas);
  gm.maintenanceVehicleShopButton = health_scene::BuildRepairButton(ui, gm, menu);

  // Controllers that own UI of their own.
  ctl.orders->om_Parent = Hidden(board);
  {
    GameObject* holder = &ui.AddImage(canvas, "RestrictedMessage", UiRect::At(anchor::Center, {0, 600}, {900, 140}),
                                      nullptr, kPanel)
                              ->gameObject();
    ctl.shop->restrictedButtonDisplay = Label(ui, holder, "Text", UiRect::Fill(), "");
    holder->SetActive(false);
  }
  BuildCoins(ui, ctl.coins, canvas, menu, gameplay, win);
  if (Transform* t = menu->transform().Find("PrivacyButton"))
    if (Transform* panel = canvas->transform().Find("SettingsPanel")) {
      Handle<GameObject> open(&panel->gameObject());
      Bind(t->gameObject().GetComponent<Button>(), &gm, [open] {
        if (open) open->SetActive(true);
      });
    }
  BuildObjectiveBox(ui, ctl, canvas);
  BuildLevelStartGuard(ui, gm);
  return canvas;
}

}  // namespace

void BuildGameScene(World& world) {
  const content::GameContent& c = Content();
  const content::Settings& s = c.settings;
  SavedStateCheck::BringIntoRange(c);

  // Controllers first, so that the UI can be handed to them.
  GameObject* managerObject = world.CreateGameObject("GameManager");
  auto* gm = managerObject->AddComponent<GameManger>();
  managerObject->AddComponent<WelcomeScreenHandler>()->SetEnabled(false);
  gm->isDebugConsole = s.gameManager.isDebugConsole;
  gm->levelRandomParcentage = s.gameManager.levelRandomParcentage;
  gm->isRandomLevel = s.gameManager.isRandomLevel;
  gm->loadingTime = s.gameManager.loadingTime;
  gm->rivivePanelTime = s.gameManager.rivivePanelTime;
  gm->maxTap = s.gameManager.maxTap;
  gm->privacyPolicyUrl = s.privacyPolicyUrl;
  gm->storePageUrl = s.storePageUrl;
  gm->redMaterial = assets::SharedMaterial("dot_red", Color::Hex("#E74C3C"));
  gm->grayMaterial = assets::SharedMaterial("dot_gray", Color::Hex("#95A5A6"));
  gm->explosion = assets::ExplosionPrefab();
  FillCatalogue(*gm, c);

  auto* orders = world.CreateGameObject("OrderBoard")->AddComponent<OrderMassageHandler>();
  auto* coins = world.CreateGameObject("CoinSystem")->AddComponent<CoinSystem>();
  coins->rewardCoinAmount = s.coins.rewardCoinAmount;
  auto* shop = world.CreateGameObject("CarShop")->AddComponent<CarShop>();
  world.CreateGameObject("LevelProgress")->AddComponent<LevelProgress>();
  world.CreateGameObject("DayBar")->AddComponent<DayBar>();
  auto* tutorial = world.CreateGameObject("Tutorial")->AddComponent<TutorialController>();
  world.CreateGameObject("AdsHandler")->AddComponent<AdsHandler>();
  BuildSound(world, s);

  gm->multiCamera = BuildCameras(world, *gm);
  driving_scene::BuildPlayer(world, s, *gm);
  AttachChaseCameras(gm->multiCamera, gm->playerModel.Get());

  // The levels stay content until a load asks for one; only the one about to be played is built now.
  Handle<GameObject> levelRoot(world.CreateGameObject("Levels"));
  auto builderOf = [&world, levelRoot, gm](bool fuel) {
    return [&world, levelRoot, gm, fuel](size_t i) -> GameObject* {
      const content::LevelData* data = LevelOf(fuel, i);
      if (!levelRoot || !data) return nullptr;
      World::ConstructionScope scope(world);  // a level built during play wakes once it is complete
      return BuildLevel(world, &levelRoot->transform(), *data, *gm);
    };
  };
  // What a level's first frame would make (its town's meshes, on the GPU too) can be made while the
  // win screen before it is up; its file is read then too.
  auto preparerOf = [](bool fuel) {
    return [fuel](size_t i) {
      if (const content::LevelData* data = LevelOf(fuel, i)) town::PrepareTown(*data);
    };
  };
  gm->levels.Reset(c.levelFiles.levels.size(), builderOf(false), preparerOf(false));
  gm->fuelLevels.Reset(c.levelFiles.fuelLevels.size(), builderOf(true), preparerOf(true));
  gm->BuildSavedLevel();

  GameObject* confetti = world.CreateGameObject("WinParticle");
  confetti->transform().localPosition = Vector3(0, 6, 0);
  auto* confettiFx = confetti->AddComponent<ParticleSystem>();
  confettiFx->useUnscaledTime = true;  // the win screen freezes the game
  confettiFx->color = kGold;
  confetti->SetActive(false);
  gm->winParticle = confetti;
  gm->all_particles = {confetti};

  Canvas* canvas = BuildUi(world, *gm, Controllers{orders, shop, tutorial, coins}, s);
  order_scene::BuildOrderScene(world, *gm, c);
  const SceneContext ctx{world, *gm, c, *canvas};
  ads_scene::BuildAds(ctx);
  shop_scene::BuildShop(ctx);
  health_scene::BuildHealth(ctx);
  hazard_scene::BuildHazards(ctx);
  day_scene::BuildDay(ctx);
  onboarding_scene::BuildOnboarding(ctx);
  feel_scene::BuildFeel(ctx);
}

void RegisterGameScenes(World& world) { world.RegisterScene("Game", BuildGameScene); }
