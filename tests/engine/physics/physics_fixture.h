/*
 * Gives physics tests a world to fill and a written record of the messages it sends. Objects made
 * with Object get colliders and bodies from the Add helpers, and Listen attaches a Hits that
 * writes to the fixture's shared journal. Frames advances the world, after which a test reads the
 * counters or asks Count for an entry.
 */
#pragma once
// A world with physics, builders for colliders, and a component that records what it hears.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"

namespace dt::test {

// Counts trigger and collision messages and keeps a journal "<label>:<Kind>:<other object>".
struct Hits : Component {
  // Not owned; while it is null, messages are counted but not written down.
  std::vector<std::string>* journal = nullptr;
  std::string label;
  int triggerEnters = 0, triggerExits = 0, collisionEnters = 0, collisionExits = 0;
  // Overwritten by each enter and left alone by exits.
  Collision lastCollision;
  std::function<void(Collider&)> onTriggerEnter;  // runs after counting

  void Note(const char* kind, const GameObject& other) {
    if (journal) journal->push_back(label + ":" + kind + ":" + other.name);
  }
  void OnTriggerEnter(Collider& other) override {
    ++triggerEnters;
    Note("TriggerEnter", other.gameObject());
    if (onTriggerEnter) onTriggerEnter(other);
  }
  void OnTriggerExit(Collider& other) override {
    ++triggerExits;
    Note("TriggerExit", other.gameObject());
  }
  void OnCollisionEnter(Collision& c) override {
    ++collisionEnters;
    lastCollision = c;
    Note("CollisionEnter", *c.gameObject);
  }
  void OnCollisionExit(Collision& c) override {
    ++collisionExits;
    Note("CollisionExit", *c.gameObject);
  }
};

struct PhysicsFixture : ::testing::Test {
  PhysicsFixture() { Time::Reset(); }
  // Time is shared by all tests, so a time scale of 0 set in one must not reach the next.
  ~PhysicsFixture() override { Time::Reset(); }

  std::vector<std::string> journal;  // outlives the world: teardown may still write to it
  World world;
  // Declared after the world it refers to, so it is destroyed before it.
  PhysicsWorld physics{world};

  GameObject* Object(const std::string& name, const Vector3& pos, Transform* parent = nullptr) {
    GameObject* go = world.CreateGameObject(name, parent);
    // Sets the world position, also under a parent: z 4 below a parent at z 7 gives local z -3.
    go->transform().SetPosition(pos);
    return go;
  }
  BoxCollider* AddBox(GameObject* go, const Vector3& size, bool trigger) {
    auto* c = go->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return c;
  }
  SphereCollider* AddSphere(GameObject* go, float radius, bool trigger) {
    auto* c = go->AddComponent<SphereCollider>();
    c->radius = radius;
    c->isTrigger = trigger;
    return c;
  }
  Rigidbody* AddKinematic(GameObject* go) {
    auto* rb = go->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    return rb;
  }
  Hits* Listen(GameObject* go, std::string label = "") {
    auto* h = go->AddComponent<Hits>();
    h->journal = &journal;
    h->label = label.empty() ? go->name : std::move(label);
    return h;
  }
  void Frames(int n, double dt = 1.0 / 30) {
    for (int i = 0; i < n; ++i) world.RunFrame(dt);
  }
  // Matches whole entries, such as "plate:TriggerEnter:ball".
  int Count(const std::string& entry) const {
    int n = 0;
    for (auto& e : journal) n += e == entry;
    return n;
  }
};
}  // namespace dt::test
