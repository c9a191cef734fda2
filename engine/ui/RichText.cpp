/*
 * Splits marked-up label text into runs of one style. A single pass gathers characters in a
 * pending buffer; a valid tag first flushes that buffer under the style in force and then changes
 * the style, while a rejected tag falls back into the buffer as ordinary text. The public entry
 * points share this pass and differ in what they do with the first broken tag: log it, hand it to
 * the caller, or ignore it. Escape is the counterpart that makes text pass through unchanged.
 */
#include "engine/ui/RichText.h"

#include <cctype>
#include <optional>

#include "engine/core/Log.h"

namespace dt {
namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter because tolower is undefined for negative char values, which bytes above 127
  // can be.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string_view Unquote(std::string_view v) {
  // The length check keeps a lone quote from counting as both opening and closing; unmatched
  // quotes stay in the value.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// Plain decimals ("90", "62.5"): what size tags hold. Written out because not every toolchain
// here has a floating-point from_chars, and strtof would follow the locale.
std::optional<float> ParseNumber(std::string_view v) {
  if (v.empty()) return std::nullopt;
  double value = 0, scale = 1;
  bool dot = false, digits = false;
  // "62.5" builds 62 and then adds 5 * 0.1. Signs, spaces, exponents and a second dot are refused,
  // while ".5" and "5." pass.
  for (char c : v) {
    if (c == '.' && !dot) {
      dot = true;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      if (dot) {
        scale /= 10;
        value += (c - '0') * scale;
      } else {
        value = value * 10 + (c - '0');
      }
      // Stops a long row of digits before the value can overflow.
      if (value > 1e7) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // Catches a lone ".", which gets through the loop without a digit.
  if (!digits) return std::nullopt;
  return float(value);
}

enum class TagKind { Bold, Italic, Color, Size, CloseBold, CloseItalic, CloseColor, CloseSize };

// `color` has meaning only for Color and `scale` only for Size; other kinds carry defaults.
struct Tag {
  TagKind kind;
  Color color;
  float scale = 1;
};

// Sizes beyond these are typing accidents, not styles; below the minimum a run would shrink to
// nothing readable (and a text of them could hide anything inside a label).
constexpr float kMinPercent = 10, kMaxPercent = 1000;
constexpr float kMinAbsolute = 4, kMaxAbsolute = 1000;

// The body must match exactly apart from case, so "b " with a space is no tag. `baseSize` is the
// label's font size and turns absolute sizes into multiples.
std::optional<Tag> ReadTag(std::string_view body, float baseSize) {
  if (EqualsNoCase(body, "b")) return Tag{TagKind::Bold, Color{}, 1};
  if (EqualsNoCase(body, "i")) return Tag{TagKind::Italic, Color{}, 1};
  if (EqualsNoCase(body, "/b")) return Tag{TagKind::CloseBold, Color{}, 1};
  if (EqualsNoCase(body, "/i")) return Tag{TagKind::CloseItalic, Color{}, 1};
  if (EqualsNoCase(body, "/color")) return Tag{TagKind::CloseColor, Color{}, 1};
  if (EqualsNoCase(body, "/size")) return Tag{TagKind::CloseSize, Color{}, 1};
  size_t eq = body.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  std::string_view name = body.substr(0, eq);
  std::string_view value = Unquote(body.substr(eq + 1));
  if (EqualsNoCase(name, "color")) {
    Tag t{TagKind::Color, Color{}, 1};
    if (value.empty() || value[0] != '#' || !Color::FromHex(value, t.color)) return std::nullopt;
    return t;
  }
  if (EqualsNoCase(name, "size")) {
    bool percent = !value.empty() && value.back() == '%';
    auto n = ParseNumber(percent ? value.substr(0, value.size() - 1) : value);
    // The range is checked in the unit written, before conversion, so the resulting scales can
    // differ in reach: on a base of 40, 1000 gives 25, while 1000% gives 10.
    if (!n || !(*n >= (percent ? kMinPercent : kMinAbsolute)) || *n > (percent ? kMaxPercent : kMaxAbsolute))
      return std::nullopt;
    Tag t{TagKind::Size, Color{}, 1};
    // On a base of 40, both 60 and 150% become 1.5. Without a positive base, an absolute size
    // leaves the scale at 1.
    t.scale = percent ? *n / 100.0f : (baseSize > 0 ? *n / baseSize : 1.0f);
    return t;
  }
  return std::nullopt;
}

// Bold and italic are depth counters, since nested openings differ only in number; colors and
// sizes are stacks, so a closing brings back the value outside it. Each kind closes on its own, so
// crossed tags such as <b><i></b></i> work.
struct Parser {
  RichText::Style base;
  std::vector<TextRun> runs;
  std::string pending;
  std::vector<Color> colors;
  std::vector<float> sizes;
  int bold = 0, italic = 0;
  std::string firstBroken;

  TextRun Current() const {
    TextRun r;
    r.color = colors.empty() ? base.color : colors.back();
    // The innermost size replaces the outer ones and is not multiplied by them: 50% inside 200%
    // gives 0.5.
    r.sizeScale = sizes.empty() ? 1.0f : sizes.back();
    // A style that is bold from the start stays bold, as no closing tag reaches the base.
    r.bold = base.bold || bold > 0;
    r.italic = base.italic || italic > 0;
    return r;
  }
  void Flush() {
    if (pending.empty()) return;
    TextRun r = Current();
    // Merging matters when tags cancel out: "a<b></b>c" becomes one run "ac".
    if (!runs.empty()) {
      TextRun& last = runs.back();
      if (last.color == r.color && last.sizeScale == r.sizeScale && last.bold == r.bold &&
          last.italic == r.italic) {
        last.text += pending;
        pending.clear();
        return;
      }
    }
    r.text = std::move(pending);
    // A moved-from string has unspecified content, so it is cleared before reuse.
    pending.clear();
    runs.push_back(std::move(r));
  }
  // False when the tag cannot apply here (a closing with nothing open): it is then shown as text.
  bool Apply(const Tag& t) {
    // Checked before anything changes, so a refused closing tag neither splits the run nor takes a
    // counter below zero or pops an empty stack.
    switch (t.kind) {
      case TagKind::CloseBold:
        if (bold == 0) return false;
        break;
      case TagKind::CloseItalic:
        if (italic == 0) return false;
        break;
      case TagKind::CloseColor:
        if (colors.empty()) return false;
        break;
      case TagKind::CloseSize:
        if (sizes.empty()) return false;
        break;
      default:
        break;
    }
    // The pending text was read under the old style, so it must leave before the switch below.
    Flush();
    switch (t.kind) {
      case TagKind::Bold: ++bold; break;
      case TagKind::Italic: ++italic; break;
      case TagKind::Color: colors.push_back(t.color); break;
      case TagKind::Size: sizes.push_back(t.scale); break;
      case TagKind::CloseBold: --bold; break;
      case TagKind::CloseItalic: --italic; break;
      case TagKind::CloseColor: colors.pop_back(); break;
      case TagKind::CloseSize: sizes.pop_back(); break;
    }
    return true;
  }
};

// Decides only what is reported: "<3>" is shown as written without being named as a broken tag.
bool LooksLikeTag(std::string_view body) {
  if (body.empty()) return false;
  unsigned char c = static_cast<unsigned char>(body[0]);
  return std::isalpha(c) || c == '/';
}

// Length of the entity at text[i] ('&' there) and the character it stands for; 0 when none.
size_t Entity(std::string_view text, size_t i, char& out) {
  static constexpr struct {
    std::string_view name;
    char ch;
  } kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};
  for (auto& e : kEntities)
    if (text.substr(i, e.name.size()) == e.name) {
      out = e.ch;
      return e.name.size();
    }
  return 0;
}

std::vector<TextRun> ParseRuns(std::string_view text, const RichText::Style& base, std::string* broken) {
  Parser p;
  p.base = base;
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '<') {
      size_t close = text.find('>', i + 1);
      size_t nextOpen = text.find('<', i + 1);
      // A '>' counts only if no other '<' comes first, so in "1 < 2 <b>" the first '<' is plain
      // text and <b> still works.
      if (close != std::string_view::npos && (nextOpen == std::string_view::npos || nextOpen > close)) {
        std::string_view body = text.substr(i + 1, close - i - 1);
        if (auto tag = ReadTag(body, base.fontSize); tag && p.Apply(*tag)) {
          i = close + 1;
          continue;
        }
        if (p.firstBroken.empty() && LooksLikeTag(body)) p.firstBroken = std::string(text.substr(i, close - i + 1));
      }
      p.pending += '<';
      // Steps past the '<' alone, so the rest of a rejected tag is read as ordinary text and
      // entities in it are still decoded.
      ++i;
      continue;
    }
    if (c == '&') {
      char decoded;
      if (size_t n = Entity(text, i, decoded)) {
        // Decoded characters are not scanned again, so "&lt;b&gt;" shows <b> and "&amp;lt;" shows
        // "&lt;".
        p.pending += decoded;
        i += n;
        continue;
      }
    }
    p.pending += c;
    ++i;
  }
  // Without this, the text after the last tag would be lost.
  p.Flush();
  if (broken) *broken = std::move(p.firstBroken);
  // A member of a local is not moved implicitly on return, so the move spares a copy.
  return std::move(p.runs);
}
}  // namespace

std::vector<TextRun> RichText::Parse(std::string_view text, const Style& base) {
  std::string broken;
  auto runs = ParseRuns(text, base, &broken);
  if (!broken.empty())
    Debug::LogWarning("Rich text: " + broken + " is not a tag labels understand; it is shown as written");
  return runs;
}

std::vector<TextRun> RichText::Parse(std::string_view text, const Style& base, std::string* brokenTag) {
  std::string broken;
  auto runs = ParseRuns(text, base, &broken);
  if (brokenTag) *brokenTag = std::move(broken);
  return runs;
}

std::string RichText::PlainText(std::string_view text) {
  std::string out;
  // Only the characters are wanted here; the label that shows the text reports its bad tags.
  for (auto& r : ParseRuns(text, RichText::Style{}, nullptr)) out += r.text;
  return out;
}

std::string RichText::Escape(std::string_view playerText) {
  std::string out;
  out.reserve(playerText.size());
  for (char c : playerText) {
    // '>' can stay, as it means nothing without a '<' before it. '&' must be escaped too, or a
    // typed "&lt;" would show as "<".
    if (c == '<') out += "&lt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}
}  // namespace dt
