/*
 * Exercises the small core services: text formatting, UTF-8 encoding, random numbers, the log
 * switch and the event trace. The first two are plain tables of input and expected text. Random,
 * Log, Time and Trace keep global state, so their tests seed, reset, switch back or close it
 * themselves. The trace test runs a small world, closes the file and reads it back line by line as
 * JSON.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Utf8.h"
#include "engine/scene/World.h"

using namespace dt;

namespace {

TEST(Format, PositionalPlaceholders) {
  struct Case {
    std::string got, want;
  };
  // A placeholder with no matching argument, and braces that hold no number, stay in the text as
  // they are. Whole floats lose their decimals, and bools print as "True" with a capital.
  const Case cases[] = {
      {Format("Level index is: {0}", 3), "Level index is: 3"},
      {Format("Total Played: {0}, Allowed Random Limit: {1}", 15, 14), "Total Played: 15, Allowed Random Limit: 14"},
      {Format("VehicleHealth{0}", 12), "VehicleHealth12"},
      {Format("{1}-{0}", "a", "b"), "b-a"},
      {Format("{0}", 25.5f), "25.5"},
      {Format("{0}", 30.0f), "30"},
      {Format("kept {2} and {x} and {", 1), "kept {2} and {x} and {"},
      {Format("{0}", true), "True"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// What the window hands to Input for a typed character.
TEST(Utf8, EncodeWritesOneToFourBytesAndNothingForSurrogatesOrPastTheLastCodePoint) {
  // There is one row for each encoded length from one to four bytes. 0xD800 is the first surrogate
  // and 0x110000 lies just past the last code point, so both must give an empty string.
  const struct {
    unsigned codepoint;
    const char* bytes;
  } cases[] = {
      {'A', "A"},
      {0xE9, "\xC3\xA9"},
      {0x20AC, "\xE2\x82\xAC"},
      {0x1F697, "\xF0\x9F\x9A\x97"},
      {0xD800, ""},
      {0x110000, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8::Encode(c.codepoint), c.bytes) << std::hex << c.codepoint;
}

TEST(Random, BoundsHoldAndSeedRepeats) {
  Random::InitState(42);
  std::map<int, int> seen;
  bool sawHigh = false, sawLow = false;
  // With 31 possible values each is expected about 645 times, and a float below 0.001 about 20
  // times, so a correct generator misses none of them in practice. The fixed seed makes the
  // outcome repeatable.
  for (int i = 0; i < 20000; ++i) {
    int v = Random::Range(10, 41);  // 10..40
    ASSERT_GE(v, 10);
    ASSERT_LE(v, 40);
    ++seen[v];
    float f = Random::Range(0.0f, 1.0f);
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 1.0f);
    sawLow |= f < 0.001f;
    sawHigh |= f > 0.999f;
  }
  // 10 to 40 is 31 values: the integer form leaves out its upper bound, while the float check
  // allows 1.0.
  EXPECT_EQ(seen.size(), 31u);
  EXPECT_TRUE(sawLow && sawHigh);
  // An empty integer range returns its lower bound.
  EXPECT_EQ(Random::Range(5, 5), 5);
  Random::InitState(7);
  int a = Random::Range(0, 1000000);
  Random::InitState(7);
  EXPECT_EQ(Random::Range(0, 1000000), a);
}

TEST(Log, SwitchSilencesEveryLevel) {
  LogCapture log;
  Debug::Log("one");
  Debug::SetLogEnabled(false);
  Debug::Log("two");
  Debug::LogWarning("three");
  Debug::LogError("four");
  // The switch is global, so it must be back on before the test ends, or later tests would capture
  // nothing. Only "one" and "five" get through.
  Debug::SetLogEnabled(true);
  Debug::LogError("five");
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[1].level, LogLevel::Error);
}

TEST(Trace, RecordsLogTimeScaleAndSceneLoadsWithFrameAndTime) {
  std::string path = ::testing::TempDir() + "/trace_test.jsonl";
  Time::Reset();
  ASSERT_TRUE(Trace::Open(path));
  {
    LogCapture quiet;
    World world;
    world.RegisterScene("Game", [](World& w) { w.CreateGameObject("x"); });
    // Runs first, so the log line below is stamped with frame 1 and not 0.
    world.RunFrame(0.5);
    Debug::Log("hello \"quoted\"");
    Time::SetTimeScale(0);
    Time::SetTimeScale(0);  // no change, no event
    world.LoadSceneAsync("Game");
    // The asynchronous load is carried out by this frame, which is why its event is stamped with
    // frame 2.
    world.RunFrame(0.5);
  }
  // The file is closed before it is read, so that buffered lines are on disk.
  Trace::Close();
  std::ifstream in(path);
  std::vector<nlohmann::json> events;
  for (std::string line; std::getline(in, line);) {
    // With exceptions turned off, a broken line comes back as a discarded value, and the assert
    // can print it.
    auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << line;
    events.push_back(j);
  }
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0]["event"], "log");
  EXPECT_EQ(events[0]["text"], "hello \"quoted\"");
  EXPECT_EQ(events[0]["frame"], 1);
  EXPECT_DOUBLE_EQ(events[0]["t"].get<double>(), 0.25);  // a real step is clamped to 0.25 s
  EXPECT_EQ(events[1]["event"], "timeScale");
  EXPECT_EQ(events[1]["value"], 0);
  EXPECT_EQ(events[2]["event"], "sceneLoad");
  EXPECT_EQ(events[2]["scene"], "Game");
  EXPECT_EQ(events[2]["frame"], 2);
  std::remove(path.c_str());
}

TEST(Trace, UnwritablePathIsReportedNotFatal) {
  LogCapture log;
  EXPECT_FALSE(Trace::Open("/nonexistent-folder/trace.jsonl"));
  EXPECT_FALSE(Trace::IsOpen());
  // Code that emits events does not check for an open trace, so this call must be harmless after a
  // failed Open.
  Trace::Event("ignored");
  EXPECT_TRUE(log.ContainsSubstring("cannot open the trace file"));
}
}  // namespace
