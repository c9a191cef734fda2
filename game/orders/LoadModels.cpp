/*
 * Works on a model list owned by the caller: Collect fills it, HideAll switches every model off,
 * and PuffThenShow later switches the one model at the index the caller's function returns.
 */
#include "game/orders/LoadModels.h"

#include "engine/core/Log.h"
#include "engine/scene/Transform.h"

using namespace dt;

namespace load_models {

void Collect(const Component& owner, Names names, const Handle<GameObject>& container, Models& into) {
  if (!container) {
    Debug::LogWarning(Format("{0} '{1}' has no {2} container", names.component, owner.gameObject().name, names.model));
    return;
  }
  // Nothing is cleared first, so a second call would list each child twice; the callers guard
  // against that with a flag.
  for (Transform* child : container->transform().children()) into.emplace_back(&child->gameObject());
}

void HideAll(const Models& models) {
  for (const auto& model : models)
    if (model) model->SetActive(false);
}

bool CanChange(const Component& owner, Names names) {
  if (owner.gameObject().activeInHierarchy()) return true;
  Debug::LogWarning(Format("{0} '{1}' is hidden: its load cannot change", names.component, owner.gameObject().name));
  return false;
}

// The owner and the models are held by reference across the wait, so both must outlive it; the
// puff handle and the function are held by value.
Routine PuffThenShow(const Component& owner, Names names, Models& models, Handle<ParticleSystem> puff, float delay,
                     bool flag, std::function<int()> chosen) {
  if (puff) puff->Play();
  co_await WaitForSecondsRealtime(delay);
  int index = chosen();
  if (index < 0 || index >= int(models.size())) {
    Debug::LogError(
        Format("{0} '{1}' has no {2} model {3}", names.component, owner.gameObject().name, names.model, index));
    co_return;
  }
  if (models[size_t(index)]) models[size_t(index)]->SetActive(flag);
}

}  // namespace load_models
