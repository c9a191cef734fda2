#pragma once
// Command-line options of the `game` program. The flags are stable: tools, tests and CI use them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dt::app {
struct Options {
  bool headless = false;
  bool canOpenWindow = false;  // --can-open-window: only report whether a window can be opened
  bool progress = false;       // --progress: print what the bot does
  bool reset = false;          // --reset: delete the saved game first, and start as a new player
  bool verbose = false;        // --verbose: the game's info log lines on the console too
  int frames = -1;             // --frames N: stop after N frames (-1: until the game quits)
  int autoplay = 0;            // --autoplay N: a bot plays N levels
  std::optional<uint64_t> seed;
  std::string saveDir;
  std::string tracePath;
  std::string screenshotPath;
  std::string uiAuditPath;     // --ui-audit FILE: the bot walks the screens and measures them (headless)
  std::string uiAuditPictures; // --ui-audit-pictures DIR: and saves a picture of each screen there
  int width = 720, height = 1280;
  bool sizeGiven = false;      // --size was given: the window keeps it even when the screen is smaller
};

// Parses argv; on a bad flag returns nullopt and fills `error` with a line for the user.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string UsageText();
}  // namespace dt::app
