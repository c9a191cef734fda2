#pragma once
// The one global generator of the game. Whole numbers: lower bound included, upper bound excluded.
// Fractions: both bounds included. The game never seeds it; tests and the --seed flag do.
#include <cstdint>

namespace dt {
class Random {
 public:
  static void InitState(uint64_t seed);
  static int Range(int minInclusive, int maxExclusive);  // returns min when max <= min
  static float Range(float minInclusive, float maxInclusive);
  static float value();  // [0, 1]
};
}  // namespace dt
