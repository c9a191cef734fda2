/*
 * Collects the page's touch, mouse and key input as events arrive and hands it to Input once per
 * frame. The event methods only update fingers_, the mouse queue and their flags; PublishFrame
 * turns these into touch phases and a mouse state. It spreads quick changes over several frames,
 * so a tap or click that falls between two frames is still seen. Positions are converted to
 * picture pixels on arrival, with the view_ of that moment.
 */
#include "engine/platform/web/WebInput.h"

#include <algorithm>

namespace dt {

// Scales CSS units to buffer pixels, flips y and subtracts the picture's corner. With a 360x640
// page area, a 720x1280 buffer and a picture at (0, 40), the point (90, 160) becomes (180, 320)
// and then (180, 920). A zero CSS size falls back to scale 1.
Vector2 WebInput::ToScreen(double cssX, double cssY) const {
  double sx = view_.cssWidth > 0 ? view_.bufferWidth / view_.cssWidth : 1;
  double sy = view_.cssHeight > 0 ? view_.bufferHeight / view_.cssHeight : 1;
  double bx = cssX * sx, by = cssY * sy;
  return {float(bx - view_.pictureX), float((view_.bufferHeight - by) - view_.pictureY)};
}

// The inverse of ToScreen, with the steps undone in reverse order.
Vector2 WebInput::ToCss(Vector2 screen) const {
  double bx = double(screen.x) + view_.pictureX;
  double by = view_.bufferHeight - (double(screen.y) + view_.pictureY);
  double sx = view_.bufferWidth > 0 ? view_.cssWidth / view_.bufferWidth : 1;
  double sy = view_.bufferHeight > 0 ? view_.cssHeight / view_.bufferHeight : 1;
  return {float(bx * sx), float(by * sy)};
}

// Ended fingers are skipped: they only wait to be published, and the browser may already be using
// the same id for a new touch.
WebInput::Finger* WebInput::Find(long browserId) {
  for (auto& f : fingers_)
    if (f.browserId == browserId && !f.ended) return &f;
  return nullptr;
}

// Gives the lowest free id: with 0 and 2 taken, it returns 1. Ended fingers hold theirs until
// PublishFrame drops them.
int WebInput::FreeFingerId() const {
  for (int id = 0;; ++id) {
    bool used = std::any_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.fingerId == id; });
    if (!used) return id;
  }
}

void WebInput::TouchStart(long id, double cssX, double cssY, double timeMs) {
  lastTouchMs_ = timeMs;
  Vector2 p = ToScreen(cssX, cssY);
  if (Finger* f = Find(id)) {
    // A start for a finger we think is down: its end was lost. Treat it as a move.
    f->position = p;
    f->moved = true;
    return;
  }
  fingers_.push_back(Finger{id, FreeFingerId(), p});
}

void WebInput::TouchMove(long id, double cssX, double cssY, double timeMs) {
  lastTouchMs_ = timeMs;
  if (Finger* f = Find(id)) {
    f->position = ToScreen(cssX, cssY);
    f->moved = true;
  }
}

void WebInput::TouchEnd(long id, double cssX, double cssY, bool canceled, double timeMs) {
  lastTouchMs_ = timeMs;
  if (Finger* f = Find(id)) {
    f->position = ToScreen(cssX, cssY);
    f->ended = true;
    f->canceled = canceled;
  }
}

// Browsers send imitation mouse events after a touch, which would count one tap twice. Mouse and
// touch times must therefore come from the same clock.
bool WebInput::LooksSynthetic(double timeMs) const {
  return activeTouches() > 0 || timeMs - lastTouchMs_ < kSyntheticMouseMs;
}

bool WebInput::MouseDown(double cssX, double cssY, double timeMs) {
  if (LooksSynthetic(timeMs) || mouseTarget_) return false;
  mousePosition_ = ToScreen(cssX, cssY);
  mouseChanges_.push_back({true, mousePosition_});
  mouseTarget_ = true;
  return true;
}

void WebInput::MouseMove(double cssX, double cssY, double timeMs) {
  // Once a press is accepted its moves are followed even if a touch begins, so the drag is not cut
  // off.
  if (!mouseTarget_ && LooksSynthetic(timeMs)) return;
  mousePosition_ = ToScreen(cssX, cssY);
}

void WebInput::MouseUp(double cssX, double cssY, double timeMs) {
  if (!mouseTarget_) return;  // a press we ignored, or one released already
  mousePosition_ = ToScreen(cssX, cssY);
  mouseChanges_.push_back({false, mousePosition_});
  mouseTarget_ = false;
}

// Nothing is delivered here: the cancellations and the mouse release go out through PublishFrame.
void WebInput::ReleaseAll() {
  for (auto& f : fingers_) {
    if (f.ended) continue;
    f.ended = true;
    f.canceled = true;
  }
  if (mouseTarget_) {
    mouseChanges_.push_back({false, mousePosition_});
    mouseTarget_ = false;
  }
}

int WebInput::activeTouches() const {
  return int(std::count_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return !f.ended; }));
}

void WebInput::PublishFrame() {
  std::vector<Touch> touches;
  std::vector<Finger> kept;
  for (Finger& f : fingers_) {
    if (!f.published) {
      // Began first, even when the finger has already lifted: the end goes out next frame.
      touches.push_back({f.fingerId, f.position, TouchPhase::Began});
      f.published = true;
      f.moved = false;
      kept.push_back(f);
    } else if (f.ended) {
      touches.push_back({f.fingerId, f.position, f.canceled ? TouchPhase::Canceled : TouchPhase::Ended});
    } else {
      touches.push_back({f.fingerId, f.position, f.moved ? TouchPhase::Moved : TouchPhase::Stationary});
      f.moved = false;
      kept.push_back(f);
    }
  }
  fingers_ = std::move(kept);
  Input::SetTouches(std::move(touches));

  // One press or release per frame, so a click between two frames is still a frame held.
  if (!mouseChanges_.empty()) {
    MouseChange c = mouseChanges_.front();
    mouseChanges_.erase(mouseChanges_.begin());
    mousePublished_ = c.held;
    // While more changes wait, the position recorded with this one is used, so a press is reported
    // where it happened; the last one takes the newest position.
    Input::SetMouse(mouseChanges_.empty() ? mousePosition_ : c.position, c.held);
  } else {
    Input::SetMouse(mousePosition_, mousePublished_);
  }

  if (!typed_.empty()) Input::AddTyped(typed_);
  typed_.clear();
  // One backspace goes out per frame, so three presses take three frames.
  if (backspaces_ > 0) {
    Input::PressBackspace();
    --backspaces_;
  }
  if (return_) Input::PressReturn();
  return_ = false;
}

}  // namespace dt
