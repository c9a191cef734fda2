// The store facade over the in-memory backend: kinds, defaults, flushes and the trace.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/prefs/PlayerPrefs.h"
#include "TempFolder.h"

namespace dt {
namespace {

// PlayerPrefs is static, while `disk` belongs to the test and is shared with each backend built on
// it. It outlives those backends, so a test can look at what was really saved or open the same
// data again.
struct PrefsTest : ::testing::Test {
  std::shared_ptr<MemoryPrefsBackend::Storage> disk = std::make_shared<MemoryPrefsBackend::Storage>();
  void SetUp() override { PlayerPrefs::Open(std::make_unique<MemoryPrefsBackend>(disk)); }
  void TearDown() override { PlayerPrefs::Close(); }
  // A new run of the program on the same saved data.
  void Restart() { PlayerPrefs::Open(std::make_unique<MemoryPrefsBackend>(disk)); }
};

TEST_F(PrefsTest, AbsentKeysReadTheirDefaults) {
  EXPECT_EQ(PlayerPrefs::GetInt("coin"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("coin", 7), 7);
  EXPECT_EQ(PlayerPrefs::GetFloat("VehicleSpeed0"), 0.0f);
  EXPECT_EQ(PlayerPrefs::GetFloat("VehicleSpeed0", 12.5f), 12.5f);
  EXPECT_EQ(PlayerPrefs::GetString("UserName"), "");
  EXPECT_EQ(PlayerPrefs::GetString("UserName", "guest"), "guest");
  // Reading with a default does not create the key.
  EXPECT_FALSE(PlayerPrefs::HasKey("coin"));
}

TEST_F(PrefsTest, AKeyOfAnotherKindReadsTheDefault) {
  PlayerPrefs::SetInt("i", 5);
  PlayerPrefs::SetFloat("f", 2.5f);
  // Text that looks like a number is still text: GetInt below returns its default, not 7.
  PlayerPrefs::SetString("s", "7");
  EXPECT_EQ(PlayerPrefs::GetFloat("i", -1.0f), -1.0f);
  EXPECT_EQ(PlayerPrefs::GetString("i", "d"), "d");
  EXPECT_EQ(PlayerPrefs::GetInt("f", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetString("f", "d"), "d");
  EXPECT_EQ(PlayerPrefs::GetInt("s", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetFloat("s", -1.0f), -1.0f);
  // A write of another kind replaces the value and its kind.
  PlayerPrefs::SetString("i", "now text");
  EXPECT_EQ(PlayerPrefs::GetInt("i", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetString("i"), "now text");
}

TEST_F(PrefsTest, WritesAreVisibleAtOnceButReachTheBackendOnlyOnSave) {
  PlayerPrefs::SetInt("coin", 120);
  EXPECT_EQ(PlayerPrefs::GetInt("coin"), 120);
  // The set value is readable through PlayerPrefs, yet the backend has received nothing before
  // Save.
  EXPECT_TRUE(disk->saved.empty());
  EXPECT_TRUE(PlayerPrefs::Save());
  EXPECT_EQ(std::get<int32_t>(disk->saved.at("coin")), 120);
  EXPECT_EQ(PlayerPrefs::SaveCount(), 1);

  // Unsaved writes are lost by a crash, which is what a restart without Close looks like.
  PlayerPrefs::SetInt("coin", 500);
  PlayerPrefs::SetInt("later", 1);
  // A second backend on the same storage shows what a new run would load. Restart would not do
  // here, because Open flushes the old store and would save the 500.
  auto crashed = std::make_unique<MemoryPrefsBackend>(disk);
  EXPECT_EQ(crashed->Load().count("later"), 0u);
  EXPECT_EQ(std::get<int32_t>(crashed->Load().at("coin")), 120);
}

TEST_F(PrefsTest, SaveCountCountsEveryCallButOnlyChangesAreWritten) {
  PlayerPrefs::SetInt("a", 1);
  PlayerPrefs::Save();
  PlayerPrefs::Save();
  PlayerPrefs::SetInt("a", 1);  // same value: nothing new to write
  PlayerPrefs::Save();
  // Three calls were made, but only the first had a change to write, so the backend saw one save.
  EXPECT_EQ(PlayerPrefs::SaveCount(), 3);
  EXPECT_EQ(disk->saves, 1);
  PlayerPrefs::SetFloat("f", 0.0f);
  PlayerPrefs::Save();
  PlayerPrefs::SetFloat("f", -0.0f);  // equal as numbers, yet a different value to keep
  PlayerPrefs::Save();
  // One save for `a`, one for 0.0f and one for -0.0f. A plain == on floats would take the last as
  // unchanged and stop at two.
  EXPECT_EQ(disk->saves, 3);
  // The sign bit is tested because comparing with -0.0f would also succeed for a stored 0.0f.
  EXPECT_TRUE(std::signbit(std::get<float>(disk->saved.at("f"))));
}

TEST_F(PrefsTest, DeletesReachTheBackendOnSave) {
  PlayerPrefs::SetInt("CurrentDayIndex", 3);
  PlayerPrefs::SetString("LastClaimedDate", "2024-05-01");
  PlayerPrefs::SetInt("keep", 1);
  PlayerPrefs::Save();
  PlayerPrefs::DeleteKey("CurrentDayIndex");
  PlayerPrefs::DeleteKey("LastClaimedDate");
  // Deleting an absent key is allowed and does nothing.
  PlayerPrefs::DeleteKey("never there");
  EXPECT_FALSE(PlayerPrefs::HasKey("CurrentDayIndex"));
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentDayIndex"), 0);
  PlayerPrefs::Save();
  // Opens the saved data afresh, so the checks below read what the backend kept and not the values
  // in memory.
  Restart();
  EXPECT_FALSE(PlayerPrefs::HasKey("CurrentDayIndex"));
  EXPECT_FALSE(PlayerPrefs::HasKey("LastClaimedDate"));
  EXPECT_EQ(PlayerPrefs::GetInt("keep"), 1);
  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("keep"));
  PlayerPrefs::Save();
  EXPECT_TRUE(disk->saved.empty());
}

TEST_F(PrefsTest, OpenAndCloseFlushTheStoreTheyLeaveWithoutCountingAsSaves) {
  PlayerPrefs::SetInt("FirstTime", 1);
  Restart();  // Open flushes the store it replaces
  EXPECT_EQ(PlayerPrefs::GetInt("FirstTime"), 1);
  // Save was never called, so the count stays 0 although the flush did write.
  EXPECT_EQ(PlayerPrefs::SaveCount(), 0);
  PlayerPrefs::SetInt("coin", 9);
  PlayerPrefs::Close();
  EXPECT_FALSE(PlayerPrefs::HasBackend());
  EXPECT_FALSE(PlayerPrefs::HasKey("coin"));  // back to an empty in-memory store
  EXPECT_EQ(std::get<int32_t>(disk->saved.at("coin")), 9);
  // One write came from the flush in Restart and one from Close.
  EXPECT_EQ(disk->saves, 2);
}

TEST_F(PrefsTest, TheStoreWithoutABackendKeepsNothingAcrossOpen) {
  PlayerPrefs::Close();
  PlayerPrefs::SetInt("coin", 5);  // before any backend: in memory only
  EXPECT_EQ(PlayerPrefs::GetInt("coin"), 5);
  // Without a backend there is nothing that can fail, so Save reports success.
  EXPECT_TRUE(PlayerPrefs::Save());
  Restart();
  EXPECT_FALSE(PlayerPrefs::HasKey("coin"));
  // The store opened in SetUp had no changes when it was closed, and the coin was set while no
  // backend was attached, so neither caused a write.
  EXPECT_EQ(disk->saves, 0);
}

TEST_F(PrefsTest, AFailedSaveKeepsTheValuesAndTheNextSaveRetries) {
  PlayerPrefs::SetInt("coin", 1);
  PlayerPrefs::Save();
  disk->failSaves = true;
  PlayerPrefs::SetInt("coin", 2);
  {
    // Captures in a scope of its own, so only the failed save is counted.
    LogCapture log;
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(log.lines().size(), 1u);
  }
  EXPECT_EQ(PlayerPrefs::GetInt("coin"), 2);
  // Memory and disk now differ: the new value is kept for the game while the old one stays saved.
  EXPECT_EQ(std::get<int32_t>(disk->saved.at("coin")), 1);
  disk->failSaves = false;
  // No value is set between the two saves, so this one writes only if the failed save left the
  // change marked as pending.
  EXPECT_TRUE(PlayerPrefs::Save());
  EXPECT_EQ(std::get<int32_t>(disk->saved.at("coin")), 2);
}

TEST_F(PrefsTest, TextThatIsNotUtf8IsRepairedWithAWarning) {
  LogCapture log;
  // \xC3 opens a two-byte UTF-8 sequence whose second byte is missing. It is replaced by U+FFFD,
  // the bytes EF BF BD, and the letters before it stay.
  PlayerPrefs::SetString("UserName", "Ann\xC3");  // cut in the middle of a character
  PlayerPrefs::SetString("ok", "Zoë 🚚");
  EXPECT_EQ(PlayerPrefs::GetString("UserName"), "Ann\xEF\xBF\xBD");
  EXPECT_EQ(PlayerPrefs::GetString("ok"), "Zoë 🚚");
  // Only the broken text warns; the valid accent and the four-byte emoji pass unchanged.
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.ContainsSubstring("UserName"));
}

TEST_F(PrefsTest, EveryWriteAndDeleteGoesToTheTrace) {
  test::TempFolder tmp;
  ASSERT_TRUE(Trace::Open(tmp / "trace.jsonl"));
  PlayerPrefs::SetInt("coin", 40);
  PlayerPrefs::SetFloat("DisplayCarProgress", 0.25f);
  PlayerPrefs::SetString("LastClaimedDate", "2024-02-29");
  PlayerPrefs::DeleteKey("coin");
  PlayerPrefs::SetInt("x", 1);
  PlayerPrefs::DeleteAll();
  // Closed before reading, so that every line has reached the file.
  Trace::Close();

  std::vector<std::pair<std::string, nlohmann::json>> writes;
  std::ifstream in(tmp / "trace.jsonl");
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line);
    // The trace can hold other events as well; only preference changes are compared.
    if (j["event"] == "pref") writes.emplace_back(j["key"], j["value"]);
  }
  using J = nlohmann::json;
  // A null value stands for a delete. DeleteAll gives one null per key still present, so `coin`,
  // deleted earlier, does not appear again. 0.25 is exact in binary, so the float compares equal
  // to the JSON number.
  std::vector<std::pair<std::string, J>> expected = {
      {"coin", 40}, {"DisplayCarProgress", 0.25}, {"LastClaimedDate", "2024-02-29"}, {"coin", nullptr},
      {"x", 1},     {"DisplayCarProgress", nullptr}, {"LastClaimedDate", nullptr},   {"x", nullptr}};
  EXPECT_EQ(writes, expected);
}

}  // namespace
}  // namespace dt
