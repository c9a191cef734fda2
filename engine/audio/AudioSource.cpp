/*
 * Passes a component's playback calls on to the current AudioSystem, which keeps the voices and
 * their positions. Starting a sound goes through System(), which warns when there is no system;
 * stopping and querying skip that warning and quietly do nothing or answer false or 0. OnEnable
 * and OnDisable tie the sound to the component's state.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace dt {
namespace {
AudioSystem* System() {
  AudioSystem* s = AudioSystem::Current();
  static bool warned = false;
  if (!s && !warned) {
    warned = true;
    Debug::LogWarning("Audio: no AudioSystem is registered; sounds are neither heard nor timed");
  }
  return s;
}
}  // namespace

AudioSource::~AudioSource() {
  // Stops by object id while the base part of this object, which outlives this body, can still
  // supply that id.
  if (AudioSystem* s = AudioSystem::Current()) s->Stop(*this);
}

void AudioSource::Play() {
  if (!clip) {
    Debug::LogWarning(Format("AudioSource on '{0}': Play without a clip", gameObject().name));
    return;
  }
  // The late phase ends voices of inactive sources, so a sound started here would be cut off
  // almost at once.
  if (!enabled() || !gameObject().activeInHierarchy()) {
    Debug::LogWarning(Format("AudioSource on '{0}': cannot play while disabled or inactive", gameObject().name));
    return;
  }
  if (AudioSystem* s = System()) s->Play(*this);
}

void AudioSource::Stop() {
  if (AudioSystem* s = AudioSystem::Current()) s->Stop(*this);
}

void AudioSource::PlayOneShot(AudioClipRef oneShot, float volumeScale) {
  if (!oneShot) {
    Debug::LogWarning(Format("AudioSource on '{0}': PlayOneShot without a clip", gameObject().name));
    return;
  }
  if (!enabled() || !gameObject().activeInHierarchy()) {
    Debug::LogWarning(Format("AudioSource on '{0}': cannot play while disabled or inactive", gameObject().name));
    return;
  }
  if (AudioSystem* s = System()) s->PlayOneShot(*this, oneShot, volumeScale);
}

bool AudioSource::isPlaying() const {
  AudioSystem* s = AudioSystem::Current();
  return s && s->IsPlaying(*this);
}

float AudioSource::time() const {
  AudioSystem* s = AudioSystem::Current();
  return s ? s->TimeOf(*this) : 0.0f;
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioListener::SetVolume(float v) {
  // A stored NaN would differ even from itself, so AudioSystem::OnLatePhase would send it to the
  // backend every frame.
  if (!std::isfinite(v)) {
    Debug::LogWarning("AudioListener: volume is not a number; unchanged");
    return;
  }
  volume_ = math::Clamp01(v);
}

}  // namespace dt
