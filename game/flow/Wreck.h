#pragma once
// Gives a crashed vehicle copy a rigid body and a box collider, so the wreck falls and tumbles.
// (Kept apart from the controller: the physics and mesh headers both declare dt::Bounds.)
namespace dt {
class GameObject;
}

void MakeWreck(dt::GameObject& wreck);
