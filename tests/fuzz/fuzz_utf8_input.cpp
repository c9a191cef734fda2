// Typed text: the UTF-8 helpers and an input field fed frames of keys. Whatever arrives, the
// field holds valid UTF-8 without control characters, within its limit; repaired text is valid;
// log text is one line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Utf8.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/InputField.h"
#include "tests/fuzz/FuzzCommon.h"

using namespace dt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  if (size < 2) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::string fixed = utf8::MakeValid(text);
  DT_FUZZ_CHECK(utf8::IsValid(fixed));
  if (utf8::IsValid(text)) {
    DT_FUZZ_CHECK(fixed == text);
    std::string encoded;
    for (char32_t c : utf8::Decode(text)) encoded += utf8::Encode(unsigned(c));
    DT_FUZZ_CHECK(encoded == text);
  }
  std::string line = utf8::ForLog(text, 64);
  DT_FUZZ_CHECK(utf8::IsValid(line));
  for (unsigned char c : line) DT_FUZZ_CHECK(c >= 0x20 && c != 0x7f);
  bool dropped = false;
  std::string clean = utf8::Sanitize(text, &dropped);
  DT_FUZZ_CHECK(utf8::IsValid(clean));
  std::string popped = fixed;
  int n = utf8::Length(popped);
  if (n > 0) {
    utf8::PopBack(popped);
    DT_FUZZ_CHECK(utf8::Length(popped) == n - 1 && utf8::IsValid(popped));
  }

  // An input field: the first byte is its limit; 0xFE ends a frame, 0xFD presses backspace.
  static World* world = new World();
  static InputField* field = world->CreateGameObject("Field")->AddComponent<InputField>();
  field->characterLimit = data[0] % 24;
  field->SetTextWithoutNotify("");
  field->ActivateInputField();
  std::string frame;
  auto flush = [&](bool backspace) {
    field->ProcessKeys(frame, backspace, false);
    frame.clear();
    DT_FUZZ_CHECK(utf8::IsValid(field->text));
    for (unsigned char c : field->text) DT_FUZZ_CHECK(c >= 0x20 && c != 0x7f);
    if (field->characterLimit > 0) DT_FUZZ_CHECK(utf8::Length(field->text) <= field->characterLimit);
  };
  for (unsigned char c : text) {
    if (c == 0xFE) flush(false);
    else if (c == 0xFD) flush(true);
    else frame += char(c);
  }
  flush(false);
  field->DeactivateInputField();
  return 0;
}
