/*
 * Builds in code the player's vehicle object and the objects along a level's route. BuildPlayer
 * assembles one object tree and hands its parts to the movement, controller, placer and damage
 * components, then publishes the result as gm.playerModel. It reads the vehicle lists of the game
 * manager, so these have to be filled first. BuildRoute hangs dots, path triggers, checkpoints,
 * money, gifts and bridge triggers under the level object and marks them with tags. Meshes and
 * materials come from two caches keyed by name, so repeated objects share them.
 */
#include "game/scene/DrivingScene.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/fx/Animator.h"
#include "engine/fx/Mesh.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/World.h"
#include "engine/spline/SplineAnimate.h"
#include "engine/ui/Ui.h"
#include "game/driving/Car_Random.h"
#include "game/driving/DamageParticles.h"
#include "game/driving/MovementContoller.h"
#include "game/driving/PlayerController.h"
#include "game/driving/PlayerTrigger.h"
#include "game/driving/RotateMe.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
#include "game/orders/CheckPointController.h"
#include "game/orders/DotActivator.h"
#include "game/orders/Path.h"
#include "game/scene/SceneAssets.h"
#include "game/scene/SceneStyle.h"

using namespace dt;
using namespace scene_style;

namespace driving_scene {
namespace {


// Calls make only when the key is new and keeps the mesh for the rest of the program. The key
// alone decides: a second shape under a used key would silently get the first one back. The map
// has no lock, so calls must come from one thread.
MeshRef SharedMesh(const std::string& key, const std::function<Mesh()>& make) {
  static std::map<std::string, MeshRef, std::less<>> meshes;
  auto it = meshes.find(key);
  if (it != meshes.end()) return it->second;
  return meshes[key] = std::make_shared<const Mesh>(make());
}

// As with the meshes, the first call for a key fixes the result: color and emission of later calls
// with that key are ignored. The material is shared, so changing it through one object changes it
// on the others too.
MaterialRef SharedMaterial(const std::string& key, Color color, Color emission = Color{0, 0, 0, 1}) {
  static std::map<std::string, MaterialRef, std::less<>> materials;
  auto it = materials.find(key);
  if (it != materials.end()) return it->second;
  MaterialRef m = Material::Create(key, color);
  m->emission = emission;
  return materials[key] = m;
}

// Takes a position relative to the parent, for parts that travel with it; Placed below takes a
// world position instead.
GameObject* Child(World& world, GameObject& parent, const std::string& name, Vector3 local = Vector3(0)) {
  GameObject* go = world.CreateGameObject(name, &parent.transform());
  go->transform().localPosition = local;
  return go;
}

// A trigger volume at a world point; `size` is its full extent.
BoxCollider* TriggerBox(GameObject& go, Vector3 size) {
  auto* box = go.AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = size;
  return box;
}

// Sets the world position after parenting, so points from the level content hold wherever the
// parent stands.
GameObject* Placed(World& world, GameObject& parent, const std::string& name, Vector3 worldPosition) {
  GameObject* go = world.CreateGameObject(name, &parent.transform());
  go->transform().SetPosition(worldPosition);
  return go;
}

// ---- player

TrailRenderer* Skid(World& world, GameObject& player, const char* name, Vector3 at) {
  GameObject* go = Child(world, player, name, at);
  auto* trail = go->AddComponent<TrailRenderer>();
  // Lays no trail until emitting is switched on from outside.
  trail->emitting = false;
  trail->time = 1.5f;
  trail->minVertexDistance = 0.3f;
  trail->startWidth = 0.28f;
  trail->endWidth = 0.2f;
  trail->color = Color::Hex("#1A1A1ACC");
  return trail;
}

ParticleSystem* Smoke(World&, GameObject& parent, const char* name, Vector3 at, Color color) {
  ParticleSystem* ps = scene_assets::SmokeEmitter(parent, name, at, color);
  // Keeps the emitter silent when its object appears. The damage smoke in BuildPlayer turns this
  // flag on again.
  ps->playOnAwake = false;
  return ps;
}

GameObject* WorldCanvas(UiBuilder& ui, GameObject& parent, const char* name, Vector3 at, Vector2 size) {
  Canvas* canvas = ui.AddWorldCanvas(name, size, &parent.transform());
  GameObject& go = canvas->gameObject();
  go.transform().localPosition = at;
  // With this scale a canvas of 320 by 70 measures 3.2 by 0.7 world units.
  go.transform().localScale = Vector3(0.01f);  // canvas units are centimetres
  return &go;
}

// The drift poses the drift zones ask for: the body swings out and settles back.
Animator* DriftPoses(GameObject& carPosition) {
  // The animator turns only the object it sits on. Each pose is driven by a parameter with the
  // pose's own name: true enters it, false leads back to Idle, so a renamed pose also needs its
  // callers changed.
  auto* anim = carPosition.AddComponent<Animator>();
  anim->AddState("Idle", 0, false, [](GameObject& go, float) { go.transform().SetLocalEulerAngles(Vector3(0)); });
  struct Pose {
    const char* name;
    // Degrees about the vertical axis at full swing; the tilt is derived from it.
    float yaw;
  } poses[] = {{"Scooter_LD", -18}, {"Scooter_RD", 18}, {"Car_LD", -12},
               {"Car_RD", 12},      {"Truck_LD", -6},   {"Truck_RD", 6}};
  for (const Pose& p : poses) {
    // The pose function outlives this local table, so it captures its own copy of the angle.
    float yaw = p.yaw;
    anim->AddState(p.name, 0.35f, false, [yaw](GameObject& go, float t) {
      // A quarter sine wave: a quick start that eases into the full pose. For yaw -18 the body
      // stands at about -12.7 degrees with 3.2 of tilt at t = 0.5, and at -18 with 4.5 at t = 1.
      // The tilt is a quarter of the yaw with the opposite sign.
      float k = std::sin(t * math::kPi * 0.5f);
      go.transform().SetLocalEulerAngles(Vector3(0, yaw * k, -yaw * 0.25f * k));
    });
    anim->AddTransition("", p.name, p.name, true);
    anim->AddTransition(p.name, "Idle", p.name, false);
  }
  return anim;
}

}  // namespace

// The game manager's vehicleModels and vehicleData are read here for the starting speed. No
// vehicle model is made, only the CarPosition mount for it.
GameObject* BuildPlayer(World& world, const content::Settings& settings, GameManger& gm) {
  UiBuilder ui(world);
  GameObject* player = world.CreateGameObject("Player");
  auto* spline = player->AddComponent<SplineAnimate>();
  spline->loopMode = SplineAnimate::LoopMode::Once;
  // The vehicle stands until the touch pad is held: the movement controller enables the animator.
  spline->SetEnabled(false);
  // The animator starts at the stored vehicle's speed, the number the HUD shows at scene start;
  // the vehicle's attributes set it again whenever the model changes.
  int car = PlayerPrefs::GetInt(SavedKeys::PlayerCar, 0);
  // The index comes from saved preferences and may not fit the current list; the spline then keeps
  // its own default speed. The type is checked against vehicleData as well, and a negative one
  // becomes a huge size_t that fails the same test. With no saved speed, the type's movementSpeed
  // is used.
  if (car >= 0 && car < int(gm.vehicleModels.size())) {
    size_t type = size_t(gm.vehicleModels[size_t(car)].VehicleType);
    if (type < gm.vehicleData.size())
      spline->MaxSpeed = PlayerPrefs::GetFloat(SavedKeys::VehicleSpeed(car), gm.vehicleData[type].movementSpeed);
  }

  auto* movement = player->AddComponent<MovementContoller>();
  movement->Speed = settings.movement.Speed;
  movement->speedFactor = settings.movement.speedFactor;
  movement->maxValue = settings.movement.maxValue;
  GameObject* engine = Child(world, *player, "EngineSound");
  auto* engineSource = engine->AddComponent<AudioSource>();
  engineSource->loop = true;
  // The loop is silent until something plays it explicitly.
  engineSource->playOnAwake = false;
  engineSource->volume = 0.2f;
  movement->audioSource = engineSource;
  // Skid trails and drift smoke at the rear wheels: two for cars and trucks, one for scooters.
  movement->trailRenderers = {Skid(world, *player, "SkidLeft", {-0.82f, 0.03f, -1.35f}),
                              Skid(world, *player, "SkidRight", {0.82f, 0.03f, -1.35f})};
  movement->trailScooterRenderers = {Skid(world, *player, "SkidScooter", {0, 0.03f, -0.62f})};
  Color smoke = Color::Hex("#D8D8D8B0");
  movement->smokeParticles = {Smoke(world, *player, "SmokeLeft", {-0.82f, 0.2f, -1.4f}, smoke),
                              Smoke(world, *player, "SmokeRight", {0.82f, 0.2f, -1.4f}, smoke)};
  movement->smokeScooterParticles = {Smoke(world, *player, "SmokeScooter", {0, 0.2f, -0.7f}, smoke)};

  auto* controller = player->AddComponent<PlayerController>();
  controller->findPassenger = settings.player.findPassenger;
  controller->isCarObjectiveDisplay = settings.player.isCarObjectiveDisplay;
  controller->carColliderSize = settings.player.carColliderSize;
  controller->bikieColliderSize = settings.player.bikieColliderSize;
  controller->truckColliderSize = settings.player.truckColliderSize;
  // Each pair carries the address of a controller field, which the loop fills with the new source.
  // Both fields must have the same type, or the list does not compile.
  for (auto [name, slot] : {std::pair{"SkidSound", &controller->audioSource},
                            std::pair{"BrakeSound", &controller->carBrakeAudioSource}}) {
    auto* source = Child(world, *player, name)->AddComponent<AudioSource>();
    source->playOnAwake = false;
    *slot = source;
  }
  controller->rightPoint = Child(world, *player, "RightPoint", {1.6f, 0, 0});
  controller->leftPoint = Child(world, *player, "LeftPoint", {-1.6f, 0, 0});

  auto* placer = player->AddComponent<Car_Random>();
  placer->random = settings.carRandom.random;
  // The drift poses rotate this mount and not the player itself. The collision box, trails and
  // signs are its siblings, so they keep the player's heading while the body swings.
  GameObject* carPosition = Child(world, *player, "CarPosition");
  Child(world, *carPosition, "Effects");
  placer->carPosition = carPosition;
  controller->carAnimator = DriftPoses(*carPosition);

  // The vehicle's solid box: traffic and props collide with it, route triggers see it as "Player".
  GameObject* detector = Child(world, *player, "CollisionDetector");
  // The tag sits on the object that holds the collider, not on the root named "Player".
  detector->tag = "Player";
  auto* box = detector->AddComponent<BoxCollider>();
  // Just the starting size; the controller holds the sizes for the three vehicle types and a
  // reference to this detector.
  box->size = settings.player.bikieColliderSize;
  box->center = Vector3(0, 0.8f, 0);
  auto* body = detector->AddComponent<Rigidbody>();
  // Kinematic, because the spline moves the player: forces and gravity must not push the box off
  // the route.
  body->isKinematic = true;
  body->useGravity = false;
  detector->AddComponent<PlayerTrigger>();
  controller->collisionDetector = detector;

  // The message bubble above the vehicle.
  GameObject* bubble = WorldCanvas(ui, *player, "MessageCanvas", {0, 3.4f, 0}, {320, 70});
  ui.AddImage(bubble, "Background", UiRect::Fill(), nullptr, WithAlpha(kInk, 0xD0));
  controller->massageDisplayText = Label(ui, bubble, "Text", UiRect::Fill(), "", {font::kNote});
  controller->massegeCanvas = bubble->GetComponent<Canvas>();
  bubble->SetActive(false);

  // Fuel and repair signs above the vehicle, one per vehicle type; the fuel station and the health
  // screens show them.
  GameObject* fuelSign = WorldCanvas(ui, *player, "FuelVehicleCanvas", {0, 3.6f, 0}, {120, 120});
  // The icon has no sprite yet. DressFuelSigns in the day scene looks this child up by the name
  // "Icon" and gives it the pump picture, so the name has to stay and that step has to run after
  // BuildPlayer.
  ui.AddImage(fuelSign, "Icon", UiRect::Fill(), nullptr, kButton);
  fuelSign->SetActive(false);
  controller->fuelVehicleCanvas = fuelSign;
  GameObject* fuelBar = WorldCanvas(ui, *player, "FuelImageParent", {0, 3.0f, 0}, {260, 40});
  ui.AddImage(fuelBar, "Background", UiRect::Fill(), nullptr, kBarShade);
  // The inset of 4 leaves a rim of the background visible around the bar.
  controller->fuelFill = ui.AddFillBar(fuelBar, "Fill", UiRect::Fill(4, 4, 4, 4), kGreen);
  fuelBar->SetActive(false);
  controller->fuelImageParent = fuelBar;
  GameObject* fuelCut = WorldCanvas(ui, *player, "FuelDeductionCanvas", {0, 4.2f, 0}, {260, 70});
  controller->fuelCutAmountDisplay = Label(ui, fuelCut, "Amount", UiRect::Fill(), "", {font::kControl, kRed});
  fuelCut->SetActive(false);
  controller->fuelDeductionCanvas = fuelCut;
  struct Sign {
    const char* name;
    Vector3 at;
    // Address of the controller's handle, filled once the sign exists.
    Handle<GameObject>* slot;
    Color color;
  } signs[] = {{"BikeFuelCanvas", {0, 2.0f, 0}, &controller->bikeFuelCanvas, kButton},
               {"CarFuelCanvas", {0, 2.4f, 0}, &controller->carFuelCanvas, kButton},
               {"TruckFuelCanvas", {0, 3.8f, 0}, &controller->truckFuelCanvas, kButton},
               {"BikeRepaingCanvas", {0, 2.0f, 0}, &controller->bikeRepaingCanvas, kRed},
               {"CarRepaingCanvas", {0, 2.4f, 0}, &controller->carRepaingCanvas, kRed},
               {"TruckRepaingCanvas", {0, 3.8f, 0}, &controller->truckRepaingCanvas, kRed}};
  // DressFuelSigns also finds the three fuel signs through their "Icon" child; the repair signs
  // are not in its list.
  for (const Sign& s : signs) {
    GameObject* sign = WorldCanvas(ui, *player, s.name, s.at, {100, 100});
    ui.AddImage(sign, "Icon", UiRect::Fill(), nullptr, s.color);
    sign->SetActive(false);
    *s.slot = sign;
  }

  // The smoke of a vehicle without health, sized per vehicle type.
  GameObject* smokeRoot = Child(world, *player, "NeedMaintenanceParticles");
  auto* damage = smokeRoot->AddComponent<DamageParticles>();
  Color dark = Color::Hex("#555555C0");
  damage->scooterSmokes = &Smoke(world, *smokeRoot, "ScooterSmokes", {0, 1.0f, 0.4f}, dark)->gameObject();
  damage->carSmokes = &Smoke(world, *smokeRoot, "CarSmokes", {0, 1.0f, 1.6f}, dark)->gameObject();
  damage->truckSmokes = &Smoke(world, *smokeRoot, "TruckSmokes", {0, 2.2f, 2.6f}, dark)->gameObject();
  // Smoke() left these emitters off for separate starting. Here they are to start along with their
  // root, so this loop has to follow the creation of all three.
  for (auto* ps : smokeRoot->GetComponentsInChildren<ParticleSystem>(true)) ps->playOnAwake = true;
  smokeRoot->SetActive(false);
  controller->needMaintenanceParticles = smokeRoot;

  // Set last, when the controller's parts are in place. DressFuelSigns reaches the signs through
  // this pointer and does nothing while it is null.
  gm.playerModel = player;
  return player;
}

// ---- route objects

void BuildRoute(World& world, GameObject& level, const content::LevelData& data, const GameManger& gm) {
  GameObject* dotsParent = Child(world, level, "DotsParent");
  dotsParent->tag = "DotsParent";
  // Groups outside DotsParent go here and start inactive, so their dots are neither seen nor
  // touched until the group is switched on.
  GameObject* laterDots = Child(world, level, "RouteDots");

  MeshRef dotMesh = SharedMesh("route_dot", [] { return Mesh::Sphere(0.32f, 3, 8); });
  // The game manager's material takes precedence; the cached grey is the fallback when none is
  // set.
  MaterialRef gray = gm.grayMaterial ? gm.grayMaterial : SharedMaterial("dot_gray", Color::Hex("#95A5A6"));
  // Keeps the order of data.dotGroups, since the paths below refer to groups by index.
  std::vector<GameObject*> groups;
  for (const auto& group : data.dotGroups) {
    GameObject* g = Child(world, group.inDotsParent ? *dotsParent : *laterDots, group.name);
    g->AddComponent<DotActivator>()->isReverse = group.isReverse;
    if (!group.inDotsParent) g->SetActive(false);
    for (const Vector3& p : group.dots) {
      GameObject* dot = Placed(world, *g, "Dot", p);
      dot->tag = "Dots";
      AddMesh(*dot, dotMesh, {gray});
      auto* sphere = dot->AddComponent<SphereCollider>();
      sphere->isTrigger = true;
      sphere->radius = 0.5f;
    }
    groups.push_back(g);
  }

  for (const auto& path : data.paths) {
    GameObject* go = Placed(world, level, path.name, path.volume.position);
    // Such a path trigger carries the same tag as the single dots, so code that matches the tag
    // meets both.
    if (path.isDots) go->tag = "Dots";
    TriggerBox(*go, path.volume.size);
    auto* stretch = go->AddComponent<Path>();
    // Every index must be within data.dotGroups. Path points {0, 2} link this stretch to the first
    // and third groups.
    for (int index : path.pathPoints) stretch->pathPoints.emplace_back(groups[size_t(index)]);
  }

  for (const auto& cp : data.checkpoints) {
    GameObject* go = Placed(world, level, cp.name, cp.volume.position);
    go->tag = "CheckPoint";
    TriggerBox(*go, cp.volume.size);
    auto* checkpoint = go->AddComponent<CheckPointController>();

    // The marker floating over the road turns green and bounces once it is reached.
    GameObject* marker = Child(world, *go, "PointMap", {0, 2.6f, 0});
    MaterialRef waiting = SharedMaterial("checkpoint_waiting", Color::Hex("#F5B942"), Color::Hex("#5A4410"));
    MaterialRef reached = SharedMaterial("checkpoint_reached", Color::Hex("#2ECC71"), Color::Hex("#0E4A25"));
    // Two four-sided cones, the lower one upside down, form a diamond.
    AddMesh(*marker, SharedMesh("checkpoint_marker", [] {
              MeshBuilder b;
              b.Add(Mesh::Cone(0.5f, 0.7f, 4), Vector3(0, 0.35f, 0));
              b.Add(Mesh::Cone(0.5f, 0.7f, 4), Vector3(0, -0.35f, 0), math::Euler(180, 0, 0));
              return b.Build("checkpoint_marker");
            }),
            {waiting});
    auto* map = marker->AddComponent<Animator>();
    // One turn in two seconds; 360 degrees at the end matches 0 at the start, so the loop shows no
    // jump.
    map->AddState("Waiting", 2, true, [waiting](GameObject& m, float t) {
      m.transform().SetLocalEulerAngles(Vector3(0, 360 * t, 0));
      if (auto* r = m.GetComponent<MeshRenderer>()) r->SetMaterial(waiting);
    });
    // Half a sine wave: the scale goes from 1 to 1.4 at t = 0.5 and back to 1. The material stays
    // swapped because no transition leads back to Waiting.
    map->AddState("Reached", 0.5f, false, [reached](GameObject& m, float t) {
      m.transform().localScale = Vector3(1 + 0.4f * std::sin(t * math::kPi));
      if (auto* r = m.GetComponent<MeshRenderer>()) r->SetMaterial(reached);
    });
    map->AddTransition("Waiting", "Reached", "isReach", true);
    checkpoint->pointMapAnimator = map;

    // The side prop, a banner that rises beside the road.
    GameObject* prop = Placed(world, *go, "SideProp", cp.sideProp);
    prop->transform().SetEulerAngles(Vector3(0, cp.rotationY, 0));
    AddMesh(*prop, SharedMesh("checkpoint_banner", [] {
              MeshBuilder b;
              // The last argument is the material slot, 0 for the pole and 1 for the cloth, and
              // must match the material order passed to AddMesh. The 3-unit pole is centred at
              // 1.5, so its foot is at the origin and stretching it in height makes it grow out of
              // the ground.
              b.Add(Mesh::Box({0.12f, 3.0f, 0.12f}), {0, 1.5f, 0}, math::Identity(), Vector3(1), 0);
              b.Add(Mesh::Box({0.05f, 0.9f, 1.4f}), {0, 2.5f, 0.75f}, math::Identity(), Vector3(1), 1);
              return b.Build("checkpoint_banner");
            }),
            {SharedMaterial("banner_pole", Color::Hex("#D0D0D0")), SharedMaterial("banner_cloth", Color::Hex("#2ECC71"))});
    auto* rise = prop->AddComponent<Animator>();
    // The floor of 0.01 avoids a zero scale, which would make the transform impossible to invert.
    rise->AddState("Rise", 0.6f, false, [](GameObject& p, float t) { p.transform().localScale = Vector3(1, std::max(t, 0.01f), 1); });
    // Both the animator and the object start switched off, so the banner needs both turned on
    // before it rises.
    rise->SetEnabled(false);
    prop->SetActive(false);
    checkpoint->sidePropAnimator = rise;
  }

  MeshRef coin = SharedMesh("money_coin", [] {
    MeshBuilder b;
    // Tipped by 90 degrees so that the coin stands on its edge while it spins.
    b.Add(Mesh::Cylinder(0.45f, 0.1f, 12), Vector3(0), math::Euler(90, 0, 0));
    return b.Build("money_coin");
  });
  MaterialRef gold = SharedMaterial("money_gold", Color::Hex("#F1C40F"), Color::Hex("#4A3A05"));
  for (size_t i = 0; i < data.money.size(); ++i) {
    // Names count from 1: the entry at index 0 becomes money_1.
    GameObject* go = Placed(world, level, "money_" + std::to_string(i + 1), data.money[i]);
    go->tag = "Money";
    AddMesh(*go, coin, {gold});
    TriggerBox(*go, Vector3(1.2f, 1.2f, 1.2f));
    go->AddComponent<RotateMe>()->ySpeed = 120;
  }

  MeshRef giftBox = SharedMesh("gift_box", [] {
    MeshBuilder b;
    b.Add(Mesh::Box(Vector3(1.0f)), Vector3(0), math::Identity(), Vector3(1), 0);
    // The ribbons are 0.04 larger than the box, standing out 0.02 on each side; flush faces would
    // flicker against the paper. Slots 0 and 1 follow the order of giftMats.
    b.Add(Mesh::Box({1.04f, 1.04f, 0.2f}), Vector3(0), math::Identity(), Vector3(1), 1);
    b.Add(Mesh::Box({0.2f, 1.04f, 1.04f}), Vector3(0), math::Identity(), Vector3(1), 1);
    return b.Build("gift_box");
  });
  std::vector<MaterialRef> giftMats = {SharedMaterial("gift_paper", Color::Hex("#8E44AD")),
                                       SharedMaterial("gift_ribbon", Color::Hex("#F1C40F"))};
  for (size_t i = 0; i < data.gifts.size(); ++i) {
    GameObject* go = Placed(world, level, "gift_" + std::to_string(i + 1), data.gifts[i]);
    go->tag = "GiftTrigger";
    AddMesh(*go, giftBox, giftMats);
    TriggerBox(*go, Vector3(1.4f, 1.4f, 1.4f));
    go->AddComponent<RotateMe>();
    // Touched, it bursts open: it swells, jumps and shrinks away before it is destroyed.
    auto* open = go->AddComponent<Animator>();
    open->AddState("Open", 1.2f, false, [](GameObject& g, float t) {
      // Grows from 1 to 1.3 until t = 0.3, then shrinks in a straight line: 0.65 at t = 0.65 and 0
      // at t = 1, where the floor of 0.01 takes over. Both branches meet at 1.3, so there is no
      // jump.
      float swell = t < 0.3f ? 1 + t : 1.3f * (1 - (t - 0.3f) / 0.7f);
      g.transform().localScale = Vector3(std::max(swell, 0.01f));
    });
    // Open is the animator's only state, so it stays disabled until the gift is touched.
    open->SetEnabled(false);
  }

  for (const auto& bridge : data.bridges) {
    // The two ends share the tag "Bridge" and differ by name suffix, so the suffix must stay for
    // telling entry from exit.
    for (auto [suffix, volume] : {std::pair{"_enter", &bridge.enter}, std::pair{"_exit", &bridge.exit}}) {
      GameObject* go = Placed(world, level, bridge.name + suffix, volume->position);
      go->tag = "Bridge";
      TriggerBox(*go, volume->size);
    }
  }
}

}  // namespace driving_scene
