#include "engine/core/Random.h"

#include <random>

namespace dt {
namespace {
std::mt19937_64& Generator() {
  static std::mt19937_64 gen{std::random_device{}()};
  return gen;
}
}  // namespace

void Random::InitState(uint64_t seed) { Generator().seed(seed); }

int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  std::uniform_int_distribution<int64_t> d(lo, int64_t(hi) - 1);
  return int(d(Generator()));
}

float Random::Range(float lo, float hi) {
  if (hi <= lo) return lo;
  // uniform_real_distribution is half-open; widen to the next float so the upper bound can come out.
  std::uniform_real_distribution<double> d(lo, std::nextafter(double(hi), double(hi) + 1.0));
  double v = d(Generator());
  return v > hi ? hi : float(v);
}

float Random::value() { return Range(0.0f, 1.0f); }
}  // namespace dt
