// The address check before anything is opened: an address it lets through is http or https, one
// line, with no spaces, quotes or control characters that could reach another program.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/Application.h"
#include "tests/fuzz/FuzzCommon.h"

using namespace dt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  std::string_view url(reinterpret_cast<const char*>(data), size);
  if (Application::CheckURL(url)) return 0;  // refused, with a reason
  std::string lower;
  for (char c : url) lower += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  DT_FUZZ_CHECK(lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0);
  // Nothing a shell, a quoted argument or a browser's address bar would read differently.
  for (unsigned char c : url) {
    DT_FUZZ_CHECK(c > 0x20 && c < 0x7f);
    DT_FUZZ_CHECK(std::string_view("\"<>\\^`{|}").find(char(c)) == std::string_view::npos);
  }
  std::string_view rest = url.substr(lower.rfind("https://", 0) == 0 ? 8 : 7);
  DT_FUZZ_CHECK(rest.substr(0, rest.find_first_of("/?#")).find('@') == std::string_view::npos);
  return 0;
}
