#pragma once
// A customer as a simple figure: legs, body, arms, head with hair, in the character's colours. Its
// Animator (on the root) has the bool "walk": while true the state "Walk" swings the legs and arms
// and bobs the body, otherwise "Idle" stands still. The figure stands on y = 0 facing +z.
//
//   root (Animator)
//     Rig              bobs while walking
//       LeftLeg, RightLeg   pivots at the hips
//       Body, Head
//       LeftArm, RightArm   pivots at the shoulders
#include "engine/scene/Prefab.h"
#include "game/content/ContentTypes.h"

namespace town {
dt::Prefab CustomerFigurePrefab(const dt::content::CharactersData& character);
// One moment of the walk on a figure's "Rig": legs and arms swung by `legDegrees`, the body lifted by
// `bob`. Every walking figure of the town (customers, pedestrians, civilians) moves with it.
void PoseFigure(dt::GameObject& root, float legDegrees, float bob);

// One pass of the walk cycle at animator speed 1, in seconds, and the largest leg swing in degrees.
inline constexpr float kWalkCycle = 0.7f;
inline constexpr float kLegSwing = 32.0f;
}  // namespace town
