/*
 * Checks the arithmetic that turns anchors, pivots, offsets and sizes into rectangles, first in
 * canvas units and then in pixels through the canvas scale. Most tests build a small tree of
 * elements with the UI builder and compare the resulting rectangles with values worked out by
 * hand, with the origin at the bottom left of the screen canvas. Fill bars and aspect fitting
 * build on those rectangles, since they take one and return the part to draw. The sprite tests at
 * the end need no canvas and cover pixel data that is given, drawn or made on demand.
 */
#include <cmath>

#include "ui_fixture.h"

using namespace dt;
using namespace dt::test;

namespace {

// Compares within a hundredth of a unit, because the scaled cases do not come out exact in float.
// The label tells the elements of one test apart in a failure.
void ExpectRect(const Rect& r, float x, float y, float w, float h, const char* what) {
  constexpr float kTol = 0.01f;
  EXPECT_NEAR(r.x, x, kTol) << what;
  EXPECT_NEAR(r.y, y, kTol) << what;
  EXPECT_NEAR(r.width, w, kTol) << what;
  EXPECT_NEAR(r.height, h, kTol) << what;
}

struct ScreenCase {
  int width, height;
  float canvasW, canvasH;  // the reference-unit area the layout sees
  float scale;             // pixels per reference unit
};

// Joins the UI fixture with the parameter interface, so a TEST_P body has both ui and GetParam().
struct LayoutAtScreen : UiFixture, ::testing::WithParamInterface<ScreenCase> {};

// The same layout on a reference phone and a smaller one: anchored elements follow their corners
// and stretched ones the edges, and pixels are reference units times the scale.
TEST_P(LayoutAtScreen, AnchorsAndPivotPlaceElements) {
  const ScreenCase& sc = GetParam();
  Screen::SetSize(sc.width, sc.height);
  Canvas* canvas = ui.AddCanvas("HUD");
  EXPECT_NEAR(canvas->scaleFactor(), sc.scale, 1e-4);

  // The offset runs from the canvas corner to the element's own top-right corner: right edge at W
  // - 20 and top at H - 30. Taking off the size gives the left edge W - 220 and the bottom H -
  // 130.
  Image* corner = ui.AddImage(canvas, "corner", UiRect::At(anchor::TopRight, {-20, -30}, {200, 100}));
  // The insets go left, bottom, right, top, so the width is W - 10 - 30 and the height H - 20 -
  // 40.
  Image* stretched = ui.AddImage(canvas, "stretched", UiRect::Fill(10, 20, 30, 40));
  Image* offPivot = ui.AddImage(canvas, "offPivot", UiRect::Centered({5, -5}, {50, 60}));
  offPivot->GetComponent<RectTransform>()->pivot = {0, 1};  // the top-left corner sits at the offset
  // Bottom half of the corner element, 10 units in from its left and right.
  Image* half = ui.AddImage(corner, "half", UiRect::Fill(10, 0, 10, 0));
  // Half of the parent's 100 units gives a height of 50, with the bottom edge unchanged at H -
  // 130. The side insets make the width 200 - 20 = 180, starting at W - 210.
  half->GetComponent<RectTransform>()->anchorMax = {1, 0.5f};
  // Stretched with a corner pivot: the pivot picks the point of the anchor span it is placed from.
  Image* band = ui.AddImage(canvas, "band", UiRect::Fill());
  RectTransform* bandRt = band->rectTransform();
  bandRt->anchorMax = {1, 0.5f};
  bandRt->pivot = {0, 0};
  bandRt->anchoredPosition = {10, 0};
  // On a stretched axis the size is added to the anchor span, so the width is W - 20. With the
  // pivot at the left edge and an offset of 10, that leaves 10 units free on both sides.
  bandRt->sizeDelta = {-20, 0};

  const float W = sc.canvasW, H = sc.canvasH;
  ExpectRect(corner->rectTransform()->CanvasRect(), W - 220, H - 130, 200, 100, "corner");
  ExpectRect(stretched->rectTransform()->CanvasRect(), 10, 20, W - 40, H - 60, "stretched");
  ExpectRect(offPivot->rectTransform()->CanvasRect(), W / 2 + 5, H / 2 - 65, 50, 60, "offPivot");
  ExpectRect(half->rectTransform()->CanvasRect(), W - 210, H - 130, 180, 50, "half");
  ExpectRect(bandRt->CanvasRect(), 10, 0, W - 20, H / 2, "band");

  const float s = sc.scale;
  ExpectRect(corner->rectTransform()->ScreenRect(), (W - 220) * s, (H - 130) * s, 200 * s, 100 * s, "corner px");
  Rect px = stretched->rectTransform()->ScreenRect();
  // The right edge is at (W - 30) * s, so adding the inset back gives W * s, the screen width in
  // pixels. On the tablet that is 1440 * 2048 / 1920 = 1536.
  EXPECT_NEAR(px.x + px.width + 30 * s, float(sc.width), 0.01f) << "the right inset ends at the screen edge";
  EXPECT_NEAR(px.y + px.height + 40 * s, float(sc.height), 0.01f) << "the top inset ends at the screen edge";
}

// The smaller of the two screen-to-reference ratios becomes the scale, and the other direction
// gets the extra units. For the tablet 1536 / 1080 is about 1.42 and 2048 / 1920 about 1.07, so
// the height decides and the width grows to 1536 / 1.07, or 1440 units.
INSTANTIATE_TEST_SUITE_P(
    Screens, LayoutAtScreen,
    ::testing::Values(ScreenCase{1080, 1920, 1080, 1920, 1.0f},          // the reference
                      ScreenCase{720, 1280, 1080, 1920, 2.0f / 3.0f},     // same aspect, smaller
                      ScreenCase{1080, 2400, 1080, 2400, 1.0f},          // a tall phone: extra height
                      ScreenCase{1536, 2048, 1440, 1920, 2048.0f / 1920}),  // a tablet: extra width
    [](const auto& info) {
      // Gives names such as 720x1280. GoogleTest accepts letters, digits and underscores here, and
      // the names must differ from each other.
      return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

TEST(CanvasScalerModes, ScaleFactorForATallPhone) {
  const Vector2 phone{1080, 2400};  // 1.25 times the reference height at the reference width
  // The width ratio is 1 and the height ratio 1.25. Expand takes the smaller, Shrink the larger,
  // and a match value blends from width at 0 to height at 1. Halfway is the geometric mean, about
  // 1.118, and not the average 1.125.
  struct Case {
    ScreenMatchMode mode;
    float match;
    float expected;
  } cases[] = {
      {ScreenMatchMode::Expand, 0.5f, 1.0f},
      {ScreenMatchMode::Shrink, 0.5f, 1.25f},
      {ScreenMatchMode::MatchWidthOrHeight, 0.0f, 1.0f},
      {ScreenMatchMode::MatchWidthOrHeight, 1.0f, 1.25f},
      {ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(1.25f)},
      {ScreenMatchMode::MatchWidthOrHeight, 7.0f, 1.25f},  // out of range reads as 1
  };
  for (const Case& c : cases) {
    CanvasScaler s;
    s.screenMatchMode = c.mode;
    s.matchWidthOrHeight = c.match;
    EXPECT_NEAR(s.ScaleFactor(phone), c.expected, 1e-5) << int(c.mode) << " match " << c.match;
  }
  CanvasScaler broken;
  // Both the reference and the screen are unusable, and the check asks for a positive scale
  // without fixing which one.
  broken.referenceResolution = {0, -5};
  EXPECT_GT(broken.ScaleFactor({0, 0}), 0.0f) << "a bad reference or screen never gives a zero scale";
}

TEST_F(UiFixture, LocalScaleScalesAboutThePivotAndCarriesChildren) {
  Canvas* canvas = ui.AddCanvas("HUD");
  Image* popup = ui.AddImage(canvas, "popup", UiRect::Centered({0, 0}, {400, 200}));
  Image* badge = ui.AddImage(popup, "badge", UiRect::At(anchor::TopRight, {0, 0}, {40, 40}));
  popup->transform().localScale = {0.5f, 0.5f, 1};

  ExpectRect(popup->rectTransform()->CanvasRect(), 540 - 100, 960 - 50, 200, 100, "popup shrinks about its centre");
  // The popup's top-right corner moves in to (640, 1010). The badge hangs from it at half its 40
  // units, so it starts at (620, 990).
  ExpectRect(badge->rectTransform()->CanvasRect(), 540 + 100 - 20, 960 + 50 - 20, 20, 20, "badge shrinks with it");
  ExpectRect(popup->rectTransform()->rect(), -200, -100, 400, 200, "rect() is the unscaled size around the pivot");
}

TEST_F(UiFixture, MarginsWiderThanTheParentLayOutAsNothing) {
  Canvas* canvas = ui.AddCanvas("HUD");
  Image* box = ui.AddImage(canvas, "box", UiRect::Centered({0, 0}, {100, 100}));
  // The side insets add up to 160 in a parent 100 wide, so plain subtraction would give a width of
  // -60.
  Image* inner = ui.AddImage(box, "inner", UiRect::Fill(80, 0, 80, 0));
  Rect r = inner->rectTransform()->CanvasRect();
  EXPECT_EQ(r.width, 0.0f);
  // An empty rectangle contains no point, not even its own corner.
  EXPECT_FALSE(r.Contains(r.min()));
}

TEST_F(UiFixture, WorldSpaceCanvasLaysOutInItsOwnPlane) {
  Canvas* bubble = ui.AddWorldCanvas("bubble", {300, 100});
  bubble->transform().localPosition = {10, 2, 0};
  bubble->transform().localScale = {0.01f, 0.01f, 0.01f};
  Text* label = ui.AddLabel(bubble, "comment", UiRect::At(anchor::TopLeft, {0, 0}, {100, 50}), "Nice!");

  EXPECT_EQ(bubble->scaleFactor(), 1.0f);
  // The origin is the middle of the 300 by 100 plane, so its top-left corner is (-150, 50) and a
  // label 50 high reaches down to 0.
  ExpectRect(label->rectTransform()->CanvasRect(), -150, 0, 100, 50, "relative to the canvas pivot");
  EXPECT_EQ(label->rectTransform()->ScreenRect(), Rect{}) << "only a camera puts it on screen";
  // Scale first, then position: -150 * 0.01 + 10 = 8.5 and 50 * 0.01 + 2 = 2.5.
  Vector3 w = bubble->CanvasToWorld({-150, 50});
  EXPECT_NEAR(w.x, 8.5f, 1e-4);
  EXPECT_NEAR(w.y, 2.5f, 1e-4);
}

TEST_F(UiFixture, FillAmountStaysWithinZeroAndOne) {
  Canvas* canvas = ui.AddCanvas("HUD");
  Image* bar = ui.AddFillBar(canvas, "bar", UiRect::At(anchor::BottomLeft, {0, 0}, {200, 20}));
  EXPECT_EQ(float(bar->fillAmount), 0.0f) << "a new bar starts empty";
  struct {
    float in, out;
  } cases[] = {{0.25f, 0.25f}, {1.5f, 1.0f}, {-3.0f, 0.0f}, {NAN, 0.0f}, {INFINITY, 1.0f}};
  for (auto c : cases) {
    // The limit is applied on assignment. NaN needs care because every ordering comparison with it
    // is false, so a simple range check can let it through.
    bar->fillAmount = c.in;
    EXPECT_EQ(float(bar->fillAmount), c.out) << c.in;
  }
  bar->fillAmount = 0.9f;
  bar->fillAmount += 0.5f;
  EXPECT_EQ(float(bar->fillAmount), 1.0f) << "compound assignment clamps too";

  // A quarter of the 200 by 20 bar is 50 wide, starting at 0 or at 150 depending on the origin.
  // Filled vertically it is 5 high and, from the top, starts at 15.
  bar->fillAmount = 0.25f;
  ExpectRect(bar->FilledRect(bar->rectTransform()->CanvasRect()), 0, 0, 50, 20, "from the left");
  bar->fillOrigin = Image::kOriginRight;
  ExpectRect(bar->FilledRect(bar->rectTransform()->CanvasRect()), 150, 0, 50, 20, "from the right");
  bar->fillMethod = FillMethod::Vertical;
  bar->fillOrigin = Image::kOriginTop;
  ExpectRect(bar->FilledRect(bar->rectTransform()->CanvasRect()), 0, 15, 200, 5, "from the top");
}

TEST_F(UiFixture, PreserveAspectFitsTheSpriteInsideTheRect) {
  Canvas* canvas = ui.AddCanvas("HUD");
  auto portrait = Sprite::FromShape("portrait", SpriteShape::Circle, {100, 200});
  Image* img = ui.AddImage(canvas, "img", UiRect::At(anchor::BottomLeft, {0, 0}, {400, 100}), portrait);
  Rect r = img->rectTransform()->CanvasRect();
  EXPECT_EQ(img->DrawRect(r), r) << "without preserveAspect the sprite stretches";
  img->preserveAspect = true;
  // The height is the tighter side: 200 has to fit into 100, so the sprite is halved to 50 by 100.
  ExpectRect(img->DrawRect(r), 0, 0, 50, 100, "pivot bottom-left keeps it at the left");
  img->rectTransform()->pivot = {0.5f, 0.5f};
  // The new pivot moves the rectangle itself, so it is read again. Of its 400 units 350 stay free,
  // which puts 175 on each side of the sprite.
  r = img->rectTransform()->CanvasRect();
  ExpectRect(img->DrawRect(r), r.x + 175, r.y, 50, 100, "a centred pivot centres it");
  img->SetNativeSize();
  EXPECT_EQ(img->rectTransform()->sizeDelta, Vector2(100, 200));
}

TEST(SpriteMaking, BadPixelsAreRefusedAndDrawnPicturesStartAtTheTop) {
  LogCapture log;
  // Pixels take four bytes each, so a 4 by 4 sprite needs 64 and these 10 are refused.
  auto bad = Sprite::FromPixels("icon", 4, 4, std::vector<uint8_t>(10));
  EXPECT_FALSE(bad->hasPixels());
  EXPECT_TRUE(log.ContainsSubstring("Sprite 'icon'"));
  auto negative = Sprite::FromPixels("neg", -1, 4, {});
  EXPECT_FALSE(negative->hasPixels());

  // Upper half red, lower half blue: row 0 is the top row.
  auto flag = Sprite::Draw("flag", 2, 2, [](float, float v) { return v > 0.5f ? Color{1, 0, 0, 1} : Color{0, 0, 1, 1}; });
  ASSERT_TRUE(flag->hasPixels());
  EXPECT_EQ(flag->size, Vector2(2, 2));
  // v grows upwards while rows count downwards, so row 0 is painted with v above 0.5 and row 1 is
  // not.
  EXPECT_EQ(flag->PixelAt(0, 0), (Color{1, 0, 0, 1}));
  EXPECT_EQ(flag->PixelAt(1, 1), (Color{0, 0, 1, 1}));
  EXPECT_EQ(flag->PixelAt(5, 0), Color{}) << "outside reads white, never out of bounds";
}

TEST(SpriteMaking, APictureMadeLaterIsPaintedOnceWhenFirstAskedFor) {
  int painted = 0;
  auto later = Sprite::Later("later", 2, 1, [&] {
    ++painted;
    return std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 128};
  });
  // The size and the presence of pixels are known from the arguments, so asking for them must not
  // run the painter.
  EXPECT_TRUE(later->hasPixels());
  EXPECT_EQ(later->size, Vector2(2, 1));
  EXPECT_EQ(painted, 0) << "nothing is painted before the pixels are needed";
  EXPECT_EQ(later->PixelAt(0, 0), (Color{1, 0, 0, 1}));
  // The picture painted for PixelAt is kept and used again here; painting per call would raise the
  // count.
  EXPECT_EQ(later->pixels().size(), 8u);
  EXPECT_EQ(later->pixels()[7], 128);
  EXPECT_EQ(painted, 1);

  LogCapture log;
  auto wrong = Sprite::Later("short", 2, 2, [] { return std::vector<uint8_t>(3, 255); });
  // The promised 2 by 2 picture takes 16 bytes, all zero here, so code that relies on the size can
  // still read every pixel.
  EXPECT_EQ(wrong->pixels(), std::vector<uint8_t>(16, 0)) << "a wrong size leaves the promised size, clear";
  EXPECT_TRUE(log.ContainsSubstring("Sprite 'short'"));
  // A width of 5000 is refused from the start, whereas an accepted late sprite reports pixels
  // before it is painted.
  EXPECT_FALSE(Sprite::Later("huge", 5000, 1, [] { return std::vector<uint8_t>(); })->hasPixels());
}
}  // namespace
