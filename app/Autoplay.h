#pragma once
// The seam for the bot behind --autoplay N. The program owns one bot for the run and calls it
// around every frame, in the headless and the window program alike; the bot plays only through
// Input (taps and holds, as a player would) and reads the world to decide.
#include <functional>
#include <memory>

namespace dt {
class Engine;
}

namespace dt::app {

class Autoplay {
 public:
  virtual ~Autoplay() = default;
  // Before the frame runs: writes this frame's input.
  virtual void BeforeFrame(Engine& engine) = 0;
  // After the frame ran: false once the bot is done (its levels played, or stuck); the run ends.
  virtual bool AfterFrame(Engine& engine) = 0;
  // The program's exit status once the run ended: 0 when the bot did what it was asked.
  virtual int exitCode() const { return 0; }
};

struct AutoplayRequest {
  int levels = 1;         // --autoplay N
  bool progress = false;  // --progress: print what it does, a line per step
};

using AutoplayFactory = std::function<std::unique_ptr<Autoplay>(const AutoplayRequest&)>;

// The bot this build has; main() installs it before the run. Without one, --autoplay logs that
// the build has no bot and the game runs unattended.
void SetAutoplayFactory(AutoplayFactory factory);
const AutoplayFactory& autoplayFactory();

}  // namespace dt::app
