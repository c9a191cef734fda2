#pragma once
// A fresh clock and world for every effect test, run in frames of a tenth of a second.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/scene/World.h"

namespace dt::test {

inline constexpr double kFrame = 0.1;

struct FxWorld : ::testing::Test {
  FxWorld() { Time::Reset(); }
  World world;
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kFrame);
  }
};

}  // namespace dt::test
