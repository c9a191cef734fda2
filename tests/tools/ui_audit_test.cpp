// The audit's meter on a small screen of known controls and labels: it must catch what is too
// small or too faint, pass what is fine, and leave out what a popup covers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/core/Input.h"
#include "engine/harness/Harness.h"
#include "engine/ui/Ui.h"
#include "game/scene/SceneStyle.h"
#include "tools/ui_audit/UiAudit.h"

using namespace dt;

TEST(ContrastRatio, KnownPairs) {
  EXPECT_NEAR(audit::ContrastRatio(Color{0, 0, 0, 1}, Color{1, 1, 1, 1}), 21.0f, 0.01f);
  EXPECT_NEAR(audit::ContrastRatio(Color::Hex("#777777"), Color{1, 1, 1, 1}), 4.48f, 0.01f);
  EXPECT_FLOAT_EQ(audit::ContrastRatio(Color::Hex("#F5B942"), Color::Hex("#F5B942")), 1.0f);
}

// Every text pair the palette names reads at the bar the audit holds labels to: 4.5:1, or 3:1 for a
// pair only large text uses. A see-through background is taken over black and over white, whichever
// reads worse, since either may lie behind it.
TEST(ScenePalette, TextPairsMeetTheirContrast) {
  auto over = [](Color c, Color under) {
    return Color{c.r * c.a + under.r * (1 - c.a), c.g * c.a + under.g * (1 - c.a), c.b * c.a + under.b * (1 - c.a), 1};
  };
  for (const scene_style::TextPair& pair : scene_style::kTextPairs) {
    float worst = std::min(audit::ContrastRatio(pair.text, over(pair.background, Color{0, 0, 0, 1})),
                           audit::ContrastRatio(pair.text, over(pair.background, Color{1, 1, 1, 1})));
    EXPECT_GE(worst, pair.largeOnly ? audit::kMinContrastLarge : audit::kMinContrast) << pair.name;
  }
}

TEST(ScreenMeter, CatchesSmallControlsAndFaintLabelsAndLeavesOutWhatIsCovered) {
  HarnessOptions options;
  options.width = 390;  // the phone reference itself: one pixel is one CSS px
  options.height = 844;
  Harness h(options);
  h.RegisterScene("Audit", [](World& world) {
    UiBuilder ui(world);
    Canvas* canvas = ui.AddCanvas("Canvas");
    ui.AddPanel(canvas, "Back", Color::Hex("#1B2838"));
    // 100 units are 36 CSS px on the phone; 200 are 72.
    ui.AddButton(canvas, "Small", UiRect::Centered({-330, 600}, {100, 100}), "");
    Button* widened = ui.AddButton(canvas, "Widened", UiRect::Centered({0, 600}, {100, 100}), "");
    scene_style::EnsureTouchArea(ui, *widened);
    ui.AddButton(canvas, "Big", UiRect::Centered({330, 600}, {200, 200}), "");
    ui.AddLabel(canvas, "Faint", UiRect::Centered({0, 300}, {900, 100}), "FAINT WORDS", 48, Color::Hex("#2C3E50"));
    ui.AddLabel(canvas, "Clear", UiRect::Centered({0, 150}, {900, 100}), "CLEAR WORDS", 48, Color{1, 1, 1, 1});
    // 3.4:1: enough for large text only.
    ui.AddLabel(canvas, "GreySmall", UiRect::Centered({0, 0}, {900, 100}), "GREY WORDS", 48, Color::Hex("#6C7A89"));
    ui.AddLabel(canvas, "GreyLarge", UiRect::Centered({0, -150}, {900, 140}), "GREY", 100, Color::Hex("#6C7A89"));
    ui.AddButton(canvas, "Under", UiRect::Centered({0, -500}, {200, 200}), "");
    ui.AddLabel(canvas, "Hidden", UiRect::Centered({0, -500}, {300, 80}), "UNDER", 48, Color::Hex("#2C3E50"));
    ui.AddImage(canvas, "Popup", UiRect::Centered({0, -500}, {500, 400}), nullptr, Color::Hex("#34495E"));
  });
  h.LoadScene("Audit");
  h.Step(2);

  audit::ScreenMeter meter;
  audit::ScreenEntry screen = meter.Measure(h.world());
  std::map<std::string, bool> controls, labels;
  for (const auto& c : screen.controls) controls[c.path] = c.ok;
  for (const auto& l : screen.labels) labels[l.path] = l.ok;
  EXPECT_EQ(controls, (std::map<std::string, bool>{{"Canvas/Small", false}, {"Canvas/Widened", true}, {"Canvas/Big", true}}))
      << "a popup's button-free picture covers Under, so no tap reaches it";
  if (!screen.labelsMeasured) GTEST_SKIP() << "no offscreen rendering here: labels are not measured";
  EXPECT_EQ(labels, (std::map<std::string, bool>{{"Canvas/Faint", false},
                                                  {"Canvas/Clear", true},
                                                  {"Canvas/GreySmall", false},
                                                  {"Canvas/GreyLarge", true}}));
  for (const auto& l : screen.labels)
    if (l.path == "Canvas/Clear") { EXPECT_GT(l.contrast, 12) << "white on the dark panel"; }
}
