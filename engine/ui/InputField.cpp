/*
 * Edits a line of text from the keys of a frame while the field is focused, and tells listeners
 * about it. Before a listener runs, `text`, the label and the placeholder already agree, and it is
 * handed a copy, so it may change the field without altering the value it was given. Losing the
 * focus is what leads to onEndEdit, whether by return, by a call or by the field no longer being
 * interactable.
 */
#include "engine/ui/InputField.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/core/Utf8.h"

namespace dt {
namespace {
std::string CutToLimit(std::string s, int limit) {
  if (limit <= 0) return s;
  while (utf8::Length(s) > limit) utf8::PopBack(s);
  return s;
}
}  // namespace

void InputField::ActivateInputField() {
  if (focused_) return;
  if (!IsInteractable()) {
    Debug::LogWarning("Input field '" + gameObject().name + "' is not interactable and cannot take the focus");
    return;
  }
  focused_ = true;
  // Focused from code: the event system must feed it the keys.
  if (EventSystem* es = EventSystem::Current(); es && es->focusedInputField() != this) es->SetFocus(this);
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the listeners run, so a nested call returns at once and onEndEdit runs once per
  // focus.
  focused_ = false;
  // A field on its way out ends silently: the listeners' objects may be going with it.
  if (gameObject().IsPendingDestroy() || IsPendingDestroy()) return;
  RefreshDisplay();
  std::string value = text;
  onEndEdit.Invoke(value);
}

void InputField::SetTextWithoutNotify(std::string value) {
  text = CutToLimit(std::move(value), characterLimit);
  RefreshDisplay();
}

void InputField::SetText(std::string value) {
  std::string before = text;
  SetTextWithoutNotify(std::move(value));
  // Compared after the cut: with a limit of 3, setting "abcd" over "abc" notifies nobody.
  if (text != before) {
    std::string now = text;
    onValueChanged.Invoke(now);
  }
}

bool InputField::Append(const std::string& chars) {
  bool dropped = false;
  std::string clean = utf8::Sanitize(chars, &dropped);
  if (dropped) Debug::LogWarning("Input field '" + gameObject().name + "': dropped characters it cannot show");
  bool changed = false;
  for (size_t i = 0; i < clean.size();) {
    // Measures one whole character by counting the continuation bytes (top bits 10) after its
    // first byte, so the limit never splits one.
    size_t n = 1;
    while (i + n < clean.size() && (static_cast<unsigned char>(clean[i + n]) >> 6) == 0x2) ++n;
    if (characterLimit > 0 && utf8::Length(text) >= characterLimit) break;
    text.append(clean, i, n);
    changed = true;
    i += n;
  }
  return changed;
}

void InputField::ProcessKeys(const std::string& typed, bool backspace, bool submit) {
  if (!focused_) return;
  if (!IsInteractable()) {
    DeactivateInputField();
    return;
  }
  std::string before = text;
  // Platforms that send editing keys as characters put them in the typed string.
  std::string chunk;
  // Bytes are gathered so that Append sees whole UTF-8 sequences, and handed over before each
  // deletion to keep the typed order: "ab\bc" adds "ab", removes "b", adds "c" and leaves "ac".
  auto flush = [&] {
    if (!chunk.empty()) Append(chunk);
    chunk.clear();
  };
  for (char c : typed) {
    if (c == '\b') {
      flush();
      utf8::PopBack(text);
    } else if (c == '\n' || c == '\r') {
      // Only noted here, so that the text and onValueChanged are done before onEndEdit.
      submit = true;
    } else {
      chunk += c;
    }
  }
  flush();
  if (backspace) utf8::PopBack(text);
  // Typing and deleting in one frame can cancel out, so the whole text is compared.
  if (text != before) {
    RefreshDisplay();
    std::string now = text;
    onValueChanged.Invoke(now);
  }
  if (submit) DeactivateInputField();
}

void InputField::RefreshDisplay() {
  if (Text* label = textComponent.Get()) {
    label->richText = false;  // typed text is shown as typed, never as markup
    label->text = text;
  }
  if (Graphic* ph = placeholder.Get()) {
    bool show = text.empty();
    if (ph->gameObject().activeSelf() != show) ph->gameObject().SetActive(show);
  }
}
}  // namespace dt
