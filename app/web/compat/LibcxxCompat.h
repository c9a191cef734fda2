#pragma once
// Included into every C++ file of the browser build (see the top-level CMakeLists.txt).
// Emscripten 3.1.6 ships libc++ 14, which declares no floating-point std::to_chars: a call with a
// double there picks the deleted bool overload. These give the same shortest text that reads back
// to the same value, so formatted numbers match the native build.
// TODO: drop once the engine formats floats without std::to_chars or the toolchain has them.
#ifdef __cplusplus
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
namespace std {
namespace dt_compat {
template <class T>
inline to_chars_result ShortestToChars(char* first, char* last, T value, int maxDigits) {
  char buf[64];
  int n = 0;
  for (int digits = 1; digits <= maxDigits; ++digits) {
    n = std::snprintf(buf, sizeof buf, "%.*g", digits, double(value));
    if (n <= 0 || n >= int(sizeof buf)) return {last, errc::value_too_large};
    T back = sizeof(T) == sizeof(float) ? T(std::strtof(buf, nullptr)) : T(std::strtod(buf, nullptr));
    if (back == value) break;
  }
  if (n > last - first) return {last, errc::value_too_large};
  for (int i = 0; i < n; ++i) first[i] = buf[i];
  return {first + n, errc()};
}
}  // namespace dt_compat
inline to_chars_result to_chars(char* first, char* last, double value) {
  return dt_compat::ShortestToChars(first, last, value, 17);
}
inline to_chars_result to_chars(char* first, char* last, float value) {
  return dt_compat::ShortestToChars(first, last, value, 9);
}
}  // namespace std
#endif
#endif
