#pragma once
// The UI audit behind `game --headless --ui-audit FILE`: the autoplay bot plays (and, for the audit,
// also visits the screens a straight run skips), and every screen it stops on is measured the way a
// phone player meets it. Per screen the report lists each control a player could tap now with its hit
// area in CSS px at the 390 px wide phone reference, and each label on show with the contrast of its
// drawn text against what is drawn behind it. A control under 48x48 CSS px, or a label under 4.5:1
// (3:1 from 24 CSS px), is a miss; the run exits 1 when there is one.
#include <memory>
#include <string>

#include "app/Autoplay.h"
#include "engine/core/Math.h"

namespace dt::audit {

inline constexpr float kMinControlCss = 48;
inline constexpr float kMinContrast = 4.5f, kMinContrastLarge = 3.0f, kLargeTextCss = 24;

// WCAG contrast ratio of two opaque colours (1 to 21).
float ContrastRatio(Color a, Color b);

// The bot, with the audit looking at every frame it plays.
std::unique_ptr<app::Autoplay> MakeUiAudit(std::unique_ptr<app::Autoplay> bot, std::string reportPath);

// For the audit's own bot rules: whether an audit runs, and whether the screen on show now has been
// measured (a rule moves on to the next screen only then).
bool Running();
bool CurrentScreenMeasured();
}  // namespace dt::audit
