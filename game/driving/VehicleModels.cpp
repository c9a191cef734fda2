/*
 * Builds the vehicle models out of boxes, wedges and cylinders under a root object given by the
 * caller. Build derives a shape from the name and type, adds the BreakLight and CarWheelRotate
 * components, and hands both to the builder for that shape, which creates the parts and stores
 * them in those components. Meshes and materials come from two caches that live as long as the
 * program, keyed by string, so a key has to name everything that makes its content differ.
 */
#include "game/driving/VehicleModels.h"

#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "engine/fx/Animator.h"
#include "engine/fx/Material.h"
#include "engine/fx/Mesh.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/scene/World.h"
#include "game/driving/BreakLight.h"
#include "game/driving/CarWheelRotate.h"
#include "game/orders/FurnitureManager.h"

using namespace dt;

namespace vehicle_models {

// The order pairs with the pieces array in Truck. Each name becomes both the name of a child
// object and part of its mesh and material keys.
const char* const kFurniture[5] = {"sofa_blue", "wardrobe_oak", "armchair_red", "fridge_white", "table_walnut"};

namespace {

// Meshes and materials are shared between every copy of a model: copies are made on every level.
MeshRef Shared(const std::string& key, const std::function<Mesh()>& make) {
  // The key alone decides the result: make runs on the first request for a key and is ignored
  // after that. Changing a shape by a parameter therefore needs that parameter in the key.
  static std::map<std::string, MeshRef, std::less<>> meshes;
  auto it = meshes.find(key);
  if (it != meshes.end()) return it->second;
  // The mesh is built before the map entry is created, so a make that throws leaves no empty entry
  // behind.
  return meshes[key] = std::make_shared<const Mesh>(make());
}

// Color and emission count on the first call for a key; later calls get the stored material
// whatever they pass. The material is shared, so changing it afterwards shows on every model that
// uses it.
MaterialRef Paint(const std::string& key, Color color, Color emission = Color{0, 0, 0, 1}) {
  static std::map<std::string, MaterialRef, std::less<>> materials;
  auto it = materials.find(key);
  if (it != materials.end()) return it->second;
  MaterialRef m = Material::Create("vehicle_" + key, color);
  m->emission = emission;
  return materials[key] = m;
}

// Submeshes of a body: one material each.
enum Part { kBody = 0, kGlass, kTrim, kLight, kAccent, kPartCount };

struct Palette {
  Color body, accent;
};

// The list follows the order of Part, because a submesh number selects the material at that index.
// Glass, trim and headlight are common to all models, while body and accent are kept per model
// name.
std::vector<MaterialRef> BodyMaterials(const std::string& name, const Palette& p) {
  return {Paint(name + "_body", p.body), Paint("glass", Color::Hex("#27364A")), Paint("trim", Color::Hex("#1E1E1E")),
          Paint("headlight", Color::Hex("#FFF6D5"), Color::Hex("#8A8570")), Paint(name + "_accent", p.accent)};
}

Quaternion Tilt(float degreesX) { return math::Euler(degreesX, 0, 0); }

// The position is local to the parent, so parts move with the vehicle.
GameObject* Child(GameObject& parent, const char* name, Vector3 at) {
  GameObject* go = parent.world().CreateGameObject(name, &parent.transform());
  go->transform().localPosition = at;
  return go;
}

// A wheel: tyre and hub around an axle along x, so spinning about the wheel's own x rolls it.
MeshRef WheelMesh(float radius, float width) {
  // Sizes enter the key in whole hundredths, cut off rather than rounded: radius 0.5 and width 0.4
  // give "wheel_50_40". Two wheels that differ by less than a hundredth can end up with the same
  // mesh.
  std::string key = "wheel_" + std::to_string(int(radius * 100)) + "_" + std::to_string(int(width * 100));
  return Shared(key, [radius, width] {
    MeshBuilder b;
    // The quarter turn about z lays the cylinder's length along x, the axle direction.
    Quaternion axleX = math::Euler(0, 0, 90);
    b.Add(Mesh::Cylinder(radius, width, 10), Vector3(0), axleX, Vector3(1), 0);
    // The hub is 0.02 wider than the tyre, so it stands out by 0.01 on each side instead of
    // sharing a face with it. Its submesh 1 takes the second material in AddWheels.
    b.Add(Mesh::Cylinder(radius * 0.55f, width + 0.02f, 6), Vector3(0), axleX, Vector3(1), 1);
    return b.Build("wheel");
  });
}

// Creates a left and a right wheel for each z in axles and registers them with the spin component
// by side. All wheels of one call share one mesh and one pair of materials.
void AddWheels(GameObject& root, CarWheelRotate& spin, float radius, float width, float halfTrack,
               const std::vector<float>& axles) {
  MeshRef mesh = WheelMesh(radius, width);
  std::vector<MaterialRef> mats = {Paint("tyre", Color::Hex("#202020")), Paint("hub", Color::Hex("#B8BCC2"))};
  for (float z : axles) {
    for (int side = -1; side <= 1; side += 2) {
      // With no track both wheels would sit in the same place; the one that is kept goes into
      // leftWheel, and rightWheel stays empty.
      if (halfTrack == 0 && side > 0) continue;  // single-track: one wheel per axle
      // The centre is one radius up, so the tyre touches the root's y = 0.
      GameObject* w = Child(root, side < 0 ? "WheelLeft" : "WheelRight", Vector3(side * halfTrack, radius, z));
      AddMesh(*w, mesh, mats);
      (side < 0 ? spin.leftWheel : spin.rightWheel).emplace_back(w);
    }
  }
  // The turn is about x alone, matching the axle that WheelMesh lays along x.
  spin.leftWheelRotation = spin.rightWheelRotation = Vector3(20, 0, 0);
  spin.isPlayerCar = true;
}

void AddBrakeLights(GameObject& root, BreakLight& d, Vector3 at, float spread, Vector3 size) {
  GameObject* lights = Child(root, "BreakLights", at);
  MaterialRef glow = Paint("brake_light", Color::Hex("#FF2A1A"), Color::Hex("#FF2A1A"));
  // Only spread and width are in the key. The sport car and the sedan both use spread 0.62 and are
  // told apart by widths 0.42 and 0.36; lamps differing just in height or depth would need those
  // in the key too.
  std::string key = "brake_" + std::to_string(int(spread * 100)) + "_" + std::to_string(int(size.x * 100));
  MeshRef mesh = Shared(key, [spread, size] {
    MeshBuilder b;
    // Zero spread means a single lamp in the middle. Otherwise the two lamps lie at plus and minus
    // spread within one mesh, so one object carries both.
    if (spread == 0) {
      b.Add(Mesh::Box(size), Vector3(0));
    } else {
      b.Add(Mesh::Box(size), Vector3(-spread, 0, 0));
      b.Add(Mesh::Box(size), Vector3(spread, 0, 0));
    }
    return b.Build("brake_lights");
  });
  AddMesh(*lights, mesh, {glow});
  d.BreakLightParent = lights;
}

MeshRenderer* AddBody(GameObject& root, const std::string& key, const std::vector<MaterialRef>& mats,
                      const std::function<void(MeshBuilder&)>& parts) {
  // Capturing parts by reference is fine here because Shared calls the function before it returns
  // and does not store it. Colours are not part of the key, as they come with the materials.
  MeshRef mesh = Shared("body_" + key, [&parts] {
    MeshBuilder b;
    parts(b);
    return b.Build("body");
  });
  return AddMesh(root, mesh, mats);
}

// A part that swings between two poses as an animator state "Open" plays: t 0 is the rest pose.
Animator* Hinged(GameObject& part, std::function<void(Transform&, float)> pose, float length) {
  auto* anim = part.AddComponent<Animator>();
  // The pose function is copied into the state, which outlives this call and its arguments.
  anim->AddState("Open", length, false, [pose](GameObject& go, float t) { pose(go.transform(), t); });
  return anim;
}

// The loading animator of vans and trucks: "Pick" opens the hatch, "Drop" closes it.
Animator* PickDrop(GameObject& hatch, std::function<void(Transform&, float)> pose) {
  auto* anim = hatch.AddComponent<Animator>();
  anim->AddState("Closed", 0, false, [pose](GameObject& go, float) { pose(go.transform(), 0); });
  anim->AddState("Pick", 0.6f, false, [pose](GameObject& go, float t) { pose(go.transform(), t); });
  // Drop runs the same pose backwards: at t = 0.25 it asks for pose 0.75, and at t = 1 it reaches
  // the rest pose that Pick started from.
  anim->AddState("Drop", 0.6f, false, [pose](GameObject& go, float t) { pose(go.transform(), 1 - t); });
  anim->AddTransition("", "Pick", "Pick", true);
  anim->AddTransition("", "Drop", "Drop", true);
  return anim;
}

// Builds the two-wheeler and fills the vehicleMesh, scooterBox and spoiler handles of BreakLight.
// It has no loading animator.
void Scooter(GameObject& root, BreakLight& d, CarWheelRotate& spin, const std::string& name, const Palette& p) {
  d.vehicleMesh = AddBody(root, "scooter", BodyMaterials(name, p), [](MeshBuilder& b) {
    b.Add(Mesh::Box({0.36f, 0.12f, 1.0f}), {0, 0.32f, -0.05f}, math::Identity(), Vector3(1), kBody);
    b.Add(Mesh::Box({0.5f, 0.38f, 0.75f}), {0, 0.55f, -0.45f}, math::Identity(), Vector3(1), kBody);
    b.Add(Mesh::Box({0.38f, 0.12f, 0.62f}), {0, 0.8f, -0.38f}, math::Identity(), Vector3(1), kTrim);
    b.Add(Mesh::Box({0.5f, 0.75f, 0.14f}), {0, 0.66f, 0.48f}, Tilt(-15), Vector3(1), kBody);
    b.Add(Mesh::Box({0.2f, 0.08f, 0.45f}), {0, 0.58f, 0.66f}, math::Identity(), Vector3(1), kBody);
    b.Add(Mesh::Box({0.09f, 0.62f, 0.09f}), {0, 1.0f, 0.56f}, Tilt(-15), Vector3(1), kTrim);
    b.Add(Mesh::Box({0.72f, 0.07f, 0.07f}), {0, 1.3f, 0.5f}, math::Identity(), Vector3(1), kTrim);
    b.Add(Mesh::Box({0.18f, 0.12f, 0.06f}), {0, 1.12f, 0.64f}, math::Identity(), Vector3(1), kLight);
    // The 1.02 scale makes the band 0.53 wide against the 0.5 of the body. It spans y 0.72 to 0.78
    // and so covers the seam at 0.74 where body and seat meet.
    b.Add(Mesh::Box({0.52f, 0.06f, 0.4f}), {0, 0.75f, -0.45f}, math::Identity(), Vector3(1.02f), kAccent);
  });
  // A half track of 0 gives one wheel per axle, in line at z 0.62 and -0.62.
  AddWheels(root, spin, 0.26f, 0.14f, 0, {0.62f, -0.62f});
  AddBrakeLights(root, d, {0, 0.74f, -0.84f}, 0, {0.2f, 0.08f, 0.04f});

  // The delivery box rides behind the seat; it is shown only while a load is aboard.
  GameObject* box = Child(root, "ScooterBox", {0, 1.12f, -0.58f});
  AddMesh(*box, Shared("scooter_box", [] {
            MeshBuilder b;
            b.Add(Mesh::Box({0.56f, 0.46f, 0.56f}), Vector3(0), math::Identity(), Vector3(1), 0);
            // The lid is 0.02 wider than the box and its top is at 0.24 against 0.23, so the two
            // surfaces do not coincide.
            b.Add(Mesh::Box({0.58f, 0.08f, 0.58f}), {0, 0.2f, 0}, math::Identity(), Vector3(1), 1);
            return b.Build("scooter_box");
          }),
          {Paint("delivery_red", Color::Hex("#D8412F")), Paint("delivery_white", Color::Hex("#F4F1EA"))});
  d.scooterBox = box;

  // The kick stand: down while parked, folded away once the ride starts.
  GameObject* stand = Child(root, "KickStand", {0.16f, 0.3f, -0.1f});
  AddMesh(*stand, Shared("kick_stand", [] {
            MeshBuilder b;
            // The bar hangs from the object's origin, so turning the object swings it about its
            // upper end. With the origin at y 0.3 its foot reaches y = 0.
            b.Add(Mesh::Box({0.04f, 0.3f, 0.04f}), {0, -0.15f, 0});
            return b.Build("kick_stand");
          }),
          {Paint("trim", Color::Hex("#1E1E1E"))});
  // The spoiler handle holds whatever part moves at the start of the ride; here it is the stand,
  // turning from 0 to -80 degrees.
  d.spoiler = Hinged(*stand, [](Transform& t, float k) { t.SetLocalEulerAngles(Vector3(-80 * k, 0, 0)); }, 0.4f);
}

// Sport and van are finished in their own branches and return early; what remains is the sedan,
// with the cab as a variant. The sport car sets spoiler, the van sets pickDropAnimator, and sedan
// and cab leave both untouched, so code using these handles has to allow for empty ones.
void Car(GameObject& root, BreakLight& d, CarWheelRotate& spin, const std::string& name, const Palette& p, Shape shape) {
  std::vector<MaterialRef> mats = BodyMaterials(name, p);
  if (shape == Shape::Sport) {
    d.vehicleMesh = AddBody(root, "sport", mats, [](MeshBuilder& b) {
      b.Add(Mesh::Box({1.9f, 0.5f, 4.3f}), {0, 0.47f, 0}, math::Identity(), Vector3(1), kBody);
      b.Add(Mesh::Wedge({1.86f, 0.22f, 1.3f}), {0, 0.8f, 1.35f}, math::Euler(0, 180, 0), Vector3(1), kBody);
      b.Add(Mesh::Box({1.5f, 0.38f, 1.7f}), {0, 0.9f, -0.4f}, math::Identity(), Vector3(1), kGlass);
      b.Add(Mesh::Box({1.54f, 0.06f, 1.5f}), {0, 1.1f, -0.45f}, math::Identity(), Vector3(1), kBody);
      b.Add(Mesh::Box({1.94f, 0.14f, 0.14f}), {0, 0.3f, 2.12f}, math::Identity(), Vector3(1), kTrim);
      b.Add(Mesh::Box({1.94f, 0.14f, 0.14f}), {0, 0.3f, -2.12f}, math::Identity(), Vector3(1), kTrim);
      b.Add(Mesh::Box({0.42f, 0.1f, 0.04f}), {-0.62f, 0.62f, 2.16f}, math::Identity(), Vector3(1), kLight);
      b.Add(Mesh::Box({0.42f, 0.1f, 0.04f}), {0.62f, 0.62f, 2.16f}, math::Identity(), Vector3(1), kLight);
      // The stripe reaches from y 0.72, the top of the body, to 0.74 and is 0.01 longer than the
      // body at each end.
      b.Add(Mesh::Box({0.5f, 0.02f, 4.32f}), {0, 0.73f, 0}, math::Identity(), Vector3(1), kAccent);
    });
    AddWheels(root, spin, 0.34f, 0.3f, 0.84f, {1.4f, -1.4f});
    AddBrakeLights(root, d, {0, 0.6f, -2.16f}, 0.62f, {0.42f, 0.1f, 0.04f});
    // The rear wing rises when the ride starts.
    GameObject* wing = Child(root, "Spoiler", {0, 0.72f, -1.95f});
    AddMesh(*wing, Shared("sport_wing", [] {
              MeshBuilder b;
              b.Add(Mesh::Box({1.7f, 0.06f, 0.36f}), {0, 0.28f, 0}, math::Identity(), Vector3(1), 0);
              b.Add(Mesh::Box({0.06f, 0.28f, 0.1f}), {-0.6f, 0.14f, 0}, math::Identity(), Vector3(1), 1);
              b.Add(Mesh::Box({0.06f, 0.28f, 0.1f}), {0.6f, 0.14f, 0}, math::Identity(), Vector3(1), 1);
              // These submeshes do not follow Part: 0 is the blade and 1 the struts, so the
              // material list beside the mesh has just two entries in that order.
              return b.Build("sport_wing");
            }),
            {mats[kBody], mats[kTrim]});
    d.spoiler = Hinged(*wing, [](Transform& t, float k) {
      // At k = 0 this must equal the position given to Child, or the wing would jump when the
      // state begins. Halfway, at k = 0.5, it stands at y 0.83 and is tilted by -4 degrees.
      t.localPosition = Vector3(0, 0.72f + 0.22f * k, -1.95f);
      t.SetLocalEulerAngles(Vector3(-8 * k, 0, 0));
    }, 0.6f);
    return;
  }
  if (shape == Shape::Van) {
    d.vehicleMesh = AddBody(root, "van", mats, [](MeshBuilder& b) {
      b.Add(Mesh::Box({1.9f, 1.7f, 3.8f}), {0, 1.05f, -0.15f}, math::Identity(), Vector3(1), kBody);
      b.Add(Mesh::Box({1.9f, 0.7f, 0.5f}), {0, 0.55f, 2.0f}, math::Identity(), Vector3(1), kBody);
      b.Add(Mesh::Box({1.72f, 0.66f, 0.06f}), {0, 1.45f, 1.76f}, Tilt(12), Vector3(1), kGlass);
      // At 1.92 wide the glass sticks out 0.01 on each side of the 1.9 body, which makes it
      // visible as side windows.
      b.Add(Mesh::Box({1.92f, 0.5f, 1.0f}), {0, 1.5f, 1.1f}, math::Identity(), Vector3(1), kGlass);
      b.Add(Mesh::Box({1.94f, 0.18f, 0.15f}), {0, 0.36f, 2.25f}, math::Identity(), Vector3(1), kTrim);
      b.Add(Mesh::Box({1.94f, 0.18f, 0.15f}), {0, 0.36f, -2.07f}, math::Identity(), Vector3(1), kTrim);
      b.Add(Mesh::Box({0.34f, 0.14f, 0.04f}), {-0.62f, 0.74f, 2.26f}, math::Identity(), Vector3(1), kLight);
      b.Add(Mesh::Box({0.34f, 0.14f, 0.04f}), {0.62f, 0.74f, 2.26f}, math::Identity(), Vector3(1), kLight);
      b.Add(Mesh::Box({1.94f, 0.2f, 2.6f}), {0, 1.0f, -0.6f}, math::Identity(), Vector3(1), kAccent);
    });
    AddWheels(root, spin, 0.38f, 0.28f, 0.84f, {1.4f, -1.35f});
    AddBrakeLights(root, d, {0, 0.95f, -2.07f}, 0.7f, {0.18f, 0.36f, 0.04f});
    // The sliding side door opens for loading and closes again.
    GameObject* door = Child(root, "SideDoor", {0.97f, 1.05f, 0.0f});
    AddMesh(*door, Shared("van_door", [] { return Mesh::Box({0.05f, 1.3f, 1.1f}); }), {mats[kBody]});
    // The door moves outwards while it slides back: k = 0.5 gives x 1.0 and z -0.5. At k = 1 its
    // inner face is at x 1.005, clear of the accent band that ends at 0.97.
    d.pickDropAnimator = PickDrop(*door, [](Transform& t, float k) { t.localPosition = Vector3(0.97f + 0.06f * k, 1.05f, -1.0f * k); });
    return;
  }
  const bool cab = shape == Shape::Cab;
  // The cab has additional parts, so it needs a key of its own; under a common key both would get
  // whichever mesh was built first.
  d.vehicleMesh = AddBody(root, cab ? "cab" : "sedan", mats, [cab](MeshBuilder& b) {
    b.Add(Mesh::Box({1.8f, 0.62f, 4.2f}), {0, 0.56f, 0}, math::Identity(), Vector3(1), kBody);
    b.Add(Mesh::Box({1.56f, 0.5f, 2.1f}), {0, 1.12f, -0.25f}, math::Identity(), Vector3(1), kGlass);
    b.Add(Mesh::Box({1.6f, 0.08f, 1.9f}), {0, 1.4f, -0.3f}, math::Identity(), Vector3(1), kBody);
    b.Add(Mesh::Box({1.84f, 0.18f, 0.15f}), {0, 0.36f, 2.1f}, math::Identity(), Vector3(1), kTrim);
    b.Add(Mesh::Box({1.84f, 0.18f, 0.15f}), {0, 0.36f, -2.1f}, math::Identity(), Vector3(1), kTrim);
    b.Add(Mesh::Box({0.36f, 0.14f, 0.04f}), {-0.6f, 0.72f, 2.11f}, math::Identity(), Vector3(1), kLight);
    b.Add(Mesh::Box({0.36f, 0.14f, 0.04f}), {0.6f, 0.72f, 2.11f}, math::Identity(), Vector3(1), kLight);
    if (cab) {
      // The cab's checker band and its roof sign.
      for (int i = 0; i < 12; ++i) {
        // Twelve blocks from z -1.65 to 1.65, each 0.15 long with an equal gap after it, in
        // alternating accent and trim colours.
        float z = -1.65f + 0.3f * float(i);
        b.Add(Mesh::Box({1.82f, 0.12f, 0.15f}), {0, 0.72f, z}, math::Identity(), Vector3(1), i % 2 ? kTrim : kAccent);
      }
      // Using the headlight material gives the sign the same emission as the lamps.
      b.Add(Mesh::Box({0.7f, 0.22f, 0.3f}), {0, 1.55f, -0.3f}, math::Identity(), Vector3(1), kLight);
    }
  });
  AddWheels(root, spin, 0.36f, 0.26f, 0.82f, {1.35f, -1.35f});
  AddBrakeLights(root, d, {0, 0.74f, -2.12f}, 0.62f, {0.36f, 0.14f, 0.04f});
}

// Builds both trucks on one cab and chassis; the shape decides between a closed box and an open
// bed. Both get the deflector, the furniture and its manager, but the loading animator exists on
// the box truck alone.
void Truck(GameObject& root, BreakLight& d, CarWheelRotate& spin, const std::string& name, const Palette& p, Shape shape) {
  std::vector<MaterialRef> mats = BodyMaterials(name, p);
  const bool box = shape == Shape::BoxTruck;
  d.vehicleMesh = AddBody(root, box ? "box_truck" : "furniture_truck", mats, [box](MeshBuilder& b) {
    b.Add(Mesh::Box({2.3f, 2.0f, 1.8f}), {0, 1.4f, 2.3f}, math::Identity(), Vector3(1), kBody);
    b.Add(Mesh::Box({2.1f, 0.8f, 0.06f}), {0, 1.9f, 3.21f}, math::Identity(), Vector3(1), kGlass);
    b.Add(Mesh::Box({2.32f, 0.5f, 0.8f}), {0, 1.9f, 2.4f}, math::Identity(), Vector3(1), kGlass);
    b.Add(Mesh::Box({2.0f, 0.3f, 6.3f}), {0, 0.55f, 0}, math::Identity(), Vector3(1), kTrim);
    b.Add(Mesh::Box({2.34f, 0.24f, 0.15f}), {0, 0.5f, 3.22f}, math::Identity(), Vector3(1), kTrim);
    b.Add(Mesh::Box({0.4f, 0.18f, 0.04f}), {-0.8f, 0.85f, 3.21f}, math::Identity(), Vector3(1), kLight);
    b.Add(Mesh::Box({0.4f, 0.18f, 0.04f}), {0.8f, 0.85f, 3.21f}, math::Identity(), Vector3(1), kLight);
    if (box) {
      b.Add(Mesh::Box({2.4f, 2.5f, 4.4f}), {0, 1.95f, -0.95f}, math::Identity(), Vector3(1), kAccent);
      // This band in the body colour is 0.02 wider and longer than the box, so it shows on the
      // outside of it.
      b.Add(Mesh::Box({2.42f, 0.4f, 4.42f}), {0, 1.3f, -0.95f}, math::Identity(), Vector3(1), kBody);
    } else {
      // The open bed: a floor whose top is at y 0.9, a board along each side and a higher one
      // behind the cab.
      b.Add(Mesh::Box({2.4f, 0.2f, 4.4f}), {0, 0.8f, -0.95f}, math::Identity(), Vector3(1), kBody);
      b.Add(Mesh::Box({0.08f, 0.5f, 4.4f}), {-1.16f, 1.15f, -0.95f}, math::Identity(), Vector3(1), kAccent);
      b.Add(Mesh::Box({0.08f, 0.5f, 4.4f}), {1.16f, 1.15f, -0.95f}, math::Identity(), Vector3(1), kAccent);
      b.Add(Mesh::Box({2.4f, 1.0f, 0.08f}), {0, 1.4f, 1.3f}, math::Identity(), Vector3(1), kAccent);
    }
  });
  // One axle in front and two at the back, six wheels in all.
  AddWheels(root, spin, 0.5f, 0.4f, 1.0f, {2.2f, -1.4f, -2.5f});
  AddBrakeLights(root, d, {0, 0.85f, -3.18f}, 0.9f, {0.3f, 0.2f, 0.04f});

  // The roof deflector tips up when the ride starts.
  GameObject* deflector = Child(root, "Deflector", {0, 2.4f, 2.0f});
  AddMesh(*deflector, Shared("truck_deflector", [] { return Mesh::Wedge({2.2f, 0.5f, 1.2f}); }), {mats[kBody]});
  // The part grows in height rather than turning: the wedge is 0.5 high, so k = 0 gives 0.15 and k
  // = 1 the full 0.5.
  d.spoiler = Hinged(*deflector, [](Transform& t, float k) { t.localScale = Vector3(1, 0.3f + 0.7f * k, 1); }, 0.6f);

  if (box) {
    // The roller door at the back goes up for loading.
    GameObject* door = Child(root, "RollerDoor", {0, 1.9f, -3.17f});
    AddMesh(*door, Shared("truck_roller_door", [] { return Mesh::Box({2.2f, 2.3f, 0.06f}); }),
            {Paint("roller_door", Color::Hex("#D9D9D4"))});
    // The door shrinks as it rises, in place of rolling up. At k = 1 its 2.3 height is down to
    // 0.345 around y 3.8, above the box roof at 3.2, which leaves the opening free.
    d.pickDropAnimator = PickDrop(*door, [](Transform& t, float k) {
      t.localPosition = Vector3(0, 1.9f + 1.9f * k, -3.17f);
      t.localScale = Vector3(1, 1 - 0.85f * k, 1);
    });
  }

  // Furniture rides on the bed (or in the box); one piece at a time is shown.
  GameObject* container = Child(root, "Furniture", {0, box ? 0.95f : 0.9f, -0.95f});
  // Entry i gives the size and colour of kFurniture[i], so both lists have to be changed together
  // and keep five entries.
  struct Piece {
    Vector3 size;
    const char* color;
  } pieces[5] = {{{2.0f, 0.9f, 0.9f}, "#3C6FC2"},
                 {{1.2f, 1.9f, 0.7f}, "#9C6B3C"},
                 {{1.0f, 1.0f, 1.0f}, "#C0392B"},
                 {{0.8f, 1.8f, 0.8f}, "#F2F2F2"},
                 {{1.6f, 0.8f, 1.0f}, "#6B4226"}};
  for (int i = 0; i < 5; ++i) {
    // Raised by half its height, each piece stands on the container's origin: the sofa is 0.9 high
    // and gets y 0.45.
    GameObject* piece = Child(*container, kFurniture[i], {0, pieces[i].size.y * 0.5f, 0});
    Vector3 size = pieces[i].size;
    AddMesh(*piece, Shared(std::string("furniture_") + kFurniture[i], [size] { return Mesh::Box(size); }),
            {Paint(std::string("furniture_") + kFurniture[i], Color::Hex(pieces[i].color))});
  }
  // The puff a load comes and goes with.
  GameObject* puff = Child(root, "LoadPuff", {0, 2.0f, -0.95f});  // not among the pieces
  auto* smoke = puff->AddComponent<ParticleSystem>();
  // Building the model must not set off a puff by itself.
  smoke->playOnAwake = false;
  smoke->loop = false;
  smoke->duration = 0.4f;
  smoke->burstCount = 24;
  smoke->startLifetime = 0.7f;
  smoke->startSpeed = 2.5f;
  smoke->startSize = 0.6f;
  smoke->color = Color::Hex("#EDEDEDC0");
  // The manager sits on the root and receives the container, whose children are the five pieces in
  // kFurniture order.
  auto* furniture = root.AddComponent<FurnitureManager>();
  furniture->furnitureContainer = container;
  furniture->smokeParticleSystem = smoke;
  d.furnitureManager = furniture;
}

// A plain, case-sensitive search anywhere in the name, so "minivan" counts as containing "van".
bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

}  // namespace

// For scooters the name plays no part, and a truck without "furniture" in its name is a box truck.
// Types not listed are treated as cars.
Shape ShapeOf(const std::string& name, VehicleTypes type) {
  switch (type) {
    case VehicleTypes::SCOOTER: return Shape::Scooter;
    case VehicleTypes::TRUCK: return Has(name, "furniture") ? Shape::FurnitureTruck : Shape::BoxTruck;
    case VehicleTypes::CAR:
    default:
      // The first match wins, so the order of these tests matters: "sport_cab" becomes a cab, and
      // a name matching none of them a sedan.
      if (Has(name, "cab") || Has(name, "taxi")) return Shape::Cab;
      if (Has(name, "sport")) return Shape::Sport;
      if (Has(name, "van")) return Shape::Van;
      return Shape::Sedan;
  }
}

// Adds components and children without looking for existing ones, so a second call on the same
// root would double them. Since paints are cached by model name, a name should come with the same
// bodyColor each time; the colour of the first build is the one kept.
void Build(GameObject& root, const std::string& name, VehicleTypes type, Color bodyColor) {
  Shape shape = ShapeOf(name, type);
  auto* d = root.AddComponent<BreakLight>();
  auto* spin = root.AddComponent<CarWheelRotate>();
  Palette palette{bodyColor, Color::Hex("#F4F1EA")};
  // A cab replaces the caller's bodyColor with its own yellow. The two truck cases below change
  // just the accent and keep the body colour.
  if (shape == Shape::Cab) palette = {Color::Hex("#F2C230"), Color::Hex("#F4F1EA")};
  if (shape == Shape::BoxTruck) palette.accent = Color::Hex("#EDEAE2");
  if (shape == Shape::FurnitureTruck) palette.accent = Color::Hex("#5A4632");
  switch (shape) {
    case Shape::Scooter: Scooter(root, *d, *spin, name, palette); break;
    case Shape::Sedan:
    case Shape::Cab:
    case Shape::Sport:
    case Shape::Van: Car(root, *d, *spin, name, palette, shape); break;
    case Shape::BoxTruck:
    case Shape::FurnitureTruck: Truck(root, *d, *spin, name, palette, shape); break;
  }
}

}  // namespace vehicle_models
