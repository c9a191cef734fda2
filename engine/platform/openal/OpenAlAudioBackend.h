#pragma once
// The sound device behind the audio model, through OpenAL (OpenAL Soft on desktop, emscripten's
// Web Audio layer in the browser). What it cannot do:
//   - position sounds: every voice plays centred at the listener (the game's sounds are not 3D);
//   - follow a device that goes away mid-run: once the device reports it is disconnected, a warning
//     is logged and voices stop being heard (the model carries on timing them);
//   - render without a device except through ALC_SOFT_loopback (OpenLoopback, for tests).
// With ALSOFT_DRIVERS=null (CI) OpenAL Soft opens its null device and everything runs silently.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace dt {

class OpenAlAudioBackend final : public AudioBackend {
 public:
  // The default device, or a NullAudioBackend with one logged line when it cannot be opened (no
  // sound card, no server). Never null.
  static std::unique_ptr<AudioBackend> OpenDefaultOrNull();
  // The default device; null, with `why` filled, when it cannot be opened.
  static std::unique_ptr<OpenAlAudioBackend> OpenDevice(std::string* why = nullptr);
  // A device that produces stereo float samples on demand (RenderSamples) instead of playing them.
  // Null, with `why` filled, without ALC_SOFT_loopback.
  static std::unique_ptr<OpenAlAudioBackend> OpenLoopback(int sampleRate, std::string* why = nullptr);
  ~OpenAlAudioBackend() override;
  OpenAlAudioBackend(const OpenAlAudioBackend&) = delete;
  OpenAlAudioBackend& operator=(const OpenAlAudioBackend&) = delete;

  const char* name() const override { return "openal"; }
  // False when the device has no free source left or the clip cannot be uploaded.
  bool StartVoice(VoiceId id, const VoiceStart& start) override;
  void SetVoiceVolume(VoiceId id, float volume) override;
  // Pitch 0 holds the voice where it is (OpenAL has no rate 0); a later pitch above 0 resumes it.
  void SetVoicePitch(VoiceId id, float pitch) override;
  void StopVoice(VoiceId id) override;
  void SetListenerVolume(float volume) override;
  // Holds every sounding voice where it is; unpausing resumes them (new voices start held).
  void SetPaused(bool paused) override;
  // Recycles voices the device has finished, frees buffers of clips nobody holds any more and
  // checks that the device is still there.
  void EndFrame() override;

  // Loopback devices only: mixes `frames` stereo frames (2 floats each) of what is sounding now
  // into `out`. False on a device that plays for real.
  bool RenderSamples(float* out, int frames);
  // Voices the device still sounds (a voice that reached its end no longer counts).
  int SoundingVoices() const;
  // Device buffers held for clips (one per clip, shared by its voices).
  size_t BufferCount() const { return buffers_.size(); }
  const std::string& deviceName() const { return deviceName_; }

 private:
  struct Buffer {
    unsigned name = 0;
    std::weak_ptr<const AudioClip> clip;
  };
  struct Voice {
    unsigned source = 0;
    uint64_t clipId = 0;
    bool held = false;  // pitch 0
  };
  OpenAlAudioBackend() = default;
  bool Setup(std::string* why, int loopbackRate);
  unsigned BufferFor(const AudioClipRef& clip);
  unsigned TakeSource();
  void ReleaseSource(unsigned source);
  bool ShouldRun(const Voice& voice) const { return !paused_ && !voice.held; }

  void* device_ = nullptr;   // ALCdevice*
  void* context_ = nullptr;  // ALCcontext*
  void* renderSamples_ = nullptr;  // alcRenderSamplesSOFT on a loopback device
  bool floatBuffers_ = false;
  bool canReportDisconnect_ = false;
  bool disconnected_ = false;
  bool paused_ = false;
  std::string deviceName_;
  std::map<uint64_t, Buffer> buffers_;  // by clip id
  std::map<VoiceId, Voice> voices_;
  std::vector<unsigned> freeSources_;
  int sourceCount_ = 0;
};

}  // namespace dt
