#pragma once
// The descriptor every vehicle model carries: its brake lights, menu pictures, spoiler animator,
// scooter box, pick-and-drop animator, furniture loads and mesh. Controllers that use the model read
// it; the model registers its brake lights with the player vehicle when it starts.
#include "engine/core/Object.h"
#include "engine/fx/Animator.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Sprite.h"

class FurnitureManager;

class BreakLight : public dt::Component {
 public:
  dt::Handle<dt::GameObject> BreakLightParent;  // registered as PlayerController::breakLight at start
  dt::SpritePtr carLevelWin, carShopDisplay, carBuyLogo, carWinOutline;
  dt::Handle<dt::Animator> spoiler;  // optional: a spoiler or box lid, played backwards when placed
  dt::Handle<dt::GameObject> scooterBox;        // optional: a scooter's delivery box
  dt::Handle<dt::Animator> pickDropAnimator;    // optional: bools "Pick" and "Drop"
  dt::Handle<FurnitureManager> furnitureManager;  // trucks only
  dt::Handle<dt::MeshRenderer> vehicleMesh;     // the body, blinked after a revive

  // The copy placed on the road registers its brake lights with the player vehicle when it starts.
  void Start() override;
};
