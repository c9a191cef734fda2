/*
 * Computes sample buffers purely from the arguments. Tone, Sweep, Noise and Silence size their
 * buffers through Count, ApplyEnvelope reshapes a buffer in place, and Mix and Concat join two. A
 * buffer does not carry its sample rate, so the caller must use the same rate in every step and
 * when making the clip.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace dt::Synth {
namespace {
constexpr double kTau = 2 * math::kPiDouble;

// Half a second at 22050 gives 11025 samples. The negated test also catches a NaN length, which
// would pass a plain seconds <= 0.
size_t Count(float seconds, int rate) {
  if (!(seconds > 0) || rate <= 0) return 0;
  return size_t(std::llround(double(seconds) * rate));
}

float Shape(Wave wave, double phase) {  // phase in cycles, 0..1
  switch (wave) {
    case Wave::Sine: return float(std::sin(kTau * phase));
    case Wave::Square: return phase < 0.5 ? 1.0f : -1.0f;
    // Rises from -1 at phase 0 through 0 at 0.25 to 1 at 0.5, then falls back the same way.
    case Wave::Triangle: return float(phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase);
    case Wave::Saw: return float(2 * phase - 1);
  }
  return 0;
}
}  // namespace

std::vector<float> Tone(float frequency, float seconds, Wave wave, float amplitude, int rate) {
  return Sweep(frequency, frequency, seconds, wave, amplitude, rate);
}

std::vector<float> Sweep(float fromHz, float toHz, float seconds, Wave wave, float amplitude, int rate) {
  std::vector<float> out(Count(seconds, rate));
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    // Runs from 0 at the first sample to 1 at the last; a single sample uses 0 to avoid dividing
    // by zero.
    double t = out.size() > 1 ? double(i) / double(out.size() - 1) : 0;
    out[i] = amplitude * Shape(wave, phase);
    // Adding up small steps, rather than computing frequency times time, keeps the wave free of
    // jumps while the frequency changes. At 440 Hz and rate 22050 each step is about 0.02 cycles.
    phase += (fromHz + (toHz - fromHz) * t) / rate;
    // Keeps the phase in the range Shape expects, also for a negative frequency: -0.25 becomes
    // 0.75.
    phase -= std::floor(phase);
  }
  return out;
}

std::vector<float> Noise(float seconds, float amplitude, float smoothing, uint32_t seed, int rate) {
  std::vector<float> out(Count(seconds, rate));
  // Xorshift never leaves state 0, so seed 0 is replaced and sounds the same as seed 1.
  uint32_t state = seed ? seed : 1;
  // The upper limit keeps 1 - a above zero in the gain below.
  float a = std::clamp(smoothing, 0.0f, 0.999f), y = 0;
  // The low-pass loses loudness; scale back so that the amplitude stays roughly what was asked.
  float gain = std::sqrt((1 + a) / (1 - a));
  for (float& s : out) {
    state ^= state << 13;  // xorshift32
    state ^= state >> 17;
    state ^= state << 5;
    float white = float(state) / 4294967295.0f * 2 - 1;
    y = a * y + (1 - a) * white;
    s = std::clamp(amplitude * y * gain, -1.0f, 1.0f);
  }
  return out;
}

std::vector<float> Silence(float seconds, int rate) { return std::vector<float>(Count(seconds, rate), 0.0f); }

void ApplyEnvelope(std::vector<float>& samples, const Envelope& e, int rate) {
  const double n = double(samples.size());
  if (n == 0 || rate <= 0) return;
  const double attack = std::max(0.0f, e.attack) * rate, decay = std::max(0.0f, e.decay) * rate;
  const double release = std::max(0.0f, e.release) * rate, sustain = std::clamp(e.sustain, 0.0f, 1.0f);
  const double releaseStart = std::max(0.0, n - release);
  for (size_t i = 0; i < samples.size(); ++i) {
    double x = double(i), g;
    if (x < attack) g = x / attack;
    else if (x < attack + decay) g = 1 - (1 - sustain) * (x - attack) / decay;
    else g = sustain;
    // Multiplies the level reached so far, so a release that overlaps the attack or decay does not
    // jump. With 1000 samples and a release of 100, the factor is 99/99 at sample 900 and 0 at
    // sample 999.
    if (x >= releaseStart && release > 0) g *= std::max(0.0, (n - 1 - x) / std::max(1.0, n - 1 - releaseStart));
    samples[i] = float(samples[i] * g);
  }
}

std::vector<float> Mix(const std::vector<float>& a, const std::vector<float>& b) {
  std::vector<float> out(std::max(a.size(), b.size()), 0.0f);
  for (size_t i = 0; i < out.size(); ++i) {
    float s = (i < a.size() ? a[i] : 0) + (i < b.size() ? b[i] : 0);
    out[i] = std::clamp(s, -1.0f, 1.0f);
  }
  return out;
}

std::vector<float> Concat(const std::vector<float>& a, const std::vector<float>& b) {
  std::vector<float> out(a);
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

}  // namespace dt::Synth
