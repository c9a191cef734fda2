// The content loader: every file kind it reads, fed bytes. The first byte picks the kind. A file
// the loader accepts must also pass its own checks again when read a second time (no state).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/content/ContentLoader.h"
#include "tests/fuzz/FuzzCommon.h"

using namespace dt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 6) {
    case 0: {
      auto a = content::ParseLevel(text, "fuzz.json");
      auto b = content::ParseLevel(text, "fuzz.json");
      DT_FUZZ_CHECK(a.ok() == b.ok());
      break;
    }
    case 1: (void)content::ParseVehicles(text, "vehicles.json"); break;
    case 2: (void)content::ParseCharacters(text, "characters.json"); break;
    case 3: (void)content::ParseDays(text, "days.json"); break;
    case 4: (void)content::ParseSettings(text, "settings.json"); break;
    default: (void)content::ParseLevelManifest(text, "levels.json"); break;
  }
  return 0;
}
