#pragma once
// The audio model: every sounding voice, its position and its end, advanced once per frame in the
// world's late phase by the real (unscaled) time step. It tells an AudioBackend what changed: voices
// started and stopped, volume and pitch changes, the listener volume. Register it with the world:
//   AudioSystem audio;           // NullAudioBackend unless given another
//   world.AddSystem(&audio);
// AudioSystem::Current() is the latest one alive (set in the constructor, restored in the destructor).
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/LatestInstance.h"
#include "engine/core/Object.h"
#include "engine/scene/World.h"

namespace dt {
class AudioSource;

class AudioSystem : public FrameSystem {
 public:
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend = nullptr);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  static AudioSystem* Current();

  AudioBackend& backend() { return *backend_; }
  // Swaps the device; sounding voices carry on in the new one from where they are.
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  // While paused no voice advances or ends, and the backend is paused.
  void SetPaused(bool paused);
  bool paused() const { return paused_; }

  // Source side (AudioSource calls these).
  void Play(AudioSource& source);
  void PlayOneShot(AudioSource& source, const AudioClipRef& clip, float volumeScale);
  void Stop(AudioSource& source);
  bool IsPlaying(const AudioSource& source) const;
  float TimeOf(const AudioSource& source) const;
  size_t VoiceCount() const { return voices_.size(); }

  void OnLatePhase() override;
  void OnSceneTeardown() override;

 private:
  struct Voice {
    VoiceId id;
    ObjectId source;
    AudioClipRef clip;
    float volumeScale;
    bool loop;
    bool main;            // the source's `clip` (Play) rather than a one-shot
    double position = 0;  // seconds into the clip
    int64_t startFrame;   // a voice does not advance in the frame it starts
    float sentVolume, sentPitch;
  };
  static float VolumeOf(const AudioSource& s, float scale);
  static float PitchOf(const AudioSource& s);
  void Start(AudioSource& source, const AudioClipRef& clip, float scale, bool loop, bool main);
  void StopWhere(ObjectId source, bool mainOnly);

  std::unique_ptr<AudioBackend> backend_;
  std::vector<Voice> voices_;
  VoiceId nextId_ = 1;
  float sentListener_ = -1;
  bool paused_ = false;
  LatestInstance<AudioSystem> latest_{this};
};

}  // namespace dt
