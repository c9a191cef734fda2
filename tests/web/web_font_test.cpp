// The phone page's fonts are cut to the characters of app/web/glyphs.txt (app/web/pack_content.py).
// What the cut faces draw must be what the full faces draw: the same distance field for every kept
// glyph, the same advances, kerning and line metrics, and every character that the game's content
// writes must have been kept. A character outside the cut shows the replacement glyph.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Utf8.h"
#include "engine/render/Font.h"

namespace {
using dt::gfx::FontAtlas;
using dt::gfx::FontStyle;
using dt::gfx::GlyphInfo;

const char* const kFaces[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};

struct Pair {
  FontAtlas full, packed;
  explicit Pair(const std::string& face) {
    EXPECT_TRUE(full.LoadFace(FontStyle::Regular, std::string(DT_SOURCE_CONTENT_DIR) + "/fonts/" + face));
    EXPECT_TRUE(packed.LoadFace(FontStyle::Regular, std::string(DT_PACKED_CONTENT_DIR) + "/fonts/" + face));
  }
};

void ExpectSameGlyph(const GlyphInfo& a, const GlyphInfo& b) {
  EXPECT_EQ(a.advance, b.advance);
  EXPECT_EQ(a.hasBitmap, b.hasBitmap);
  EXPECT_EQ(a.x0, b.x0);
  EXPECT_EQ(a.y0, b.y0);
  EXPECT_EQ(a.x1, b.x1);
  EXPECT_EQ(a.y1, b.y1);
  EXPECT_EQ(a.u0, b.u0);
  EXPECT_EQ(a.v1, b.v1);
}

std::u32string Decode(const std::string& s) { return dt::utf8::Decode(s); }

// Every code point of every string in the content's JSON files: titles, names, hints, comments.
std::set<char32_t> ContentCharacters() {
  std::set<char32_t> out;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
    if (j.is_string())
      for (char32_t c : Decode(j.get<std::string>())) out.insert(c);
    else if (j.is_structured())
      for (const auto& item : j) walk(item);
  };
  for (const auto& entry : std::filesystem::recursive_directory_iterator(DT_SOURCE_CONTENT_DIR)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << entry.path();
    walk(j);
  }
  return out;
}
}  // namespace

TEST(WebFont, KeptCharactersDrawAsTheFullFaceDoes) {
  // The game's own symbols, and names a player may type in the alphabets the cut keeps.
  const std::vector<std::string> texts = {
      " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~",
      "\u2699 \u25B6\u2197\u25B2\u2196\u25C0\u2199\u25BC\u2198 \u2026 \u20AC\u00A3\u00A5",
      "Zo\u00EB \u00C5ngstr\u00F6m, \u0141ukasz \u017B\u00F3\u0142\u0107, \u015E\u00FCkr\u00FC, Nguy\u1EC5n",
      "\u0395\u03BB\u03AD\u03BD\u03B7, \u0414\u043C\u0438\u0442\u0440\u0438\u0439, \u00C6sa \u00D8rsted",
      "AVATAR To Ty LT Wa Yo \"Fly\" P. V.",  // kerned pairs
  };
  std::set<char32_t> content = ContentCharacters();
  std::u32string all(content.begin(), content.end());
  for (const auto& t : texts) all += Decode(t);

  for (const char* face : kFaces) {
    SCOPED_TRACE(face);
    Pair fonts(face);
    auto fm = fonts.full.Metrics(FontStyle::Regular), pm = fonts.packed.Metrics(FontStyle::Regular);
    EXPECT_EQ(fm.ascent, pm.ascent);
    EXPECT_EQ(fm.descent, pm.descent);
    EXPECT_EQ(fm.lineGap, pm.lineGap);
    for (char32_t c : all) {
      SCOPED_TRACE(uint32_t(c));
      ExpectSameGlyph(fonts.full.Glyph(FontStyle::Regular, c), fonts.packed.Glyph(FontStyle::Regular, c));
    }
    EXPECT_EQ(fonts.full.bakedGlyphCount(), fonts.packed.bakedGlyphCount());
    EXPECT_TRUE(fonts.full.pixels() == fonts.packed.pixels()) << "the distance fields differ";
    for (const auto& t : texts) {
      std::u32string s = Decode(t);
      for (size_t i = 0; i + 1 < s.size(); ++i)
        EXPECT_EQ(fonts.full.Kerning(FontStyle::Regular, s[i], s[i + 1]),
                  fonts.packed.Kerning(FontStyle::Regular, s[i], s[i + 1]))
            << uint32_t(s[i]) << " " << uint32_t(s[i + 1]);
    }
    EXPECT_NE(fonts.packed.Kerning(FontStyle::Regular, 'A', 'V'), 0) << "the kerning was cut away";
  }
}

TEST(WebFont, CharactersOutsideTheCutShowTheReplacementGlyph) {
  for (const char* face : kFaces) {
    SCOPED_TRACE(face);
    Pair fonts(face);
    const GlyphInfo replacement = fonts.packed.Glyph(FontStyle::Regular, 0xFFFD);
    EXPECT_TRUE(replacement.hasBitmap);
    const GlyphInfo hebrew = fonts.packed.Glyph(FontStyle::Regular, 0x05D0);
    ExpectSameGlyph(hebrew, replacement);
    // The full face has that letter, so the cut is what replaced it.
    const GlyphInfo full = fonts.full.Glyph(FontStyle::Regular, 0x05D0);
    const GlyphInfo fullReplacement = fonts.full.Glyph(FontStyle::Regular, 0xFFFD);
    EXPECT_TRUE(full.advance != fullReplacement.advance || full.x1 != fullReplacement.x1 || full.y1 != fullReplacement.y1);
  }
}
