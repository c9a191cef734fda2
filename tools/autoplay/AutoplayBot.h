#pragma once
// The autoplay bot: plays levels the way a player does, only through taps and holds on what the
// screen shows. At home it accepts the first free order card (or presses the plain play button), while
// driving it holds the touch pad, and on the win screen it taps through to the next level. It stops
// after N won levels, or reports itself stuck when nothing moves on for a long while.
#include <memory>
#include <string>

#include "app/Autoplay.h"
#include "engine/core/Math.h"

namespace dt::bot {

class AutoplayBot final : public app::Autoplay {
 public:
  explicit AutoplayBot(const app::AutoplayRequest& request);
  void BeforeFrame(Engine& engine) override;
  bool AfterFrame(Engine& engine) override;
  int exitCode() const override { return exitCode_; }

  int wins() const { return wins_; }
  const std::string& lastStep() const { return step_; }

 private:
  class Actions;
  enum class Pointer { Up, Tap, Hold };
  void Decide();
  void Say(const std::string& step);

  app::AutoplayRequest request_;
  Pointer pointer_ = Pointer::Up;
  Vector2 target_{0, 0};
  bool pressedLastFrame_ = false;
  int wins_ = 0;
  int exitCode_ = 0;
  int lastProgress_ = -1;       // the stored level number, which grows by one per win
  double lastChangeAt_ = 0;     // real time of the last step forward
  double nextTapAt_ = 0.5;      // taps wait a little, so a screen's animation can settle
  std::string step_;
};

// Installs the bot as the program's --autoplay.
void InstallAutoplayBot();
}  // namespace dt::bot
