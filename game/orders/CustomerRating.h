#pragma once
// A star rating popup; registers itself with the game controller.
// TODO: filled in with the customer rating.
#include "engine/scene/Component.h"

class CustomerRating : public dt::Component {
 public:
  void ActivateStars(int stars) {}
};
