#pragma once
// Pointer events for the UI: follows Input's primary pointer in the input phase of every frame.
// A press picks the topmost graphic under the pointer; its nearest Button (itself or an ancestor)
// becomes pressed, and a release over that same Button, still interactable and active, invokes its
// onClick once. A press on an InputField focuses it, a press anywhere else ends the focus. One
// event system per world; it registers itself with the world and must not outlive it.
#include <cstdint>
#include <vector>

#include "engine/core/LatestInstance.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/World.h"

namespace dt {
class Button;
class Graphic;
class InputField;

struct RaycastResult {
  GameObject* gameObject = nullptr;
  Graphic* graphic = nullptr;
  int sortingOrder = 0;
  int index = 0;  // place in the list: 0 for the topmost hit
};

class EventSystem final : public FrameSystem {
 public:
  explicit EventSystem(World& world);
  ~EventSystem() override;
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  static EventSystem* Current();

  // Every raycast-target graphic under the point (screen pixels, origin bottom-left) on the
  // world's screen-space canvases, topmost first: higher sortingOrder first, then within a canvas
  // what is drawn later. Inactive or disabled graphics, and those below a CanvasGroup that does not
  // block raycasts, are not in it. The pointers are valid for the current frame.
  std::vector<RaycastResult> RaycastAll(Vector2 screenPoint) const;
  // Whether the primary pointer is over any raycast target now.
  bool IsPointerOverGameObject() const;

  Button* pressedButton() const;
  InputField* focusedInputField() const;
  // Moves the focus (null clears it); the field losing it gets its onEndEdit.
  void SetFocus(InputField* field);

  void OnInputPhase() override;
  void OnSceneTeardown() override;

 private:
  void Press(Vector2 point);
  void Hold(Vector2 point);
  void Release(Vector2 point, bool cancelled);
  Button* ButtonUnder(Vector2 point) const;

  World& world_;
  LatestInstance<EventSystem> latest_{this};
  bool held_ = false;
  Handle<Button> pressed_;
  uint32_t pressedDisables_ = 0;  // the button's disable count at the press
  Handle<InputField> focused_;
};
}  // namespace dt
