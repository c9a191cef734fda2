#pragma once
// A text label. With richText (the default) the text is markup (RichText.h); text typed by the
// player must go through RichText::Escape before it is put here. Font metrics, wrapping and best
// fit are the renderer's: this holds what it needs to do them.
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace dt {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                        LowerLeft, LowerCenter, LowerRight };
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 40;  // reference units
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;
  // Best fit: the renderer shrinks the size (down to min) until the text fits the rect.
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10, resizeTextMaxSize = 40;

  // The styled runs of the current text (parsed again only when text or style changed); without
  // richText a single run with the text as written.
  const std::vector<TextRun>& runs() const;
  // The characters a reader sees.
  std::string visibleText() const;

 private:
  struct Key {
    std::string text;
    int fontSize;
    FontStyle style;
    bool rich;
    Color color;
    bool operator==(const Key&) const = default;
  };
  mutable Key cachedKey_{};
  mutable bool cached_ = false;
  mutable std::vector<TextRun> runs_;
};
}  // namespace dt
