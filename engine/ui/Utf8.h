#pragma once
// UTF-8 helpers for typed text: input fields count and delete whole characters, not bytes.
#include <string>
#include <string_view>

namespace dt::utf8 {
// Number of code points; a malformed byte counts as one.
int Length(std::string_view s);
// Removes the last code point (no-op on an empty string).
void PopBack(std::string& s);
// The well-formed characters of `s`, without control characters; `dropped` tells whether anything
// was removed.
std::string Sanitize(std::string_view s, bool* dropped = nullptr);
}  // namespace dt::utf8
