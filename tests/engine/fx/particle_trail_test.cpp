/*
 * Steps a world frame by frame and reads the state of particle systems and trails between the
 * steps. The particle tests follow a system from play through the end of emission to the death of
 * its last particle, and check how stopping, clearing and switching the object cut that short. The
 * trail test moves an object along z and counts the points kept. The expected values are worked
 * out from frame counts, so they change if kFrame does.
 */
#include <gtest/gtest.h>

#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "fx_fixture.h"

namespace dt {
namespace {

using test::kFrame;
struct FxFixture : test::FxWorld {};

TEST_F(FxFixture, NonLoopingSystemStopsAfterItsDurationAndParticlesLiveOut) {
  ParticleSystem* boom;
  {
    World::ConstructionScope scope(world);  // settings before it wakes, as a template builds it
    boom = world.CreateGameObject("explosion")->AddComponent<ParticleSystem>();
    boom->loop = false;
    boom->playOnAwake = false;
    boom->duration = 1;
    boom->startLifetime = 0.5f;
  }
  // With playOnAwake off, three frames in a live world must not start it.
  Frames(3);
  EXPECT_FALSE(boom->isPlaying());
  boom->Play();
  // 0.9 s is inside the duration of 1 s; two more frames reach 1.1 s and end it. Emission still
  // ends at 1, not at the frame time 1.1, so the last particles die by 1.5 s and the check at 1.6
  // s finds none.
  Frames(9);
  EXPECT_TRUE(boom->isPlaying());
  Frames(2);
  EXPECT_FALSE(boom->isPlaying());
  EXPECT_FLOAT_EQ(boom->emissionEndTime(), 1);
  EXPECT_TRUE(boom->IsAlive());  // its last particles still fly
  Frames(5);
  EXPECT_FALSE(boom->IsAlive());

  uint32_t plays = boom->playCount();
  boom->Play();  // replays from the start
  EXPECT_TRUE(boom->isPlaying());
  EXPECT_EQ(boom->totalTime(), 0);
  EXPECT_EQ(boom->playCount(), plays + 1);
}

TEST_F(FxFixture, LoopingSystemPlaysUntilStoppedAndStopReachesChildren) {
  GameObject* root = world.CreateGameObject("smoke");
  auto* smoke = root->AddComponent<ParticleSystem>();  // plays on awake
  smoke->duration = 0.5f;
  GameObject* child = world.CreateGameObject("sparks", &root->transform());
  auto* sparks = child->AddComponent<ParticleSystem>();
  Frames(12);
  EXPECT_TRUE(smoke->isPlaying());
  EXPECT_NEAR(smoke->time(), 0.2f, 1e-4f);  // 1.2 s into 0.5 s cycles
  // Stop and Clear without an argument reach the child too; Play(false) below starts the parent
  // alone.
  smoke->Stop();
  EXPECT_FALSE(sparks->isPlaying());
  EXPECT_TRUE(smoke->IsAlive());
  smoke->Clear();
  EXPECT_FALSE(smoke->IsAlive());
  EXPECT_FALSE(sparks->IsAlive());
  smoke->Play(false);
  EXPECT_TRUE(smoke->isPlaying());
  EXPECT_FALSE(sparks->isPlaying());
}

TEST_F(FxFixture, PlayOnAwakeReplaysOnActivationAndDeactivationClears) {
  GameObject* go = world.CreateGameObject("confetti");
  auto* p = go->AddComponent<ParticleSystem>();
  p->loop = false;
  p->duration = 0.3f;
  Frames(5);
  EXPECT_FALSE(p->isPlaying());
  go->SetActive(false);
  EXPECT_FALSE(p->IsAlive());
  go->SetActive(true);
  EXPECT_TRUE(p->isPlaying());
  EXPECT_EQ(p->totalTime(), 0);
}

TEST_F(FxFixture, UnscaledSystemsRunOnFrozenScreens) {
  auto* scaled = world.CreateGameObject("a")->AddComponent<ParticleSystem>();
  auto* real = world.CreateGameObject("b")->AddComponent<ParticleSystem>();
  real->useUnscaledTime = true;
  Time::SetTimeScale(0);
  Frames(4);
  EXPECT_EQ(scaled->totalTime(), 0);
  EXPECT_NEAR(real->totalTime(), 0.4f, 1e-5f);
}

TEST_F(FxFixture, TrailRecordsWhileEmittingAndForgetsOldPoints) {
  GameObject* car = world.CreateGameObject("car");
  auto* trail = car->AddComponent<TrailRenderer>();
  // Lies between 0.4 and 0.5 so that no point's age, a multiple of 0.1 s, falls on the limit.
  trail->time = 0.45f;
  trail->emitting = false;
  auto drive = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      car->transform().Translate({0, 0, 1});
      world.RunFrame(kFrame);
    }
  };
  drive(3);
  EXPECT_TRUE(trail->points().empty());
  trail->emitting = true;
  drive(3);
  ASSERT_EQ(trail->points().size(), 3u);
  EXPECT_EQ(trail->points().back().position, car->transform().position());
  trail->emitting = false;
  drive(2);
  EXPECT_EQ(trail->points().size(), 3u);  // not emitting: kept until they age out
  drive(1);
  EXPECT_EQ(trail->points().size(), 2u);  // the first point is 0.5 s old now
  drive(3);
  EXPECT_TRUE(trail->points().empty());

  // Standing still adds no points; moving less than minVertexDistance neither.
  trail->emitting = true;
  // Long enough that no point ages out here, so the count of one shows the distance rule alone.
  trail->time = 10;
  world.RunFrame(kFrame);
  world.RunFrame(kFrame);
  car->transform().Translate({0, 0, 0.05f});
  world.RunFrame(kFrame);
  EXPECT_EQ(trail->points().size(), 1u);
  car->SetActive(false);
  EXPECT_TRUE(trail->points().empty());
}

}  // namespace
}  // namespace dt
