#pragma once
// The seam between the audio model and a sound device. The model (AudioSystem) decides what plays
// and when it ends, by its own clock; a backend only makes it heard, and may fail to without the
// game noticing. All calls come from the main thread, once per change, never per sample.
#include <cstdint>
#include <map>

#include "engine/audio/AudioClip.h"

namespace dt {

using VoiceId = uint64_t;

struct VoiceStart {
  AudioClipRef clip;   // never null
  float volume = 1;    // 0..1, source volume times the one-shot scale (listener volume is separate)
  float pitch = 1;     // playback rate, >= 0
  bool loop = false;
  float offset = 0;    // seconds into the clip to start from (a voice moved to a new backend)
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* name() const = 0;
  // Starts a voice under an id the model chose; false when the device cannot (the model carries on).
  virtual bool StartVoice(VoiceId id, const VoiceStart& start) = 0;
  virtual void SetVoiceVolume(VoiceId id, float volume) = 0;
  virtual void SetVoicePitch(VoiceId id, float pitch) = 0;
  // Also called for voices that already ended on the device, and for ids it never started.
  virtual void StopVoice(VoiceId id) = 0;
  virtual void SetListenerVolume(float volume) = 0;  // 0..1 over everything
  virtual void SetPaused(bool paused) {}             // the application went to the background
  virtual void EndFrame() {}                         // after the frame's changes
};

// Makes no sound. It keeps the voices the model believes are sounding, so that headless runs and
// tests can see them; it cannot play, mix or measure anything.
class NullAudioBackend final : public AudioBackend {
 public:
  const char* name() const override { return "null"; }
  bool StartVoice(VoiceId id, const VoiceStart& start) override {
    voices_[id] = start;
    return true;
  }
  void SetVoiceVolume(VoiceId id, float volume) override {
    if (auto it = voices_.find(id); it != voices_.end()) it->second.volume = volume;
  }
  void SetVoicePitch(VoiceId id, float pitch) override {
    if (auto it = voices_.find(id); it != voices_.end()) it->second.pitch = pitch;
  }
  void StopVoice(VoiceId id) override { voices_.erase(id); }
  void SetListenerVolume(float volume) override { listenerVolume_ = volume; }

  const std::map<VoiceId, VoiceStart>& voices() const { return voices_; }
  float listenerVolume() const { return listenerVolume_; }

 private:
  std::map<VoiceId, VoiceStart> voices_;
  float listenerVolume_ = 1;
};

}  // namespace dt
