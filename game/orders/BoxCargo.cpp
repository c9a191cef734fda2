/*
 * Turns the accepted order's box kind into one visible model and passes that choice to the other
 * copies as an index on PlayerController. ModelActivator chooses and shows at once, while
 * BoxActivator and a copy's Start go through BoxModelOff, which reads the index back after its
 * delay. Whichever of these runs first collects the models. A shown model's SubCetegory then draws
 * or repeats a variant in its own Start.
 */
#include "game/orders/BoxCargo.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/driving/PlayerController.h"
#include "game/flow/GameManger.h"
#include "game/orders/LoadModels.h"

using namespace dt;

namespace {
constexpr load_models::Names kNames{"BoxCargo", "box"};
}  // namespace

void BoxCargo::Start() {
  // An earlier ModelActivator call has already collected the models and may have shown one; hiding
  // them all here would undo it.
  if (!collected_) {
    GetModels();
    All_OFF();
  }
  if (!isStart) StartCoroutine(BoxModelOff(0, true));
}

void BoxCargo::EnsureModels() {
  if (!collected_) GetModels();
}

void BoxCargo::GetModels() {
  collected_ = true;
  load_models::Collect(*this, kNames, boxContainer, boxModels);
}

void BoxCargo::All_OFF() { load_models::HideAll(boxModels); }

void BoxCargo::ModelActivator(bool flag) {
  EnsureModels();
  All_OFF();
  if (!flag) {
    if (smokeParticleSystem) smokeParticleSystem->Play();
    return;
  }
  BoxInnerType wanted = GameManger::instance->boxType;
  // The first match wins: if models 2 and 3 both carry the wanted kind, randomIndex becomes 2.
  // With no match it keeps its earlier value, 0 at first.
  for (size_t i = 0; i < boxModels.size(); ++i) {
    BoxData* data = boxModels[i] ? boxModels[i]->GetComponent<BoxData>() : nullptr;
    if (data && data->boxType == wanted) {
      randomIndex = int(i);
      break;
    }
  }
  // Catches an empty set too: 0 >= 0 holds, so no index is stored.
  if (randomIndex < 0 || randomIndex >= int(boxModels.size())) {
    Debug::LogError(Format("BoxCargo '{0}' has no box model {1} to show", gameObject().name, randomIndex));
    return;
  }
  PlayerController::instance->activeBoxIndex = randomIndex;
  Debug::Log(Format("Active Box Index: {0}", randomIndex));
  GameObject* model = boxModels[size_t(randomIndex)];
  if (!model) return;
  model->SetActive(true);
  if (auto* sub = model->GetComponent<SubCetegory>()) subCetegory = sub;
}

void BoxCargo::BoxActivator(bool flag, float delay) {
  if (load_models::CanChange(*this, kNames)) StartCoroutine(BoxModelOff(delay, flag));
}

Routine BoxCargo::BoxModelOff(float delay, bool flag) {
  // This is a plain function, not a coroutine: the models are collected as soon as it is called,
  // before the puff and the wait.
  EnsureModels();
  return load_models::PuffThenShow(*this, kNames, boxModels, smokeParticleSystem, delay, flag, [this] {
    return PlayerController::instance->activeBoxIndex;
  });
}

// ---------------------------------------------------------------- variants

void SubCetegory::Start() {
  GetBoxes();
  if (subCargoBox.empty()) {
    Debug::LogWarning("SubCetegory '" + gameObject().name + "' has no variants");
    return;
  }
  if (boxCargo && boxCargo->isStart)
    RandomBoxActivator();
  else
    SubCargoActivator(PlayerController::instance->activeSubBoxIndex);
}

void SubCetegory::GetBoxes() {
  for (Transform* child : transform().children()) {
    subCargoBox.emplace_back(&child->gameObject());
    child->gameObject().SetActive(false);
  }
}

void SubCetegory::RandomBoxActivator() {
  int index = Random::Range(0, int(subCargoBox.size()));
  Debug::Log(Format("Sub Box Cargo Index: {0}", index));
  PlayerController::instance->activeSubBoxIndex = index;
  SubCargoActivator(index);
}

void SubCetegory::SubCargoActivator(int index) {
  // Hiding comes before the range check, so a bad index leaves no variant visible.
  for (auto& box : subCargoBox)
    if (box) box->SetActive(false);
  if (index < 0 || index >= int(subCargoBox.size())) {
    Debug::LogError(Format("SubCetegory '{0}' has no variant {1}", gameObject().name, index));
    return;
  }
  if (subCargoBox[size_t(index)]) subCargoBox[size_t(index)]->SetActive(true);
}
