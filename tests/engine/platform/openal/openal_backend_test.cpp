// The OpenAL backend rendered through ALC_SOFT_loopback: what the device would play, as samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/openal/OpenAlAudioBackend.h"
#include "engine/scene/World.h"

namespace dt {
namespace {

// The rate of the rendered output, used to turn seconds into frames. Clips carry Synth::kRate on
// their own.
constexpr int kRate = 44100;

// No real time is involved: the loopback device advances only when samples are rendered. Each Rms
// call therefore also moves playback forward, and some tests call it just for that.
class OpenAlLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    backend_ = OpenAlAudioBackend::OpenLoopback(kRate, &why);
    if (!backend_) GTEST_SKIP() << "no OpenAL loopback device: " << why;
  }

  // Root mean square of the left channel over the next `seconds` of output.
  float Rms(float seconds) { return RmsOf(*backend_, seconds); }
  // Takes the backend as a parameter because one test hands `backend_` over to an AudioSystem and
  // must still measure it.
  static float RmsOf(OpenAlAudioBackend& backend, float seconds) {
    int frames = int(seconds * kRate);
    // Output is interleaved stereo, so the left channel sits at even positions. For 0.1 s that is
    // 4410 frames and 8820 floats.
    std::vector<float> out(size_t(frames) * 2);
    EXPECT_TRUE(backend.RenderSamples(out.data(), frames));
    double sum = 0;
    for (int i = 0; i < frames; ++i) sum += double(out[size_t(i) * 2]) * out[size_t(i) * 2];
    return frames > 0 ? float(std::sqrt(sum / frames)) : 0.0f;
  }

  // A sine of amplitude 0.5 has an RMS of about 0.35, so the 0.1 limit used for "heard" leaves
  // room for gain applied on the way out.
  static AudioClipRef Tone(float seconds, float amplitude = 0.5f) {
    return AudioClip::Create("tone", Synth::Tone(440, seconds, Synth::Wave::Sine, amplitude), Synth::kRate);
  }
  static VoiceStart Start(AudioClipRef clip, float volume = 1, bool loop = false) {
    VoiceStart s;
    s.clip = std::move(clip);
    s.volume = volume;
    s.loop = loop;
    return s;
  }

  std::unique_ptr<OpenAlAudioBackend> backend_;
};

TEST_F(OpenAlLoopback, AVoiceSoundsUntilStopped) {
  EXPECT_LT(Rms(0.05f), 1e-4f) << "silence before anything plays";
  ASSERT_TRUE(backend_->StartVoice(1, Start(Tone(2))));
  EXPECT_GT(Rms(0.1f), 0.1f);
  EXPECT_EQ(backend_->SoundingVoices(), 1);
  backend_->StopVoice(1);
  EXPECT_LT(Rms(0.05f), 1e-4f);
  EXPECT_EQ(backend_->SoundingVoices(), 0);
  backend_->StopVoice(1);    // again: already gone
  backend_->StopVoice(999);  // never started
}

TEST_F(OpenAlLoopback, AClipEndsByItselfAndALoopDoesNot) {
  ASSERT_TRUE(backend_->StartVoice(1, Start(Tone(0.1f))));
  ASSERT_TRUE(backend_->StartVoice(2, Start(Tone(0.1f), 1, /*loop=*/true)));
  // Plays past the end of both 0.1 s clips; the level itself is not needed.
  Rms(0.2f);
  backend_->EndFrame();  // the finished voice goes back to the pool
  // Only the loop is left. The count is taken after EndFrame because that is where finished voices
  // are collected.
  EXPECT_EQ(backend_->SoundingVoices(), 1);
  EXPECT_GT(Rms(0.1f), 0.1f) << "the loop goes on";
  backend_->StopVoice(2);
  EXPECT_LT(Rms(0.05f), 1e-4f);
}

TEST_F(OpenAlLoopback, VolumesScaleTheOutput) {
  ASSERT_TRUE(backend_->StartVoice(1, Start(Tone(2))));
  // Later levels are divided by this one, so the test does not depend on the device's absolute
  // gain.
  float full = Rms(0.2f);
  backend_->SetVoiceVolume(1, 0.25f);
  Rms(0.05f);  // let the gain change settle
  EXPECT_NEAR(Rms(0.2f) / full, 0.25f, 0.03f);
  // Back to full voice volume, so the next ratio measures the listener's volume alone.
  backend_->SetVoiceVolume(1, 1);
  backend_->SetListenerVolume(0.5f);
  Rms(0.05f);
  EXPECT_NEAR(Rms(0.2f) / full, 0.5f, 0.05f);
  backend_->SetListenerVolume(0);
  Rms(0.05f);
  EXPECT_LT(Rms(0.1f), 1e-4f);
}

TEST_F(OpenAlLoopback, PauseAndPitchZeroHoldVoicesWhereTheyAre) {
  ASSERT_TRUE(backend_->StartVoice(1, Start(Tone(0.3f))));
  // Uses up 0.1 s of the 0.3 s clip, leaving 0.2 s to be held by the pause.
  Rms(0.1f);
  backend_->SetPaused(true);
  EXPECT_LT(Rms(0.5f), 1e-4f) << "paused for longer than the clip";
  ASSERT_TRUE(backend_->StartVoice(2, Start(Tone(1))));
  EXPECT_LT(Rms(0.05f), 1e-4f) << "a voice started while paused waits";
  // Stopped before resuming; its one-second tone would otherwise cover the end of voice 1 that is
  // checked below.
  backend_->StopVoice(2);
  backend_->SetPaused(false);
  // This takes the clip from 0.1 s to 0.25 s, which leaves the last 0.05 s for the next call.
  EXPECT_GT(Rms(0.15f), 0.1f) << "the clip goes on from 0.1 s after the pause";
  Rms(0.1f);  // its last 0.05 s
  EXPECT_LT(Rms(0.1f), 1e-3f) << "and then it ends";

  ASSERT_TRUE(backend_->StartVoice(3, Start(Tone(1))));
  // Pitch 0 must hold the voice, not end it: setting pitch 1 brings the sound back without another
  // StartVoice.
  backend_->SetVoicePitch(3, 0);
  EXPECT_LT(Rms(0.1f), 1e-4f);
  backend_->SetVoicePitch(3, 1);
  EXPECT_GT(Rms(0.1f), 0.1f);
}

TEST_F(OpenAlLoopback, OffsetStartsPartWayIn) {
  // Half a second of silence, then the tone: from 0.5 s in it sounds at once.
  auto clip = AudioClip::Create("late", Synth::Concat(Synth::Silence(0.5f), Synth::Tone(440, 0.5f)), Synth::kRate);
  VoiceStart s = Start(clip);
  ASSERT_TRUE(backend_->StartVoice(1, s));
  // The first 0.2 s lie wholly inside the half second of silence.
  EXPECT_LT(Rms(0.2f), 1e-4f);
  backend_->StopVoice(1);
  // 0.6 s is 0.1 s into the tone, with 0.4 s left to hear.
  s.offset = 0.6f;
  ASSERT_TRUE(backend_->StartVoice(2, s));
  EXPECT_GT(Rms(0.1f), 0.1f);
  s.offset = 5;  // past the end: nothing to hear, still accepted
  EXPECT_TRUE(backend_->StartVoice(3, s));
}

TEST_F(OpenAlLoopback, BuffersAreSharedAndFreedWithTheirClip) {
  auto clip = Tone(1);
  ASSERT_TRUE(backend_->StartVoice(1, Start(clip)));
  ASSERT_TRUE(backend_->StartVoice(2, Start(clip)));
  // Two voices of the same clip share one buffer; the count follows clips, not voices.
  EXPECT_EQ(backend_->BufferCount(), 1u);
  backend_->StopVoice(1);
  backend_->StopVoice(2);
  // Drops the test's own reference once both voices have stopped. The buffer is then released by
  // the EndFrame that follows.
  clip.reset();
  backend_->EndFrame();
  EXPECT_EQ(backend_->BufferCount(), 0u);
  auto empty = AudioClip::Create("empty", {}, Synth::kRate);
  // A clip without samples is accepted like any other and just gives silence.
  EXPECT_TRUE(backend_->StartVoice(3, Start(empty)));
  EXPECT_LT(Rms(0.05f), 1e-4f);
}

// The model and the device together: a source that plays is heard, one that stops is not.
TEST_F(OpenAlLoopback, AnAudioSourceIsHeardThroughTheModel) {
  Time::Reset();
  World world;
  // Taken before the move below empties `backend_`. The AudioSystem owns the device from then on,
  // so the pointer is good only while `audio` lives.
  OpenAlAudioBackend* device = backend_.get();
  AudioSystem audio(std::move(backend_));
  world.AddSystem(&audio);
  auto* source = world.CreateGameObject("speaker")->AddComponent<AudioSource>();
  // Leaves Play as the only thing that can start the sound.
  source->playOnAwake = false;
  source->clip = Tone(2);
  source->loop = true;
  source->Play();
  world.RunFrame(1.0 / 30);
  EXPECT_GT(RmsOf(*device, 0.1f), 0.1f);
  source->Stop();
  world.RunFrame(1.0 / 30);
  EXPECT_LT(RmsOf(*device, 0.05f), 1e-4f);
  // `audio` is declared after `world` and so is destroyed first; the objects and the system
  // registration must go while both still exist.
  world.DestroyAllObjects();
  world.RemoveSystem(&audio);
}

// The null driver (CI, machines without sound) opens a real device that plays silently.
TEST(OpenAlDevice, TheNullDriverOpensWithoutComplaint) {
  const char* drivers = std::getenv("ALSOFT_DRIVERS");
  if (!drivers || std::string(drivers) != "null") GTEST_SKIP() << "needs ALSOFT_DRIVERS=null (ctest sets it)";
  LogCapture log;
  auto backend = OpenAlAudioBackend::OpenDefaultOrNull();
  // The name tells a real OpenAL device from the silent fallback, which calls itself "null".
  EXPECT_STREQ(backend->name(), "openal");
  EXPECT_TRUE(log.lines().empty());
  auto clip = AudioClip::Create("tone", Synth::Tone(440, 0.2f), Synth::kRate);
  VoiceStart s;
  s.clip = clip;
  EXPECT_TRUE(backend->StartVoice(1, s));
  backend->EndFrame();
}

// OpenAL Soft reads its driver list once per process, so the missing device is staged in a fresh
// child process.
TEST(OpenAlDeviceDeathTest, WithoutADeviceTheGameRunsSilentAfterOneLine) {
  // The threadsafe style runs the test program anew for the child; a plain fork would inherit a
  // driver list that may already have been read.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Expectations inside the child would not reach this process, so its three findings are folded
  // into the exit code: 0 only if the backend is silent, the voice was accepted and exactly one
  // warning was logged. The empty pattern puts no demand on the child's error output.
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
        LogCapture log;
        auto backend = OpenAlAudioBackend::OpenDefaultOrNull();
        bool silent = std::string(backend->name()) == "null";
        VoiceStart s;
        s.clip = AudioClip::Create("tone", Synth::Tone(440, 0.2f), Synth::kRate);
        bool started = backend->StartVoice(1, s);
        bool oneLine = log.lines().size() == 1 && log.lines()[0].level == LogLevel::Warning &&
                       log.ContainsSubstring("no sound device");
        std::exit(silent && started && oneLine ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace dt
