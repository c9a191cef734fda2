/*
 * Keeps a line of panels sorted by rank and lets only the first be active. Open, Close and Tick
 * edit the line and then call ShowFront, which makes the panels match it and records the front in
 * `up_`. Tick needs that record to tell a panel closed by its own control from one not yet shown.
 */
#include "game/flow/PopupQueue.h"

#include <algorithm>

#include "engine/core/Trace.h"

using namespace dt;

void PopupQueue::Open(GameObject* panel, Rank rank) {
  if (!panel) return;
  for (const Entry& e : entries_)
    if (e.panel.Get() == panel) return;
  Entry entry{Handle<GameObject>(panel), rank, asked_++};
  // Before every entry of a later rank: the line stays in turn order.
  auto at = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.rank > rank; });
  // With ranks 0, 3, 3 in line, a new 1 goes in at index 1, while a new 3 finds no later rank and
  // joins the end.
  entries_.insert(at, entry);
  Trace::Event("popup_open", {{"panel", panel->name}, {"up", entries_.front().panel.Get() == panel}});
  ShowFront();
}

void PopupQueue::Close(GameObject* panel) {
  if (!panel) return;
  panel->SetActive(false);
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.panel.Get() == panel; });
  if (it == entries_.end()) return;
  entries_.erase(it);
  ShowFront();
}

GameObject* PopupQueue::Front() const { return entries_.empty() ? nullptr : entries_.front().panel.Get(); }

bool PopupQueue::Waiting(const GameObject* panel) const {
  for (size_t i = 1; i < entries_.size(); ++i)
    if (entries_[i].panel.Get() == panel) return true;
  return false;
}

void PopupQueue::Tick() {
  // Dead handles go first, so a front equal to `up_` below is a live object.
  std::erase_if(entries_, [](const Entry& e) { return !e.panel; });
  if (entries_.empty()) return;
  // The one up was hidden by its own control: its turn is over.
  if (entries_.front().panel == up_ && !up_->activeSelf()) entries_.erase(entries_.begin());
  ShowFront();
}

void PopupQueue::ShowFront() {
  for (size_t i = 0; i < entries_.size(); ++i) {
    GameObject* panel = entries_[i].panel.Get();
    if (panel && panel->activeSelf() != (i == 0)) panel->SetActive(i == 0);
  }
  up_ = entries_.empty() ? dt::Handle<GameObject>() : entries_.front().panel;
}
