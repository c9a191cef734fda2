#pragma once
// Arithmetic on coins and counters that come from the store: a saved value may sit at the edge of
// int32 (hand-edited, or grown over a very long game), and a wrapped balance or level number is
// worse than one that stops at the edge.
#include <cstdint>
#include <limits>

namespace dt {
constexpr int32_t SaturatingAdd(int32_t a, int32_t b) {
  int32_t out = 0;
  if (!__builtin_add_overflow(a, b, &out)) return out;
  return b > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
}
constexpr int32_t SaturatingSub(int32_t a, int32_t b) {
  int32_t out = 0;
  if (!__builtin_sub_overflow(a, b, &out)) return out;
  return b < 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
}
constexpr int32_t SaturatingMul(int32_t a, int32_t b) {
  int32_t out = 0;
  if (!__builtin_mul_overflow(a, b, &out)) return out;
  return (a < 0) == (b < 0) ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
}
}  // namespace dt
