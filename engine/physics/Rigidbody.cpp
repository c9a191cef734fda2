/*
 * Keeps one list of enabled bodies and collects the pushes given to them. Each body stores its own
 * slot, so it can leave without a search, though list order is not kept. Pushes change velocity at
 * once or add up in private fields until a physics step.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/scene/GameObject.h"

namespace dt {
namespace {
std::vector<Rigidbody*>& Live() {
  static std::vector<Rigidbody*> live;
  return live;
}
}  // namespace

const std::vector<Rigidbody*>& physics::LiveBodies() { return Live(); }

Rigidbody::~Rigidbody() { OnDisable(); }

void Rigidbody::OnEnable() {
  // A slot of -1 means unlisted; this guard prevents a second entry.
  if (registryIndex_ >= 0) return;
  registryIndex_ = int(Live().size());
  Live().push_back(this);
}

void Rigidbody::OnDisable() {
  if (registryIndex_ < 0) return;
  auto& live = Live();
  Rigidbody* last = live.back();
  live[size_t(registryIndex_)] = last;
  // If this body is itself last, this rewrites its own slot, so the reset to -1 must come
  // afterwards.
  last->registryIndex_ = registryIndex_;
  live.pop_back();
  registryIndex_ = -1;
}

void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
  if (isKinematic) return;
  switch (mode) {
    case ForceMode::Force: force_ += f; break;
    case ForceMode::Acceleration: acceleration_ += f; break;
    // An impulse of 10 on mass 2 adds 5; at mass 0 it adds 10.
    case ForceMode::Impulse: velocity += f / (mass > 0 ? mass : 1.0f); break;
    case ForceMode::VelocityChange: velocity += f; break;
  }
  WakeUp();
}

void Rigidbody::AddTorque(const Vector3& t, ForceMode mode) {
  if (isKinematic) return;
  switch (mode) {
    case ForceMode::Force: torque_ += t; break;
    case ForceMode::Acceleration: angularAcceleration_ += t; break;
    case ForceMode::Impulse: angularImpulse_ += t; break;  // needs the inertia: applied at the next step
    case ForceMode::VelocityChange: angularVelocity += t; break;
  }
  WakeUp();
}

void Rigidbody::Teleport(const Vector3& position, const Quaternion& rotation) {
  transform().SetPositionAndRotation(position, rotation);
  Teleport();
}

void Rigidbody::Teleport() {
  teleported_ = true;
  WakeUp();
}

void Rigidbody::WakeUp() {
  sleeping_ = false;
  restTime_ = 0;
}
}  // namespace dt
