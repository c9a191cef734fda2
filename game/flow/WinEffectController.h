#pragma once
// Celebration effects at a level's end point: kept switched off when the scene starts; the
// vehicle entering the trigger is only noted in the log.
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class WinEffectController : public dt::Component {
 public:
  std::vector<dt::Handle<dt::ParticleSystem>> effects;

  void Start() override {
    for (auto& fx : effects)
      if (fx) fx->gameObject().SetActive(false);
  }
  void OnTriggerEnter(dt::Collider& other) override {
    if (other.CompareTag("Player")) dt::Debug::Log("WinEffect");
  }
};
