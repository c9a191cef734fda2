#pragma once
// A body that makes its colliders (on its object and its descendants) movers: they are swept every
// physics phase, so fast movement never jumps over a trigger. A kinematic body is moved by game code
// (a spline, a script); a dynamic one is moved by the physics phase: gravity, a ground plane, bounce,
// friction and spin, with scaled time (it stands still at time scale 0). Dynamic bodies are pushed
// back only by the ground plane; other colliders report collisions but do not stop them.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace dt {
class Collider;
class PhysicsWorld;

enum class ForceMode {
  Force,           // newtons, spread over the next simulated step
  Acceleration,    // like Force, ignoring mass
  Impulse,         // newton-seconds, an instant change of momentum
  VelocityChange,  // an instant change of velocity, ignoring mass
};

class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  bool isKinematic = false;
  bool useGravity = true;
  // Kept up to date for dynamic bodies; a kinematic body's are whatever the game sets (unused).
  Vector3 velocity{0, 0, 0};         // world units per second
  Vector3 angularVelocity{0, 0, 0};  // radians per second about world axes
  float mass = 1;                    // <= 0 is logged and treated as 1
  float drag = 0;                    // linear damping per second
  float angularDrag = 0.05f;         // angular damping per second

  // Ignored by kinematic bodies. Forces accumulate until a step with time runs (not at time scale 0).
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  // Torque about world axes; Impulse is in newton-metre-seconds.
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

  // Places the body without a sweep: the next physics phase starts its colliders' history at the
  // new pose, so nothing between the old and new place is touched. For level loads and respawns.
  void Teleport(const Vector3& position, const Quaternion& rotation);
  // The same for a pose already set on the transform.
  void Teleport();

  // A dynamic body at rest on the ground sleeps; setting a velocity, adding a force or lifting it
  // off the ground wakes it.
  bool IsSleeping() const { return sleeping_; }
  void WakeUp();

 private:
  friend class PhysicsWorld;
  void OnEnable() final;
  void OnDisable() final;

  int registryIndex_ = -1;
  bool teleported_ = false;
  bool sleeping_ = false;
  bool badMassLogged_ = false;
  float restTime_ = 0;
  Vector3 force_{0, 0, 0}, acceleration_{0, 0, 0};
  Vector3 torque_{0, 0, 0}, angularAcceleration_{0, 0, 0}, angularImpulse_{0, 0, 0};
};

namespace physics {
// Every effectively enabled rigidbody of every world (engine side).
const std::vector<Rigidbody*>& LiveBodies();
}  // namespace physics
}  // namespace dt
