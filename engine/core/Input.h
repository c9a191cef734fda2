#pragma once
// Pointer input as the game reads it: mouse button 0 and the list of touches. Screen coordinates
// are pixels with the origin at the bottom-left corner and y up. The platform (or a test) writes the
// state before the frame runs; "down" and "up" flags hold for exactly one frame.
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace dt {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position{0, 0};
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  static Vector2 mousePosition() { return mouse_; }
  static bool GetMouseButton(int button) { return button == 0 && mouseHeld_; }
  static bool GetMouseButtonDown(int button) { return button == 0 && mouseDown_; }
  static bool GetMouseButtonUp(int button) { return button == 0 && mouseUp_; }
  static int touchCount() { return int(touches_.size()); }
  static Touch GetTouch(int index);  // a default touch when out of range
  // Characters typed this frame (UTF-8) and whether backspace / return was pressed: for input fields.
  static const std::string& inputString() { return typed_; }
  static bool backspacePressed() { return backspace_; }
  static bool returnPressed() { return return_; }

  // Platform / test side ------------------------------------------------------------------------
  static void SetMouse(Vector2 position, bool held);
  static void SetTouches(std::vector<Touch> touches);
  static void AddTyped(const std::string& utf8) { typed_ += utf8; }
  static void PressBackspace() { backspace_ = true; }
  static void PressReturn() { return_ = true; }
  // Clears the one-frame flags; the engine calls it at the end of every frame.
  static void EndFrame();
  static void Reset();

  // The "primary pointer" that the UI event system follows: the held mouse, else the first touch.
  struct Pointer {
    bool held = false;
    Vector2 position{0, 0};
  };
  static Pointer PrimaryPointer();

 private:
  static inline Vector2 mouse_{0, 0};
  static inline bool mouseHeld_ = false, mouseDown_ = false, mouseUp_ = false;
  static inline std::vector<Touch> touches_;
  static inline std::string typed_;
  static inline bool backspace_ = false, return_ = false;
};

class Screen {
 public:
  static int width() { return width_; }
  static int height() { return height_; }
  static void SetSize(int w, int h) {
    width_ = w > 0 ? w : 1;
    height_ = h > 0 ? h : 1;
  }

 private:
  static inline int width_ = 720, height_ = 1280;
};
}  // namespace dt
