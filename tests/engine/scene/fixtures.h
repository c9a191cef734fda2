#pragma once
// Small recording components shared by the scene and routine tests.
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/scene/World.h"

namespace dt::test {

// Appends "<name>.<Event>" to a shared journal for every lifecycle call.
struct Journal {
  std::vector<std::string> events;
  int Count(const std::string& e) const {
    int n = 0;
    for (auto& x : events) n += x == e;
    return n;
  }
  size_t IndexOf(const std::string& e) const {
    for (size_t i = 0; i < events.size(); ++i)
      if (events[i] == e) return i;
    return size_t(-1);
  }
};

struct Recorder : Component {
  Journal* journal = nullptr;
  std::string label;
  void Log(const char* e) {
    if (journal) journal->events.push_back(label + "." + e);
  }
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void Update() override { Log("Update"); }
  void LateUpdate() override { Log("LateUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }
};

// A fresh clock and world per test.
struct WorldFixture {
  WorldFixture() { Time::Reset(); }
  Journal j;  // declared before the world: teardown still writes to it
  World world;
  void Frames(int n, double dt = 1.0 / 30) {
    for (int i = 0; i < n; ++i) world.RunFrame(dt);
  }
  // Inside a construction scope, as a builder would: the journal is set before Awake.
  Recorder* Add(GameObject* go, Journal& j, std::string label) {
    World::ConstructionScope scope(go->world());
    auto* r = go->AddComponent<Recorder>();
    r->journal = &j;
    r->label = std::move(label);
    return r;
  }
};
}  // namespace dt::test
