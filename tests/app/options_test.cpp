/*
 * Checks how command-line words become an Options value and how refusals are worded. Each table
 * row is one command line, cut into words by Split and handed to ParseOptions. Good rows carry a
 * predicate run on the parsed result, bad rows the exact error text. Help is the third outcome: no
 * Options come back, yet the error text is empty.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/Options.h"

namespace dt::app {
namespace {

// Runs of spaces add no empty words, and an empty line gives an empty list. For "--frames 30", the
// first word ends at 8, the next search starts at 9, finds no space and takes the rest.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    size_t j = line.find(' ', i);
    if (j == std::string::npos) j = line.size();
    if (j > i) out.push_back(line.substr(i, j - i));
    // After the last word this steps one past the end of the line, so the loop test has to be `<`
    // and not `!=`.
    i = j + 1;
  }
  return out;
}

struct Good {
  const char* args;
  std::function<bool(const Options&)> check;
};

TEST(Options, GoodFlags) {
  // Rows also fix the edges: both "--name value" and "--name=value" work, only the first '='
  // splits, a repeated flag keeps its last value, and the large seed is the highest 64-bit
  // unsigned number.
  const Good cases[] = {
      {"", [](const Options& o) {
         return !o.headless && o.frames == -1 && !o.seed && o.width == 720 && o.height == 1280 && !o.sizeGiven;
       }},
      {"--headless --frames 30", [](const Options& o) { return o.headless && o.frames == 30; }},
      {"--frames=0", [](const Options& o) { return o.frames == 0; }},
      {"--seed 18446744073709551615", [](const Options& o) { return o.seed && *o.seed == 18446744073709551615ull; }},
      {"--seed=0", [](const Options& o) { return o.seed && *o.seed == 0; }},
      {"--save-dir /tmp/a --trace t.jsonl", [](const Options& o) { return o.saveDir == "/tmp/a" && o.tracePath == "t.jsonl"; }},
      {"--save-dir=a=b", [](const Options& o) { return o.saveDir == "a=b"; }},
      {"--screenshot shot.png --frames 5", [](const Options& o) { return o.screenshotPath == "shot.png" && o.frames == 5; }},
      {"--size 1280x720", [](const Options& o) { return o.width == 1280 && o.height == 720 && o.sizeGiven; }},
      {"--size=16x8192", [](const Options& o) { return o.width == 16 && o.height == 8192; }},
      {"--autoplay 3 --progress", [](const Options& o) { return o.autoplay == 3 && o.progress; }},
      {"--can-open-window", [](const Options& o) { return o.canOpenWindow; }},
      {"--verbose", [](const Options& o) { return o.verbose && !o.progress; }},
      {"--reset --headless", [](const Options& o) { return o.reset && o.headless; }},
      {"--frames 5 --frames 7", [](const Options& o) { return o.frames == 7; }},
  };
  for (const Good& c : cases) {
    std::string error;
    auto o = ParseOptions(Split(c.args), error);
    // This must be an ASSERT, because the check below dereferences the result.
    ASSERT_TRUE(o) << "'" << c.args << "' was refused: " << error;
    EXPECT_TRUE(c.check(*o)) << "'" << c.args << "' parsed wrong";
  }
}

TEST(Options, BadFlagsSayWhatIsWrong) {
  const std::pair<const char*, const char*> cases[] = {
      {"--fly", "unknown option '--fly'"},
      {"headless", "unknown option 'headless'"},
      {"--frames", "--frames needs a value"},
      {"--frames -1", "--frames expects a whole number of frames, got '-1'"},
      {"--frames 1.5", "--frames expects a whole number of frames, got '1.5'"},
      {"--frames 99999999999", "--frames expects a whole number of frames, got '99999999999'"},
      {"--autoplay many", "--autoplay expects a number of levels, got 'many'"},
      {"--seed -3", "--seed expects a whole number, got '-3'"},
      {"--size 720", "--size expects WIDTHxHEIGHT such as 720x1280, got '720'"},
      {"--size 8x1280", "--size expects WIDTHxHEIGHT such as 720x1280, got '8x1280'"},
      {"--size 720x99999", "--size expects WIDTHxHEIGHT such as 720x1280, got '720x99999'"},
      {"--size x", "--size expects WIDTHxHEIGHT such as 720x1280, got 'x'"},
      {"--trace", "--trace needs a value"},
  };
  // The whole message is compared, so rewording an error in the parser means changing its row
  // here.
  for (auto [args, message] : cases) {
    std::string error;
    EXPECT_FALSE(ParseOptions(Split(args), error)) << args;
    EXPECT_EQ(error, message) << args;
  }
}

TEST(Options, HelpIsNotAnError) {
  // Starting with old text shows that ParseOptions clears the error itself. A caller can tell help
  // from a mistake only by that empty string, since neither returns Options.
  std::string error = "stale";
  EXPECT_FALSE(ParseOptions({"--help"}, error));
  EXPECT_EQ(error, "");
  EXPECT_NE(UsageText().find("--screenshot FILE"), std::string::npos);
}

}  // namespace
}  // namespace dt::app
