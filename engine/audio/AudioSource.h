#pragma once
// A sound emitter on an object: one clip it plays (looping or not) plus any number of one-shots.
// Playback runs in real time, so sounds go on while the game is frozen at time scale 0. Needs an
// AudioSystem registered with the world; without one nothing plays (logged once).
#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

namespace dt {

class AudioSource : public Component {
 public:
  ~AudioSource() override;

  AudioClipRef clip;
  float volume = 1;  // 0..1; applies at once to the clip and the one-shots already sounding
  float pitch = 1;   // playback rate; a clip lasts length / pitch seconds
  bool loop = false;
  bool playOnAwake = true;  // play `clip` whenever the source becomes enabled
  bool mute = false;

  // Starts `clip` from the beginning (restarting it if it sounds). Refused with a warning when there
  // is no clip or the source is disabled or on an inactive object.
  void Play();
  // Ends the clip and every one-shot of this source.
  void Stop();
  // Plays a clip once over whatever sounds, at volume * volumeScale; `clip` and `loop` are untouched.
  void PlayOneShot(AudioClipRef oneShot, float volumeScale = 1);
  // True while the clip or any one-shot still sounds: a non-looping clip for its length in real
  // time, a looping one until Stop.
  bool isPlaying() const;
  float time() const;  // seconds into the clip (0 when it does not sound)

  void OnEnable() override;
  void OnDisable() override;
};

// The global volume of everything heard (mute = 0), kept in 0..1. Not saved.
class AudioListener {
 public:
  static float volume() { return volume_; }
  static void SetVolume(float v);

 private:
  static inline float volume_ = 1;
};

}  // namespace dt
