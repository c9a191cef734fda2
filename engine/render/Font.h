#pragma once
// Glyphs for text: the DejaVu faces (regular and bold) rasterised with stb_truetype as signed
// distance fields into one single-channel atlas, so one bake serves every text size crisply.
// Glyphs are baked on first use. This part is CPU only; the renderer uploads the atlas when dirty.
// A windowed start can have the common glyphs baked ahead on worker threads (FontAtlas::BakeAhead).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace dt::gfx {

enum class FontStyle { Regular = 0, Bold = 1 };

// Metrics in pixels of the bake size (FontAtlas::kBakeSize per em); y up from the baseline.
struct GlyphInfo {
  float advance = 0;
  bool hasBitmap = false;     // false for blanks (space) and glyphs the atlas had no room for
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad around the pen position, including the SDF margin
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates (v down the atlas rows)
};

struct FontMetrics {
  float ascent = 0, descent = 0, lineGap = 0;  // descent is negative
  float lineHeight() const { return ascent - descent + lineGap; }
};

class FontAtlas {
 public:
  static constexpr float kBakeSize = 40;      // pixels per em in the atlas
  static constexpr int kSdfPadding = 6;       // distance field reach around each glyph, in pixels
  static constexpr int kAtlasSize = 1024;

  FontAtlas();
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // Loads a TrueType face for a style. A missing or broken file logs an error and returns false;
  // text in that style then falls back to the other face, or is not drawn at all.
  bool LoadFace(FontStyle style, const std::string& ttfPath);
  bool LoadFaceFromMemory(FontStyle style, std::vector<uint8_t> ttf, const std::string& label);
  // Both DejaVu faces from <contentDir>/fonts/. True when at least the regular face loaded.
  bool LoadDefaultFaces(const std::string& contentDir);

  // Starts baking the regular face's printable ASCII and the UI's symbols on worker threads, for a
  // start-up that has slower work to do first (opening a window and its GL context): the first
  // frame then finds its text already baked. An atlas that loads the same face file takes these
  // distance fields instead of baking them itself: they are the same bake, only earlier, and each
  // is placed in the atlas at its first use as before, so the atlas comes out byte for byte the
  // same. Once per process; does nothing without threads (the phone page) or without the file.
  static void BakeAhead(const std::string& contentDir);
  // True when the style's face takes glyphs baked ahead.
  bool TakesBakedAhead(FontStyle style) const;
  bool HasFace(FontStyle style) const;
  bool HasAnyFace() const { return HasFace(FontStyle::Regular) || HasFace(FontStyle::Bold); }

  // The glyph of a code point, baked on first use. A code point the face lacks shows as U+FFFD (or
  // '?'); a style without a face uses the other one.
  const GlyphInfo& Glyph(FontStyle style, char32_t codepoint);
  float Kerning(FontStyle style, char32_t left, char32_t right);
  FontMetrics Metrics(FontStyle style) const;

  // R8 distance field, kAtlasSize x kAtlasSize, row 0 at the top. `version` grows on every bake so
  // the renderer knows when to upload again.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  uint64_t version() const { return version_; }
  int bakedGlyphCount() const { return int(glyphs_.size()); }

 private:
  struct Face;
  Face* FaceFor(FontStyle style);
  const Face* FaceFor(FontStyle style) const;
  bool Place(int w, int h, int& x, int& y);

  std::unique_ptr<Face> faces_[2];
  std::unordered_map<uint64_t, GlyphInfo> glyphs_;
  std::vector<uint8_t> pixels_;
  int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
  bool fullWarned_ = false;
  uint64_t version_ = 1;
};

}  // namespace dt::gfx
