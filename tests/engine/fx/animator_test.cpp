/*
 * Drives an Animator through its states frame by frame and checks the state name, the normalized
 * time and the pose handed to the motion callback. The fixture adds three states of different
 * lengths, and each frame is 0.1 s, so expected times are frames * 0.1 / length. The tests cover
 * direct play, negative speed, the choice of clock, transitions and refused requests. Transitions
 * are evaluated when a frame runs, so setting a bool shows its effect one frame later.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/fx/Animator.h"
#include "fx_fixture.h"

namespace dt {
namespace {

struct AnimatorFixture : test::FxWorld {
  Animator* anim = nullptr;
  // It starts at -1, which is outside the 0 to 1 range of a pose, so a motion that was not called
  // cannot pass for one at its start.
  float posed = -1;  // last normalized time handed to the "Open" motion

  void SetUp() override {
    anim = world.CreateGameObject("spoiler")->AddComponent<Animator>();
    // "Open" lasts 1 s, so its normalized time equals seconds played. It is the only state with a
    // motion, and it writes to this fixture.
    anim->AddState("Open", 1.0f, false, [this](GameObject&, float t) { posed = t; });
    anim->AddState("Spin", 0.5f, true);
    anim->AddState("Reveal", 2.0f);
  }
  AnimatorStateInfo Info() const { return anim->GetCurrentAnimatorStateInfo(0); }
};

TEST_F(AnimatorFixture, PlaysAStateFromTheStartAndReportsItsLength) {
  EXPECT_TRUE(Info().IsName("Open"));  // the first state is the default
  Frames(3);
  anim->Play("Reveal", 0, 0);
  AnimatorStateInfo info = Info();
  EXPECT_EQ(info.name, "Reveal");
  EXPECT_FLOAT_EQ(info.length, 2.0f);
  EXPECT_FLOAT_EQ(info.normalizedTime, 0);
  // 0.5 s of a 2 s state is 0.25. The 20 frames after that bring the total to 2.5 s, past the end,
  // where the time stays at 1.
  Frames(5);
  EXPECT_NEAR(Info().normalizedTime, 0.25f, 1e-5f);
  Frames(20);
  EXPECT_FLOAT_EQ(Info().normalizedTime, 1);  // a non-looping state holds its end
  // Layer -1 is accepted like layer 0, and the last argument is the normalized time to start from.
  anim->Play("Reveal", -1, 0.5f);
  EXPECT_FLOAT_EQ(Info().normalizedTime, 0.5f);

  anim->Play("Spin");
  Frames(7);  // 0.7 s of a 0.5 s loop
  // A loop's time is not wrapped: 0.7 / 0.5 = 1.4 means one full pass and 0.4 of the next.
  EXPECT_NEAR(Info().normalizedTime, 1.4f, 1e-4f);
  EXPECT_TRUE(Info().loop);
}

TEST_F(AnimatorFixture, ReEnablingWithNegativeSpeedPlaysTheDefaultBackwards) {
  Frames(4);
  EXPECT_NEAR(posed, 0.4f, 1e-5f);
  // Disable, set speed, enable: back into the closed pose.
  anim->SetEnabled(false);
  anim->speed = -1;
  // Enabling goes back to the default state, and negative speed makes it start from its end. The
  // pose is applied at once, so `posed` is 1 before any frame runs.
  anim->SetEnabled(true);
  EXPECT_FLOAT_EQ(Info().normalizedTime, 1);
  EXPECT_FLOAT_EQ(posed, 1);
  Frames(3);
  EXPECT_NEAR(Info().normalizedTime, 0.7f, 1e-5f);
  // Ten more frames would take 0.7 down to -0.3, but the time stops at 0.
  Frames(10);
  EXPECT_FLOAT_EQ(posed, 0);
  // And forwards again from the start.
  anim->SetEnabled(false);
  anim->speed = 1;
  anim->SetEnabled(true);
  EXPECT_FLOAT_EQ(Info().normalizedTime, 0);
  Frames(2);
  EXPECT_NEAR(posed, 0.2f, 1e-5f);
}

TEST_F(AnimatorFixture, UpdateModeChoosesTheClock) {
  Time::SetTimeScale(0);
  Frames(3);
  EXPECT_FLOAT_EQ(Info().normalizedTime, 0);  // frozen with the game
  anim->updateMode = Animator::UpdateMode::UnscaledTime;
  Frames(3);
  EXPECT_NEAR(Info().normalizedTime, 0.3f, 1e-5f);  // screens at time scale 0 still animate
  Time::SetTimeScale(0.5f);
  anim->updateMode = Animator::UpdateMode::Normal;
  // Two frames at half speed add 0.1 s to the 0.3 already reached.
  Frames(2);
  EXPECT_NEAR(Info().normalizedTime, 0.4f, 1e-5f);
}

TEST_F(AnimatorFixture, BoolAndExitTransitions) {
  // The last two arguments name a bool and the value it must have, so one bool can drive both
  // directions.
  anim->AddTransition("Open", "Reveal", "Reverse", true);
  anim->AddTransition("Reveal", "Open", "Reverse", false);
  anim->AddTransition("", "Spin", "Spin", true);  // from any state
  anim->AddExitTransition("Reveal", "Spin");

  Frames(2);
  EXPECT_TRUE(Info().IsName("Open"));
  anim->SetBool("Reverse", true);
  EXPECT_TRUE(anim->GetBool("Reverse"));
  EXPECT_FALSE(anim->GetBool("Unknown"));
  Frames(1);
  EXPECT_TRUE(Info().IsName("Reveal"));
  // The frame that makes the transition does not also advance the new state.
  EXPECT_FLOAT_EQ(Info().normalizedTime, 0);
  anim->SetBool("Reverse", false);
  Frames(1);
  EXPECT_TRUE(Info().IsName("Open"));

  anim->SetBool("Reverse", true);
  Frames(1 + 20);  // into Reveal, then 2 s to its end
  EXPECT_TRUE(Info().IsName("Spin"));
  // Without this, Play("Open") below would meet two transitions at once, to Reveal and to Spin.
  anim->SetBool("Reverse", false);

  anim->SetBool("Spin", true);
  anim->Play("Open");
  Frames(1);
  EXPECT_TRUE(Info().IsName("Spin"));
  Frames(3);
  EXPECT_TRUE(Info().IsName("Spin"));  // no restart into the state it is already in
  // 0.3 s of a 0.5 s loop is 0.6. If the any-state transition fired again each frame, the time
  // would stay at 0.
  EXPECT_NEAR(Info().normalizedTime, 0.6f, 1e-5f);
}

TEST_F(AnimatorFixture, BadRequestsAreLoggedAndChangeNothing) {
  LogCapture log;
  Frames(2);
  anim->Play("Missing");
  anim->Play("Spin", 3);
  EXPECT_TRUE(Info().IsName("Open"));
  EXPECT_NEAR(Info().normalizedTime, 0.2f, 1e-5f);
  EXPECT_TRUE(log.ContainsSubstring("no state 'Missing'"));
  EXPECT_TRUE(log.ContainsSubstring("layer 3"));

  // An Animator without states must report an empty state and also survive an update, which the
  // last frame checks.
  auto* empty = world.CreateGameObject("bare")->AddComponent<Animator>();
  EXPECT_EQ(empty->GetCurrentAnimatorStateInfo(0).name, "");
  EXPECT_EQ(empty->GetCurrentAnimatorStateInfo(0).length, 0);
  Frames(1);
}

}  // namespace
}  // namespace dt
