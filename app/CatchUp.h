#pragma once
// Fits the game's fixed frames onto a host's display refreshes (the browser's animation frames): each
// refresh adds the real time since the last one, and as many whole game frames run as that time
// covers. A slow device catches up at most `maxSteps` frames per refresh and then drops the rest, so
// the game runs slower instead of falling ever further behind; a long stall counts as `maxGap`.
// Times are passed in, so tests drive it with a fake clock.
#include <algorithm>

namespace dt::app {

class CatchUp {
 public:
  struct Rules {
    // A frame due within this much of a refresh runs at that refresh (refreshes jitter by a
    // millisecond or two), not one refresh late.
    double toleranceSeconds = 0.004;
    int maxSteps = 4;
    double maxGapSeconds = 0.25;
  };

  explicit CatchUp(Rules rules) : rules_(rules) {}

  // Starts counting at `nowSeconds` with `owedSeconds` already due (a first frame, or nothing after a
  // hidden tab: the time spent hidden is not a frame step).
  void Restart(double nowSeconds, double owedSeconds) {
    last_ = nowSeconds;
    pending_ = owedSeconds;
  }

  // A refresh at `nowSeconds`: how many game frames of `stepSeconds` to run now.
  int StepsDue(double nowSeconds, double stepSeconds) {
    double gap = std::clamp(nowSeconds - last_, 0.0, rules_.maxGapSeconds);
    last_ = nowSeconds;
    pending_ += gap;
    int steps = 0;
    while (pending_ >= stepSeconds - rules_.toleranceSeconds && steps < rules_.maxSteps) {
      pending_ -= stepSeconds;
      ++steps;
    }
    if (steps == rules_.maxSteps && pending_ > stepSeconds) pending_ = 0;
    return steps;
  }

  double pendingSeconds() const { return pending_; }

 private:
  Rules rules_;
  double last_ = 0;
  double pending_ = 0;
};

}  // namespace dt::app
