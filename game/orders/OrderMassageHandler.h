#pragma once
// The order board on the home screen. One per scene.
// TODO: filled in with the order board: cards, kinds, prices, acceptance.
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class OrderMassageHandler : public dt::Component {
 public:
  static inline OrderMassageHandler* instance = nullptr;

  dt::Handle<dt::GameObject> om_Parent;  // the board panel, shown and hidden as a whole

  void Awake() override;
  void OnDestroy() override;

  // Opens the board, unless the loaded level is a fuel level.
  // TODO: filled in with the order board (only shows the panel and hides the plain play button).
  void Init();
  // Replaces the board with a new one.
  // TODO: filled in with the order board (does nothing yet).
  void RefreshButton();
};
