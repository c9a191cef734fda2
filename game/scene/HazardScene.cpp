/*
 * Turns a level's hazard data into scene objects: cars, trains and pedestrians that move along
 * splines, train crossings, and civilian spawners. BuildLevelHazards makes one "Hazards" root
 * under the level and passes each data entry to its builder, which creates the objects and
 * connects their components. BuildHurdle does the part common to the moving kinds (path, mover,
 * kinematic body), then hands over to Car, Train or Pedestrian for the rest.
 */
#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/World.h"
#include "engine/spline/SplineAnimate.h"
#include "engine/spline/SplineContainer.h"
#include "game/content/ContentTypes.h"
#include "game/scene/FeatureScenes.h"
#include "game/world/CivilianController.h"
#include "game/world/HazardModels.h"
#include "game/world/Hurdle.h"
#include "game/world/TrainLightController.h"

using namespace dt;
namespace models = hazard_models;

namespace hazard_scene {
namespace {
// Traffic waits for anything solid on the default layer: the player's vehicle, other traffic, a
// pedestrian on its way, a wreck.
constexpr LayerMask kTrafficSees = LayerMask::Layer(0);

// PingPong leaves the switch for the final return, so a value outside the enum also ends up as
// ping-pong.
SplineAnimate::LoopMode LoopOf(content::SplineLoop loop) {
  switch (loop) {
    case content::SplineLoop::Once: return SplineAnimate::LoopMode::Once;
    case content::SplineLoop::Loop: return SplineAnimate::LoopMode::Loop;
    case content::SplineLoop::PingPong: break;
  }
  return SplineAnimate::LoopMode::PingPong;
}

GameObject* Child(World& world, GameObject& parent, const std::string& name, Vector3 local = Vector3(0)) {
  GameObject* go = world.CreateGameObject(name, &parent.transform());
  go->transform().localPosition = local;
  return go;
}

void Car(World& world, GameObject& go, Hurdle& hurdle, const content::HurdleData& h) {
  // One ray origin serves all listed models, so the longest decides it: lengths 4 and 6 put it at
  // z = 6 * 0.5 + 0.3 = 3.3.
  float longest = 0;
  for (const std::string& m : h.models) {
    // Only prefabs are stored here; no car is instantiated, unlike Train, which creates its models
    // at once.
    hurdle.AI_Cars.push_back(models::TrafficCarPrefab(m));
    longest = std::max(longest, models::TrafficCarLength(m));
  }
  hurdle.position = Child(world, go, "Position");
  // Just past the longest bumper, so the ray never starts inside the car's own box.
  hurdle.rayCastPosition = Child(world, go, "RayCastPosition", Vector3(0, 0.8f, longest * 0.5f + 0.3f));
  hurdle.componentToToggle = Handle<Component>(hurdle.spline.Get());
  hurdle.hurdleLayerMask = kTrafficSees;
  hurdle.CarMask = kTrafficSees;
}

void Train(World& world, GameObject& go, Hurdle& hurdle, const content::HurdleData& h) {
  hurdle.isTrain = true;
  go.tag = "Train";
  auto* box = go.AddComponent<BoxCollider>();
  box->size = models::kTrainSize;
  // Raised by half its height so the box stands on the object's origin: a height of 4 gives a
  // centre at 2 and spans 0 to 4.
  box->center = Vector3(0, models::kTrainSize.y * 0.5f, 0);
  for (const std::string& m : h.models) {
    GameObject* train = world.Instantiate(models::TrainPrefab(m), &go.transform(), false);
    hurdle.TrainModels.emplace_back(train);
  }
}

void Pedestrian(World& world, GameObject& go, Hurdle& hurdle, const content::HurdleData& h) {
  hurdle.isHuman = true;
  // The content must list at least one model, since front() on an empty vector is undefined.
  // Further entries are ignored.
  const std::string& model = h.models.front();
  GameObject* dummy = world.Instantiate(models::PedestrianPrefab(model), &go.transform());
  GameObject* ragdoll = world.Instantiate(models::RagdollPrefab(model), &go.transform(), false);
  hurdle.humanDummy = dummy;
  hurdle.humanRagdoll = ragdoll;
  hurdle.humanIndication = world.Instantiate(models::MarkerPrefab(), &go.transform());
  // The same instance as humanDummy, not a second copy.
  hurdle.humanModels.emplace_back(dummy);
}

void BuildHurdle(World& world, GameObject& parent, const content::HurdleData& h) {
  // The path is a sibling of the mover, not its child; otherwise the spline would be dragged along
  // by the object that follows it.
  GameObject* path = Child(world, parent, h.name + "_Path");
  auto* container = path->AddComponent<SplineContainer>();
  container->SetKnots(h.knots, h.closed);

  GameObject* go = Child(world, parent, h.name);
  auto* mover = go->AddComponent<SplineAnimate>();
  mover->MaxSpeed = h.speed;
  mover->loopMode = LoopOf(h.loop);
  mover->SetContainer(container);
  // Needs the knots set above, because the length limits the start: on a path of 30, a start of 50
  // becomes 30 and -5 becomes 0.
  mover->distance = std::clamp(h.startDistance, 0.0f, container->Length());
  mover->ApplyPose();
  // Kinematic: its colliders are swept along the spline, so a fast train never jumps the vehicle.
  auto* body = go->AddComponent<Rigidbody>();
  body->isKinematic = true;
  body->useGravity = false;

  auto* hurdle = go->AddComponent<Hurdle>();
  // Must be set before the switch below, because Car copies this handle into componentToToggle.
  hurdle->spline = mover;
  hurdle->rayDistance = h.rayDistance;
  switch (h.kind) {
    case content::HurdleKind::Car: Car(world, *go, *hurdle, h); break;
    case content::HurdleKind::Train: Train(world, *go, *hurdle, h); break;
    case content::HurdleKind::Pedestrian: Pedestrian(world, *go, *hurdle, h); break;
  }
}

void BuildCrossing(World& world, GameObject& parent, const content::TrainCrossingData& c) {
  GameObject* go = Child(world, parent, c.name, c.volume.position);
  auto* trigger = go->AddComponent<BoxCollider>();
  trigger->isTrigger = true;
  trigger->size = c.volume.size;
  auto* light = go->AddComponent<TrainLightController>();
  light->speed = c.speed;

  GameObject* signal = world.Instantiate(models::CrossingSignalPrefab(), &go->transform());
  // The position goes through SetPosition, not localPosition, so c.signal is not an offset from
  // the trigger volume.
  signal->transform().SetPosition(c.signal);
  signal->transform().SetLocalEulerAngles(Vector3(0, c.rotationY, 0));
  // A lamp missing from the prefab leaves its field unassigned.
  if (Transform* a = signal->transform().Find("LampA")) light->Red = &a->gameObject();
  if (Transform* b = signal->transform().Find("LampB")) light->Green = &b->gameObject();

  auto* bell = go->AddComponent<AudioSource>();
  bell->clip = models::CrossingBellClip();
  bell->loop = true;
  bell->playOnAwake = false;
  light->trainSound = bell;
}

void BuildCivilians(World& world, GameObject& parent, const content::CivilianSpawner& c) {
  GameObject* go = Child(world, parent, c.name);
  auto* container = go->AddComponent<SplineContainer>();
  container->SetKnots(c.knots, c.closed);
  auto* spawner = go->AddComponent<CivilianController>();
  spawner->spline = container;
  // The spawn point is local to the same object that holds the spline, so it shares a frame with
  // the knots.
  spawner->spawnPoint = Child(world, *go, "SpawnPoint", c.spawnPoint);
  spawner->maxObjects = c.maxObjects;
  spawner->spawnInterval = c.spawnInterval;
  for (const std::string& m : c.models) spawner->awam.push_back(models::CivilianPrefab(m));
}
}  // namespace

void BuildLevelHazards(const LevelContext& ctx) {
  const content::LevelData& data = ctx.data;
  // A level with no hazards gets no empty root.
  if (data.hurdles.empty() && data.trainCrossings.empty() && data.civilians.empty()) return;
  GameObject* root = ctx.world.CreateGameObject("Hazards", &ctx.level.transform());
  for (const auto& h : data.hurdles) BuildHurdle(ctx.world, *root, h);
  for (const auto& c : data.trainCrossings) BuildCrossing(ctx.world, *root, c);
  for (const auto& c : data.civilians) BuildCivilians(ctx.world, *root, c);
}

// Building spots belong to the town (TownBuilder), which gives each its RandomBuilding.
void BuildHazards(const SceneContext&) {}
}  // namespace hazard_scene
