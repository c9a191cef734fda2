#pragma once
// How the autoplay bot learns a screen: a rule looks at the game once per frame and either acts
// (taps or holds something, returns true) or passes (returns false). Rules run highest priority
// first; the first that acts decides the frame. Each feature keeps its rule in its own file under
// tools/autoplay/rules/, registered at start-up:
//
//   static dt::bot::RegisterRule shopRule(70, "shop", [](dt::bot::BotActions& bot) {
//     auto* shop = CarShop::instance;
//     return shop && bot.Tap(shop->someButton.Get(), "shop: buying the cab");
//   });
//
// Built-in rules, for choosing a priority: an order card on show 50, driving 40, win/fail screens
// 30, home screen play 10. A rule only taps what a player could tap; it never calls game code.
#include <string>

namespace dt {
class GameObject;
class World;
}  // namespace dt

namespace dt::bot {

class BotActions {
 public:
  virtual ~BotActions() = default;
  // Taps `go` when a player could: shown, on screen, interactable if a button, and the short pause
  // since the previous tap is over. True when the tap is made (the rule has decided the frame); false
  // when the control cannot be tapped now (the rule may try something else).
  virtual bool Tap(const GameObject* go, const std::string& what) = 0;
  // Keeps the finger on `go` this frame (true) when it is shown and on screen.
  virtual bool Hold(const GameObject* go, const std::string& what) = 0;
  // True while the pause after the last tap runs: a rule that waits for a screen to settle can
  // return true to keep lower rules from acting.
  virtual bool Waiting() const = 0;
  virtual World& world() = 0;
};

using Rule = bool (*)(BotActions&);

// Registers a rule for every bot of the program (a static object per rule file).
struct RegisterRule {
  RegisterRule(int priority, const char* name, Rule rule);
};

}  // namespace dt::bot
