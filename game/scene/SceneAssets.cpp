/*
 * Generates the scene's sounds, pictures, materials, meshes and object templates from names and a
 * few numbers. Clip, Picture, SharedMaterial and SharedMesh each keep a static map by name: the
 * first request creates the asset and later ones get the same object, whatever other arguments
 * they pass. The prefab functions return builders that hold copies of their settings and draw on
 * those caches when they fill a root object. SmokeEmitter and StopRing instead add a child to an
 * existing object at once.
 */
#include "game/scene/SceneAssets.h"

#include <cmath>
#include <map>
#include <string>

#include "engine/audio/Synth.h"
#include "engine/fx/Animator.h"
#include "engine/fx/Mesh.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/driving/BreakLight.h"
#include "game/driving/CarWheelRotate.h"
#include "game/driving/VehicleModels.h"
#include "game/scene/Icons.h"

using namespace dt;

namespace scene_assets {
namespace {
// FNV-1a over the name's bytes. Colours, noise and beep pitches derive from it, so a name looks
// and sounds the same in every run.
uint32_t Hash(std::string_view s) {
  uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ uint8_t(c)) * 16777619u;
  return h;
}

bool Has(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// The colour a model's name asks for ("scooter_red"), else one of its own.
Color ColorOfName(std::string_view name) {
  // Scanned in order, so the first listed word found in the name decides the colour.
  static const std::pair<const char*, const char*> named[] = {
      {"red", "#D63A2F"}, {"blue", "#2F6BD6"}, {"green", "#3FA34D"}, {"yellow", "#F2C230"},
      {"white", "#EDEDED"}, {"orange", "#F08A24"}, {"black", "#2A2A2A"}};
  for (auto& [word, hex] : named)
    if (Has(name, word)) return Color::Hex(hex);
  uint32_t h = Hash(name);
  // Channels run from 0.3 for a byte of 0 to about 0.94 for 255.
  return Color{0.3f + float(h & 0xff) / 400.0f, 0.3f + float((h >> 8) & 0xff) / 400.0f,
               0.3f + float((h >> 16) & 0xff) / 400.0f, 1};
}

// Picks the kind of sound by the first word that matches, so a name with both "loop" and "start"
// becomes a loop.
std::vector<float> MakeSamples(std::string_view name) {
  using namespace Synth;
  if (Has(name, "loop")) {
    // A whole-number pitch over one second holds whole cycles, so the tone meets itself where the
    // clip repeats; 55.5 would end half a cycle off.
    float base = Has(name, "truck") ? 55 : Has(name, "scooter") ? 110 : 80;
    return Mix(Tone(base, 1.0f, Wave::Saw, 0.25f), Noise(1.0f, 0.08f, 0.9f, Hash(name)));
  }
  if (Has(name, "start")) {
    auto s = Sweep(50, Has(name, "scooter") ? 220 : 140, 0.8f, Wave::Saw, 0.35f);
    ApplyEnvelope(s, Envelope{0.05f, 0.2f, 0.7f, 0.3f});
    return s;
  }
  if (Has(name, "crash") || Has(name, "hit")) {
    // A crash lasts 0.7 and any other hit 0.2, with the same envelope.
    auto s = Noise(Has(name, "crash") ? 0.7f : 0.2f, 0.8f, 0.4f, Hash(name));
    ApplyEnvelope(s, Envelope{0.005f, 0.1f, 0.5f, 0.3f});
    return s;
  }
  if (Has(name, "music")) {
    static const float notes[] = {262, 330, 392, 330, 294, 349, 440, 349};
    std::vector<float> out;
    for (float f : notes) {
      auto n = Tone(f, 0.25f, Wave::Triangle, 0.2f);
      // Shaped per note, before joining, so that each note fades in and out and the joins don't
      // click. Eight notes of 0.25 make a two-second tune.
      ApplyEnvelope(n, Envelope{0.01f, 0.05f, 0.6f, 0.08f});
      out = Concat(out, n);
    }
    return out;
  }
  // Gives a pitch from 400 to 1199: a hash of 1234 leaves 434 and sounds at 834.
  float pitch = 400 + float(Hash(name) % 800);
  auto s = Tone(pitch, 0.12f, Wave::Square, 0.3f);
  ApplyEnvelope(s, Envelope{0.005f, 0.04f, 0.5f, 0.05f});
  return s;
}

// Calls `make` only when the key is new, so the key must reflect everything that shapes the mesh.
MeshRef SharedMesh(const std::string& key, const std::function<Mesh()>& make) {
  static std::map<std::string, MeshRef, std::less<>> meshes;
  auto it = meshes.find(key);
  if (it != meshes.end()) return it->second;
  return meshes[key] = std::make_shared<const Mesh>(make());
}

}  // namespace

// std::less<> allows the lookup with a string_view; a std::string is built only when the clip has
// to be made.
AudioClipRef Clip(std::string_view name) {
  static std::map<std::string, AudioClipRef, std::less<>> clips;
  auto it = clips.find(name);
  if (it != clips.end()) return it->second;
  return clips[std::string(name)] = AudioClip::Create(std::string(name), MakeSamples(name), Synth::kRate);
}

// The shape counts only on a name's first request, and only if there is no drawing for it.
SpritePtr Picture(std::string_view name, SpriteShape shape) {
  static std::map<std::string, SpritePtr, std::less<>> pictures;
  auto it = pictures.find(name);
  if (it != pictures.end()) return it->second;
  // Names without a drawing keep the plain shape, so a new name in content/ still shows something.
  SpritePtr drawn = icons::Draw(name);
  return pictures[std::string(name)] =
             drawn ? drawn : Sprite::FromShape(std::string(name), shape, Vector2(128, 128), 0.2f);
}

// The colour is used only when the name is new. The material is shared, so changing it changes
// every object that uses it.
MaterialRef SharedMaterial(std::string_view name, Color color) {
  static std::map<std::string, MaterialRef, std::less<>> materials;
  auto it = materials.find(name);
  if (it != materials.end()) return it->second;
  return materials[std::string(name)] = Material::Create(std::string(name), color);
}

Prefab VehiclePrefab(const content::Cars& car, int index, float wheelSpeed) {
  std::string name = car.vehicle;
  VehicleTypes type = static_cast<VehicleTypes>(static_cast<int>(car.VehicleType));
  // Captures copies, so the prefab stays usable after the catalogue entry is gone.
  return Prefab(name, [name, type, wheelSpeed](GameObject& root) {
    // Must come first: the components fetched below are used without a null check, so the build
    // has to have added them.
    vehicle_models::Build(root, name, type, ColorOfName(name));
    root.GetComponent<CarWheelRotate>()->speed = wheelSpeed;
    auto* descriptor = root.GetComponent<BreakLight>();
    descriptor->carShopDisplay = Picture(name + "_shop");
    descriptor->carBuyLogo = Picture(name + "_logo");
    descriptor->carLevelWin = Picture(name + "_win");
    descriptor->carWinOutline = Picture(name + "_outline");
  });
}

Prefab CharacterPrefab(const content::CharactersData& character) {
  std::string model = character.characterModel;
  Color shirt = character.shirt, pants = character.pants, skin = character.skin;
  return Prefab(model, [model, shirt, pants, skin](GameObject& root) {
    World& world = root.world();
    // Characters share the three meshes under fixed keys; only the materials are made per model.
    AddMesh(root, SharedMesh("character_body", [] { return Mesh::Box(Vector3(0.5f, 0.8f, 0.3f)); }),
            {SharedMaterial(model + "_shirt", shirt)});
    // The parts stack up from the ground: the legs' centre ends at 0.4 and spans 0 to 0.8, the
    // body spans 0.8 to 1.6, and the head sits at 1.85.
    root.transform().localPosition = Vector3(0, 1.2f, 0);
    GameObject* legs = world.CreateGameObject("Legs", &root.transform());
    legs->transform().localPosition = Vector3(0, -0.8f, 0);
    AddMesh(*legs, SharedMesh("character_legs", [] { return Mesh::Box(Vector3(0.45f, 0.8f, 0.28f)); }),
            {SharedMaterial(model + "_pants", pants)});
    GameObject* head = world.CreateGameObject("Head", &root.transform());
    head->transform().localPosition = Vector3(0, 0.65f, 0);
    AddMesh(*head, SharedMesh("character_head", [] { return Mesh::Sphere(0.22f); }),
            {SharedMaterial(model + "_skin", skin)});
  });
}

Prefab ExplosionPrefab() {
  return Prefab("Explosion", [](GameObject& root) {
    auto* ps = root.AddComponent<ParticleSystem>();
    ps->loop = false;
    ps->playOnAwake = false;
    ps->duration = 1.5f;
    ps->color = Color::Hex("#FF8C1A");
    ps->burstCount = 60;
    ps->startLifetime = 1.2f;
    ps->startSpeed = 6;
    ps->startSize = 0.6f;
    ps->gravity = 2;
    ps->useUnscaledTime = true;  // it plays on while the fail screen freezes the game
  });
}

ParticleSystem* SmokeEmitter(GameObject& parent, const char* name, Vector3 at, Color color) {
  GameObject* go = parent.world().CreateGameObject(name, &parent.transform());
  go->transform().localPosition = at;
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->loop = true;
  ps->duration = 1;
  // No burst, just a steady stream: 30 a second living 0.8 seconds keeps about 24 particles in the
  // air.
  ps->burstCount = 0;
  ps->rateOverTime = 30;
  ps->startLifetime = 0.8f;
  ps->startSpeed = 1.2f;
  ps->startSize = 0.5f;
  // Negative gravity makes the smoke rise.
  ps->gravity = -0.5f;
  ps->color = color;
  return ps;
}

Animator* StopRing(GameObject& parent, Vector3 at, float radius, Color color, std::string_view material, bool unscaled) {
  GameObject* marker = parent.world().CreateGameObject("Marker", &parent.transform());
  marker->transform().localPosition = at;
  MaterialRef glow = SharedMaterial(material, color);
  // Glows at 40% of its colour. This writes to the shared material, so rings with the same
  // material name should pass the same colour.
  glow->emission = Color{color.r * 0.4f, color.g * 0.4f, color.b * 0.4f, 1};
  // The radius is part of the key in whole tenths, so 2.5 gives "stop_ring_25"; radii within the
  // same tenth share a mesh.
  std::string meshName = "stop_ring_" + std::to_string(int(radius * 10));
  AddMesh(*marker, SharedMesh(meshName, [radius] { return Mesh::Cylinder(radius, 0.08f, 20); }),
          {glow});
  auto* anim = marker->AddComponent<Animator>();
  if (unscaled) anim->updateMode = Animator::UpdateMode::UnscaledTime;
  // Resets the scale, so a ring that stops pulsing doesn't stay at a half-grown size.
  anim->AddState("Idle", 1, true, [](GameObject& go, float) { go.transform().localScale = Vector3(1); });
  anim->AddState("Reach", 0.6f, true, [](GameObject& go, float t) {
    // Swings the width by 12% either way: 1.12 at t 0.25 and 0.88 at t 0.75. The height stays at
    // 1, so the ring stays flat.
    float k = 1 + 0.12f * std::sin(t * (2 * math::kPi));
    go.transform().localScale = Vector3(k, 1, k);
  });
  anim->AddTransition("Idle", "Reach", "isReach", true);
  anim->AddTransition("Reach", "Idle", "isReach", false);
  return anim;
}
}  // namespace scene_assets
