/*
 * Turns floating-point values into text and fills numbered placeholders in one pass over the
 * format string.
 */
#include "engine/core/Format.h"

#include <charconv>
#include <cmath>

namespace dt::detail {

std::string ToText(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating zero, so the length comes from the returned pointer.
  return std::string(buf, res.ptr);
}

// Kept apart from the double version because 0.1f widened to double would print as
// 0.10000000149011612.
std::string ToText(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

std::string FormatArgs(std::string_view fmt, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(fmt.size() + 16);
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] == '{') {
      size_t close = fmt.find('}', i + 1);
      if (close != std::string_view::npos && close > i + 1) {
        std::string_view digits = fmt.substr(i + 1, close - i - 1);
        unsigned idx = 0;
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), idx);
        // The whole text between the braces must be a valid index: "{0}" is filled, while "{0:F2}"
        // is copied as it stands.
        if (r.ec == std::errc() && r.ptr == digits.data() + digits.size() && idx < args.size()) {
          out += args[idx];
          // Resumes after the brace, so placeholders inside an argument are not expanded.
          i = close;
          continue;
        }
      }
    }
    out += fmt[i];
  }
  return out;
}
}  // namespace dt::detail
