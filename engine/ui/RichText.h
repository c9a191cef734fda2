#pragma once
// The rich-text markup of labels: <color=#RRGGBB>, <color=#RRGGBBAA>, <size=N%> (10 to 1000),
// <size=N> (4 to 1000), <b>, <i>
// and their closings; &lt; &gt; &amp; stand for < > &. Anything else that looks like a tag, a
// closing tag with nothing open, or a tag with a bad value is shown as written, never dropped.
// Player-typed text goes through Escape before it is put into a rich label, so it cannot style the
// label or break the markup around it.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace dt {

// A stretch of text in one style, ready for the renderer.
struct TextRun {
  std::string text;
  Color color;
  float sizeScale = 1;  // multiple of the label's fontSize
  bool bold = false;
  bool italic = false;
  bool operator==(const TextRun&) const = default;
};

class RichText {
 public:
  struct Style {
    Color color;
    float fontSize = 40;  // what <size=N> is measured against
    bool bold = false;
    bool italic = false;
  };
  // Runs in reading order; neighbouring runs of the same style are merged, empty runs left out.
  // A broken tag is logged as a warning once per call.
  static std::vector<TextRun> Parse(std::string_view text, const Style& base);
  static std::vector<TextRun> Parse(std::string_view text) { return Parse(text, Style{}); }
  // The same without logging: the first broken tag (as written) goes to *brokenTag, "" if none.
  static std::vector<TextRun> Parse(std::string_view text, const Style& base, std::string* brokenTag);
  // The visible characters: what Parse shows, without styles.
  static std::string PlainText(std::string_view text);
  // Text that Parse shows exactly as typed.
  static std::string Escape(std::string_view playerText);
};
}  // namespace dt
