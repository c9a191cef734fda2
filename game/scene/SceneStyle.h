#pragma once
// The interface's shared colours: every screen builder draws its panels and buttons in them, so
// the game reads as one thing.
#include "engine/core/Math.h"

namespace scene_style {
inline const dt::Color kPanel = dt::Color::Hex("#1B2838E6");  // dark panels, slightly see-through
inline const dt::Color kButton = dt::Color::Hex("#F5B942");   // the yellow of buttons and highlights
inline const dt::Color kWhite{1, 1, 1, 1};
}  // namespace scene_style
