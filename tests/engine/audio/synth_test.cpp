/*
 * Measures the synth's sample buffers by their properties instead of comparing them with stored
 * audio. Counting zero crossings gives the frequency, the largest absolute sample gives the
 * amplitude, and the size gives the length. Noise is checked for repeatability by seed, and the
 * envelope and joining helpers on small inputs worked out by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/Synth.h"

namespace dt {
namespace {

// Each step from below zero to zero or above counts once, so a simple wave gives one per cycle. A
// wave that starts at zero has no negative sample before it, so its first cycle may go uncounted;
// hence the tolerance in the callers.
int RisingZeroCrossings(const std::vector<float>& s) {
  int n = 0;
  for (size_t i = 1; i < s.size(); ++i) n += s[i - 1] < 0 && s[i] >= 0;
  return n;
}

float Peak(const std::vector<float>& s) {
  float p = 0;
  for (float x : s) p = std::max(p, std::fabs(x));
  return p;
}

TEST(Synth, TonesHaveTheirFrequencyLengthAndAmplitude) {
  for (Synth::Wave w : {Synth::Wave::Sine, Synth::Wave::Square, Synth::Wave::Triangle, Synth::Wave::Saw}) {
    SCOPED_TRACE(int(w));
    auto t = Synth::Tone(220, 0.5f, w, 0.4f);
    EXPECT_EQ(t.size(), size_t(Synth::kRate / 2));
    // 220 cycles a second for half a second is 110.
    EXPECT_NEAR(RisingZeroCrossings(t), 110, 1);
    EXPECT_LE(Peak(t), 0.4f + 1e-6f);
    // The lower bound catches a wave that is too quiet, which the upper bound alone would let
    // through.
    EXPECT_GT(Peak(t), 0.39f);
  }
  // A sweep from 100 to 300 Hz over one second averages 200 cycles.
  EXPECT_NEAR(RisingZeroCrossings(Synth::Sweep(100, 300, 1)), 200, 2);
  EXPECT_TRUE(Synth::Tone(440, -1).empty());
}

TEST(Synth, NoiseIsSeededAndSmoothingDullsIt) {
  // The last argument is the seed and the one before it the smoothing: a and b share both, and c
  // differs only in its seed.
  auto a = Synth::Noise(0.2f, 0.5f, 0, 7), b = Synth::Noise(0.2f, 0.5f, 0, 7), c = Synth::Noise(0.2f, 0.5f, 0, 8);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_LE(Peak(a), 0.5f);
  // Low-passed noise changes less from sample to sample.
  auto roughness = [](const std::vector<float>& s) {
    // The average jump between neighbouring samples, which falls as high frequencies are removed.
    double d = 0;
    for (size_t i = 1; i < s.size(); ++i) d += std::fabs(s[i] - s[i - 1]);
    return d / double(s.size());
  };
  EXPECT_LT(roughness(Synth::Noise(0.2f, 0.5f, 0.9f, 7)), roughness(a) / 3);
}

TEST(Synth, EnvelopeRisesHoldsAndFadesToSilence) {
  auto s = std::vector<float>(size_t(Synth::kRate), 1.0f);  // one second of full level
  // Attack and decay take 0.1 s each, the level then holds at 0.5, and the release fills the last
  // 0.2 s. At 0.9 s the release is half done, so the level is 0.5 / 2 = 0.25.
  Synth::ApplyEnvelope(s, {0.1f, 0.1f, 0.5f, 0.2f});
  EXPECT_EQ(s.front(), 0);
  EXPECT_NEAR(s[size_t(0.1f * Synth::kRate)], 1, 1e-3f);  // top of the attack
  EXPECT_NEAR(s[size_t(0.5f * Synth::kRate)], 0.5f, 1e-3f);  // sustain
  EXPECT_NEAR(s[size_t(0.9f * Synth::kRate)], 0.25f, 1e-2f);  // half way through the release
  EXPECT_EQ(s.back(), 0);
}

TEST(Synth, MixClipsAndConcatJoins) {
  std::vector<float> a{0.8f, -0.8f, 0.1f}, b{0.5f, -0.5f};
  // 0.8 + 0.5 = 1.3 is cut to 1, and the third sample passes unchanged because b has ended.
  EXPECT_EQ(Synth::Mix(a, b), (std::vector<float>{1, -1, 0.1f}));
  EXPECT_EQ(Synth::Concat(a, b).size(), 5u);
  EXPECT_EQ(Synth::Silence(0.1f).size(), size_t(Synth::kRate / 10));
}

}  // namespace
}  // namespace dt
