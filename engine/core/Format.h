#pragma once
// Positional text formatting: "Level index is: {0}" with the arguments in order. Numbers print as
// plain decimal (floats in their shortest round-trip form), so a formatted key such as
// "VehicleHealth{0}" with 3 reads "VehicleHealth3". An unknown or malformed placeholder is kept as
// written. (The toolchains here have no std::format.)
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace dt {
namespace detail {
std::string ToText(float v);
std::string ToText(double v);
inline std::string ToText(const std::string& v) { return v; }
inline std::string ToText(std::string_view v) { return std::string(v); }
inline std::string ToText(const char* v) { return v ? v : ""; }
inline std::string ToText(char v) { return std::string(1, v); }
inline std::string ToText(bool v) { return v ? "True" : "False"; }
template <class T>
  requires std::is_integral_v<T> && (!std::is_same_v<T, bool>) && (!std::is_same_v<T, char>)
std::string ToText(T v) {
  return std::to_string(v);
}
template <class T>
  requires std::is_enum_v<T>
std::string ToText(T v) {
  return std::to_string(static_cast<std::underlying_type_t<T>>(v));
}
std::string FormatArgs(std::string_view fmt, const std::vector<std::string>& args);
}  // namespace detail

template <class... A>
std::string Format(std::string_view fmt, const A&... args) {
  return detail::FormatArgs(fmt, std::vector<std::string>{detail::ToText(args)...});
}
}  // namespace dt
