/*
 * Plays the audio model's voices on an OpenAL device. A clip's samples go into one device buffer
 * shared by its voices, each audible voice borrows a source from a pool, and voices_ maps the
 * model's ids to those sources. Setup has to succeed before a backend is handed out, so the other
 * methods can count on a context. Methods called from outside make that context current before
 * touching sources or buffers, and the private helpers BufferFor, TakeSource and ReleaseSource
 * rely on their caller having done so. EndFrame has to run regularly, since it returns finished
 * sources to the pool and frees buffers.
 */
#include "engine/platform/openal/OpenAlAudioBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"

namespace dt {
namespace {
ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }

// Formats an error code for the log with at least four hex digits, so 40963 becomes 0xA003.
std::string Hex(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", unsigned(v));
  return buf;
}

// OpenAL keeps one sticky error: read it away before a call whose error we want to see.
void ClearAlError() {
  while (alGetError() != AL_NO_ERROR) {
  }
}

// The state starts as AL_STOPPED, so a query that writes nothing reads as a finished source.
ALint SourceState(ALuint source) {
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}
}  // namespace

std::unique_ptr<AudioBackend> OpenAlAudioBackend::OpenDefaultOrNull() {
  std::string why;
  if (auto device = OpenDevice(&why)) return device;
  Debug::LogWarning("no sound device (" + why + "); the game runs silent");
  return std::make_unique<NullAudioBackend>();
}

std::unique_ptr<OpenAlAudioBackend> OpenAlAudioBackend::OpenDevice(std::string* why) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    if (why) *why = "alcOpenDevice failed";
    return nullptr;
  }
  // From here the backend owns the device: when Setup fails, returning null runs the destructor,
  // which closes the device and any context already made.
  std::unique_ptr<OpenAlAudioBackend> backend(new OpenAlAudioBackend());
  backend->device_ = device;
  const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  backend->deviceName_ = name ? name : "?";
  backend->canReportDisconnect_ = alcIsExtensionPresent(device, "ALC_EXT_disconnect") == ALC_TRUE;
  if (!backend->Setup(why, 0)) return nullptr;
  return backend;
}

std::unique_ptr<OpenAlAudioBackend> OpenAlAudioBackend::OpenLoopback(int sampleRate, std::string* why) {
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
    if (why) *why = "this OpenAL has no ALC_SOFT_loopback";
    return nullptr;
  }
  // These are extension functions, so they are looked up at run time, and all three must be found
  // before a device is opened.
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
      alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open || !supported || !render) {
    if (why) *why = "the ALC_SOFT_loopback functions are missing";
    return nullptr;
  }
  ALCdevice* device = open(nullptr);
  if (!device) {
    if (why) *why = "alcLoopbackOpenDeviceSOFT failed";
    return nullptr;
  }
  std::unique_ptr<OpenAlAudioBackend> backend(new OpenAlAudioBackend());
  backend->device_ = device;
  backend->deviceName_ = "loopback";
  // The format is checked before Setup because the context is then created with exactly these
  // attributes. The rate test comes first, so zero or a negative rate never reaches the device.
  if (sampleRate <= 0 || !supported(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    if (why) *why = "the loopback device cannot render stereo float at " + std::to_string(sampleRate) + " Hz";
    return nullptr;
  }
  backend->renderSamples_ = reinterpret_cast<void*>(render);
  if (!backend->Setup(why, sampleRate)) return nullptr;
  return backend;
}

bool OpenAlAudioBackend::Setup(std::string* why, int loopbackRate) {
  std::vector<ALCint> attrs;
  // A loopback device has no format of its own: the context names it.
  if (loopbackRate > 0)
    attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, loopbackRate};
  // The attribute list must end with 0. For a real device that terminator is the whole list, which
  // leaves the format to the device.
  attrs.push_back(0);
  ALCcontext* context = alcCreateContext(Dev(device_), attrs.data());
  if (!context) {
    if (why) *why = "alcCreateContext failed (" + Hex(alcGetError(Dev(device_))) + ")";
    return false;
  }
  // Stored before it is made current, so the destructor also destroys it if the next step fails.
  context_ = context;
  if (!alcMakeContextCurrent(context)) {
    if (why) *why = "alcMakeContextCurrent failed";
    return false;
  }
  floatBuffers_ = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
  // Sounds are heard as they are, not placed in space.
  alDistanceModel(AL_NONE);
  alListenerf(AL_GAIN, 1.0f);
  return true;
}

// The order matters: OpenAL refuses to delete a buffer still attached to a source, so sources go
// first, both those in voices and those in the pool. The context must be released before it is
// destroyed, and destroyed before its device is closed.
OpenAlAudioBackend::~OpenAlAudioBackend() {
  if (context_) {
    alcMakeContextCurrent(Ctx(context_));
    for (auto& [id, voice] : voices_) {
      if (voice.source) {
        alSourceStop(voice.source);
        alSourcei(voice.source, AL_BUFFER, 0);
        alDeleteSources(1, &voice.source);
      }
    }
    if (!freeSources_.empty()) alDeleteSources(ALsizei(freeSources_.size()), freeSources_.data());
    for (auto& [id, buffer] : buffers_) alDeleteBuffers(1, &buffer.name);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(Ctx(context_));
  }
  if (device_) alcCloseDevice(Dev(device_));
}

// Returns the clip's buffer, uploading it on first use, or 0 on failure. A failed upload is not
// remembered, so the next start of the clip tries again.
unsigned OpenAlAudioBackend::BufferFor(const AudioClipRef& clip) {
  if (auto it = buffers_.find(clip->id()); it != buffers_.end()) return it->second.name;
  ClearAlError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return 0;
  const std::vector<float>& samples = clip->samples();
  if (floatBuffers_) {
    alBufferData(buffer, AL_FORMAT_MONO_FLOAT32, samples.data(), ALsizei(samples.size() * sizeof(float)),
                 clip->sampleRate());
  } else {
    // Without float support the samples become 16-bit: 0.5 gives 16383.5, rounded to 16384, and -1
    // gives -32767. The clamp is needed because a sample of 1.2 would give about 39320, which does
    // not fit.
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
      pcm[i] = int16_t(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(int16_t)), clip->sampleRate());
  }
  if (ALenum err = alGetError(); err != AL_NO_ERROR) {
    Debug::LogWarning("cannot upload the sound \"" + clip->name() + "\" to the sound device (" + Hex(err) + ")");
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  // The clip is kept only as a weak reference, so the cache does not keep it alive and EndFrame
  // can tell when its last owner is gone.
  buffers_[clip->id()] = Buffer{buffer, clip};
  return buffer;
}

// Reuses a pooled source before generating one. Only the fixed placement settings are made here,
// once per source; gain, looping and pitch may be left over from the last voice, so StartVoice
// sets them every time.
unsigned OpenAlAudioBackend::TakeSource() {
  if (!freeSources_.empty()) {
    ALuint s = freeSources_.back();
    freeSources_.pop_back();
    return s;
  }
  ClearAlError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return 0;  // the device's voice limit
  ++sourceCount_;
  // Every voice sits on the listener: relative to it, at its position, never attenuated.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0, 0, 0);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0);
  return source;
}

// Detaching the buffer lets EndFrame delete it later. Source 0 belongs to a silent voice and is
// ignored, so callers need not check.
void OpenAlAudioBackend::ReleaseSource(unsigned source) {
  if (!source) return;
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);
  freeSources_.push_back(source);
}

bool OpenAlAudioBackend::StartVoice(VoiceId id, const VoiceStart& start) {
  if (!start.clip) return false;
  alcMakeContextCurrent(Ctx(context_));
  // Starting an id that is already in use replaces its voice. If a later step fails, the id is
  // left with no voice at all.
  StopVoice(id);
  if (start.clip->samples().empty()) {
    voices_[id] = Voice{0, start.clip->id(), false};  // nothing to hear, nothing to hold
    return true;
  }
  ALuint buffer = BufferFor(start.clip);
  if (!buffer) return false;
  ALuint source = TakeSource();
  if (!source) return false;
  alSourcei(source, AL_BUFFER, ALint(buffer));
  alSourcef(source, AL_GAIN, std::clamp(start.volume, 0.0f, 1.0f));
  alSourcei(source, AL_LOOPING, start.loop ? AL_TRUE : AL_FALSE);
  Voice voice{source, start.clip->id(), start.pitch <= 0};
  // A held voice gets a neutral pitch for now; SetVoicePitch sets the real one when it resumes.
  alSourcef(source, AL_PITCH, voice.held ? 1.0f : start.pitch);
  float length = start.clip->length();
  float offset = std::max(start.offset, 0.0f);
  // A looping voice wraps its offset: 7.5 s into a 2 s clip starts at 1.5 s. The result is below
  // the length, so the branch for ended clips is not taken.
  if (start.loop && length > 0) offset = std::fmod(offset, length);
  if (offset >= length) {
    // Moved over after its end: the model ends it by its own clock.
    ReleaseSource(source);
    voices_[id] = Voice{0, start.clip->id(), false};
    return true;
  }
  // Set before playing, so the first sample heard is already the right one.
  if (offset > 0) alSourcef(source, AL_SEC_OFFSET, offset);
  voices_[id] = voice;
  // When paused or held, the source stays in AL_INITIAL, which SetPaused and SetVoicePitch accept
  // as a state to start from.
  if (ShouldRun(voice)) alSourcePlay(source);
  return true;
}

void OpenAlAudioBackend::SetVoiceVolume(VoiceId id, float volume) {
  auto it = voices_.find(id);
  if (it == voices_.end() || !it->second.source) return;
  alcMakeContextCurrent(Ctx(context_));
  alSourcef(it->second.source, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
}

void OpenAlAudioBackend::SetVoicePitch(VoiceId id, float pitch) {
  auto it = voices_.find(id);
  if (it == voices_.end() || !it->second.source) return;
  alcMakeContextCurrent(Ctx(context_));
  Voice& voice = it->second;
  if (pitch <= 0) {
    // Under a global pause the source is not playing, and setting the flag is enough.
    if (!voice.held && SourceState(voice.source) == AL_PLAYING) alSourcePause(voice.source);
    voice.held = true;
    return;
  }
  alSourcef(voice.source, AL_PITCH, pitch);
  if (voice.held) {
    voice.held = false;
    ALint state = SourceState(voice.source);
    // A stopped source is left alone, because playing it again would restart the sound from its
    // beginning. During a global pause only the flag is cleared, and SetPaused starts the voice
    // later.
    if (ShouldRun(voice) && (state == AL_PAUSED || state == AL_INITIAL)) alSourcePlay(voice.source);
  }
}

// Unknown ids are ignored, which covers voices that EndFrame has already removed.
void OpenAlAudioBackend::StopVoice(VoiceId id) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  alcMakeContextCurrent(Ctx(context_));
  ReleaseSource(it->second.source);
  voices_.erase(it);
}

void OpenAlAudioBackend::SetListenerVolume(float volume) {
  alcMakeContextCurrent(Ctx(context_));
  alListenerf(AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
}

void OpenAlAudioBackend::SetPaused(bool paused) {
  if (paused == paused_) return;
  alcMakeContextCurrent(Ctx(context_));
  paused_ = paused;
  for (auto& [id, voice] : voices_) {
    // Held voices stay as they are in both directions, so unpausing does not start a voice whose
    // pitch is still 0.
    if (!voice.source || voice.held) continue;
    ALint state = SourceState(voice.source);
    if (paused && state == AL_PLAYING) alSourcePause(voice.source);
    if (!paused && (state == AL_PAUSED || state == AL_INITIAL)) alSourcePlay(voice.source);
  }
}

void OpenAlAudioBackend::EndFrame() {
  alcMakeContextCurrent(Ctx(context_));
  // Voices are reclaimed before buffers, so a clip whose last voice has just ended can lose its
  // buffer in this same call. Silent voices have no source and stay until StopVoice.
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& voice = it->second;
    // A source the device played to its end; the model will still send StopVoice for the id.
    if (voice.source && SourceState(voice.source) == AL_STOPPED) {
      ReleaseSource(voice.source);
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    // A clip can expire while its sound still plays; the buffer then stays until no voice with a
    // source uses it.
    bool inUse = std::any_of(voices_.begin(), voices_.end(),
                             [&](const auto& v) { return v.second.source && v.second.clipId == it->first; });
    if (!inUse && it->second.clip.expired()) {
      alDeleteBuffers(1, &it->second.name);
      it = buffers_.erase(it);
    } else {
      ++it;
    }
  }
  // The flag keeps the warning to one line, as the device is not asked again afterwards.
  if (canReportDisconnect_ && !disconnected_) {
    ALCint connected = 1;
    alcGetIntegerv(Dev(device_), ALC_CONNECTED, 1, &connected);
    if (!connected) {
      disconnected_ = true;
      Debug::LogWarning("the sound device " + deviceName_ + " went away; the game carries on silent");
    }
  }
}

bool OpenAlAudioBackend::RenderSamples(float* out, int frames) {
  if (!renderSamples_ || frames < 0) return false;
  alcMakeContextCurrent(Ctx(context_));
  reinterpret_cast<LPALCRENDERSAMPLESSOFT>(renderSamples_)(Dev(device_), out, frames);
  return true;
}

// Voices that are paused, held or silent are not counted, only those in AL_PLAYING.
int OpenAlAudioBackend::SoundingVoices() const {
  alcMakeContextCurrent(Ctx(context_));
  int n = 0;
  for (const auto& [id, voice] : voices_)
    if (voice.source && SourceState(voice.source) == AL_PLAYING) ++n;
  return n;
}

}  // namespace dt
