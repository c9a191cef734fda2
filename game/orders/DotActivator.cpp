/*
 * Moves currentIndex along the dots, painting the dot it leaves gray and showing the one it
 * reaches in red. Start fetches the materials first because CreateIndex paints with them before it
 * starts the ActivateDots coroutine. CreateIndex appends to dots, so a second call would list each
 * child twice.
 */
#include "game/orders/DotActivator.h"

#include "engine/core/Log.h"
#include "engine/fx/MeshRenderer.h"
#include "game/flow/GameManger.h"

using namespace dt;

namespace {
constexpr float kRevealStep = 0.05f;  // seconds of game time between two dots
const char* const kDone = "All dots have been activated in reverse order. Stopping.";

void SetMaterial(GameObject* dot, const MaterialRef& material) {
  if (!dot) return;
  if (auto* renderer = dot->GetComponent<MeshRenderer>()) renderer->SetMaterial(material);
}
}  // namespace

void DotActivator::Start() {
  GetMaterials();
  CreateIndex();
}

void DotActivator::GetMaterials() {
  redMaterial = GameManger::instance->redMaterial;
  grayMaterial = GameManger::instance->grayMaterial;
}

void DotActivator::CreateIndex() {
  for (Transform* child : transform().children()) dots.emplace_back(&child->gameObject());
  for (auto& dot : dots) {
    SetMaterial(dot, grayMaterial);
    if (dot) dot->SetActive(false);
  }
  // In reverse the head starts one past the end, so its first step lands on the last dot: with 4
  // dots, from 4 to 3.
  currentIndex = isReverse ? int(dots.size()) : 0;
  StartCoroutine(ActivateDots());
}

void DotActivator::Light(int i) {
  GameObject* dot = dots[size_t(i)];
  if (!dot) return;
  dot->SetActive(true);
  SetMaterial(dot, redMaterial);
}

void DotActivator::Gray(int i) { SetMaterial(dots[size_t(i)], grayMaterial); }

Routine DotActivator::ActivateDots() {
  const int n = int(dots.size());
  if (isReverse && currentIndex >= 1) {
    co_await WaitForSeconds(kRevealStep);
    for (;;) {
      if (currentIndex < n) Gray(currentIndex);
      --currentIndex;
      Light(currentIndex);
      if (currentIndex < 1) break;
      co_await WaitForSeconds(kRevealStep);
    }
    Debug::Log(kDone);
    co_return;
  }
  // An empty group ends here in either direction: reverse leaves currentIndex at 0, and forward 0
  // >= 0 holds.
  if (currentIndex >= n || isReverse) {
    Debug::Log(kDone);
    co_return;
  }
  co_await WaitForSeconds(kRevealStep);
  // With 4 dots the head lights 1, 2 and 3, then steps to 4 and stops; dot 3 is not grayed and
  // stays red.
  for (;;) {
    // The dot the head leaves keeps its visibility; only its colour changes.
    if (currentIndex < n - 1) Gray(currentIndex);
    ++currentIndex;
    if (currentIndex <= n - 1) Light(currentIndex);
    if (currentIndex >= n) break;
    co_await WaitForSeconds(kRevealStep);
  }
  Debug::Log(kDone);
}
