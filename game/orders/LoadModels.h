#pragma once
// What BoxCargo and FurnitureManager share: a load's models are the direct children of a container,
// collected once and shown one at a time, with a puff of smoke as a load comes or goes. The chosen
// model's index lives on the player controller, so every copy of a load shows the same one.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tasks/Routine.h"

namespace load_models {

using Models = std::vector<dt::Handle<dt::GameObject>>;

// How the log names the owner and its models: {"BoxCargo", "box"}.
struct Names {
  const char* component;
  const char* model;
};

// Appends the container's direct children in child order; a missing container is logged.
void Collect(const dt::Component& owner, Names names, const dt::Handle<dt::GameObject>& container, Models& into);
void HideAll(const Models& models);
// Whether the owner's object is shown, so a routine of it can run; logged when it is not.
bool CanChange(const dt::Component& owner, Names names);
// A puff now, then after `delay` seconds of real time the model `chosen()` shown (`flag`) or hidden.
// The index is asked once the wait is over: the pick-up point may store its choice meanwhile.
dt::Routine PuffThenShow(const dt::Component& owner, Names names, Models& models,
                         dt::Handle<dt::ParticleSystem> puff, float delay, bool flag, std::function<int()> chosen);

}  // namespace load_models
