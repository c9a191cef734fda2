/*
 * Builds clips through a factory that repairs the sample data first, because a finished clip
 * cannot be changed.
 */
#include "engine/audio/AudioClip.h"

#include <atomic>
#include <cmath>

#include "engine/core/Log.h"

namespace dt {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int sampleRate) {
  if (sampleRate <= 0) {
    Debug::LogError(Format("AudioClip '{0}': sample rate {1} is not positive; no clip made", name, sampleRate));
    return nullptr;
  }
  int bad = 0;
  for (float& s : samples)
    if (!std::isfinite(s)) {
      s = 0;
      ++bad;
    }
  if (bad > 0) Debug::LogWarning(Format("AudioClip '{0}': {1} sample(s) were not numbers and are silent", name, bad));
  // Atomic, so clips made on different threads still get distinct ids.
  static std::atomic<uint64_t> nextId{1};
  // The constructor is private, which rules out std::make_shared; this member function may call
  // new itself.
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::move(name);
  clip->samples_ = std::move(samples);
  clip->rate_ = sampleRate;
  clip->id_ = nextId++;
  return clip;
}

}  // namespace dt
