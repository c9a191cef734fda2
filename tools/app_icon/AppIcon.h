#pragma once
// The app icon a phone puts on its home screen: the yellow cab's badge on an amber disc over the
// game's night blue. "any" icons are rounded squares; "maskable" ones fill the square and keep the picture
// inside the central circle that every launcher mask leaves visible (80% of the side).
#include <cstdint>
#include <string>
#include <vector>

namespace app_icon {

struct Icon {
  std::string file;  // name in the page's icons/ folder
  int size = 0;
  bool maskable = false;
};
// What the page's web app manifest and the page's head list.
const std::vector<Icon>& Icons();

// RGBA8, size * size * 4 bytes, top row first.
std::vector<uint8_t> Draw(int size, bool maskable);

// The picture as PNG bytes (deterministic: the same bytes on every run).
std::vector<uint8_t> Png(int size, bool maskable);

}  // namespace app_icon
