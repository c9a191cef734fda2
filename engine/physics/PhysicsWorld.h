#pragma once
// The physics phase of a world (after Update and routines, before LateUpdate):
//   1. dynamic bodies step with the frame's scaled time (gravity, ground plane, friction, sleep);
//   2. every mover (a collider with a Rigidbody on its object or an ancestor) is swept from its pose at
//      the previous phase to its pose now, in sub-steps no longer than half the smallest extent of the
//      larger of the two shapes tested (two movers move through the same sub-steps), and every
//      collider it touches on the way is found; a turning kinematic mover follows the arc of its turn;
//   3. trigger pairs (either side a trigger) get OnTriggerEnter once per entry and OnTriggerExit when
//      they stop overlapping, solid pairs OnCollisionEnter/Exit; a trigger crossed within one frame gets
//      both, in the order the mover met things. Pairs of two static colliders are never tested; a
//      static collider is tested where it stands.
// Messages go to every effectively enabled component of each collider's object, and of the attached
// Rigidbody's object when that is an ancestor. A collider that is disabled, deactivated or destroyed
// (even only marked for destruction) drops its pairs without Exit, and a later overlap enters again.
// Callbacks may destroy, deactivate or move anything.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/LatestInstance.h"
#include "engine/physics/Physics.h"
#include "engine/scene/World.h"

namespace dt {

class PhysicsWorld final : public FrameSystem {
 public:
  // Registers itself with `world` and becomes Current(); destroy it before the world.
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  static PhysicsWorld* Current();

  Vector3 gravity{0, -9.81f, 0};
  bool groundEnabled = true;
  float groundHeight = 0;      // the plane dynamic bodies rest on
  float bounciness = 0.2f;     // restitution of impacts faster than bounceThreshold
  float bounceThreshold = 1;   // slower impacts do not bounce, so bodies settle
  float friction = 0.6f;       // ground friction coefficient
  // A mover that jumps farther than this in one phase is taken as teleported (no sweep) and logged;
  // the game should say so with Rigidbody::Teleport instead.
  float maxSweepDistance = 100;

  void OnPhysicsPhase() override;
  void OnSceneTeardown() override;  // forgets every pair

  // Pairs currently touching (diagnostics and tests).
  size_t PairCount() const { return pairs_.size(); }
  // Shape tests of the last phase (narrow phase sub-steps), for measurements.
  size_t lastShapeTests() const { return shapeTests_; }

 private:
  struct Entry;
  struct Pair {
    Handle<Collider> a, b;
    uint32_t epochA = 0, epochB = 0;
    bool trigger = false;
    uint64_t seen = 0;  // phase in which it was last found touching
  };
  struct Event;
  struct Found;

  // The phase's steps, in order.
  std::vector<Entry> GatherEntries() const;
  void StepBodies(std::vector<Entry>& entries, float dt);
  void PoseEntries(std::vector<Entry>& entries, uint64_t phase, float dt);
  void DropStalePairs(uint64_t phase);
  std::vector<Found> FindContacts(const std::vector<Entry>& entries, uint64_t phase);
  bool TestPair(const Entry& a, const Entry& b, Found& out);
  std::vector<Event> PairEvents(const std::vector<Entry>& entries, const std::vector<Found>& found, uint64_t phase);
  void KeepHistory(std::vector<Entry>& entries) const;
  void Dispatch(const Event& e);

  // A dynamic body's step (the integration itself is the file's own).
  void StepBody(Rigidbody& rb, const std::vector<Collider*>& colliders, float dt);
  static float UsableMass(Rigidbody& rb);
  static void Settle(Rigidbody& rb, bool grounded, float dt);

  World& world_;
  LatestInstance<PhysicsWorld> latest_{this};
  std::unordered_map<uint64_t, Pair> pairs_;
  std::vector<physics::Sweep> sweeps_;  // this phase's movers' sweeps (kept apart: scenery has none)
  size_t shapeTests_ = 0;
};
}  // namespace dt
