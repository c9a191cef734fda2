/*
 * Clamps the rating, lights that many stars one at a time in a coroutine, then hides the popup.
 * Start hides the popup and adds this object to GameManger::customerRating; LateUpdate switches
 * the prompt off again in each frame the popup is active.
 */
#include "game/orders/CustomerRating.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/tasks/DeferredTasks.h"
#include "game/flow/GameManger.h"

using namespace dt;

void CustomerRating::Start() {
  if (dataHolder) {
    dataHolder->SetActive(false);
    if (auto* animator = dataHolder->GetComponent<Animator>()) animatorPopup = animator;
  }
  All_StarsOFF();
  GameManger::instance->customerRating.emplace_back(this);
}

void CustomerRating::LateUpdate() {
  if (dataHolder && dataHolder->activeSelf() && GameManger::instance->promptParent)
    GameManger::instance->promptParent->SetActive(false);
}

void CustomerRating::ActivateStars(int totalStars) {
  Debug::Log("StarsActivates");
  All_StarsOFF();
  int stars = totalStars > 5 ? 5 : totalStars < 4 ? 3 : totalStars;
  // A coroutine needs an active object, so a hidden one is logged and left with its stars off.
  if (!gameObject().activeInHierarchy()) {
    Debug::LogWarning("The rating popup's controller is hidden: no stars are shown");
    return;
  }
  StartCoroutine(SpawningStars(stars));
}

Routine CustomerRating::SpawningStars(int totalStars) {
  if (animatorPopup) animatorPopup->SetBool("PanelOff", false);
  if (dataHolder) dataHolder->SetActive(true);
  // ActivateStars passes at least 3, so the divisor is not zero. Four stars give steps of 0.25 s,
  // and the wait after the last one completes the second.
  float step = 1.0f / float(totalStars);
  for (int i = 0; i < totalStars; ++i) {
    if (i < int(starsFill.size()) && starsFill[size_t(i)])
      starsFill[size_t(i)]->SetActive(true);
    else
      Debug::LogError(Format("The rating popup has no star {0}", i));
    co_await WaitForSecondsRealtime(step);
  }
  if (animatorPopup) animatorPopup->SetBool("PanelOff", true);
  ObjectActivator(dataHolder, 0, false);
}

void CustomerRating::All_StarsOFF() {
  for (auto& star : starsFill)
    if (star) star->SetActive(false);
}

void CustomerRating::ObjectActivator(GameObject* target, float Delay, bool flag) {
  Handle<GameObject> h(target);
  // Rounds down to whole milliseconds: 0.0005 becomes 0 and acts at once, 0.2505 becomes 0.25.
  double whole = std::floor(double(Delay) * 1000.0) / 1000.0;
  if (whole <= 0) {
    if (h) h->SetActive(flag);
    return;
  }
  DeferredTasks::After(whole, [h, flag] {
    if (h) h->SetActive(flag);
  });
}
