// app_icon DIR: writes the web page's app icons into DIR (the copies shipped are app/web/icons).
#include <cstdio>
#include <fstream>
#include <string>

#include "AppIcon.h"

// Renders and writes the listed icons one by one, ending with 2 on a wrong argument count and 1 at
// the first failed file, which leaves earlier ones in place.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: app_icon DIR\n");
    return 2;
  }
  for (const app_icon::Icon& icon : app_icon::Icons()) {
    std::string path = std::string(argv[1]) + "/" + icon.file;
    std::vector<uint8_t> png = app_icon::Png(icon.size, icon.maskable);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // A failed open, as when DIR does not exist, also ends here.
    if (!out) {
      std::fprintf(stderr, "app_icon: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s (%dx%d%s)\n", path.c_str(), icon.size, icon.size, icon.maskable ? ", maskable" : "");
  }
  return 0;
}
