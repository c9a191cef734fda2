#include "game/orders/BoxCargo.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/driving/PlayerController.h"
#include "game/flow/GameManger.h"

using namespace dt;

void BoxCargo::Start() {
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
  if (!boxContainer) {
    Debug::LogWarning("BoxCargo '" + gameObject().name + "' has no box container");
    return;
  }
  for (Transform* child : boxContainer->transform().children()) boxModels.emplace_back(&child->gameObject());
}

void BoxCargo::All_OFF() {
  for (auto& model : boxModels)
    if (model) model->SetActive(false);
}

void BoxCargo::ModelActivator(bool flag) {
  EnsureModels();
  All_OFF();
  if (!flag) {
    if (smokeParticleSystem) smokeParticleSystem->Play();
    return;
  }
  BoxInnerType wanted = GameManger::instance ? GameManger::instance->boxType : BoxInnerType::SIMPLE;
  for (size_t i = 0; i < boxModels.size(); ++i) {
    BoxData* data = boxModels[i] ? boxModels[i]->GetComponent<BoxData>() : nullptr;
    if (data && data->boxType == wanted) {
      randomIndex = int(i);
      break;
    }
  }
  if (randomIndex < 0 || randomIndex >= int(boxModels.size())) {
    Debug::LogError(Format("BoxCargo '{0}' has no box model {1} to show", gameObject().name, randomIndex));
    return;
  }
  if (PlayerController::instance) PlayerController::instance->activeBoxIndex = randomIndex;
  Debug::Log(Format("Active Box Index: {0}", randomIndex));
  GameObject* model = boxModels[size_t(randomIndex)];
  if (!model) return;
  model->SetActive(true);
  if (auto* sub = model->GetComponent<SubCetegory>()) subCetegory = sub;
}

void BoxCargo::BoxActivator(bool flag, float delay) {
  if (!gameObject().activeInHierarchy()) {
    Debug::LogWarning("BoxCargo '" + gameObject().name + "' is hidden: its load cannot change");
    return;
  }
  StartCoroutine(BoxModelOff(delay, flag));
}

Routine BoxCargo::BoxModelOff(float delay, bool flag) {
  EnsureModels();
  if (smokeParticleSystem) smokeParticleSystem->Play();
  co_await WaitForSecondsRealtime(delay);
  int index = PlayerController::instance ? PlayerController::instance->activeBoxIndex : randomIndex;
  if (index < 0 || index >= int(boxModels.size())) {
    Debug::LogError(Format("BoxCargo '{0}' has no box model {1}", gameObject().name, index));
    co_return;
  }
  if (boxModels[size_t(index)]) boxModels[size_t(index)]->SetActive(flag);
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
    SubCargoActivator(PlayerController::instance ? PlayerController::instance->activeSubBoxIndex : 0);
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
  if (PlayerController::instance) PlayerController::instance->activeSubBoxIndex = index;
  SubCargoActivator(index);
}

void SubCetegory::SubCargoActivator(int index) {
  for (auto& box : subCargoBox)
    if (box) box->SetActive(false);
  if (index < 0 || index >= int(subCargoBox.size())) {
    Debug::LogError(Format("SubCetegory '{0}' has no variant {1}", gameObject().name, index));
    return;
  }
  if (subCargoBox[size_t(index)]) subCargoBox[size_t(index)]->SetActive(true);
}
