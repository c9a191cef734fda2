#include "game/scene/PassengerScene.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/fx/Animator.h"
#include "engine/fx/Mesh.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/scene/World.h"
#include "engine/ui/UiBuilder.h"
#include "game/content/ContentTypes.h"
#include "game/flow/GameManger.h"
#include "game/orders/BoxCargo.h"
#include "game/orders/DropPassenger.h"
#include "game/orders/FurnitureManager.h"
#include "game/orders/PassengerBuilding.h"
#include "game/orders/PassengerController.h"
#include "game/orders/PickPassenger.h"
#include "game/scene/SceneAssets.h"

using namespace dt;

namespace passenger_scene {
namespace {

// Matches anywhere in the name and is case-sensitive, so the order of the checks in the callers
// decides names that contain two known words.
bool Has(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// 32-bit FNV-1a; the multiplication wraps on purpose. The cast to uint8_t gives the same result
// whether char is signed or not, so a name keeps its colour on every platform.
uint32_t Hash(std::string_view s) {
  uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ uint8_t(c)) * 16777619u;
  return h;
}

// The colour a model's name asks for ("house_pink"), else one of its own.
Color ColorOfName(std::string_view name) {
  // The first match in table order wins, not the first word in the name: "oak_white" turns white
  // because "white" is listed before "oak".
  static const std::pair<const char*, const char*> named[] = {
      {"red", "#D63A2F"},   {"blue", "#2F6BD6"},  {"green", "#3FA34D"}, {"yellow", "#F2C230"},
      {"white", "#EDEDED"}, {"orange", "#F08A24"}, {"pink", "#E889B5"}, {"grey", "#8C8C8C"},
      {"brown", "#7A5230"}, {"oak", "#A67B4B"},   {"walnut", "#5C3A21"}, {"gold", "#D4AF37"},
      {"paper", "#D9C7A3"}, {"cardboard", "#B5895A"}};
  for (auto& [word, hex] : named)
    if (Has(name, word)) return Color::Hex(hex);
  // Three bytes of the hash become the three channels. A byte of 0 gives 0.35 and 255 gives 0.86,
  // so a made-up colour is neither very dark nor fully bright.
  uint32_t h = Hash(name);
  return Color{0.35f + float(h & 0xff) / 500.0f, 0.35f + float((h >> 8) & 0xff) / 500.0f,
               0.35f + float((h >> 16) & 0xff) / 500.0f, 1};
}

// Looks a size up twice: first by its exact bits, then by its printed form. A size new to both
// makes the mesh; the callers share the result, which is const for that reason.
MeshRef BoxMesh(Vector3 size) {
  // Sizes that print alike share a mesh. Formatting three floats costs more than the rest of a
  // box, and every load asks again for the same few sizes, so each exact size remembers its answer.
  static std::map<std::array<uint32_t, 3>, MeshRef> bySize;
  std::array<uint32_t, 3> exact;  // the sizes' bits (the browser build's library has no std::bit_cast)
  // The memcpy below needs the vector to be exactly three 32-bit values with no padding.
  static_assert(sizeof exact == sizeof size);
  std::memcpy(exact.data(), &size, sizeof exact);
  if (auto known = bySize.find(exact); known != bySize.end()) return known->second;
  static std::map<std::string, MeshRef, std::less<>> meshes;
  // std::to_string prints six decimals, so 0.7 and 0.70000005 both give "0.700000" and end up with
  // one mesh.
  std::string key = std::to_string(size.x) + "x" + std::to_string(size.y) + "x" + std::to_string(size.z);
  auto it = meshes.find(key);
  MeshRef mesh = it != meshes.end() ? it->second : (meshes[key] = std::make_shared<const Mesh>(Mesh::Box(size)));
  // Remembers the answer under the exact bits, so the next call with this size returns before any
  // formatting.
  return bySize[exact] = mesh;
}

// A box standing on its object's origin.
GameObject* Block(World& world, Transform* parent, const std::string& name, Vector3 size, Color color) {
  // The outer object keeps its origin at the base and the mesh sits on a child raised by half the
  // height: a 14 high hotel has its body at y 7. Callers can therefore place, turn or hide the
  // returned object without knowing its height.
  GameObject* go = world.CreateGameObject(name, parent);
  GameObject* body = world.CreateGameObject("Body", &go->transform());
  body->transform().localPosition = Vector3(0, size.y * 0.5f, 0);
  // The material is cached by name and keeps the first colour it was given. That works here
  // because callers derive the colour from the same name.
  AddMesh(*body, BoxMesh(size), {scene_assets::SharedMaterial(name, color)});
  return go;
}

// Width, height and depth by the kind of building. The checks run from top to bottom, so
// "hotel_tower" gets the hotel's size; an unknown name gets the default at the end.
Vector3 BuildingSize(std::string_view model) {
  if (Has(model, "hotel")) return {10, 14, 9};
  if (Has(model, "warehouse") || Has(model, "depot")) return {12, 7, 10};
  if (Has(model, "store") || Has(model, "shop")) return {10, 6, 8};
  if (Has(model, "tower") || Has(model, "office")) return {8, 18, 8};
  return {8, 6, 8};
}

// Works like BuildingSize, with a roughly one-unit block for pieces it doesn't know.
Vector3 FurnitureSize(std::string_view model) {
  if (Has(model, "sofa")) return {2.0f, 0.9f, 0.9f};
  if (Has(model, "wardrobe")) return {1.2f, 2.0f, 0.6f};
  if (Has(model, "fridge")) return {0.8f, 1.8f, 0.7f};
  if (Has(model, "table")) return {1.6f, 0.8f, 1.0f};
  return {0.9f, 1.0f, 0.9f};
}

// A single puff: 24 particles at once, with no looping. It stays idle after creation, so whoever
// holds the pointer has to start it.
ParticleSystem* Smoke(World& world, Transform* parent) {
  GameObject* go = world.CreateGameObject("Smoke", parent);
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->loop = false;
  ps->duration = 0.4f;
  ps->burstCount = 24;
  ps->startLifetime = 0.8f;
  ps->startSpeed = 2;
  ps->startSize = 0.5f;
  ps->color = Color::Hex("#DDDDDDCC");
  ps->useUnscaledTime = true;  // loads are unloaded while the win screen freezes the game
  return ps;
}

// Turns about the vertical axis only, because the height difference is dropped: from (0,0,0) to
// (3,5,4) the direction is (0.6,0,0.8). Points that lie above each other return no rotation, since
// normalising a zero vector would give NaN.
Quaternion Facing(Vector3 from, Vector3 to) {
  Vector3 d = to - from;
  d.y = 0;
  return glm::length(d) > 1e-4f ? math::LookRotation(glm::normalize(d)) : math::Identity();
}

// The customer's body: a template so that the waiting copy at the destination can be made from it.
// The character figure made under it at start brings the walk animator.
const Prefab& CustomerPrefab() {
  // Static, because the function returns a reference to it. The builder is empty, so an instance
  // starts as a bare object.
  static const Prefab prefab("Customer", [](GameObject&) {});
  return prefab;
}

// Marks where something stops and which way it looks. Both positions must be in the same frame, as
// the rotation comes from their difference.
GameObject* StopPoint(World& world, GameObject& point, const char* name, Vector3 at, Vector3 facing) {
  GameObject* stop = world.CreateGameObject(name, &point.transform());
  stop->transform().SetPosition(at);
  stop->transform().SetRotation(Facing(at, facing));
  return stop;
}

// The collider is a trigger, so it reports overlaps and does not block the vehicle. The caller
// adds the component that reacts to it.
GameObject* TriggerPoint(World& world, Transform* parent, const char* name, Vector3 at, Vector3 size) {
  GameObject* point = world.CreateGameObject(name, parent);
  point->transform().SetPosition(at);
  auto* box = point->AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = size;
  return point;
}

// Builds one end's set of box loads. Both ends are built from the same data, so their "Models"
// children come in the same order.
BoxCargo* Boxes(World& world, Transform* parent, const char* name, Vector3 at, const content::PassengerData& data,
                bool isStart) {
  GameObject* go = world.CreateGameObject(name, parent);
  go->transform().SetPosition(at);
  auto* cargo = go->AddComponent<BoxCargo>();
  cargo->isStart = isStart;
  GameObject* container = world.CreateGameObject("Models", &go->transform());
  cargo->boxContainer = container;
  cargo->smokeParticleSystem = Smoke(world, &go->transform());
  for (const auto& box : data.boxes) {
    GameObject* model = world.CreateGameObject(box.model, &container->transform());
    // Cast through int, so the content enum and BoxInnerType must keep matching numeric values.
    model->AddComponent<BoxData>()->boxType = static_cast<BoxInnerType>(static_cast<int>(box.boxType));
    if (!box.variants.empty()) {
      auto* sub = model->AddComponent<SubCetegory>();
      sub->boxCargo = cargo;
      for (size_t i = 0; i < box.variants.size(); ++i) {
        // Each further variant is larger, so they can be told apart: index 2 grows by 0.3 and
        // measures 1.0 by 0.65 by 0.7.
        float grow = 0.15f * float(i);
        Block(world, &model->transform(), box.variants[i], Vector3(0.7f + grow, 0.5f + grow * 0.5f, 0.7f),
              ColorOfName(box.variants[i]));
      }
    } else {
      Block(world, &model->transform(), box.model + "_body", Vector3(0.7f, 0.5f, 0.7f), ColorOfName(box.model));
    }
    model->SetActive(false);  // a variant is chosen when the model is first shown
  }
  return cargo;
}

// The furniture counterpart of Boxes: pieces are direct children of the container in content
// order, without a type component, and each starts hidden.
FurnitureManager* Furniture(World& world, Transform* parent, const char* name, Vector3 at,
                            const content::PassengerData& data) {
  GameObject* go = world.CreateGameObject(name, parent);
  go->transform().SetPosition(at);
  auto* manager = go->AddComponent<FurnitureManager>();
  GameObject* container = world.CreateGameObject("Models", &go->transform());
  manager->furnitureContainer = container;
  manager->smokeParticleSystem = Smoke(world, &go->transform());
  for (const auto& piece : data.furniture)
    Block(world, &container->transform(), piece, FurnitureSize(piece), ColorOfName(piece))->SetActive(false);
  return manager;
}

// All candidate buildings stand on the same spot, so they would overlap if more than one were
// active. Each is stored with the pick-up type it belongs to.
PassengerBuilding* Buildings(World& world, Transform* parent, const content::PassengerData& data) {
  GameObject* go = world.CreateGameObject("PickBuildings", parent);
  go->transform().SetPosition(data.pickBuilding.position);
  go->transform().SetLocalEulerAngles(Vector3(0, data.pickBuilding.rotationY, 0));
  auto* buildings = go->AddComponent<PassengerBuilding>();
  for (const auto& entry : data.pickBuilding.models) {
    GameObject* model = Block(world, &go->transform(), entry.buildingModel, BuildingSize(entry.buildingModel),
                              ColorOfName(entry.buildingModel));
    model->SetActive(false);  // the accepted job shows its own
    buildings->PickDrop_Buildings.push_back({static_cast<PickUpTypes>(static_cast<int>(entry.pickUpType)), model});
  }
  return buildings;
}

// The drop end has a single house for every job, so it goes into its own field and not into the
// list by type.
PassengerBuilding* DropBuilding(World& world, Transform* parent, const content::PassengerData& data) {
  GameObject* go = world.CreateGameObject("DropBuildings", parent);
  go->transform().SetPosition(data.dropBuilding.position);
  go->transform().SetLocalEulerAngles(Vector3(0, data.dropBuilding.rotationY, 0));
  auto* buildings = go->AddComponent<PassengerBuilding>();
  buildings->isDropPoint = true;
  const std::string& model = data.dropBuilding.model;
  GameObject* house = Block(world, &go->transform(), model, BuildingSize(model), ColorOfName(model));
  house->SetActive(false);
  buildings->DropBuidling = house;
  return buildings;
}

void BuildPassenger(World& world, GameObject& root, const content::PassengerData& data,
                    const content::Settings& settings) {
  // The controller is added before its parts exist, so its fields are filled only after
  // AddComponent has returned.
  auto* pc = root.AddComponent<PassengerController>();
  pc->passengerState = Passenger::Pick;
  pc->speed = settings.passenger.speed;
  pc->pickMassage = settings.passenger.pickMassage;
  pc->dropMassage = settings.passenger.dropMassage;
  pc->pickPoint = static_cast<CarEnterPosition>(static_cast<int>(data.pickSide));
  pc->dropPoint = static_cast<CarEnterPosition>(static_cast<int>(data.dropSide));
  pc->passengerMasseg = data.lines;
  for (const auto& face : settings.passenger.happyFace)
    pc->happyFace.push_back(scene_assets::Picture(face, SpriteShape::Circle));

  Transform* at = &root.transform();
  GameObject* pick = TriggerPoint(world, at, "PickPosition", data.pick, data.triggerSize);
  pick->AddComponent<PickPassenger>();
  pc->pickPosition = pick;
  // The ring hangs 0.95 below the trigger's origin to lie on the road. The two rings need
  // different material names, because a shared name would give both the first one's colour.
  pc->pickPointAnimator = scene_assets::StopRing(*pick, Vector3(0, -0.95f, 0), 2.6f, Color::Hex("#F5B942"), "stop_pick");
  pc->PickToStop = StopPoint(world, *pick, "Stop", data.pickStop, data.pick);

  GameObject* drop = TriggerPoint(world, at, "DropPosition", data.drop, data.triggerSize);
  drop->AddComponent<DropPassenger>();
  pc->dropPosition = drop;
  pc->dropPointAnimator = scene_assets::StopRing(*drop, Vector3(0, -0.95f, 0), 2.6f, Color::Hex("#2ECC71"), "stop_drop");
  pc->DropToStop = StopPoint(world, *drop, "Stop", data.dropStop, data.drop);

  // The customer waits at the kerb, facing the road.
  pc->passengerModel =
      world.Instantiate(CustomerPrefab(), data.pickStop, Facing(data.pickStop, data.pick), at);

  // The order matters to readers of the list: index 0 is the pick-up end, index 1 the drop-off
  // end.
  pc->passengerBuildings = {Buildings(world, at, data), DropBuilding(world, at, data)};
  pc->boxCargo = {Boxes(world, at, "PickBoxes", data.loadPick, data, true)};
  pc->furnitureManagers = {Furniture(world, at, "PickFurniture", data.loadPick, data)};
  BoxCargo* dropBoxes = Boxes(world, at, "DropBoxes", data.loadDrop, data, false);
  dropBoxes->gameObject().SetActive(false);  // shown by the drop-off once the load is unloaded
  pc->dropBoxPoint = dropBoxes;
  // This object stays active, unlike the drop boxes; only its pieces are hidden.
  pc->dropFurniturePoint = Furniture(world, at, "DropFurniture", data.loadDrop, data);

  UiBuilder ui(world);
  Canvas* canvas = ui.AddWorldCanvas("EmojiCanvas", Vector2(120, 120), at);
  GameObject& popup = canvas->gameObject();
  popup.transform().SetPosition(data.dropStop + Vector3(0, 2.8f, 0));
  // Shrinks the 120 by 120 canvas to 1.2 by 1.2 world units.
  popup.transform().localScale = Vector3(0.01f);
  // Starts without a sprite; the candidate faces are in happyFace.
  pc->emojiImage = ui.AddImage(canvas, "Face", UiRect::Fill(), nullptr, Color::Hex("#FFD23F"));
  popup.SetActive(false);
  pc->emojiCanvas = &popup;
}

}  // namespace

void BuildLevelPassengers(World& world, GameObject& level, const std::vector<content::PassengerData>& passengers,
                          const content::Settings& settings) {
  size_t k = 0;
  // BuildPassenger parents its objects under the child and not under the level, so the list walked
  // here doesn't change. Untagged children are skipped without using up an entry.
  for (Transform* child : level.transform().children()) {
    if (!child->gameObject().CompareTag("Passenger")) continue;
    if (k >= passengers.size()) break;
    BuildPassenger(world, child->gameObject(), passengers[k++], settings);
  }
  // Reached with too few tagged objects: 2 objects for 3 passengers leave k at 2 and log the
  // mismatch, while the first two are still built.
  if (k != passengers.size())
    Debug::LogError(Format("Level {0} has {1} passenger objects for {2} passengers", level.name, k, passengers.size()));
}

}  // namespace passenger_scene
