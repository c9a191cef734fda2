#pragma once
// UTF-8 checks shared by the store and its backends: whatever the store accepts must load again,
// so text is made valid on the way in and checked on the way back from disk.
#include <string>
#include <string_view>

namespace dt::utf8 {
bool IsValid(std::string_view text);
// Replaces every ill-formed sequence (overlong forms, surrogates, values past U+10FFFF, stray or
// missing continuation bytes) with U+FFFD; valid text comes back unchanged.
std::string MakeValid(std::string_view text);
}  // namespace dt::utf8

namespace dt::utf8 {
// Text made safe for one log line: repaired, control characters written as \n, \t or \xNN, and cut
// after `maxBytes` with "...".
std::string ForLog(std::string_view text, size_t maxBytes = 200);
}  // namespace dt::utf8
