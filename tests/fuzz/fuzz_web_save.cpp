// The browser save's decoder. Whatever it accepts must encode and decode to the same entries, and
// every entry must be something the store could hold (valid UTF-8 text).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Utf8.h"
#include "engine/platform/web/WebPrefsBackend.h"
#include "tests/fuzz/FuzzCommon.h"

using namespace dt;

namespace {
// Two floats match when both are NaN or when their bits are equal, so 0.0 and -0.0 count as
// different even though == would call them equal. The index check comes first because
// std::get<float>(b) throws if b holds another type.
bool Same(const PrefValue& a, const PrefValue& b) {
  if (a.index() != b.index()) return false;
  if (auto* fa = std::get_if<float>(&a)) {
    float fb = std::get<float>(b);
    return (std::isnan(*fa) && std::isnan(fb)) || std::memcmp(fa, &fb, sizeof fb) == 0;
  }
  return a == b;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string why;
  std::vector<std::string> notes;
  auto decoded = prefs_text::Decode(text, &why, &notes);
  if (!decoded) {
    // A refusal ends the run here, but it must say why.
    DT_FUZZ_CHECK(!why.empty());
    return 0;
  }
  for (const auto& [key, value] : *decoded) {
    DT_FUZZ_CHECK(utf8::IsValid(key));
    if (auto* s = std::get_if<std::string>(&value)) DT_FUZZ_CHECK(utf8::IsValid(*s));
  }
  std::string again = prefs_text::Encode(*decoded);
  std::vector<std::string> none;
  auto round = prefs_text::Decode(again, &why, &none);
  DT_FUZZ_CHECK(round.has_value());
  // The first pass may leave notes about odd input; text that Encode wrote itself must decode
  // without one.
  DT_FUZZ_CHECK(none.empty());
  // With equal sizes, finding each decoded key in round also rules out extra entries there.
  DT_FUZZ_CHECK(round->size() == decoded->size());
  for (const auto& [key, value] : *decoded) {
    auto it = round->find(key);
    DT_FUZZ_CHECK(it != round->end());
    DT_FUZZ_CHECK(Same(value, it->second));
  }
  return 0;
}
