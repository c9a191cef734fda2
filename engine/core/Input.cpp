/*
 * Holds the pointer and typing state in static members: the platform writes it before a frame, the
 * game reads it, and EndFrame drops what lasts one frame while the held button and live touches
 * stay.
 */
#include "engine/core/Input.h"

namespace dt {
Touch Input::GetTouch(int index) {
  if (index < 0 || index >= int(touches_.size())) return Touch{};
  return touches_[index];
}

void Input::SetMouse(Vector2 position, bool held) {
  mouse_ = position;
  // Presses and releases are found by comparing with the previous state, so mouseHeld_ must be
  // updated last. A repeated call with the same state adds no new edge.
  if (held && !mouseHeld_) mouseDown_ = true;
  if (!held && mouseHeld_) mouseUp_ = true;
  mouseHeld_ = held;
}

void Input::SetTouches(std::vector<Touch> touches) { touches_ = std::move(touches); }

void Input::EndFrame() {
  mouseDown_ = mouseUp_ = false;
  typed_.clear();
  backspace_ = return_ = false;
  // Ended touches are gone the next frame; the rest become stationary unless moved again.
  std::vector<Touch> kept;
  for (auto& t : touches_) {
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
    t.phase = TouchPhase::Stationary;
    kept.push_back(t);
  }
  touches_ = std::move(kept);
}

void Input::Reset() {
  mouse_ = {0, 0};
  mouseHeld_ = mouseDown_ = mouseUp_ = false;
  touches_.clear();
  typed_.clear();
  backspace_ = return_ = false;
}

Input::Pointer Input::PrimaryPointer() {
  if (mouseHeld_) return {true, mouse_};
  if (!touches_.empty()) {
    const Touch& t = touches_[0];
    // An ended touch still gives its position, so a release can be placed where the finger lifted.
    bool held = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    return {held, t.position};
  }
  return {false, mouse_};
}
}  // namespace dt
