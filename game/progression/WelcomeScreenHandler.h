#pragma once
// The one-time welcome panel. Being enabled triggers nothing by itself.
// TODO: filled in with the welcome screen.
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class WelcomeScreenHandler : public dt::Component {
 public:
  dt::Handle<dt::GameObject> welcomePanel;
};
