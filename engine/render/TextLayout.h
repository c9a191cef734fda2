#pragma once
// Text layout: runs of styled text (colour, size, bold, italic) flowed into a rectangle with
// alignment and word wrapping. Pure CPU over a FontAtlas, so it is testable without GL. Rich-text
// tags are parsed by the UI into runs before they get here.
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Font.h"
#include "engine/render/RenderTypes.h"

namespace dt::gfx {

struct TextRun {
  std::string text;  // UTF-8; malformed bytes show as U+FFFD
  Color color{1, 1, 1, 1};
  float size = 32;   // pixels per em
  bool bold = false;
  bool italic = false;  // slanted regular glyphs: DejaVu's oblique faces are not shipped
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextOptions {
  HAlign horizontal = HAlign::Left;
  VAlign vertical = VAlign::Top;
  bool wrap = true;         // break lines at spaces (inside long words when nothing else fits)
  float lineSpacing = 1;    // multiplies the font's line height
  // Shrinks every run by one factor until the text fits the rect, but never below minSize pixels.
  bool bestFit = false;
  float minSize = 10;
};

// A glyph quad ready to draw; positions are pixels in the same space as the rect.
struct LaidGlyph {
  Vector2 min, max;          // quad corners (bottom-left, top-right)
  Vector2 uvMin, uvMax;      // atlas coordinates; uvMin.y is the atlas row of the quad's top
  Color color;
  float slant = 0;           // x offset of the top edge relative to the bottom (italic)
  float pixelsPerTexel = 1;  // drawn size / baked size: the shader widens the edge with it
};

struct TextLayout {
  std::vector<LaidGlyph> glyphs;
  Rect bounds;          // the laid-out lines (ink boxes aside), aligned inside the rect
  int lineCount = 0;
  float scale = 1;      // the best-fit factor applied to every run's size (1 without best fit)
  bool fits = true;     // every line fits the rect's width and the lines its height
};

TextLayout LayoutText(FontAtlas& font, std::span<const TextRun> runs, const Rect& rect,
                      const TextOptions& options = {});
// Width and height the runs take when wrapped at `maxWidth` (no wrapping when maxWidth <= 0).
Vector2 MeasureText(FontAtlas& font, std::span<const TextRun> runs, float maxWidth = 0);


}  // namespace dt::gfx
