#pragma once
// The descriptor every vehicle model carries: its brake lights, menu pictures, spoiler animator,
// scooter box, pick-and-drop animator and mesh. Pure data for the controllers that use the model.
#include "engine/core/Object.h"
#include "engine/fx/Animator.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Sprite.h"

class FurnitureManager;

class BreakLight : public dt::Component {
 public:
  dt::Handle<dt::GameObject> BreakLightParent;
  dt::SpritePtr carLevelWin, carShopDisplay, carBuyLogo, carWinOutline;
  dt::Handle<dt::Animator> spoiler;  // optional
  dt::Handle<dt::GameObject> scooterBox;
  dt::Handle<dt::Animator> pickDropAnimator;  // optional
  dt::Handle<FurnitureManager> furnitureManager;
  dt::Handle<dt::MeshRenderer> vehicleMesh;

  // TODO: filled in with the player vehicle (registers BreakLightParent as the player's brake lights).
};
