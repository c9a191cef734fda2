#include "engine/render/Font.h"

#include <fstream>

// Compiled here with internal linkage so it cannot collide with another copy of stb_truetype.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include "engine/core/Log.h"

namespace dt::gfx {

struct FontAtlas::Face {
  std::vector<uint8_t> data;
  stbtt_fontinfo info{};
  float scale = 0;  // font units to bake pixels
  std::string label;
};

FontAtlas::FontAtlas() : pixels_(size_t(kAtlasSize) * kAtlasSize, 0) {}
FontAtlas::~FontAtlas() = default;

bool FontAtlas::LoadFace(FontStyle style, const std::string& ttfPath) {
  std::ifstream in(ttfPath, std::ios::binary);
  if (!in) {
    Debug::LogError("Font: cannot open " + ttfPath);
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  std::vector<uint8_t> data(size > 0 ? size_t(size) : 0);
  if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), size)) data.clear();
  return LoadFaceFromMemory(style, std::move(data), ttfPath);
}

bool FontAtlas::LoadFaceFromMemory(FontStyle style, std::vector<uint8_t> ttf, const std::string& label) {
  auto face = std::make_unique<Face>();
  face->data = std::move(ttf);
  face->label = label;
  // stb_truetype trusts the tables it reads; refuse what is plainly not a TrueType/OpenType file.
  const auto& d = face->data;
  const bool looksLikeFont =
      d.size() >= 12 && ((d[0] == 0 && d[1] == 1 && d[2] == 0 && d[3] == 0) || (d[0] == 't' && d[1] == 'r') ||
                         (d[0] == 'O' && d[1] == 'T' && d[2] == 'T' && d[3] == 'O'));
  const int offset = looksLikeFont ? stbtt_GetFontOffsetForIndex(d.data(), 0) : -1;
  if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
    Debug::LogError("Font: " + label + " is not a usable TrueType font");
    return false;
  }
  face->scale = stbtt_ScaleForMappingEmToPixels(&face->info, kBakeSize);
  faces_[int(style)] = std::move(face);
  // Glyphs baked from a replaced face are stale.
  for (auto it = glyphs_.begin(); it != glyphs_.end();)
    it = (it->first >> 32) == uint64_t(style) ? glyphs_.erase(it) : std::next(it);
  return true;
}

bool FontAtlas::LoadDefaultFaces(const std::string& contentDir) {
  const bool regular = LoadFace(FontStyle::Regular, contentDir + "/fonts/DejaVuSans.ttf");
  LoadFace(FontStyle::Bold, contentDir + "/fonts/DejaVuSans-Bold.ttf");
  return regular;
}

bool FontAtlas::HasFace(FontStyle style) const { return faces_[int(style)] != nullptr; }

FontAtlas::Face* FontAtlas::FaceFor(FontStyle style) {
  if (faces_[int(style)]) return faces_[int(style)].get();
  return faces_[1 - int(style)].get();
}
const FontAtlas::Face* FontAtlas::FaceFor(FontStyle style) const {
  return const_cast<FontAtlas*>(this)->FaceFor(style);
}

FontMetrics FontAtlas::Metrics(FontStyle style) const {
  const Face* face = FaceFor(style);
  if (!face) return {kBakeSize * 0.8f, -kBakeSize * 0.2f, 0};
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &gap);
  return {ascent * face->scale, descent * face->scale, gap * face->scale};
}

float FontAtlas::Kerning(FontStyle style, char32_t left, char32_t right) {
  const Face* face = FaceFor(style);
  if (!face || (!face->info.kern && !face->info.gpos)) return 0;
  return stbtt_GetCodepointKernAdvance(&face->info, int(left), int(right)) * face->scale;
}

bool FontAtlas::Place(int w, int h, int& x, int& y) {
  if (w + 2 > kAtlasSize || h + 2 > kAtlasSize) return false;
  if (shelfX_ + w + 1 > kAtlasSize) {  // next shelf
    shelfY_ += shelfHeight_ + 1;
    shelfX_ = 1;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h + 1 > kAtlasSize) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + 1;
  if (h > shelfHeight_) shelfHeight_ = h;
  return true;
}

const GlyphInfo& FontAtlas::Glyph(FontStyle style, char32_t codepoint) {
  // Styles without their own face share the other face's glyphs.
  const FontStyle faceStyle = faces_[int(style)] ? style : FontStyle(1 - int(style));
  const uint64_t key = (uint64_t(faceStyle) << 32) | uint64_t(codepoint);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

  GlyphInfo& g = glyphs_[key];
  Face* face = FaceFor(style);
  if (!face) return g;
  int index = stbtt_FindGlyphIndex(&face->info, int(codepoint));
  if (index == 0 && codepoint != 0xFFFD && codepoint != '?') {
    const GlyphInfo& fallback = Glyph(style, stbtt_FindGlyphIndex(&face->info, 0xFFFD) ? 0xFFFD : '?');
    return glyphs_[key] = fallback;  // re-find: the recursive bake may have rehashed the map
  }
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&face->info, index, &advance, &bearing);
  g.advance = advance * face->scale;
  if (stbtt_IsGlyphEmpty(&face->info, index)) return g;

  int w = 0, h = 0, xoff = 0, yoff = 0;
  unsigned char* sdf = stbtt_GetGlyphSDF(&face->info, face->scale, index, kSdfPadding, 128,
                                         128.0f / kSdfPadding, &w, &h, &xoff, &yoff);
  if (!sdf) return g;
  int ax = 0, ay = 0;
  if (!Place(w, h, ax, ay)) {
    if (!fullWarned_) Debug::LogWarning("Font: the glyph atlas is full; further new glyphs are not drawn");
    fullWarned_ = true;
    stbtt_FreeSDF(sdf, nullptr);
    return g;
  }
  for (int row = 0; row < h; ++row)
    std::copy(sdf + row * w, sdf + row * w + w, pixels_.begin() + (size_t(ay + row) * kAtlasSize + ax));
  stbtt_FreeSDF(sdf, nullptr);
  g.hasBitmap = true;
  g.x0 = float(xoff);
  g.x1 = float(xoff + w);
  g.y1 = float(-yoff);      // top, y up
  g.y0 = float(-yoff - h);  // bottom
  g.u0 = float(ax) / kAtlasSize;
  g.u1 = float(ax + w) / kAtlasSize;
  g.v0 = float(ay) / kAtlasSize;
  g.v1 = float(ay + h) / kAtlasSize;
  ++version_;
  return g;
}

}  // namespace dt::gfx
