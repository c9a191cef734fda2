#pragma once
// The UI audit behind `game --headless --ui-audit FILE`: the autoplay bot plays (and, for the audit,
// also visits the screens a straight run skips), and every screen it stops on is measured the way a
// phone player meets it. Per screen the report lists each control a player could tap now with its hit
// area in CSS px at the 390 px wide phone reference, and each label on show with the contrast of its
// drawn text against what is drawn behind it. A control under 48x48 CSS px, or a label under 4.5:1
// (3:1 from 24 CSS px), is a miss; the run exits 1 when there is one.
#include <memory>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "engine/core/Math.h"

namespace dt {
class World;
}

namespace dt::audit {

inline constexpr float kMinControlCss = 48;
inline constexpr float kMinContrast = 4.5f, kMinContrastLarge = 3.0f, kLargeTextCss = 24;

// WCAG contrast ratio of two opaque colours (1 to 21).
float ContrastRatio(Color a, Color b);

struct ControlEntry {
  std::string path, label;
  float width = 0, height = 0;  // CSS px
  bool ok = true;
};
struct LabelEntry {
  std::string path, text;
  float sizeCss = 0, contrast = 0;
  bool ok = true;
};
struct ScreenEntry {
  std::string name;  // the panels on show, as "Banner + MenuPanel"
  int frame = 0;
  std::vector<ControlEntry> controls;
  std::vector<LabelEntry> labels;
  bool labelsMeasured = false;  // false without offscreen rendering
};

// Measures what a world shows now. Labels need an offscreen OpenGL ES context, made at the first
// measure at the screen's size; without one only the controls are measured.
class ScreenMeter {
 public:
  ScreenMeter();
  ~ScreenMeter();
  ScreenEntry Measure(World& world, const std::string& picturePath = {});
  bool renderOk() const { return renderOk_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool renderOk_ = true;
};

// The bot, with the audit looking at every frame it plays. With a pictures folder, each measured
// screen is also saved there as NN-name.png.
std::unique_ptr<app::Autoplay> MakeUiAudit(std::unique_ptr<app::Autoplay> bot, std::string reportPath,
                                           std::string picturesDir = {});

// For the audit's own bot rules: whether an audit runs, and whether the screen on show now has been
// measured (a rule moves on to the next screen only then).
bool Running();
bool CurrentScreenMeasured();
}  // namespace dt::audit
