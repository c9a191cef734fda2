/*
 * Turns styled runs into positioned glyph quads, in pixels with y pointing up. Shape flattens the
 * runs into one character list, BreakLines cuts that list into index ranges sized by Measure, and
 * LayoutAtScale places the lines in the rectangle and emits the quads. LayoutText repeats the
 * whole pass at smaller scales for best fit, because a new scale also moves the line breaks.
 */
#include "engine/render/TextLayout.h"

#include "engine/core/Utf8.h"

#include <algorithm>
#include <cmath>

namespace dt::gfx {
namespace {

constexpr float kItalicSlant = 0.2f;  // x shift per unit of height above the baseline

// run is an index into the caller's span, so the same span has to be passed to every step of a
// pass.
struct Char {
  char32_t cp;
  int run;
  float advance;  // pixels, kerning with the next character included
};

// descent is zero or negative because it lies below the baseline, so code that needs a height
// subtracts it.
struct Line {
  int begin = 0, end = 0;  // characters [begin, end)
  float width = 0;         // without trailing blanks
  float ascent = 0, descent = 0, gap = 0;
};

bool IsBlank(char32_t cp) { return cp == ' ' || cp == '\t'; }

FontStyle StyleOf(const TextRun& run) { return run.bold ? FontStyle::Bold : FontStyle::Regular; }

// A negative size counts as zero. Size 32 at k = 0.5 draws at 16 pixels per em, whatever size the
// atlas was baked at.
float ScaleOf(const TextRun& run, float k) { return std::max(run.size, 0.0f) * k / FontAtlas::kBakeSize; }

std::vector<Char> Shape(FontAtlas& font, std::span<const TextRun> runs, float k) {
  std::vector<Char> chars;
  for (int r = 0; r < int(runs.size()); ++r) {
    const float s = ScaleOf(runs[r], k);
    const FontStyle style = StyleOf(runs[r]);
    for (char32_t cp : utf8::Decode(runs[r].text)) {
      float advance = 0;
      if (cp == '\t')
        advance = 4 * font.Glyph(style, ' ').advance * s;
      else if (cp >= 0x20 && cp != 0x7F)
        advance = font.Glyph(style, cp).advance * s;
      else if (cp != '\n')
        continue;  // other control characters take no room and draw nothing
      // Kerning goes into the previous character's advance, and only within one run, since the
      // next run may differ in style or size.
      if (!chars.empty() && chars.back().run == r && chars.back().cp != '\n' && cp != '\n')
        chars.back().advance += font.Kerning(style, chars.back().cp, cp) * s;
      // A newline is kept with zero advance so that BreakLines can see it.
      chars.push_back({cp, r, advance});
    }
  }
  return chars;
}

void Measure(FontAtlas& font, std::span<const TextRun> runs, float k, const std::vector<Char>& chars, int lineRun,
             Line& line) {
  line.width = 0;
  // Trailing blanks are left out of the width so they don't push centred or right-aligned text
  // aside; they still count towards the line's height below.
  int lastInk = line.end;
  while (lastInk > line.begin && IsBlank(chars[lastInk - 1].cp)) --lastInk;
  for (int i = line.begin; i < lastInk; ++i) line.width += chars[i].advance;
  auto take = [&](int run) {
    const FontMetrics m = font.Metrics(StyleOf(runs[run]));
    const float s = ScaleOf(runs[run], k);
    line.ascent = std::max(line.ascent, m.ascent * s);
    line.descent = std::min(line.descent, m.descent * s);
    line.gap = std::max(line.gap, m.lineGap * s);
  };
  line.ascent = line.descent = line.gap = 0;
  if (line.begin == line.end) take(lineRun);  // an empty line is as tall as the text around it
  for (int i = line.begin; i < line.end; ++i) take(chars[i].run);
}

std::vector<Line> BreakLines(FontAtlas& font, std::span<const TextRun> runs, float k, const std::vector<Char>& chars,
                             float maxWidth) {
  std::vector<Line> lines;
  int start = 0, lastBreak = -1;
  float pen = 0;
  auto finish = [&](int end, int next) {
    Line line;
    line.begin = start;
    line.end = end;
    // An empty line takes its height from the newline that ends it, or from the last character
    // when it follows a final newline.
    const int runForEmpty = end < int(chars.size()) ? chars[end].run : (chars.empty() ? 0 : chars.back().run);
    Measure(font, runs, k, chars, runForEmpty, line);
    lines.push_back(line);
    start = next;
    lastBreak = -1;
    pen = 0;
  };
  for (int i = 0; i < int(chars.size()); ++i) {
    const Char& c = chars[i];
    if (c.cp == '\n') {
      finish(i, i + 1);
      continue;
    }
    // Blanks may hang past the edge without causing a break. The i > start test leaves at least
    // one character on each line, so a glyph wider than maxWidth still gets placed.
    if (maxWidth > 0 && !IsBlank(c.cp) && pen + c.advance > maxWidth && i > start) {
      if (lastBreak > start) {
        const int breakAt = lastBreak;
        finish(breakAt, breakAt);
        // finish reset pen, but the characters from the break up to i now open the new line. With
        // maxWidth 50 and advances of 10, "aaa bbb" overflows at the second b: the line ends at
        // index 4 and pen restarts at 10 for the first b.
        for (int j = breakAt; j < i; ++j) pen += chars[j].advance;
      } else {
        finish(i, i);  // a word longer than the line breaks inside itself
      }
    }
    pen += c.advance;
    if (IsBlank(c.cp)) lastBreak = i + 1;
  }
  // Text ending in a newline gets one more, empty line; empty text gets none.
  if (!chars.empty() && (start < int(chars.size()) || chars.back().cp == '\n')) finish(int(chars.size()), int(chars.size()));
  return lines;
}

TextLayout LayoutAtScale(FontAtlas& font, std::span<const TextRun> runs, const Rect& rect, const TextOptions& options,
                         float k) {
  TextLayout out;
  out.scale = k;
  if (!font.HasAnyFace()) {
    out.fits = runs.empty();
    return out;
  }
  const std::vector<Char> chars = Shape(font, runs, k);
  const std::vector<Line> lines = BreakLines(font, runs, k, chars, options.wrap ? rect.width : 0);
  out.lineCount = int(lines.size());
  if (lines.empty()) {
    out.bounds = {rect.x, rect.yMax(), 0, 0};
    return out;
  }

  std::vector<float> baselines(lines.size());
  float height = lines[0].ascent;
  // Baselines are offsets from the top of the block until the vertical alignment fixes top.
  baselines[0] = -lines[0].ascent;
  for (size_t i = 1; i < lines.size(); ++i) {
    // With descent -4, gap 1, next ascent 12 and spacing 1, the step is 4 + 1 + 12 = 17. Spacing
    // scales just these steps, so a single line keeps its height.
    const float step = (-lines[i - 1].descent + lines[i - 1].gap + lines[i].ascent) * options.lineSpacing;
    baselines[i] = baselines[i - 1] - step;
    height += step;
  }
  height -= lines.back().descent;

  float top = rect.yMax();
  if (options.vertical == VAlign::Middle) top = rect.y + rect.height * 0.5f + height * 0.5f;
  if (options.vertical == VAlign::Bottom) top = rect.y + height;

  float minX = rect.xMax(), maxX = rect.x, widest = 0;
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    widest = std::max(widest, line.width);
    float x = rect.x;
    // A line wider than the rectangle gets a negative offset and sticks out equally on both sides.
    if (options.horizontal == HAlign::Center) x = rect.x + (rect.width - line.width) * 0.5f;
    if (options.horizontal == HAlign::Right) x = rect.xMax() - line.width;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x + line.width);
    const float baseline = top + baselines[li];
    for (int i = line.begin; i < line.end; ++i) {
      const Char& c = chars[i];
      const TextRun& run = runs[c.run];
      if (!IsBlank(c.cp) && c.cp != '\n') {
        const GlyphInfo& g = font.Glyph(StyleOf(run), c.cp);
        if (g.hasBitmap && run.color.a > 0) {
          const float s = ScaleOf(run, k);
          LaidGlyph lg;
          lg.min = {x + g.x0 * s, baseline + g.y0 * s};
          lg.max = {x + g.x1 * s, baseline + g.y1 * s};
          if (run.italic) {
            // The slant pivots on the baseline. For a glyph from 5 below to 20 above, the quad
            // shifts by -1 and slant is 5, which leaves the top edge at +4, or 0.2 * 20.
            const float shift = kItalicSlant * (lg.min.y - baseline);
            lg.min.x += shift;
            lg.max.x += shift;
            lg.slant = kItalicSlant * (lg.max.y - lg.min.y);
          }
          lg.uvMin = {g.u0, g.v0};
          lg.uvMax = {g.u1, g.v1};
          lg.color = run.color;
          lg.pixelsPerTexel = s;
          out.glyphs.push_back(lg);
        }
      }
      x += c.advance;
    }
  }
  out.bounds = {minX, top - height, std::max(0.0f, maxX - minX), height};
  constexpr float kSlack = 0.5f;  // rounding of the last advance should not count as overflow
  out.fits = widest <= rect.width + kSlack && height <= rect.height + kSlack;
  return out;
}

}  // namespace


TextLayout LayoutText(FontAtlas& font, std::span<const TextRun> runs, const Rect& rect, const TextOptions& options) {
  TextLayout full = LayoutAtScale(font, runs, rect, options, 1);
  if (!options.bestFit || full.fits) return full;
  float largest = 0;
  for (const TextRun& r : runs) largest = std::max(largest, r.size);
  if (largest <= 0) return full;
  // The largest run sets the floor: size 40 with minSize 10 gives 0.25. The cap at 1 keeps a
  // minSize above the text's own size from enlarging it.
  const float lowest = std::min(1.0f, std::max(options.minSize, 1.0f) / largest);
  TextLayout best = LayoutAtScale(font, runs, rect, options, lowest);
  if (!best.fits) return best;  // even the smallest size overflows: show it at that size
  // Throughout the search lo fits, hi does not, and best holds the layout made at lo. Seven
  // halvings narrow the gap to 1/128 of its start.
  float lo = lowest, hi = 1;
  for (int i = 0; i < 7; ++i) {  // about 1% of the size is close enough for a label
    const float mid = 0.5f * (lo + hi);
    TextLayout trial = LayoutAtScale(font, runs, rect, options, mid);
    if (trial.fits) {
      lo = mid;
      best = std::move(trial);
    } else {
      hi = mid;
    }
  }
  return best;
}

Vector2 MeasureText(FontAtlas& font, std::span<const TextRun> runs, float maxWidth) {
  TextOptions options;
  options.wrap = maxWidth > 0;
  // The huge sides stand for no limit; left alignment at x = 0 makes the bounds exactly as wide as
  // the widest line.
  const Rect rect{0, 0, maxWidth > 0 ? maxWidth : 1e9f, 1e9f};
  const TextLayout layout = LayoutAtScale(font, runs, rect, options, 1);
  return {layout.bounds.width, layout.bounds.height};
}

}  // namespace dt::gfx
