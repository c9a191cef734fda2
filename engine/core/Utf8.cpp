/*
 * Checks, repairs, counts, edits and converts UTF-8 text. SequenceLength is the shared judge of
 * one character: the validating, repairing, counting and deleting functions step by its result,
 * and a 0 makes them treat a single byte as broken. Decode does its own parsing because it groups
 * broken bytes differently, and Encode is its counterpart for one code point. No state is kept
 * between calls.
 */
#include "engine/core/Utf8.h"

namespace dt::utf8 {
namespace {
// Length of the well-formed sequence starting at text[i], or 0 when it is ill-formed.
size_t SequenceLength(std::string_view text, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) return 1;
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  // C0 and C1 are left out because they could only start overlong forms of ASCII.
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
    return 0;
  }
  // Must come before the reads below, which would otherwise run past the end on a truncated
  // character.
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
      // U+FFFD in UTF-8. Only one byte is skipped, so a good character right after a broken lead
      // byte is kept.
      out += "\xEF\xBF\xBD";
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
    // Tested before each further byte, so text that ends exactly at the limit gets no dots, while
    // an escape may overshoot the limit by up to three bytes.
    if (out.size() >= maxBytes) {
      // Never cut inside a multi-byte character.
      while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
      // The continuation bytes are gone by now, so their lead byte goes too, even if the character
      // was complete: "ab€c" with a limit of 5 gives "ab...".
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

namespace dt::utf8 {
int Length(std::string_view s) {
  int count = 0;
  for (size_t i = 0; i < s.size();) {
    size_t n = SequenceLength(s, i);
    i += n ? n : 1;
    ++count;
  }
  return count;
}

void PopBack(std::string& s) {
  if (s.empty()) return;
  size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) >> 6) == 0x2 && s.size() - i < 4) --i;
  // For "a€" the walk back stops at E2, whose length 3 matches the tail, so all three bytes go.
  // For "a" plus a stray 80 it stops at "a", length 1 against a tail of 2, and only the 80 goes.
  if (SequenceLength(s, i) != s.size() - i) i = s.size() - 1;  // a broken tail goes byte by byte
  s.erase(i);
}

std::string Sanitize(std::string_view s, bool* dropped) {
  std::string out;
  bool lost = false;
  for (size_t i = 0; i < s.size();) {
    size_t n = SequenceLength(s, i);
    if (n == 0) {
      lost = true;
      ++i;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(s[i]);
    // Newline and tab count as control characters here and are dropped, not escaped as in ForLog.
    if (n == 1 && (c < 0x20 || c == 0x7F)) {
      lost = true;
    } else {
      out.append(s.substr(i, n));
    }
    i += n;
  }
  if (dropped) *dropped = lost;
  return out;
}

// A lead byte and the continuation bytes that follow it are consumed as one unit, so E0 80 80
// gives one U+FFFD here but three in MakeValid.
std::u32string Decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned char b = *p;
    int extra = 0;
    char32_t cp = 0, minimum = 0;
    if (b < 0x80) {
      out.push_back(b);
      ++p;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1, cp = b & 0x1F, minimum = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, cp = b & 0x0F, minimum = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, cp = b & 0x07, minimum = 0x10000;
    } else {
      out.push_back(0xFFFD);  // a stray continuation byte or an invalid lead byte
      ++p;
      continue;
    }
    int got = 0;
    // Stops at the first byte that is not a continuation: in E2 82 41 the first two become one
    // U+FFFD and 41 is then read as "A". For E2 82 AC, cp grows from 2 to 0x82 to 0x20AC.
    while (got < extra && p + 1 + got < end && (p[1 + got] & 0xC0) == 0x80) {
      cp = (cp << 6) | (p[1 + got] & 0x3F);
      ++got;
    }
    p += 1 + got;
    // The minimum rejects overlong forms, which carry a value that a shorter sequence could hold.
    const bool valid = got == extra && cp >= minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    out.push_back(valid ? cp : char32_t(0xFFFD));
  }
  return out;
}

// Example: 0x20AC splits into 2, 2 and 0x2C, giving E2 82 AC.
std::string Encode(unsigned cp) {
  std::string out;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    if (cp >= 0xD800 && cp <= 0xDFFF) return {};
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp <= 0x10FFFF) {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
  return out;
}
}  // namespace dt::utf8
