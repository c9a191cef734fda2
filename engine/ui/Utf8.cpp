/*
 * Walks UTF-8 text by whole characters, so that counting, deleting and cleaning agree on what one
 * character is. All three rest on SequenceLength; when it finds a malformed sequence, they fall
 * back to handling a single byte.
 */
#include "engine/ui/Utf8.h"

namespace dt::utf8 {
namespace {
// Length of the sequence starting at s[i], or 0 when it is malformed.
size_t SequenceLength(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return 0;
  if (n == 2 && c < 0xC2) return 0;  // overlong
  return n;
}
}  // namespace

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
  // Backs up over at most three continuation bytes to reach the lead byte. For "a" followed by C3
  // A9, i goes from 2 to 1, the sequence length 2 matches the tail, and both bytes are erased.
  size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) >> 6) == 0x2 && s.size() - i < 4) --i;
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
}  // namespace dt::utf8
