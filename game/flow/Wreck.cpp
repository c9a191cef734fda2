/*
 * Both components keep their default settings, since nothing here configures them afterwards.
 */
#include "game/flow/Wreck.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

void MakeWreck(dt::GameObject& wreck) {
  wreck.AddComponent<dt::Rigidbody>();
  wreck.AddComponent<dt::BoxCollider>();
}
