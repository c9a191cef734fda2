#pragma once
// Food and cargo loads. A BoxCargo shows one box model out of its set (the children of boxContainer),
// chosen by the box kind the accepted order calls for (GameManger::boxType); a box model may carry a
// SubCetegory that shows one of its own variants. The copy at a pick-up point (isStart) makes the
// choices and stores them on the player controller; the copy at the drop-off point shows the stored
// choices when it first starts, so all copies must list corresponding models in the same order.
#include <vector>

#include "engine/core/Object.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tasks/Routine.h"
#include "game/flow/GameEnums.h"

class SubCetegory;

// The kind of box a box model stands for; every box model carries one.
class BoxData : public dt::Component {
 public:
  BoxInnerType boxType = BoxInnerType::SIMPLE;
};

class BoxCargo : public dt::Component {
 public:
  dt::Handle<dt::GameObject> boxContainer;         // its direct children are the box models
  std::vector<dt::Handle<dt::GameObject>> boxModels;  // collected once, at first start
  dt::Handle<dt::ParticleSystem> smokeParticleSystem;
  dt::Handle<SubCetegory> subCetegory;  // the variant chooser of the model shown last, if it has one
  int randomIndex = 0;                  // the model chosen last
  bool isStart = true;                  // true at a pick-up point; false for a copy elsewhere

  // Collects and hides the models; a copy (isStart false) then shows the stored choice with a puff.
  void Start() override;

  // true: shows the first model whose BoxData matches GameManger::boxType (else the one chosen
  // last) and stores its index as PlayerController::activeBoxIndex; false: hides all with a puff.
  void ModelActivator(bool flag);
  void BoxActivator(bool flag, float delay);
  // A puff, then after `delay` seconds of real time the stored choice shown or hidden.
  dt::Routine BoxModelOff(float delay, bool flag);
  void GetModels();
  void All_OFF();

 private:
  void EnsureModels();
  bool collected_ = false;
};

// One variant of a box model (the model's direct children), drawn at random at the pick-up point and
// repeated by the copies through PlayerController::activeSubBoxIndex. Chooses when first shown.
class SubCetegory : public dt::Component {
 public:
  std::vector<dt::Handle<dt::GameObject>> subCargoBox;
  int indexSubBox = 0;  // not used
  dt::Handle<BoxCargo> boxCargo;  // the set this model belongs to

  void Start() override;
  void RandomBoxActivator();
  void SubCargoActivator(int index);
  void GetBoxes();
};
