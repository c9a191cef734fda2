/*
 * Checks and repairs UTF-8 and makes text fit for a single log line. SequenceLength holds the
 * rules for one character; IsValid and MakeValid walk the text with it, and ForLog repairs through
 * MakeValid before it escapes and shortens.
 */
#include "engine/prefs/Utf8.h"

namespace dt::utf8 {
namespace {
// Length of the well-formed sequence starting at text[i], or 0 when it is ill-formed.
size_t SequenceLength(std::string_view text, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) return 1;
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;  // overlong
    if (b0 == 0xED) hi = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;  // overlong
    if (b0 == 0xF4) hi = 0x8F;  // past U+10FFFF
  } else {
    // Stray continuation bytes (0x80 to 0xBF), 0xC0 and 0xC1, which could only start overlong
    // forms, and anything above 0xF4.
    return 0;
  }
  // A sequence cut off by the end of the text is ill-formed; this also keeps the reads below in
  // bounds.
  if (i + len > text.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (size_t k = 2; k < len; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return len;
}
}  // namespace

bool IsValid(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    size_t n = SequenceLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string MakeValid(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t n = SequenceLength(text, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Only one byte is skipped, so valid text after a broken start survives: E2 82 41 gives two
      // U+FFFD and then "A".
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}
}  // namespace dt::utf8

namespace dt::utf8 {
std::string ForLog(std::string_view text, size_t maxBytes) {
  std::string valid = MakeValid(text);
  std::string out;
  for (size_t i = 0; i < valid.size(); ++i) {
    // Reached only while input remains, so text that fits exactly gets no dots. With a limit of 5,
    // "abcé!" becomes "abc...": the last multi-byte character goes even when complete.
    if (out.size() >= maxBytes) {
      // Never cut inside a multi-byte character.
      while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
      if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
      out += "...";
      break;
    }
    unsigned char c = static_cast<unsigned char>(valid[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      // Two hex digits, high half first: 0x1B becomes \x1b.
      static const char* hex = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}
}  // namespace dt::utf8
