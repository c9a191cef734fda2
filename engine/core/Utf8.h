#pragma once
// UTF-8 for everything that handles player or file text: the store makes text valid on the way in
// and checks it on the way back from disk, input fields count and delete whole characters, the text
// layout decodes what it draws and the window encodes what is typed. One definition of "well-formed"
// (no overlong forms, no surrogates, nothing past U+10FFFF) serves them all.
#include <string>
#include <string_view>

namespace dt::utf8 {
bool IsValid(std::string_view text);
// Replaces every ill-formed sequence (overlong forms, surrogates, values past U+10FFFF, stray or
// missing continuation bytes) with U+FFFD; valid text comes back unchanged.
std::string MakeValid(std::string_view text);
// Text made safe for one log line: repaired, control characters written as \n, \t or \xNN, and cut
// after `maxBytes` with "...".
std::string ForLog(std::string_view text, size_t maxBytes = 200);

// Number of code points; a malformed byte counts as one.
int Length(std::string_view s);
// Removes the last code point (no-op on an empty string).
void PopBack(std::string& s);
// The well-formed characters of `s`, without control characters; `dropped` tells whether anything
// was removed.
std::string Sanitize(std::string_view s, bool* dropped = nullptr);

// Decodes; each malformed or truncated sequence becomes one U+FFFD.
std::u32string Decode(std::string_view text);
// The bytes of one code point; empty for surrogates and values past U+10FFFF.
std::string Encode(unsigned codepoint);
}  // namespace dt::utf8
