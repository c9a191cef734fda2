/*
 * Builds the models of traffic cars, trains, people, markers and crossing signals in code, plus
 * the crossing bell sound. For cars, trains and people the words found in a name choose shape and
 * colours, and a name without a known word still gets a model. The public functions return prefabs
 * whose builders run later, once per copy, and so hold their own copy of the name or colours.
 * Meshes, glowing materials and the sound are made on first use and then shared through static
 * storage, so changing a shared one changes every copy that uses it.
 */
#include "game/world/HazardModels.h"

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/audio/Synth.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/fx/Animator.h"
#include "engine/fx/Material.h"
#include "engine/fx/Mesh.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/content/ContentTypes.h"
#include "game/driving/CarWheelRotate.h"
#include "game/driving/RotateMe.h"
#include "game/world/CustomerFigure.h"
#include "game/world/TownModels.h"
#include "game/world/TownPalette.h"

using namespace dt;

namespace hazard_models {
namespace {
namespace pal = town::palette;
using town::Shapes;

// A plain, case-sensitive search anywhere in the name: "red" is found in "red_van" and also in the
// middle of a longer word. Keep this in mind when adding a short keyword.
bool Has(std::string_view name, std::string_view word) { return name.find(word) != std::string_view::npos; }
Color Shade(const Color& c, float f) { return Color{c.r * f, c.g * f, c.b * f, c.a}; }

// Meshes are shared between every copy: each level makes its own hazards.
MeshRef Cached(const std::string& key, const std::function<MeshRef()>& make) {
  // On a hit `make` is not called, so the key has to carry everything the mesh depends on. The
  // prefixes "car_", "train_" and "figure_" keep equal names of different kinds apart.
  static std::map<std::string, MeshRef, std::less<>> cache;
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  // The right side is evaluated first, so the entry appears only after `make` has returned.
  return cache[key] = make();
}

// The colour counts only on the first call for a key. A later call with the same key and another
// colour gets the first material back, so a new colour needs a new key.
MaterialRef Glow(const std::string& key, Color color) {
  static std::map<std::string, MaterialRef, std::less<>> cache;
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  MaterialRef m = Material::Create("hazard_" + key, color);
  m->emission = color;
  return cache[key] = m;
}

// Once per name, so a typo in a level shows without flooding the log.
void WarnUnknown(const char* what, std::string_view name) {
  // The set holds the name alone, without the kind: a name already reported as a traffic car is
  // not reported again as a train.
  static std::set<std::string, std::less<>> told;
  if (told.count(name)) return;
  told.emplace(name);
  Debug::LogWarning(Format("Hazards: no {0} model named \"{1}\"; a plain one stands in", what, name));
}

// The first match wins, in the order of the tests: "white_red_van" is white. A name with no colour
// word gets the last colour.
Color PaintOf(std::string_view name) {
  if (Has(name, "black")) return Color::Hex("#2B2D33");
  if (Has(name, "white")) return Color::Hex("#F1F1EE");
  if (Has(name, "red")) return Color::Hex("#D8402F");
  if (Has(name, "blue")) return Color::Hex("#2F6BD6");
  if (Has(name, "green")) return Color::Hex("#3FA35A");
  if (Has(name, "yellow")) return Color::Hex("#F5C518");
  return Color::Hex("#9AA1AB");
}

// ---- traffic cars

enum class CarKind { Sedan, Taxi, Van, Pickup, Hatch };
// The measures drive the body mesh, the wheel positions, the collider and TrafficCarLength alike,
// so they stay in step when one is changed. The defaults are the sedan, which ShapeOf returns for
// a name it does not know.
struct CarShape {
  CarKind kind = CarKind::Sedan;
  float width = 1.9f, length = 4.4f, height = 1.5f;
};

// The order decides when a name holds two words: "taxi_van" is a taxi. A new kind needs its word
// here and in the check of TrafficCarPrefab, or it is reported as unknown although it has a shape.
CarShape ShapeOf(std::string_view name) {
  if (Has(name, "taxi")) return {CarKind::Taxi, 1.9f, 4.5f, 1.55f};
  if (Has(name, "van")) return {CarKind::Van, 2.0f, 4.9f, 2.2f};
  if (Has(name, "pickup")) return {CarKind::Pickup, 2.0f, 5.0f, 1.8f};
  if (Has(name, "hatch")) return {CarKind::Hatch, 1.8f, 3.8f, 1.5f};
  return {};
}

constexpr float kTrafficWheelRadius = 0.36f;

// One wheel about its own centre, the axle along x, so that spinning the wheel's object about its
// x rolls it.
MeshRef TrafficWheelMesh() {
  return Cached("traffic_wheel", [] {
    const Color tyre = Color::Hex("#202226"), hub = Color::Hex("#B8BCC2");
    const Quaternion axle = math::Euler(0, 0, 90);
    const float r = kTrafficWheelRadius;
    Shapes s;
    s.Add(Mesh::Cylinder(r, 0.28f, 10), ComposeTRS(Vector3(0), axle), tyre);
    s.Add(Mesh::Cylinder(r * 0.5f, 0.3f, 6), ComposeTRS(Vector3(0), axle), hub);
    // Two spokes across the hub, so the turning shows.
    s.Box(Vector3(0.16f, 0, 0), Vector3(0.02f, r * 1.5f, 0.08f), hub);
    s.Box(Vector3(-0.16f, 0, 0), Vector3(0.02f, 0.08f, r * 1.5f), hub);
    return s.Build("traffic_wheel");
  });
}

// The wheels as objects of their own under the car, turned by a spinner the whole time.
void AddTrafficWheels(GameObject& root, const CarShape& c) {
  // For the default sedan, 1.9 wide and 4.4 long, the wheels stand at x = 0.85 and -0.85 and at z
  // = 1.3 and -1.3. Their centres are one radius up, so the tyres touch y = 0.
  const float halfTrack = c.width * 0.5f - 0.1f, halfL = c.length * 0.5f, r = kTrafficWheelRadius;
  auto* spin = root.AddComponent<CarWheelRotate>();
  spin->isPlayerCar = false;
  spin->leftWheelRotation = spin->rightWheelRotation = Vector3(20, 0, 0);
  spin->speed = 40;
  for (float z : {halfL - 0.9f, -halfL + 0.9f})
    for (float x : {-halfTrack, halfTrack}) {
      // The sign of x picks both the object's name and the spinner's list, so a wheel's name and
      // its side agree.
      GameObject* wheel = root.world().CreateGameObject(x < 0 ? "WheelLeft" : "WheelRight", &root.transform());
      wheel->transform().localPosition = Vector3(x, r, z);
      AddMesh(*wheel, TrafficWheelMesh(), {town::TownMaterial()});
      (x < 0 ? spin->leftWheel : spin->rightWheel).emplace_back(wheel);
    }
}

// Both ends are done in one pass: the head lamps go to +halfL and the tail lamps to -halfL, which
// makes +z the front of a car. At a width of 1.9 the lamps sit 0.646 to either side.
void Lights(Shapes& s, float w, float halfL, float y) {
  const Color head = Color::Hex("#FFF6D5"), tail = Color::Hex("#E8322A");
  for (float x : {-w * 0.34f, w * 0.34f}) {
    s.Box(Vector3(x, y, halfL), Vector3(0.36f, 0.16f, 0.06f), head);
    s.Box(Vector3(x, y, -halfL), Vector3(0.3f, 0.16f, 0.06f), tail);
  }
}

MeshRef CarMesh(std::string_view name) {
  // The lambda holds just a view of the name. That is enough because Cached calls it before
  // returning, if it calls it at all; a builder kept for later would need a string.
  return Cached("car_" + std::string(name), [name] {
    const CarShape c = ShapeOf(name);
    // A taxi takes its own yellow unless the name says black or white, so "taxi_blue" is still
    // yellow, while "taxi_white" goes through PaintOf.
    const Color paint = c.kind == CarKind::Taxi && !Has(name, "black") && !Has(name, "white") ? Color::Hex("#F5C518")
                                                                                               : PaintOf(name);
    const Color glass = Shade(pal::kGlass, 0.55f), trim = Color::Hex("#2A2C31");
    const float w = c.width, l = c.length, halfL = l * 0.5f;
    Shapes s;
    // Lower body with bumpers.
    s.Box(Vector3(0, 0.62f, 0), Vector3(w, 0.62f, l - 0.2f), paint);
    s.Box(Vector3(0, 0.42f, halfL - 0.1f), Vector3(w + 0.04f, 0.22f, 0.22f), trim);
    s.Box(Vector3(0, 0.42f, -halfL + 0.1f), Vector3(w + 0.04f, 0.22f, 0.22f), trim);
    // The side windows are one glass box pushed through the cabin. It is 0.01 or 0.02 wider on
    // each side so that it shows and its faces do not coincide with the paint, which would
    // flicker.
    switch (c.kind) {
      case CarKind::Van:
        s.Box(Vector3(0, 1.45f, -0.35f), Vector3(w, 1.1f, l - 1.1f), paint);
        s.Box(Vector3(0, 1.55f, halfL - 1.0f), Vector3(w - 0.1f, 0.55f, 0.12f), glass);  // windscreen
        s.Box(Vector3(0, 1.55f, -0.35f), Vector3(w + 0.02f, 0.45f, l - 1.9f), glass);    // side windows
        s.Box(Vector3(0, 1.45f, -0.35f), Vector3(w + 0.04f, 0.12f, l - 1.3f), Shade(paint, 0.8f));
        break;
      case CarKind::Pickup:
        s.Box(Vector3(0, 1.3f, 0.55f), Vector3(w, 0.8f, 1.8f), paint);
        s.Box(Vector3(0, 1.38f, 0.56f), Vector3(w + 0.02f, 0.44f, 1.5f), glass);
        // The bed floor runs from z = -2.35 to -0.35, where the cab's back wall stands (0.55 -
        // 0.9). These offsets fit the pickup's length of 5, so a new length in ShapeOf means
        // adjusting them too.
        s.Box(Vector3(0, 1.0f, -1.35f), Vector3(w, 0.12f, 2.0f), Shade(paint, 0.6f));  // bed floor
        for (float x : {-w * 0.47f, w * 0.47f}) s.Box(Vector3(x, 1.1f, -1.35f), Vector3(0.1f, 0.35f, 2.1f), paint);
        s.Box(Vector3(0, 1.1f, -halfL + 0.15f), Vector3(w, 0.35f, 0.1f), paint);
        break;
      case CarKind::Hatch:
        s.Box(Vector3(0, 1.22f, -0.35f), Vector3(w - 0.12f, 0.62f, 2.3f), paint);
        s.Box(Vector3(0, 1.24f, -0.35f), Vector3(w - 0.08f, 0.4f, 2.1f), glass);
        break;
      case CarKind::Taxi:
      case CarKind::Sedan:
        s.Box(Vector3(0, 1.2f, -0.2f), Vector3(w - 0.16f, 0.6f, 2.3f), paint);
        s.Box(Vector3(0, 1.22f, -0.2f), Vector3(w - 0.12f, 0.38f, 2.1f), glass);
        // Sedan and taxi share the cabin above. The taxi adds the roof sign and eight tiles from z
        // = -1.4 to 1.4, dark for even i and yellow for odd, with 0.2 of paint left between
        // neighbours.
        if (c.kind == CarKind::Taxi) {
          s.Box(Vector3(0, 1.62f, -0.2f), Vector3(0.7f, 0.22f, 0.32f), Color::Hex("#FFE066"));
          // The checker band along the doors.
          for (int i = 0; i < 8; ++i)
            s.Box(Vector3(0, 0.78f, -1.4f + i * 0.4f), Vector3(w + 0.02f, 0.12f, 0.2f),
                  i % 2 ? Color::Hex("#F5C518") : Color::Hex("#1E1E1E"));
        }
        break;
    }
    Lights(s, w, halfL, 0.72f);
    // The wheels are objects of their own (AddTrafficWheels), so they can turn.
    return s.Build(std::string(name));
  });
}

// ---- trains

MeshRef TrainMesh(std::string_view name) {
  return Cached("train_" + std::string(name), [name] {
    // "freight" overrides any colour word: "red_freight_train" keeps the freight paint on its
    // locomotive and pulls containers, where "red_train" is red throughout with windowed
    // carriages.
    const bool freight = Has(name, "freight");
    const Color paint = freight ? Color::Hex("#3A4A5C") : PaintOf(name);
    const Color stripe = Color::Hex("#F4F1E6"), glass = Shade(pal::kGlass, 0.5f), under = Color::Hex("#2A2C31");
    const float w = kTrainSize.x, carLen = kTrainLength / 3.0f;
    Shapes s;
    for (int i = 0; i < 3; ++i) {
      // The train is centred on its root: the three car centres lie at a third of kTrainLength
      // ahead, at 0 and at a third behind.
      const float z = kTrainLength * 0.5f - carLen * (i + 0.5f);  // car 0 at the front (+z)
      // Shortening a car by 0.6 leaves a gap of 0.6 to the next one, without moving the centres.
      const float len = carLen - 0.6f;
      s.Box(Vector3(0, 0.55f, z), Vector3(w - 0.4f, 0.5f, len - 0.6f), under);
      // Two pairs of wheels toward each end of the car. They are part of the train's single mesh
      // and do not turn; radius and height are both 0.45, so they rest on y = 0.
      for (float bz : {z + len * 0.32f, z - len * 0.32f})
        for (float x : {-0.75f, 0.75f})
          s.Add(Mesh::Cylinder(0.45f, 0.2f, 10), ComposeTRS(Vector3(x, 0.45f, bz), math::Euler(0, 0, 90)), under);
      if (i == 0) {
        // The locomotive: cab with a sloped nose, lamps and a stripe.
        s.Box(Vector3(0, 2.3f, z - 0.8f), Vector3(w, 3.0f, len - 1.6f), paint);
        // The cab block ends 1.6 behind the front and this lower block fills that stretch exactly.
        // It reaches up to 2.7, the cab to 3.8.
        s.Box(Vector3(0, 1.75f, z + len * 0.5f - 0.8f), Vector3(w, 1.9f, 1.6f), paint);
        s.Box(Vector3(0, 3.1f, z + len * 0.5f - 1.7f), Vector3(w - 0.3f, 0.9f, 0.1f), glass);
        s.Box(Vector3(0, 1.4f, z), Vector3(w + 0.02f, 0.25f, len), stripe);
        for (float x : {-0.9f, 0.9f}) s.Box(Vector3(x, 1.3f, z + len * 0.5f), Vector3(0.35f, 0.25f, 0.06f), pal::kLampGlow);
      } else if (freight) {
        // Containers in two colours.
        const Color box = i == 1 ? Color::Hex("#E2574C") : Color::Hex("#F2B134");
        s.Box(Vector3(0, 0.85f, z), Vector3(w - 0.2f, 0.2f, len), under);
        s.Box(Vector3(0, 2.15f, z), Vector3(w - 0.3f, 2.4f, len - 0.5f), box);
        // Seven ribs 1.5 apart, from 4.5 behind the centre to 4.5 ahead. The spacing is fixed, so
        // it does not follow a change of kTrainLength.
        for (int k = -3; k <= 3; ++k) s.Box(Vector3(0, 2.15f, z + k * 1.5f), Vector3(w - 0.2f, 2.3f, 0.1f), Shade(box, 0.8f));
      } else {
        s.Box(Vector3(0, 2.2f, z), Vector3(w, 2.8f, len), paint);
        s.Box(Vector3(0, 2.55f, z), Vector3(w + 0.02f, 0.8f, len - 1.5f), glass);
        s.Box(Vector3(0, 1.4f, z), Vector3(w + 0.02f, 0.25f, len), stripe);
        s.Box(Vector3(0, 3.7f, z), Vector3(w - 0.4f, 0.2f, len - 0.4f), Shade(paint, 0.75f));
      }
    }
    return s.Build(std::string(name));
  });
}

// ---- people

content::CharactersData Palette(std::string_view name) {
  content::CharactersData c;
  c.name = std::string(name);
  c.characterModel = c.name;
  static const Color skins[] = {Color::Hex("#F2C9A0"), Color::Hex("#D9A577"), Color::Hex("#A8714A"), Color::Hex("#7A4E2F")};
  static const Color hairs[] = {Color::Hex("#2B1E16"), Color::Hex("#6B4423"), Color::Hex("#D9B36C"), Color::Hex("#1C1C1C")};
  // The hash makes the choice repeatable: a name has the same colours wherever it is used, which
  // the mesh cache relies on. Dividing by a different amount for each choice lets them vary apart.
  // With h = 200 the skin is entry 0 and the hair entry 2 (200 / 4 = 50, 50 % 4), while 12 and 1
  // go into the accent and wall palettes, wrapped to their sizes.
  const uint32_t h = town::HashName(name);
  c.skin = skins[h % 4];
  c.hair = hairs[(h / 4) % 4];
  if (Has(name, "student")) {
    c.shirt = Color::Hex("#3FA7D6");
    c.pants = Color::Hex("#2F3E5C");
  } else if (Has(name, "jogger")) {
    c.shirt = Color::Hex("#F27BA6");
    c.pants = Color::Hex("#333333");
  } else if (Has(name, "shopper")) {
    c.shirt = Color::Hex("#F2B134");
    c.pants = Color::Hex("#5C4B3B");
  } else {
    c.shirt = pal::kAccents[(h / 16) % pal::kAccents.size()];
    c.pants = Shade(pal::kWalls[(h / 128) % pal::kWalls.size()], 0.45f);
  }
  return c;
}

// A figure like the customers' (legs, body, arms, head on a rig that walks while "walk" is true),
// with its part meshes shared by every figure of the same name: a town full of passers-by costs a
// handful of meshes, which the renderer instances.
constexpr float kHip = 0.85f, kShoulder = 1.42f, kWalkCycle = 0.7f, kLegSwing = 32.0f;

// The key holds the name and the part but not the colours, so two figures of one name must have
// equal colours; Palette sees to that. One "Leg" and one "Arm" mesh serve both sides.
MeshRef PartMesh(const content::CharactersData& c, const char* part) {
  return Cached("figure_" + c.name + "_" + part, [&c, part] {
    const std::string_view p(part);
    Shapes s;
    if (p == "Leg") {
      s.Box(Vector3(0, -kHip * 0.5f + 0.05f, 0), Vector3(0.17f, kHip - 0.1f, 0.19f), c.pants);
      s.Box(Vector3(0, -kHip + 0.05f, 0.04f), Vector3(0.18f, 0.1f, 0.28f), Shade(c.pants, 0.45f));
    } else if (p == "Arm") {
      s.Box(Vector3(0, -0.27f, 0), Vector3(0.13f, 0.54f, 0.14f), c.shirt);
      s.Box(Vector3(0, -0.6f, 0), Vector3(0.11f, 0.13f, 0.12f), c.skin);
    } else {
      s.Box(Vector3(0, 0.31f, 0), Vector3(0.48f, 0.62f, 0.27f), c.shirt);
      s.Box(Vector3(0, 0.02f, 0), Vector3(0.46f, 0.12f, 0.25f), c.pants);
      s.Cylinder(Vector3(0, 0.62f, 0), 0.07f, 0.08f, c.skin, 6);
      // The head belongs to the body mesh here, whose origin is the hip. The offset 1.42 + 0.28 -
      // 0.85 = 0.85 brings the head's centre to 1.7 above the ground.
      const Vector3 head(0, kShoulder + 0.28f - kHip, 0);
      s.Ball(head, Vector3(0.18f, 0.2f, 0.18f), c.skin);
      s.Ball(head + Vector3(0, 0.07f, -0.02f), Vector3(0.19f, 0.14f, 0.19f), c.hair);
      s.Box(head + Vector3(0, 0, 0.17f), Vector3(0.12f, 0.04f, 0.02f), Shade(c.skin, 0.5f));
    }
    return s.Build(c.name + "_" + part);
  });
}

// Five objects share three meshes. PoseFigure and RagdollPrefab find the objects by the names
// given here, so renaming one would silently leave it unposed.
void BuildFigure(GameObject& root, const content::CharactersData& c) {
  World& world = root.world();
  // The bob is written to this middle object, which leaves the root's own position to whatever
  // moves the figure.
  GameObject* rig = world.CreateGameObject("Rig", &root.transform());
  auto part = [&](const char* name, const char* mesh, Vector3 at) {
    GameObject* go = world.CreateGameObject(name, &rig->transform());
    go->transform().localPosition = at;
    AddMesh(*go, PartMesh(c, mesh), {town::TownMaterial()});
  };
  part("LeftLeg", "Leg", Vector3(-0.11f, kHip, 0));
  part("RightLeg", "Leg", Vector3(0.11f, kHip, 0));
  part("LeftArm", "Arm", Vector3(-0.31f, kShoulder, 0));
  part("RightArm", "Arm", Vector3(0.31f, kShoulder, 0));
  part("Body", "Body", Vector3(0, kHip, 0));
  auto* anim = root.AddComponent<Animator>();
  anim->AddState("Idle", 1.0f, true, [](GameObject& go, float) { town::PoseFigure(go, 0, 0); });
  anim->AddState("Walk", kWalkCycle, true, [](GameObject& go, float t) {
    const float phase = 2 * math::kPi * t;
    town::PoseFigure(go, kLegSwing * std::sin(phase), 0.05f * std::abs(std::sin(phase)));
  });
  anim->AddTransition("", "Walk", "walk", true);
  anim->AddTransition("Walk", "Idle", "walk", false);
}

// The colours are worked out once, when the prefab is made, and copied into the builder.
Prefab FigurePrefab(std::string_view name, std::string prefabName) {
  const content::CharactersData c = Palette(name);
  return Prefab(std::move(prefabName), [c](GameObject& root) { BuildFigure(root, c); });
}
}  // namespace

Prefab TrafficCarPrefab(std::string_view name) {
  std::string n(name);
  // The check runs when the prefab is made rather than when a copy is built. An unknown name is
  // still accepted and becomes a sedan, painted by any colour word it has.
  if (!Has(n, "sedan") && !Has(n, "taxi") && !Has(n, "van") && !Has(n, "pickup") && !Has(n, "hatch"))
    WarnUnknown("traffic car", n);
  return Prefab(n, [n](GameObject& root) {
    AddMesh(root, CarMesh(n), {town::TownMaterial()});
    const CarShape c = ShapeOf(n);
    auto* box = root.AddComponent<BoxCollider>();
    box->size = Vector3(c.width, c.height, c.length);
    // The centre is at half the height so that the box stands on the ground: a van of 2.2 has it
    // at 1.1.
    box->center = Vector3(0, c.height * 0.5f, 0);
    AddTrafficWheels(root, c);
  });
}

// Gives the length without building a car. An unknown name yields the sedan's 4.4, matching the
// model it would get.
float TrafficCarLength(std::string_view name) { return ShapeOf(name).length; }

Prefab TrainPrefab(std::string_view name) {
  std::string n(name);
  // The word only decides the warning; any name builds the three-car train. The prefab adds the
  // mesh alone, with no collider.
  if (!Has(n, "train")) WarnUnknown("train", n);
  return Prefab(n, [n](GameObject& root) { AddMesh(root, TrainMesh(n), {town::TownMaterial()}); });
}

Prefab PedestrianPrefab(std::string_view name) {
  Prefab figure = FigurePrefab(name, std::string(name));
  // The figure is built straight onto this root, so the animator and the collider sit on the same
  // object. The box covers heights 0 to 1.8.
  return Prefab(std::string(name), [figure](GameObject& root) {
    figure.Build(root);
    auto* box = root.AddComponent<BoxCollider>();
    box->size = Vector3(0.7f, 1.8f, 0.7f);
    box->center = Vector3(0, 0.9f, 0);
  });
}

Prefab RagdollPrefab(std::string_view name) {
  // The figure keeps the plain name, and only the outer prefab gets the suffix. Its part meshes
  // therefore come from the same cache entries as those of the pedestrian with that name.
  Prefab figure = FigurePrefab(name, std::string(name));
  return Prefab(std::string(name) + "_ragdoll", [figure](GameObject& root) {
    // Flat on its back across the road, limbs splayed.
    GameObject* limp = root.world().CreateGameObject("Limp", &root.transform());
    limp->transform().localPosition = Vector3(0, 0.2f, 0.9f);
    limp->transform().SetLocalEulerAngles(Vector3(-88, 20, 0));
    figure.Build(*limp);
    // The animator has to be off: its states pose the limbs through PoseFigure, which would
    // overwrite the splayed angles below. The body is a fixed pose, not a simulated one.
    if (auto* anim = limp->GetComponent<Animator>()) anim->SetEnabled(false);
    Transform& rig = limp->transform();
    auto splay = [&](const char* part, Vector3 degrees) {
      if (Transform* t = rig.Find(std::string("Rig/") + part)) t->SetLocalEulerAngles(degrees);
    };
    splay("LeftArm", Vector3(0, 0, -70));
    splay("RightArm", Vector3(0, 0, 80));
    splay("LeftLeg", Vector3(0, 0, -18));
    splay("RightLeg", Vector3(10, 0, 14));
  });
}

Prefab MarkerPrefab() {
  return Prefab("hazard_marker", [](GameObject& root) {
    GameObject* diamond = root.world().CreateGameObject("Diamond", &root.transform());
    diamond->transform().localPosition = Vector3(0, 2.6f, 0);
    static const MeshRef mesh = [] {
      MeshBuilder b;
      b.Add(Mesh::Cone(0.28f, 0.45f, 4), Vector3(0, 0, 0));
      // The second cone is turned half round about x to point down, and the two together make the
      // diamond.
      b.Add(Mesh::Cone(0.28f, 0.3f, 4), Vector3(0, 0, 0), math::Euler(180, 0, 0));
      return b.BuildShared("hazard_marker");
    }();
    AddMesh(*diamond, mesh, {Glow("marker", Color::Hex("#FFB020"))});
    // The spinner is on the diamond, so the marker's root keeps its own rotation.
    diamond->AddComponent<RotateMe>()->ySpeed = 120;
  });
}

// Unlike PedestrianPrefab this adds no collider, so the figure is for show and for walking only.
Prefab CivilianPrefab(std::string_view name) { return FigurePrefab(name, std::string(name)); }

Prefab CrossingSignalPrefab() {
  return Prefab("crossing_signal", [](GameObject& root) {
    static const MeshRef post = [] {
      Shapes s;
      const Color white = Color::Hex("#F4F1E6"), red = Color::Hex("#D8402F"), dark = Color::Hex("#2A2C31");
      s.Box(Vector3(0, 0.1f, 0), Vector3(0.6f, 0.2f, 0.6f), pal::kStone);
      s.Cylinder(Vector3(0), 0.09f, 3.8f, pal::kMetal, 8);
      // Crossbuck: two boards in an X.
      for (float roll : {35.0f, -35.0f}) {
        s.Add(Mesh::Box(Vector3(1.5f, 0.22f, 0.05f)), ComposeTRS(Vector3(0, 3.45f, 0.1f), math::Euler(0, 0, roll)), white);
        // The red patch uses the same placement as the white board but is 0.01 higher and thicker,
        // so it covers the middle without sharing a face with it.
        s.Add(Mesh::Box(Vector3(0.4f, 0.23f, 0.06f)), ComposeTRS(Vector3(0, 3.45f, 0.1f), math::Euler(0, 0, roll)), red);
      }
      // Lamp bar with two dark hoods.
      s.Box(Vector3(0, 2.5f, 0.08f), Vector3(1.3f, 0.12f, 0.1f), dark);
      for (float x : {-0.5f, 0.5f}) {
        s.Cylinder(Vector3(x, 2.5f, 0.12f), 0.22f, 0.02f, dark, 10);
        s.Box(Vector3(x, 2.5f, 0.12f), Vector3(0.44f, 0.44f, 0.12f), dark);
      }
      s.Box(Vector3(0, 1.5f, 0.1f), Vector3(0.55f, 0.35f, 0.05f), white);  // the warning plate
      return s.Build("crossing_signal");
    }();
    AddMesh(root, post, {town::TownMaterial()});
    static const MeshRef lamp = [] {
      // A lens on each face of the hood, so drivers from either side see the warning.
      MeshBuilder b;
      b.Add(Mesh::Cylinder(0.19f, 0.04f, 12), Vector3(0), math::Euler(90, 0, 0));
      // With the lamp object at z = 0.2 the two lenses lie at 0.2 and 0, on either side of the
      // hood, which spans 0.06 to 0.18. Both are in one mesh, so switching the object switches
      // both faces.
      b.Add(Mesh::Cylinder(0.19f, 0.04f, 12), Vector3(0, 0, -0.2f), math::Euler(90, 0, 0));
      return b.BuildShared("crossing_lamp");
    }();
    const char* names[] = {"LampA", "LampB"};
    for (int i = 0; i < 2; ++i) {
      GameObject* go = root.world().CreateGameObject(names[i], &root.transform());
      go->transform().localPosition = Vector3(i == 0 ? -0.5f : 0.5f, 2.5f, 0.2f);
      AddMesh(*go, lamp, {Glow("lamp", Color::Hex("#FF3B2A"))});
      // The lamps start dark. Whatever flashes them has to activate "LampA" and "LampB"; their
      // glow material is shared by both lamps of every signal, so they are switched by object, not
      // by colour.
      go->SetActive(false);
    }
  });
}

AudioClipRef CrossingBellClip() {
  static const AudioClipRef clip = [] {
    // Two bell strokes a second: a bright partial over the fundamental, decaying fast.
    auto stroke = [] {
      std::vector<float> ding = Synth::Mix(Synth::Tone(1320, 0.22f, Synth::Wave::Sine, 0.35f),
                                           Synth::Tone(2640, 0.22f, Synth::Wave::Triangle, 0.12f));
      Synth::ApplyEnvelope(ding, {0.003f, 0.18f, 0.0f, 0.03f});
      // The stroke lasts 0.22 seconds and the silence 0.28, half a second together. Two of them
      // make a clip of one second, which keeps an even beat when it is repeated.
      return Synth::Concat(ding, Synth::Silence(0.28f));
    };
    return AudioClip::Create("crossing_bell", Synth::Concat(stroke(), stroke()), Synth::kRate);
  }();
  return clip;
}

}  // namespace hazard_models
