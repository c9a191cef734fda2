// One engine frame of a level-sized scene: 2,000 objects (a few hundred with an Update), 300 colliders
// (dots and props as static triggers and solids), a few kinematic movers sweeping through them, and 100
// running routines. Run: build/release/bench/bench_frame
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Engine.h"

namespace {
using namespace dt;

struct Spinner : Component {
  void Update() override {
    transform().localRotation = glm::normalize(transform().localRotation * math::Euler(0, 90 * Time::deltaTime(), 0));
  }
};

struct Mover : Component {
  float speed = 60;  // the fastest vehicle, world units per second
  float phase = 0;
  void Update() override {
    phase += speed * Time::deltaTime();
    float x = std::fmod(phase, 400.0f) - 200.0f;
    transform().localPosition = Vector3(x, 0.5f, transform().localPosition.z);
  }
};

struct Counter : Component {
  int hits = 0;
  void OnTriggerEnter(Collider&) override { ++hits; }
};

Routine Pulse(float period) {
  for (;;) {
    co_await WaitForSeconds(period);
    co_await NextFrame();
  }
}

void BuildScene(World& w) {
  int colliders = 0;
  for (int r = 0; r < 200; ++r) {
    GameObject* root = w.CreateGameObject("block");
    root->transform().localPosition = Vector3((r % 20) * 20.0f - 200, 0, (r / 20) * 20.0f - 100);
    for (int c = 0; c < 9; ++c) {
      GameObject* child = w.CreateGameObject("part", &root->transform());
      child->transform().localPosition = Vector3(c * 2.0f, 0, 0);
      if (c == 0) child->AddComponent<Spinner>();
      if (colliders < 300 && c % 3 == 0) {
        ++colliders;
        // 300 colliders in all: mostly small triggers (dots), some solid props.
        if (c == 0) {
          auto* s = child->AddComponent<SphereCollider>();
          s->isTrigger = true;
          s->radius = 0.4f;
        } else if (c == 3) {
          auto* s = child->AddComponent<SphereCollider>();
          s->isTrigger = true;
          s->radius = 0.4f;
        } else {
          child->AddComponent<BoxCollider>()->size = Vector3(1, 1, 1);
        }
      }
    }
  }
  for (int m = 0; m < 4; ++m) {
    GameObject* mover = w.CreateGameObject("vehicle");
    mover->transform().localPosition = Vector3(0, 0.5f, m * 20.0f - 100);
    mover->AddComponent<Rigidbody>()->isKinematic = true;
    mover->AddComponent<BoxCollider>()->size = Vector3(1.2f, 1.5f, 2.5f);
    mover->AddComponent<Mover>()->phase = m * 37.0f;
    mover->AddComponent<Counter>();
  }
  GameObject* host = w.CreateGameObject("routines");
  auto* comp = host->AddComponent<Spinner>();
  for (int i = 0; i < 100; ++i) comp->StartCoroutine(Pulse(0.05f + 0.01f * (i % 10)));
}

void BM_Frame(benchmark::State& state) {
  Time::Reset();
  Engine engine;
  BuildScene(engine.world());
  for (int i = 0; i < 30; ++i) engine.RunFrame(1.0 / 30);  // warm up: starts, first sweeps
  for (auto _ : state) engine.RunFrame(1.0 / 30);
  state.counters["objects"] = double(engine.world().ObjectCount());
  state.counters["routines"] = double(engine.world().scheduler().RunningCount());
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
