// The app icons of the web page: the copies shipped in app/web/icons are what the drawing code makes
// (so a change to either shows), a maskable icon keeps its picture inside the circle every launcher
// mask leaves visible and fills the square, and a plain icon has transparent rounded corners.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "AppIcon.h"

namespace {
struct Decoded {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};
Decoded Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Decoded d;
  int channels = 0;
  unsigned char* p = stbi_load_from_memory(bytes.data(), int(bytes.size()), &d.width, &d.height, &channels, 4);
  if (p) {
    d.rgba.assign(p, p + size_t(d.width) * d.height * 4);
    stbi_image_free(p);
  }
  return d;
}
}  // namespace

TEST(AppIcon, ShippedFilesAreWhatTheCodeDraws) {
  for (const app_icon::Icon& icon : app_icon::Icons()) {
    SCOPED_TRACE(icon.file);
    Decoded shipped = Load(std::string(DT_WEB_ICONS_DIR) + "/" + icon.file);
    ASSERT_EQ(shipped.width, icon.size) << "run app_icon app/web/icons after changing the icon";
    ASSERT_EQ(shipped.height, icon.size);
    std::vector<uint8_t> drawn = app_icon::Draw(icon.size, icon.maskable);
    int worst = 0;
    for (size_t i = 0; i < drawn.size(); ++i) worst = std::max(worst, std::abs(int(drawn[i]) - int(shipped.rgba[i])));
    EXPECT_LE(worst, 1) << "run app_icon app/web/icons after changing the icon";
  }
}

TEST(AppIcon, MaskableIconsFillTheSquareAndKeepThePictureInTheSafeCircle) {
  for (const app_icon::Icon& icon : app_icon::Icons()) {
    SCOPED_TRACE(icon.file);
    std::vector<uint8_t> px = app_icon::Draw(icon.size, icon.maskable);
    const float c = icon.size / 2.0f;
    auto at = [&](int x, int y) { return &px[(size_t(y) * icon.size + x) * 4]; };
    if (icon.maskable) {
      const uint8_t* corner = at(0, 0);
      int opaque = 0, background = 0, outside = 0;
      for (int y = 0; y < icon.size; ++y)
        for (int x = 0; x < icon.size; ++x) {
          const uint8_t* p = at(x, y);
          opaque += p[3] == 255;
          if (std::hypot(x + 0.5f - c, y + 0.5f - c) > icon.size * 0.4f) {
            ++outside;
            background += std::equal(p, p + 4, corner);
          }
        }
      EXPECT_EQ(opaque, icon.size * icon.size) << "a maskable icon has no transparent pixel";
      EXPECT_EQ(background, outside) << "only background outside the safe circle";
    } else {
      EXPECT_EQ(at(0, 0)[3], 0) << "rounded corners";
      EXPECT_EQ(at(icon.size - 1, icon.size - 1)[3], 0);
      EXPECT_EQ(at(icon.size / 2, 2)[3], 255) << "the square reaches the edge in the middle";
    }
    // The cab's badge is in the middle: more than the two colours of the background and the disc.
    std::set<uint32_t> colours;
    for (int y = int(c) - icon.size / 8; y < int(c) + icon.size / 8; ++y)
      for (int x = int(c) - icon.size / 4; x < int(c) + icon.size / 4; ++x) {
        const uint8_t* p = at(x, y);
        colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
      }
    EXPECT_GT(colours.size(), 8u);
  }
}
