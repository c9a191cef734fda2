/*
 * Keeps a list of voices and mirrors it to the backend, which only hears about changes. Play and
 * PlayOneShot add voices through Start; StopWhere, the late phase and scene teardown remove them,
 * telling the backend before the entry and its id are gone. Position and end are worked out here
 * rather than read back from the device, so isPlaying and time do not depend on the backend. Each
 * voice remembers the volume and pitch last sent, and the late phase compares them with the
 * source's present values.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace dt {
AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<NullAudioBackend>()) {}

AudioSystem::~AudioSystem() {
  for (const Voice& v : voices_) backend_->StopVoice(v.id);
  voices_.clear();
  // A system that dies before its world must not be called by it afterwards.
  if (World* w = World::Current()) w->RemoveSystem(this);
}

AudioSystem* AudioSystem::Current() { return LatestInstance<AudioSystem>::Current(); }

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  if (!backend) backend = std::make_unique<NullAudioBackend>();
  // The old backend must be told to stop while it still exists; the voices themselves stay in the
  // list and are started again below under the same ids.
  for (const Voice& v : voices_) backend_->StopVoice(v.id);
  backend_ = std::move(backend);
  backend_->SetListenerVolume(AudioListener::volume());
  sentListener_ = AudioListener::volume();
  // The new backend has not seen the earlier pause, and SetPaused ignores a call that repeats the
  // present state, so it has to be passed on here.
  if (paused_) backend_->SetPaused(true);
  for (Voice& v : voices_) {
    // An empty clip has length 0, and fmod by 0 would give NaN, so its offset is set to 0
    // directly.
    float offset = float(v.clip->length() > 0 ? std::fmod(v.position, double(v.clip->length())) : 0);
    backend_->StartVoice(v.id, {v.clip, v.sentVolume, v.sentPitch, v.loop, offset});
  }
}

void AudioSystem::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  backend_->SetPaused(paused);
}

// A source volume of 0.5 with scale 1.5 gives 0.75, and with scale 3 gives 1. A volume or product
// that is not finite gives silence.
float AudioSystem::VolumeOf(const AudioSource& s, float scale) {
  if (s.mute) return 0;
  // The source volume is 0..1; a one-shot scale may lift it, but never past full level.
  float v = (std::isfinite(s.volume) ? math::Clamp01(s.volume) : 0.0f) * scale;
  return std::isfinite(v) ? math::Clamp01(v) : 0.0f;
}

// A negative pitch becomes 0, which holds the voice where it is, so a clip with samples does not
// end by itself until the pitch rises. A pitch that is not finite counts as 1.
float AudioSystem::PitchOf(const AudioSource& s) { return std::isfinite(s.pitch) ? std::max(s.pitch, 0.0f) : 1.0f; }

void AudioSystem::Start(AudioSource& source, const AudioClipRef& clip, float scale, bool loop, bool main) {
  // The values follow the order of Voice's fields, so reordering the struct means reordering this
  // list.
  Voice v{nextId_++, source.objectId(), clip, scale, loop, main, 0, Time::frameCount(), VolumeOf(source, scale),
          PitchOf(source)};
  if (!backend_->StartVoice(v.id, {clip, v.sentVolume, v.sentPitch, loop, 0}))
    Debug::LogWarning(Format("Audio: the {0} backend could not start '{1}'", backend_->name(), clip->name()));
  // The voice is kept even if the backend refused it, so isPlaying and time behave as if it
  // sounded.
  voices_.push_back(std::move(v));
}

void AudioSystem::StopWhere(ObjectId source, bool mainOnly) {
  auto gone = [&](const Voice& v) { return v.source == source && (!mainOnly || v.main); };
  for (const Voice& v : voices_)
    if (gone(v)) backend_->StopVoice(v.id);
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), gone), voices_.end());
}

// Ending the old main voice first leaves at most one per source, which TimeOf relies on when it
// returns the first match. One-shots carry on.
void AudioSystem::Play(AudioSource& source) {
  StopWhere(source.objectId(), true);
  Start(source, source.clip, 1, source.loop, true);
}

void AudioSystem::PlayOneShot(AudioSource& source, const AudioClipRef& clip, float volumeScale) {
  Start(source, clip, std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 1.0f, false, false);
}

void AudioSystem::Stop(AudioSource& source) { StopWhere(source.objectId(), false); }

bool AudioSystem::IsPlaying(const AudioSource& source) const {
  for (const Voice& v : voices_)
    if (v.source == source.objectId()) return true;
  return false;
}

float AudioSystem::TimeOf(const AudioSource& source) const {
  for (const Voice& v : voices_)
    if (v.main && v.source == source.objectId()) return float(v.position);
  return 0;
}

void AudioSystem::OnLatePhase() {
  if (AudioListener::volume() != sentListener_) {
    sentListener_ = AudioListener::volume();
    backend_->SetListenerVolume(sentListener_);
  }
  const double step = paused_ ? 0.0 : Time::unscaledDeltaTime();
  const int64_t frame = Time::frameCount();
  std::vector<VoiceId> ended;
  for (Voice& v : voices_) {
    // The cast holds because Start, the one place that adds voices, takes the id from an
    // AudioSource.
    auto* source = static_cast<AudioSource*>(Object::Resolve(v.source));
    if (!source || !source->isActiveAndEnabled()) {  // destroyed, or switched off without OnDisable
      // Ids are gathered and erased after the loop, since erasing here would upset the iteration
      // over voices_.
      ended.push_back(v.id);
      continue;
    }
    float volume = VolumeOf(*source, v.volumeScale), pitch = PitchOf(*source);
    if (volume != v.sentVolume) backend_->SetVoiceVolume(v.id, v.sentVolume = volume);
    if (pitch != v.sentPitch) backend_->SetVoicePitch(v.id, v.sentPitch = pitch);
    // With a step of 0.02 s and pitch 1.5 the voice moves 0.03 s through its clip.
    if (v.startFrame != frame) v.position += step * pitch;
    const double length = v.clip->length();
    if (v.loop) {
      // In a 2 s loop, position 2.03 becomes 0.03, keeping the overshoot so the loop does not
      // drift from real time.
      if (length > 0 && v.position >= length) v.position = std::fmod(v.position, length);
    } else if (v.position >= length && !paused_) {
      ended.push_back(v.id);
    }
  }
  if (!ended.empty()) {
    for (VoiceId id : ended) backend_->StopVoice(id);
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [&](const Voice& v) { return std::find(ended.begin(), ended.end(), v.id) != ended.end(); }),
                  voices_.end());
  }
  backend_->EndFrame();
}

void AudioSystem::OnSceneTeardown() {
  // Sources of the old scene stopped in their OnDisable; this catches any that could not.
  std::vector<VoiceId> ended;
  // A source that still resolves keeps its voices through the teardown.
  for (const Voice& v : voices_)
    if (!Object::Resolve(v.source)) ended.push_back(v.id);
  for (VoiceId id : ended) backend_->StopVoice(id);
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !Object::Resolve(v.source); }),
                voices_.end());
}

}  // namespace dt
