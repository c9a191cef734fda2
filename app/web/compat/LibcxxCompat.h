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
#include <cstring>
#include <system_error>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
namespace std {
namespace dt_compat {
// The fewest significant digits that read back to `value`, written the shorter of plain or
// exponent form (plain on a tie), as the standard's shortest form is.
template <class T>
inline to_chars_result ShortestToChars(char* first, char* last, T value, int maxDigits) {
  char sci[64];
  int digits = 1;
  for (; digits <= maxDigits; ++digits) {
    int n = std::snprintf(sci, sizeof sci, "%.*e", digits - 1, double(value));
    if (n <= 0 || n >= int(sizeof sci)) return {last, errc::value_too_large};
    T back = sizeof(T) == sizeof(float) ? T(std::strtof(sci, nullptr)) : T(std::strtod(sci, nullptr));
    if (back == value || digits == maxDigits) break;
  }
  // sci is "[-]d[.ddd]e[+-]XX": take it apart.
  const char* p = sci;
  bool negative = *p == '-';
  if (negative) ++p;
  char mantissa[32];
  int count = 0;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') mantissa[count++] = *p;
  int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  char plain[400];
  int len = 0;
  if (negative) plain[len++] = '-';
  if (exponent >= 0) {
    for (int i = 0; i <= exponent || i < count; ++i) {
      if (i == exponent + 1) plain[len++] = '.';
      plain[len++] = i < count ? mantissa[i] : '0';
    }
  } else {
    plain[len++] = '0';
    plain[len++] = '.';
    for (int i = 0; i < -exponent - 1; ++i) plain[len++] = '0';
    for (int i = 0; i < count; ++i) plain[len++] = mantissa[i];
  }
  int sciLen = int(std::strlen(sci));
  const char* out = len <= sciLen ? plain : sci;
  int n = len <= sciLen ? len : sciLen;
  if (n > last - first) return {last, errc::value_too_large};
  for (int i = 0; i < n; ++i) first[i] = out[i];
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
