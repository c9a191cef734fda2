// Text layout runs on the CPU: no GL context needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/render/TextLayout.h"
#include "render_fixture.h"

namespace dt::gfx {
namespace {

class TextLayoutTest : public ::testing::Test {
 protected:
  static FontAtlas& Font() {
    static FontAtlas* font = [] {
      auto* f = new FontAtlas();
      f->LoadDefaultFaces(test::ContentDir());
      return f;
    }();
    return *font;
  }
  void SetUp() override { ASSERT_TRUE(Font().HasFace(FontStyle::Regular)) << "fonts missing in " << test::ContentDir(); }

  static TextLayout Lay(std::string text, Rect rect, TextOptions options = {}, float size = 20) {
    TextRun run{std::move(text), {1, 1, 1, 1}, size};
    return LayoutText(Font(), std::span<const TextRun>(&run, 1), rect, options);
  }
  static Rect Ink(const TextLayout& l) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto& g : l.glyphs) {
      x0 = std::min(x0, g.min.x), y0 = std::min(y0, g.min.y);
      x1 = std::max(x1, g.max.x), y1 = std::max(y1, g.max.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
  }
};

TEST_F(TextLayoutTest, WrapsAtSpacesInsideTheRectWidth) {
  const Rect rect{10, 0, 150, 400};
  const TextLayout l = Lay("the quick brown fox jumps over the lazy dog", rect);
  EXPECT_GE(l.lineCount, 3);
  EXPECT_TRUE(l.fits);
  EXPECT_LE(l.bounds.xMax(), rect.xMax() + 0.5f);
  EXPECT_GE(l.bounds.x, rect.x - 0.5f);
  // Spaces draw nothing: one quad per visible letter.
  EXPECT_EQ(l.glyphs.size(), 35u);

  TextOptions noWrap;
  noWrap.wrap = false;
  const TextLayout one = Lay("the quick brown fox jumps over the lazy dog", rect, noWrap);
  EXPECT_EQ(one.lineCount, 1);
  EXPECT_FALSE(one.fits);
  EXPECT_GT(one.bounds.width, rect.width);
}

TEST_F(TextLayoutTest, LineBreaksAndLongWords) {
  EXPECT_EQ(Lay("a\nb\n\nc", {0, 0, 500, 500}).lineCount, 4);
  EXPECT_EQ(Lay("", {0, 0, 500, 500}).lineCount, 0);
  EXPECT_TRUE(Lay("", {0, 0, 500, 500}).glyphs.empty());
  // A word wider than the rect breaks inside itself instead of running out.
  const TextLayout l = Lay("WWWWWWWWWWWWWWWWWWWW", {0, 0, 100, 500});
  EXPECT_GE(l.lineCount, 3);
  EXPECT_LE(l.bounds.xMax(), 100.5f);
  // Lines stack downwards from the top of the rect.
  const TextLayout two = Lay("top\nbottom", {0, 0, 500, 500});
  float topLine = 1e9f, bottomLine = -1e9f;
  for (auto& g : two.glyphs) topLine = std::min(topLine, g.min.y), bottomLine = std::max(bottomLine, g.min.y);
  EXPECT_GT(topLine, 0);
  EXPECT_LT(two.bounds.yMax(), 500.5f);
  EXPECT_GT(two.bounds.yMax(), 499.5f);
}

TEST_F(TextLayoutTest, AlignmentPlacesTheTextInTheRect) {
  const Rect rect{100, 200, 400, 300};
  struct Case {
    HAlign h;
    VAlign v;
    float expectX, expectY;  // where the bounds' centre should land
  };
  const TextLayout probe = Lay("Deliver", rect);
  const float w = probe.bounds.width, h = probe.bounds.height;
  const Case cases[] = {
      {HAlign::Left, VAlign::Top, rect.x + w / 2, rect.yMax() - h / 2},
      {HAlign::Center, VAlign::Middle, rect.center().x, rect.center().y},
      {HAlign::Right, VAlign::Bottom, rect.xMax() - w / 2, rect.y + h / 2},
  };
  for (const Case& c : cases) {
    TextOptions o;
    o.horizontal = c.h;
    o.vertical = c.v;
    const TextLayout l = Lay("Deliver", rect, o);
    EXPECT_NEAR(l.bounds.center().x, c.expectX, 0.5f) << int(c.h);
    EXPECT_NEAR(l.bounds.center().y, c.expectY, 0.5f) << int(c.v);
    // The ink follows the bounds.
    EXPECT_NEAR(Ink(l).center().x, l.bounds.center().x, 4.0f);
  }
}

TEST_F(TextLayoutTest, RunsKeepTheirColourSizeAndStyle) {
  const TextRun runs[] = {{"ab", {1, 0, 0, 1}, 20}, {"cd", {0, 0, 1, 1}, 40, true}, {"ef", {0, 1, 0, 1}, 20, false, true}};
  const TextLayout l = LayoutText(Font(), runs, {0, 0, 1000, 200});
  ASSERT_EQ(l.glyphs.size(), 6u);
  EXPECT_EQ(l.glyphs[0].color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(l.glyphs[3].color, (Color{0, 0, 1, 1}));
  EXPECT_EQ(l.glyphs[5].color, (Color{0, 1, 0, 1}));
  // Double size, double glyph (same letters compared through their scale).
  EXPECT_NEAR(l.glyphs[2].pixelsPerTexel, 2 * l.glyphs[0].pixelsPerTexel, 1e-5f);
  EXPECT_EQ(l.glyphs[0].slant, 0);
  EXPECT_GT(l.glyphs[4].slant, 0);
  // Left to right.
  for (size_t i = 1; i < l.glyphs.size(); ++i) EXPECT_GT(l.glyphs[i].min.x, l.glyphs[i - 1].min.x);
  // The bold face has its own, wider glyphs.
  const TextRun regular[] = {{"MMMM", {}, 30}}, bold[] = {{"MMMM", {}, 30, true}};
  EXPECT_GT(MeasureText(Font(), bold).x, MeasureText(Font(), regular).x);
}

TEST_F(TextLayoutTest, BestFitShrinksUntilTheTextFits) {
  const Rect rect{0, 0, 200, 60};
  TextOptions o;
  o.bestFit = true;
  o.minSize = 8;
  const std::string text = "Your order is ready for pick up at the bakery";
  const TextLayout fitted = Lay(text, rect, o, 40);
  EXPECT_TRUE(fitted.fits);
  EXPECT_LT(fitted.scale, 1);
  EXPECT_GE(fitted.scale * 40, 8 - 1e-3f);
  EXPECT_LE(fitted.bounds.height, rect.height + 0.5f);
  // Already fitting text keeps its size; impossible text stops at the minimum size.
  EXPECT_EQ(Lay("Hi", rect, o, 20).scale, 1);
  o.minSize = 30;
  const TextLayout floor = Lay(text + text + text, rect, o, 40);
  EXPECT_FALSE(floor.fits);
  EXPECT_NEAR(floor.scale * 40, 30, 1e-3f);
}

TEST_F(TextLayoutTest, MalformedUtf8DecodesToReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::u32string expect;
  };
  const Case cases[] = {
      {"abc", U"abc"},
      {"Gr\xC3\xB6\xC3\x9F" "e", U"Gr\u00F6\u00DFe"},
      {"\xE2\x9C\x93", U"\u2713"},
      {"\xF0\x9F\x9A\x97", U"\U0001F697"},
      {"a\x80" "b", U"a\uFFFDb"},           // stray continuation byte
      {"a\xC3", U"a\uFFFD"},                // truncated at the end
      {"\xE2\x9C" "x", U"\uFFFDx"},         // truncated in the middle
      {"\xC0\xAF", U"\uFFFD"},              // overlong encoding of '/'
      {"\xED\xA0\x80", U"\uFFFD"},          // a UTF-16 surrogate
      {"\xFF", U"\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(dt::utf8::Decode(c.bytes), c.expect) << c.bytes;
  // And it lays out without trouble: the replacement glyph stands in.
  EXPECT_EQ(Lay("\xFF\xFE", {0, 0, 300, 100}).glyphs.size(), 2u);
}

TEST_F(TextLayoutTest, GlyphsAreBakedOnceAndMissingOnesFallBack) {
  FontAtlas atlas;
  ASSERT_TRUE(atlas.LoadDefaultFaces(test::ContentDir()));
  const uint64_t before = atlas.version();
  const GlyphInfo a = atlas.Glyph(FontStyle::Regular, 'A');
  const uint64_t afterA = atlas.version();
  EXPECT_GT(afterA, before);
  atlas.Glyph(FontStyle::Regular, 'A');
  EXPECT_EQ(atlas.version(), afterA);
  EXPECT_TRUE(a.hasBitmap);
  EXPECT_GT(a.advance, 0);
  EXPECT_LT(a.u0, a.u1);
  // Some pixel of the baked glyph is inside the outline (distance above the edge value).
  bool inside = false;
  for (int y = int(a.v0 * FontAtlas::kAtlasSize); y < int(a.v1 * FontAtlas::kAtlasSize); ++y)
    for (int x = int(a.u0 * FontAtlas::kAtlasSize); x < int(a.u1 * FontAtlas::kAtlasSize); ++x)
      inside |= atlas.pixels()[size_t(y) * FontAtlas::kAtlasSize + x] > 160;
  EXPECT_TRUE(inside);
  // A code point outside the font (private use area) shows the replacement glyph.
  const GlyphInfo& missing = atlas.Glyph(FontStyle::Regular, 0xE000);
  const GlyphInfo& replacement = atlas.Glyph(FontStyle::Regular, 0xFFFD);
  EXPECT_EQ(missing.u0, replacement.u0);
  EXPECT_TRUE(missing.hasBitmap);
}

// The window's start has the common glyphs baked on worker threads; the atlas must come out byte
// for byte as if each glyph were baked at its first use, whoever baked it and in whatever order.
TEST_F(TextLayoutTest, GlyphsBakedAheadFillTheAtlasExactlyAsBakingOnFirstUse) {
  std::ifstream in(test::ContentDir() + "/fonts/DejaVuSans.ttf", std::ios::binary);
  std::vector<uint8_t> ttf((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(ttf.empty());
  FontAtlas::BakeAhead(test::ContentDir());
  FontAtlas ahead, own;
  ASSERT_TRUE(ahead.LoadFaceFromMemory(FontStyle::Regular, ttf, "the file baked ahead"));
  ttf.push_back(0);  // the same face, but not the same file: this atlas bakes every glyph itself
  ASSERT_TRUE(own.LoadFaceFromMemory(FontStyle::Regular, ttf, "another file"));
  if (!ahead.TakesBakedAhead(FontStyle::Regular)) GTEST_SKIP() << "no worker threads on this machine";
  EXPECT_FALSE(own.TakesBakedAhead(FontStyle::Regular));

  // Asked at once, while the workers are still on it; glyphs of the set and outside it (blank,
  // accented, the missing one that falls back), some twice.
  const std::u32string text = U"~ZGarage 2/8: WEEK\u2699 \u00c5rhus caf\u00e9\uE000 Garage!";
  for (char32_t c : text) {
    const GlyphInfo a = ahead.Glyph(FontStyle::Regular, c);
    const GlyphInfo b = own.Glyph(FontStyle::Regular, c);
    EXPECT_EQ(std::tie(a.advance, a.hasBitmap, a.x0, a.y0, a.x1, a.y1, a.u0, a.v0, a.u1, a.v1),
              std::tie(b.advance, b.hasBitmap, b.x0, b.y0, b.x1, b.y1, b.u0, b.v0, b.u1, b.v1))
        << "U+" << std::hex << unsigned(c);
  }
  EXPECT_EQ(ahead.version(), own.version());
  EXPECT_TRUE(ahead.pixels() == own.pixels());
}

TEST_F(TextLayoutTest, BrokenOrMissingFontFilesAreRefusedWithALog) {
  LogCapture log;
  FontAtlas atlas;
  EXPECT_FALSE(atlas.LoadFace(FontStyle::Regular, "/nonexistent/font.ttf"));
  EXPECT_TRUE(log.ContainsSubstring("cannot open /nonexistent/font.ttf"));
  EXPECT_FALSE(atlas.LoadFaceFromMemory(FontStyle::Regular, {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't', '!', '!'},
                                        "junk.ttf"));
  EXPECT_FALSE(atlas.LoadFaceFromMemory(FontStyle::Regular, {}, "empty.ttf"));
  EXPECT_TRUE(log.ContainsSubstring("junk.ttf is not a usable TrueType font"));
  EXPECT_FALSE(atlas.HasAnyFace());
  // Without a face nothing is drawn, and nothing breaks.
  const TextRun run{"hello", {}, 20};
  const TextLayout l = LayoutText(atlas, std::span<const TextRun>(&run, 1), {0, 0, 100, 100});
  EXPECT_TRUE(l.glyphs.empty());
  // Bold text falls back to the regular face when only that one loaded.
  ASSERT_TRUE(atlas.LoadFace(FontStyle::Regular, test::ContentDir() + "/fonts/DejaVuSans.ttf"));
  const TextRun bold{"hello", {}, 20, true};
  EXPECT_EQ(LayoutText(atlas, std::span<const TextRun>(&bold, 1), {0, 0, 300, 100}).glyphs.size(), 5u);
}

}  // namespace
}  // namespace dt::gfx
