/*
 * Turns the primary pointer's state into button presses, clicks and input focus. OnInputPhase
 * compares the pointer with held_ from the frame before and calls Press, Hold or Release, then
 * passes the frame's keys to the focused field. Press stores the button in pressed_ together with
 * its disable count, and the other two check both before acting. Buttons and fields are kept
 * through handles and fetched again on each use, so a null result has to be handled everywhere.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/Trace.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"

namespace dt {
namespace {
// The nearest enabled component of type T on the object or its ancestors.
template <class T>
T* NearestInParents(GameObject* go) {
  for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
    for (T* c : t->gameObject().GetComponents<T>())
      if (c->enabled()) return c;
  return nullptr;
}
}  // namespace

EventSystem::EventSystem(World& world) : world_(world) { world_.AddSystem(this); }

EventSystem::~EventSystem() {
  world_.RemoveSystem(this);
}

EventSystem* EventSystem::Current() { return LatestInstance<EventSystem>::Current(); }
Button* EventSystem::pressedButton() const { return pressed_.Get(); }
InputField* EventSystem::focusedInputField() const { return focused_.Get(); }

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 p) const {
  std::vector<RaycastResult> hits;
  auto items = ui::ScreenSpaceHitsAt(world_, p);
  hits.reserve(items.size());
  // The items come in draw order, lowest first; walking them backwards gives the topmost hit index
  // 0.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    RaycastResult hit;
    hit.gameObject = it->gameObject;
    hit.graphic = it->graphic;
    hit.sortingOrder = it->sortingOrder;
    hit.index = int(hits.size());
    hits.push_back(hit);
  }
  return hits;
}

bool EventSystem::IsPointerOverGameObject() const {
  return !RaycastAll(Input::PrimaryPointer().position).empty();
}

void EventSystem::SetFocus(InputField* field) {
  InputField* old = focused_.Get();
  if (old == field) return;
  // Cleared before the old field is deactivated, so code run by that deactivation finds no focused
  // field.
  focused_.Reset();
  if (old) old->DeactivateInputField();
  if (field) {
    field->ActivateInputField();
    // A field that did not take the focus is not recorded, and the focus stays empty.
    if (field->isFocused()) focused_ = field;
  }
}

Button* EventSystem::ButtonUnder(Vector2 point) const {
  auto hits = RaycastAll(point);
  return hits.empty() ? nullptr : NearestInParents<Button>(hits.front().gameObject);
}

void EventSystem::Press(Vector2 point) {
  auto hits = RaycastAll(point);
  GameObject* top = hits.empty() ? nullptr : hits.front().gameObject;
  if (Button* old = pressed_.Get()) old->pressed_ = false;
  Button* button = NearestInParents<Button>(top);
  pressed_ = button;
  if (button) {
    button->pressed_ = button->IsInteractable();
    // If the count is 3 here and the button is hidden and shown again, it is 4 by the release and
    // no click follows.
    pressedDisables_ = button->disables_;
  }
  InputField* field = NearestInParents<InputField>(top);
  SetFocus(field && field->IsInteractable() ? field : nullptr);
}

void EventSystem::Hold(Vector2 point) {
  Button* button = pressed_.Get();
  if (!button) return;
  if (!button->IsInteractable() || button->disables_ != pressedDisables_) {
    button->pressed_ = false;  // switched off during the press: the press is over for it
    pressed_.Reset();
    return;
  }
  // The look follows the pointer: sliding off a held button releases its pressed look.
  button->pressed_ = ButtonUnder(point) == button;
}

void EventSystem::Release(Vector2 point, bool cancelled) {
  Button* button = pressed_.Get();
  // Reset before onClick runs, so a handler asking for pressedButton() gets null.
  pressed_.Reset();
  if (!button) return;
  button->pressed_ = false;
  if (cancelled || !button->IsInteractable() || button->disables_ != pressedDisables_ ||
      ButtonUnder(point) != button)
    return;
  Trace::Event("ui.click", {{"object", button->gameObject().name}});
  button->onClick.Invoke();
}

void EventSystem::OnInputPhase() {
  Input::Pointer pointer = Input::PrimaryPointer();
  bool cancelled = Input::touchCount() > 0 && !Input::GetMouseButton(0) &&
                   Input::GetTouch(0).phase == TouchPhase::Canceled;
  // A press and release that both fell between two frames still counts as a tap.
  bool tapped = !held_ && !pointer.held &&
                ((Input::GetMouseButtonDown(0) && Input::GetMouseButtonUp(0)) ||
                 (Input::touchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Ended));
  // Up to down is a Press, down to down a Hold, down to up a Release; held_ may therefore be
  // updated only after this chain.
  if (pointer.held && !held_) {
    Press(pointer.position);
  } else if (pointer.held) {
    Hold(pointer.position);
  } else if (held_) {
    Release(pointer.position, cancelled);
  } else if (tapped) {
    Press(pointer.position);
    Release(pointer.position, false);
  }
  held_ = pointer.held;

  InputField* field = focused_.Get();
  if (field && !field->isFocused()) {
    focused_.Reset();  // it gave the focus up itself (deactivated, disabled)
    field = nullptr;
  }
  if (field) {
    // Runs after the pointer step, so a field focused in this frame already receives this frame's
    // keys. Handling them can end the focus, which is why it is checked again.
    field->ProcessKeys(Input::inputString(), Input::backspacePressed(), Input::returnPressed());
    if (!field->isFocused()) focused_.Reset();
  }
}

// Leaves held_ alone: a pointer kept down goes on to Hold and Release, which find no button,
// rather than starting a new Press.
void EventSystem::OnSceneTeardown() {
  // The old scene's controls are gone; a pointer still held must not click in the new one.
  pressed_.Reset();
  focused_.Reset();
}
}  // namespace dt
