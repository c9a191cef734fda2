#pragma once
// Sound synthesis for the game's effects and music: every sound is made in code. Functions return
// mono samples in -1..1 at `rate`; wrap them with AudioClip::Create(name, samples, rate).
// Deterministic: the same arguments give the same samples (noise has its own seed, not Random's).
#include <cstdint>
#include <vector>

namespace dt::Synth {

inline constexpr int kRate = 22050;

enum class Wave { Sine, Square, Triangle, Saw };

// Attack, decay and release in seconds; sustain is a level in 0..1 held between decay and release.
struct Envelope {
  float attack = 0.01f;
  float decay = 0.05f;
  float sustain = 0.8f;
  float release = 0.1f;
};

std::vector<float> Tone(float frequency, float seconds, Wave wave = Wave::Sine, float amplitude = 0.5f, int rate = kRate);
// A tone gliding from one frequency to another (engine revs, whooshes); the phase stays continuous.
std::vector<float> Sweep(float fromHz, float toHz, float seconds, Wave wave = Wave::Sine, float amplitude = 0.5f,
                         int rate = kRate);
// White noise; smoothing in 0..1 low-passes it (0 hiss, 0.95 a dull rumble).
std::vector<float> Noise(float seconds, float amplitude = 0.5f, float smoothing = 0, uint32_t seed = 1, int rate = kRate);
std::vector<float> Silence(float seconds, int rate = kRate);

// Shapes the loudness over the sound's whole length (the release ends at the last sample).
void ApplyEnvelope(std::vector<float>& samples, const Envelope& envelope, int rate = kRate);
// Sum of the two (the longer sets the length), clipped to -1..1.
std::vector<float> Mix(const std::vector<float>& a, const std::vector<float>& b);
std::vector<float> Concat(const std::vector<float>& a, const std::vector<float>& b);

}  // namespace dt::Synth
