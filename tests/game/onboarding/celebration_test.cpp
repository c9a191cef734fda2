/*
 * Runs the win screen's helpers in a bare World, without the game scene. One test follows a button
 * that is held back on scaled game time, the other an effect spot that reacts to the player's tag.
 * Time is global, so each test resets it before it starts.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/scene/World.h"
#include "game/flow/WinAnimHandler.h"
#include "game/flow/WinEffectController.h"

using namespace dt;

namespace {
// Advances in fixed steps of 1/30 second, so five seconds take about 150 frames.
void RunFor(World& world, double seconds) {
  for (double t = 0; t < seconds; t += 1.0 / 30) world.RunFrame(1.0 / 30);
}
}  // namespace

TEST(WinCelebration, HeldBackButtonWaitsForGameTimeNotRealTime) {
  Time::Reset();
  World world;
  GameObject* button = world.CreateGameObject("Button");
  auto* hold = world.CreateGameObject("WinPanel")->AddComponent<WinAnimHandler>();
  hold->onThanksBtn = button;
  Time::SetTimeScale(0);  // the win screen freezes the game
  RunFor(world, 5);
  EXPECT_FALSE(button->activeSelf());
  Time::SetTimeScale(1);
  RunFor(world, 1.8);
  EXPECT_FALSE(button->activeSelf());
  // The two runs add up to 2.2 seconds, so the button must appear between 1.8 and 2.2.
  RunFor(world, 0.4);
  EXPECT_TRUE(button->activeSelf());
  Time::Reset();
}

TEST(WinCelebration, EffectsStartSwitchedOffAndOnlyThePlayerIsNoted) {
  Time::Reset();
  World world;
  auto* spot = world.CreateGameObject("Spot")->AddComponent<WinEffectController>();
  GameObject* burst = world.CreateGameObject("Burst");
  spot->effects.emplace_back(burst->AddComponent<ParticleSystem>());
  world.RunFrame(1.0 / 30);
  EXPECT_FALSE(burst->activeSelf());

  GameObject* player = world.CreateGameObject("Car");
  player->tag = "Player";
  GameObject* other = world.CreateGameObject("Prop");
  LogCapture log;
  // The untagged object goes first, because the capture would still hold the player's entry
  // afterwards.
  spot->OnTriggerEnter(*other->AddComponent<BoxCollider>());
  EXPECT_FALSE(log.Contains("WinEffect"));
  spot->OnTriggerEnter(*player->AddComponent<BoxCollider>());
  EXPECT_TRUE(log.Contains("WinEffect"));
}
