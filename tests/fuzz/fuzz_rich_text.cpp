// Label markup. Parsing never fails; sizes stay within the bounds a label can draw; escaped player
// text shows exactly as typed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Utf8.h"
#include "engine/ui/RichText.h"
#include "tests/fuzz/FuzzCommon.h"

using namespace dt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  RichText::Style base;
  base.fontSize = 40;
  std::string broken;
  for (const TextRun& run : RichText::Parse(text, base, &broken)) {
    // <size=N%> from 10% to 1000%, <size=N> from 4 to 1000 against a 40-point label.
    DT_FUZZ_CHECK(run.sizeScale >= 0.0999f && run.sizeScale <= 25.001f);
    DT_FUZZ_CHECK(!run.text.empty());
  }
  (void)RichText::PlainText(text);
  if (utf8::IsValid(text)) {
    std::string shown;
    for (const TextRun& run : RichText::Parse(RichText::Escape(text), base, &broken)) {
      DT_FUZZ_CHECK(run.sizeScale == 1.0f && !run.bold && !run.italic);
      shown += run.text;
    }
    DT_FUZZ_CHECK(broken.empty());
    DT_FUZZ_CHECK(shown == text);
  }
  return 0;
}
