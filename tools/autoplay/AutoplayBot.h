#pragma once
// The autoplay bot: plays levels the way a player does, only through taps and holds on what the
// screen shows. At home it accepts the first free order card (or presses the plain play button), while
// driving it holds the touch pad, and on the win screen it taps through to the next level; the rules
// in tools/autoplay/rules/ take the other screens. It buys nothing unless a level needs it. It stops
// after N won levels, or reports itself stuck, naming the screen, when nothing moves on for a long while.
//
// The trace gets one "botLevel" line per won level: the level number, fuel level or not, the vehicle,
// the jobs, the coins before its first start and after the win, the ads seen since the previous line,
// and how many starts it took; "botDone" closes a finished run with the levels and the in-game day reached, and
// "botStuck" a stuck one with the screen and the last step.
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
  // What the player looks at now, in a word or two ("home", "garage", "day summary", ...).
  static std::string Screen();

 private:
  class Actions;
  enum class Pointer { Up, Tap, Hold };
  void Decide();
  void Say(const std::string& step);

  app::AutoplayRequest request_;
  Pointer pointer_ = Pointer::Up;
  Vector2 target_{0, 0};
  bool pressedLastFrame_ = false;
  bool tapPressed_ = false;     // the last frame pressed a tap: this one releases it there
  int wins_ = 0;
  int exitCode_ = 0;
  int lastProgress_ = -1;       // the stored level number, which grows by one per win
  double lastChangeAt_ = 0;     // real time of the last step forward
  double lastWinAt_ = -1;       // real time of the last level won (or of the start)
  double nextTapAt_ = 0.5;      // taps wait a little, so a screen's animation can settle
  std::string step_;

  // The level in play, for its trace line.
  void FollowLevel();
  void WriteLevel(int progress);
  struct LevelRecord {
    bool open = false;
    int level = 0;
    bool fuel = false;
    std::string vehicle;
    int coinsBefore = 0;
    int starts = 0;
  } record_;
  bool inPlay_ = false;
  bool adUp_ = false;
  int adsSinceLine_ = 0;
};

// Installs the bot as the program's --autoplay.
void InstallAutoplayBot();
}  // namespace dt::bot
