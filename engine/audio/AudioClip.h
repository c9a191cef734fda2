#pragma once
// A sound: mono float samples at a sample rate. Immutable once created and shared by every source
// that plays it, so a backend may upload it once and key its buffer by id().
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dt {

class AudioClip {
 public:
  // Null, with a logged error, for a sample rate that is not positive. Samples that are not finite
  // numbers become silence (logged once per clip).
  static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples, int sampleRate);

  const std::string& name() const { return name_; }
  const std::vector<float>& samples() const { return samples_; }
  int sampleRate() const { return rate_; }
  int channels() const { return 1; }
  float length() const { return float(double(samples_.size()) / rate_); }  // seconds at pitch 1
  uint64_t id() const { return id_; }

 private:
  AudioClip() = default;
  std::string name_;
  std::vector<float> samples_;
  int rate_ = 1;
  uint64_t id_ = 0;
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace dt
