#pragma once
// The game's popups take turns: one is up at a time, and its controls are the only live ones (the
// others are kept hidden until their turn). The game controller owns the one queue of a scene
// (GameManger::instance->popups); a screen that used to show its panel itself asks the queue instead.
//
//   gm->popups.Open(panel, PopupQueue::Rank::Gift);   // shows now, or when its turn comes
//   panel->SetActive(false);                          // its own control closes it as before...
//   gm->popups.Close(panel);                          // ...or this, which brings the next one up at once
//
// Turns go by rank, then by the order of asking. A popup of a more urgent rank than the one up puts
// that one back in the line (hidden, to come back whole later); one of the same or a later rank waits.
// A popup whose panel was hidden by its own control counts as closed from the next frame on.
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/GameObject.h"

class PopupQueue {
 public:
  // Day summary first, then the gift, then the privacy question, then everything else.
  enum class Rank : int32_t { DaySummary = 0, Gift = 1, Privacy = 2, Other = 3 };

  // Asks for `panel` to be shown. Asking again for a panel in the line changes nothing.
  void Open(dt::GameObject* panel, Rank rank = Rank::Other);
  // Hides `panel`, takes it out of the line and shows the next one; a panel not in the line is only
  // hidden.
  void Close(dt::GameObject* panel);
  // The popup up now (null when none).
  dt::GameObject* Front() const;
  // True while `panel` waits in the line behind the one up.
  bool Waiting(const dt::GameObject* panel) const;
  bool Empty() const { return entries_.empty(); }
  // Once a frame (the game controller's Update): notices popups closed by their own controls and
  // destroyed panels, and keeps the waiting ones hidden.
  void Tick();

 private:
  struct Entry {
    dt::Handle<dt::GameObject> panel;
    Rank rank;
    uint64_t asked;
  };
  void ShowFront();

  std::vector<Entry> entries_;      // in turn order: entries_[0] is up
  dt::Handle<dt::GameObject> up_;  // the panel last shown as the one up
  uint64_t asked_ = 0;
};
