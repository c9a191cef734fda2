#pragma once
// A one-line text entry. While focused (a press on it; a press elsewhere or return ends it) it takes
// the frame's typed characters, backspace and return from Input. onValueChanged runs on every
// change, onEndEdit when the focus ends. `text` is what the player typed, as typed: escape it
// before showing it in a rich label. The display label shows it as plain text.
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

namespace dt {

class InputField : public Selectable {
 public:
  std::string text;
  int characterLimit = 0;        // characters (not bytes); 0: no limit
  Handle<Text> textComponent;    // shows `text`
  Handle<Graphic> placeholder;   // shown while `text` is empty
  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;

  bool isFocused() const { return focused_; }
  // Takes the focus (refused when not interactable), from a press or from code.
  void ActivateInputField();
  // Gives it up; onEndEdit runs if it had it, unless the field is being destroyed.
  void DeactivateInputField();

  // Replaces the text (cut to the limit) and runs onValueChanged when it changed.
  void SetText(std::string value);
  void SetTextWithoutNotify(std::string value);
  // One frame of keys while focused: typed characters (control characters and broken UTF-8 are
  // dropped; '\b' deletes, '\n' or '\r' submits), then backspace, then return.
  void ProcessKeys(const std::string& typed, bool backspace, bool submit);
  // Makes the display label and placeholder match `text` (also done every LateUpdate, so a text
  // set directly by the game shows up).
  void RefreshDisplay();

  void LateUpdate() override { RefreshDisplay(); }
  void OnDisable() override { DeactivateInputField(); }

 private:
  bool Append(const std::string& chars);
  bool focused_ = false;
};
}  // namespace dt
