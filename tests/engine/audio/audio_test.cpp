/*
 * Runs AudioSource, AudioListener and AudioSystem against a backend that writes down each request,
 * so no sound device is needed. Sources ask the system for voices, World::RunFrame moves time on,
 * and the tests compare the recorded calls and live voices with what the sources report. Time and
 * the listener volume are global, so the fixture resets them before each of its tests. The last
 * tests cover bad clip data and a world that has no audio system.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/World.h"

namespace dt {
namespace {

// Seconds of real time per frame, so Frames(10) is one second.
constexpr double kFrame = 0.1;

// Records what the model asks of the device, in order.
class RecordingBackend final : public AudioBackend {
 public:
  std::vector<std::string> calls;
  // Mirrors the voices the device would be sounding now: added on start, removed on stop. An empty
  // map means that nothing was left playing.
  std::map<VoiceId, VoiceStart> live;
  const char* name() const override { return "recording"; }
  bool StartVoice(VoiceId id, const VoiceStart& s) override {
    // Numbers are written in their shortest form, so tests look for "start skid 0.4" or "volume
    // 0". A change to this text breaks those comparisons.
    calls.push_back(Format("start {0} {1}", s.clip->name(), s.volume));
    live[id] = s;
    return true;
  }
  void SetVoiceVolume(VoiceId id, float v) override {
    calls.push_back(Format("volume {0}", v));
    live[id].volume = v;
  }
  void SetVoicePitch(VoiceId, float p) override { calls.push_back(Format("pitch {0}", p)); }
  void StopVoice(VoiceId id) override {
    // erase returns how many entries it removed, so stopping an unknown or already stopped voice
    // records nothing.
    if (live.erase(id)) calls.push_back("stop");
  }
  void SetListenerVolume(float v) override { calls.push_back(Format("listener {0}", v)); }
  bool Called(const std::string& c) const { return std::find(calls.begin(), calls.end(), c) != calls.end(); }
};

// Makes a 440 Hz tone at the synth's own rate, so the clip's length in seconds is the one asked
// for.
AudioClipRef Clip(const char* name, float seconds) {
  return AudioClip::Create(name, Synth::Tone(440, seconds), Synth::kRate);
}

struct AudioFixture : ::testing::Test {
  AudioFixture() {
    Time::Reset();
    AudioListener::SetVolume(1);
    auto b = std::make_unique<RecordingBackend>();
    // The pointer is taken before the move, since the AudioSystem owns the backend from the next
    // line on. It is valid only until a test swaps the backend.
    backend = b.get();
    audio = std::make_unique<AudioSystem>(std::move(b));
    // The world gets a bare pointer, while the fixture keeps ownership through `audio`.
    world.AddSystem(audio.get());
  }
  World world;
  RecordingBackend* backend = nullptr;
  std::unique_ptr<AudioSystem> audio;

  AudioSource* Source(const char* name = "speaker") {
    return world.CreateGameObject(name)->AddComponent<AudioSource>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kFrame);
  }
};

TEST_F(AudioFixture, OneShotSoundsForItsLengthInRealTimeOnly) {
  struct Case {
    float pitch, timeScale;
    int stillPlaying, ended;  // frames of 0.1 s after the call
  };
  // The clip lasts 1 s divided by the pitch, whatever the time scale: at pitch 2 it ends after 0.5
  // s, or 5 frames, so it is checked at 4 and at 6. Staying one frame clear of the end on both
  // sides keeps rounding out of the result.
  const Case cases[] = {{1, 1, 9, 11}, {1, 0, 9, 11}, {2, 1, 4, 6}, {0.5f, 1, 19, 21}};
  AudioClipRef beep = Clip("beep", 1.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(Format("pitch {0} scale {1}", c.pitch, c.timeScale));
    Time::SetTimeScale(c.timeScale);
    AudioSource* s = Source();
    s->pitch = c.pitch;
    s->PlayOneShot(beep);
    EXPECT_TRUE(s->isPlaying());
    Frames(c.stillPlaying);
    EXPECT_TRUE(s->isPlaying());
    Frames(c.ended - c.stillPlaying);
    EXPECT_FALSE(s->isPlaying());
    // Besides the source's own answer, the device must have been told to stop, or a finished voice
    // would stay allocated there.
    EXPECT_TRUE(backend->live.empty());
  }
}

TEST_F(AudioFixture, LoopingClipPlaysUntilStopped) {
  AudioSource* engine = Source("engine");
  engine->clip = Clip("engine", 0.3f);
  engine->loop = true;
  engine->Play();
  Frames(40);
  EXPECT_TRUE(engine->isPlaying());
  EXPECT_GE(engine->time(), 0);
  EXPECT_LT(engine->time(), 0.3f);
  // Thirteen whole loops take 3.9 s, which leaves 0.1 s into the fourteenth.
  EXPECT_NEAR(engine->time(), 0.1f, 1e-4f);  // 4 s into 0.3 s loops
  engine->Stop();
  EXPECT_FALSE(engine->isPlaying());
  EXPECT_EQ(engine->time(), 0);
  EXPECT_TRUE(backend->live.empty());
}

TEST_F(AudioFixture, PlayRestartsTheClipOneShotsOverlapAndStopEndsAll) {
  AudioSource* s = Source();
  s->clip = Clip("music", 5);
  s->Play();
  Frames(10);
  EXPECT_NEAR(s->time(), 1.0f, 1e-4f);
  s->PlayOneShot(Clip("click", 0.2f), 0.5f);
  s->PlayOneShot(Clip("coin", 0.2f));
  // One voice for the source's clip and one for each one-shot.
  EXPECT_EQ(audio->VoiceCount(), 3u);
  s->Play();  // from the start again, one-shots untouched
  EXPECT_EQ(s->time(), 0);
  EXPECT_EQ(audio->VoiceCount(), 3u);
  // 0.3 s outlasts both 0.2 s one-shots, while the 5 s clip goes on.
  Frames(3);
  EXPECT_EQ(audio->VoiceCount(), 1u);  // the one-shots ended by themselves
  s->PlayOneShot(Clip("click", 0.2f));
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(audio->VoiceCount(), 0u);
}

TEST_F(AudioFixture, VolumeChangesReachTheDeviceAndScaleOneShots) {
  AudioSource* s = Source();
  s->volume = 0.8f;
  s->PlayOneShot(Clip("skid", 2), 0.5f);
  // A one-shot's own factor multiplies the source volume: 0.8 * 0.5 = 0.4. The factor is kept with
  // the voice, so lowering the source to 0.2 later gives 0.1.
  EXPECT_TRUE(backend->Called("start skid 0.4"));
  s->volume = 0.2f;  // eased engine volume
  Frames(1);
  EXPECT_TRUE(backend->Called("volume 0.1"));
  s->mute = true;
  Frames(1);
  EXPECT_TRUE(backend->Called("volume 0"));
  s->mute = false;
  s->volume = 7;  // read as 1, then the one-shot's half
  // Cleared so that the comparison below sees only what the next two frames send. Unmuting and the
  // new volume are both set before a frame runs, so they arrive as one call.
  backend->calls.clear();
  Frames(2);
  EXPECT_EQ(backend->calls, std::vector<std::string>{"volume 0.5"});  // once, not every frame
}

TEST_F(AudioFixture, ListenerVolumeIsGlobalClampedAndPushed) {
  LogCapture log;
  Frames(1);
  AudioListener::SetVolume(0);
  EXPECT_EQ(AudioListener::volume(), 0);
  Frames(1);
  EXPECT_TRUE(backend->Called("listener 0"));
  // NaN is refused and the earlier volume of 0 stays, whereas 3 is a usable number and is clamped
  // to 1.
  AudioListener::SetVolume(NAN);
  EXPECT_EQ(AudioListener::volume(), 0);
  EXPECT_TRUE(log.ContainsSubstring("not a number"));
  AudioListener::SetVolume(3);
  EXPECT_EQ(AudioListener::volume(), 1);
  // The getter shows a new volume at once, but the device hears of it on the next frame.
  Frames(1);
  EXPECT_EQ(backend->calls.back(), "listener 1");
}

TEST_F(AudioFixture, SourcesStopWithTheirObjectOrComponent) {
  AudioClipRef loop = Clip("hum", 1);
  auto make = [&](const char* name) {
    AudioSource* s = Source(name);
    s->clip = loop;
    s->loop = true;
    s->Play();
    return s;
  };
  AudioSource* deactivated = make("deactivated");
  AudioSource* disabled = make("disabled");
  AudioSource* child = make("child");
  // Parented so that deactivating one object must silence the source below it too, although the
  // child itself is not touched.
  child->transform().SetParent(&deactivated->transform());
  AudioSource* destroyed = make("destroyed");
  Frames(2);
  EXPECT_EQ(audio->VoiceCount(), 4u);

  deactivated->gameObject().SetActive(false);
  EXPECT_FALSE(deactivated->isPlaying());
  EXPECT_FALSE(child->isPlaying());
  disabled->SetEnabled(false);
  EXPECT_FALSE(disabled->isPlaying());
  // Destruction is checked only after another frame, while deactivating and disabling are expected
  // to silence a source at once.
  world.Destroy(&destroyed->gameObject());
  Frames(1);
  EXPECT_EQ(audio->VoiceCount(), 0u);
  EXPECT_TRUE(backend->live.empty());

  // Playing on an inactive object is refused; playOnAwake plays again on activation.
  LogCapture log;
  deactivated->Play();
  EXPECT_FALSE(deactivated->isPlaying());
  EXPECT_TRUE(log.ContainsSubstring("cannot play while disabled or inactive"));
  // Only this source opts out, so enabling it below stays silent, while the two reactivated ones
  // start again without a call to Play.
  disabled->playOnAwake = false;
  deactivated->gameObject().SetActive(true);
  EXPECT_TRUE(deactivated->isPlaying());
  EXPECT_TRUE(child->isPlaying());
  disabled->SetEnabled(true);
  EXPECT_FALSE(disabled->isPlaying());
}

TEST_F(AudioFixture, ANewBackendTakesOverSoundingVoicesWhereTheyAre) {
  AudioSource* s = Source();
  s->clip = Clip("music", 4);
  s->loop = true;
  s->Play();
  Frames(15);
  auto next = std::make_unique<NullAudioBackend>();
  NullAudioBackend* null = next.get();
  audio->SetBackend(std::move(next));  // `backend` is gone now
  ASSERT_EQ(null->voices().size(), 1u);
  // Fifteen frames of 0.1 s put the clip at 1.5 s, and the new device must be told to start there.
  // Otherwise a swap would restart the music.
  EXPECT_NEAR(null->voices().begin()->second.offset, 1.5f, 1e-4f);
  EXPECT_TRUE(null->voices().begin()->second.loop);
  s->Stop();
  EXPECT_TRUE(null->voices().empty());
}

TEST(AudioClip, BadInputIsReportedAndNeverCrashes) {
  LogCapture log;
  // Without a sample rate a length cannot be worked out, so no clip is made and the caller gets
  // null.
  EXPECT_EQ(AudioClip::Create("none", {0, 0}, 0), nullptr);
  EXPECT_TRUE(log.ContainsSubstring("sample rate 0"));
  // Bad samples are replaced by 0 and counted in the log, not dropped. The clip therefore keeps 4
  // samples, which at 4 per second is 1 s.
  auto clip = AudioClip::Create("bad", {0.5f, NAN, INFINITY, -0.5f}, 4);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->samples(), (std::vector<float>{0.5f, 0, 0, -0.5f}));
  EXPECT_FLOAT_EQ(clip->length(), 1.0f);
  EXPECT_TRUE(log.ContainsSubstring("2 sample(s)"));
  EXPECT_NE(clip->id(), AudioClip::Create("other", {}, 8)->id());
}

TEST(AudioSource, WithoutAnAudioSystemNothingPlaysAndItSaysSo) {
  Time::Reset();
  LogCapture log;
  World world;
  AudioSource* s = world.CreateGameObject("lonely")->AddComponent<AudioSource>();
  // With no system to take the voice, the request is logged and the source does not claim to be
  // playing.
  s->PlayOneShot(Clip("beep", 1));
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(log.ContainsSubstring("no AudioSystem"));
  s->Play();  // no clip
  EXPECT_TRUE(log.ContainsSubstring("Play without a clip"));
}

}  // namespace
}  // namespace dt
