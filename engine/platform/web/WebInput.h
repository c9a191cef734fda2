#pragma once
// The browser's pointer and key events, turned into engine Input one engine frame at a time.
// Events arrive between frames, several per frame or none; PublishFrame hands the game what a
// phone would: every touch is Began in one frame and Ended in a later one, even a tap that went
// down and up between two frames, and the first finger down stays the first touch. The mouse is
// mouse button 0 (desktop browsers) with the same guarantee for a quick click.
//
// A browser makes up mouse events after a touch: a mouse press while a finger is down, or within
// kSyntheticMouseMs of the last touch event, is taken for one of those and ignored.
//
// Positions come in CSS pixels from the canvas's top-left corner and go out in the game's screen
// pixels (origin bottom-left, y up, 0..Screen size over the letterboxed picture).
#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Math.h"

namespace dt {

class WebInput {
 public:
  static constexpr double kSyntheticMouseMs = 1000;

  // Where the game's picture lies on the page.
  struct View {
    double cssWidth = 720, cssHeight = 1280;  // the canvas on the page, CSS pixels
    int bufferWidth = 720, bufferHeight = 1280;  // its drawing buffer, device pixels
    // The letterboxed picture inside the buffer, bottom-left origin (as the GL viewport).
    int pictureX = 0, pictureY = 0, pictureWidth = 720, pictureHeight = 1280;
  };
  void SetView(const View& view) { view_ = view; }
  const View& view() const { return view_; }
  Vector2 ToScreen(double cssX, double cssY) const;
  // The inverse: a screen point to CSS pixels from the canvas's top-left (tests tap there).
  Vector2 ToCss(Vector2 screen) const;

  // Browser events as they arrive; `timeMs` is the event's time stamp on one clock.
  void TouchStart(long id, double cssX, double cssY, double timeMs);
  void TouchMove(long id, double cssX, double cssY, double timeMs);
  void TouchEnd(long id, double cssX, double cssY, bool canceled, double timeMs);
  // False when the press was ignored as one the browser made up from a touch.
  bool MouseDown(double cssX, double cssY, double timeMs);
  void MouseMove(double cssX, double cssY, double timeMs);
  void MouseUp(double cssX, double cssY, double timeMs);
  void Type(const std::string& utf8) { typed_ += utf8; }
  void Backspace() { ++backspaces_; }
  void Return() { return_ = true; }
  // Lets go of everything (the page was hidden, the window lost the focus): touches end as
  // canceled and a held mouse button is released, at the next frames.
  void ReleaseAll();

  // Before each engine frame: writes this frame's touches, mouse and keys into Input.
  void PublishFrame();

  // Touches not yet reported as ended.
  int activeTouches() const;
  bool mouseHeld() const { return mouseTarget_; }

 private:
  struct Finger {
    long browserId;
    int fingerId;
    Vector2 position;
    bool published = false;  // its Began went out
    bool moved = false;
    bool ended = false;
    bool canceled = false;
  };
  struct MouseChange {
    bool held;
    Vector2 position;
  };
  Finger* Find(long browserId);
  int FreeFingerId() const;
  bool LooksSynthetic(double timeMs) const;

  View view_;
  std::vector<Finger> fingers_;  // in the order they went down
  std::vector<MouseChange> mouseChanges_;
  Vector2 mousePosition_{0, 0};
  bool mouseTarget_ = false;     // held state once every queued change is applied
  bool mousePublished_ = false;  // held state the game has seen
  double lastTouchMs_ = -1e300;
  std::string typed_;
  int backspaces_ = 0;
  bool return_ = false;
};

}  // namespace dt
