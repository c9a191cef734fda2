#pragma once
// The interface's shared look: every screen builder draws its panels, buttons and labels in these,
// so the game reads as one thing, and every screen clears the bar a phone player needs: controls a
// thumb hits (48 CSS px on the 390 px wide phone reference) and labels that read against what is
// behind them (4.5:1, or 3:1 from 24 CSS px). `game --ui-audit` measures both on every screen.
#include <algorithm>
#include <string>

#include "engine/core/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"

namespace scene_style {
// ---- palette. The pairs that carry text, with their contrast: ink on button 9.5:1, white on
// panel 14:1, button on panel 8.5:1, white on the green and red buttons 6.6:1 and 6.4:1.
inline const dt::Color kPanel = dt::Color::Hex("#1B2838E6");  // dark panels, slightly see-through
inline const dt::Color kButton = dt::Color::Hex("#F5B942");   // the yellow of buttons and highlights
inline const dt::Color kWhite{1, 1, 1, 1};
inline const dt::Color kInk = dt::Color::Hex("#1B2838");      // dark text on light plates and buttons
inline const dt::Color kMuted = dt::Color::Hex("#4D5B69");    // secondary dark text on white (7:1)
inline const dt::Color kSoft = dt::Color::Hex("#C5CCD3");     // secondary light text on the panel (9:1)
inline const dt::Color kGo = dt::Color::Hex("#196F3D");       // green of free actions (white text 6.6:1)
inline const dt::Color kStop = dt::Color::Hex("#A93226");     // red of closing and declining (white 6.4:1)
inline const dt::Color kChip = dt::Color::Hex("#1B2838F2");   // a dark plate under a label over pictures

// ---- touch. Reference units of the 1080 wide canvas: on the 390 CSS px phone one unit is 0.361 px,
// so 48 CSS px is 133 units; 140 leaves a margin.
inline constexpr float kMinTouch = 140;

// Gives a control a hit area of at least kMinTouch in both directions around its picture: an
// invisible graphic under its label (first child, so it is drawn before the label and the label's
// own look is untouched). A picture already that large gets nothing.
inline void EnsureTouchArea(dt::UiBuilder& ui, dt::Button& button, float minimum = kMinTouch) {
  auto* rt = button.gameObject().GetComponent<dt::RectTransform>();
  if (!rt) return;
  dt::Rect r = rt->rect();
  if (r.width >= minimum && r.height >= minimum) return;
  dt::Vector2 size(std::max(0.0f, minimum - r.width), std::max(0.0f, minimum - r.height));
  dt::Image* hit = ui.AddImage(&button, "TouchArea", dt::UiRect::Fill(-size.x / 2, -size.y / 2, -size.x / 2, -size.y / 2),
                               nullptr, dt::Color{1, 1, 1, 0});
  hit->transform().SetSiblingIndex(0);
}

// Marks a control that plays an ad: a dark "AD" chip on its top-left corner. Every such control
// carries it, so a tap never starts an ad the player did not expect.
inline dt::Image* AddAdBadge(dt::UiBuilder& ui, dt::Button& button) {
  dt::Image* badge = ui.AddImage(&button, "AdBadge", dt::UiRect::At(dt::anchor::TopLeft, {-12, 16}, {86, 54}), nullptr, kChip);
  badge->raycastTarget = false;
  ui.AddLabel(badge, "Text", dt::UiRect::Fill(), "AD", 34, kButton);
  return badge;
}

// ---- text. Sizes in reference units (40 is 14.4 CSS px on the phone; 67 and up is large text).
struct TextStyle {
  int size;
  dt::Color color;
};
inline const TextStyle kTitleText{80, kWhite};
inline const TextStyle kBodyText{48, kWhite};
inline const TextStyle kCaptionText{40, kSoft};
inline const TextStyle kButtonText{44, kInk};
}  // namespace scene_style
