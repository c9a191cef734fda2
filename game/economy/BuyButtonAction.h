#pragma once
// One vehicle button of the shop.
// TODO: filled in with the shop buttons.
#include "engine/scene/Component.h"

class BuyButtonAction : public dt::Component {
 public:
  int id = 0;  // catalogue index
};
