// The browser's saved state: the store's semantics over page storage, round trips of every kind of
// value, a full quota, and saves that cannot be used.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <regex>

#include "engine/core/Log.h"
#include "engine/platform/web/WebPrefsBackend.h"
#include "engine/prefs/PlayerPrefs.h"

using namespace dt;

namespace {
// localStorage as a test sees it: a map that outlives the backend ("the browser's profile"), with
// switches for a full quota and for storage that cannot be read at all.
struct FakeStorageData {
  std::map<std::string, std::string> items;
  bool quotaFull = false;
  bool unreadable = false;
  int sets = 0;
  std::function<bool(const std::string&)> occupied;  // keys that read as taken without a value
};

// The data is held through a shared pointer, so a backend can be destroyed and a new one built
// over the same items. That is how the tests play a page reload.
class FakeStorage : public TextStorage {
 public:
  explicit FakeStorage(std::shared_ptr<FakeStorageData> d) : d_(std::move(d)) {}
  // Three outcomes: a refused read clears ok and gives an error, a found key fills value, and an
  // absent key leaves value as Read made it. The backend can thus tell "no save yet" from "cannot
  // read".
  Read Get(const std::string& key) override {
    Read r;
    if (d_->unreadable) {
      r.ok = false;
      r.error = "SecurityError: access is denied for this document";
      return r;
    }
    // Asked before the map, so a name can read as taken while items holds nothing under it.
    // Whatever a test then finds in items was really written.
    if (d_->occupied && d_->occupied(key)) r.value = "taken";
    else if (auto it = d_->items.find(key); it != d_->items.end()) r.value = it->second;
    return r;
  }
  // A refused write returns before items is touched, so the old value stays whole. When both
  // switches are on, the error is the unreadable one.
  bool Set(const std::string& key, const std::string& value, std::string* error) override {
    if (d_->quotaFull || d_->unreadable) {
      if (error) *error = d_->unreadable ? "SecurityError: access is denied" : "QuotaExceededError: the quota has been exceeded";
      return false;
    }
    d_->items[key] = value;
    ++d_->sets;
    return true;
  }
  std::string Describe() const override { return "fake storage"; }
  // Keys come back in the map's text order, in which a name ending in "-10" stands before one
  // ending in "-2". A caller that wants them by age has to order them itself.
  std::vector<std::string> KeysStartingWith(const std::string& prefix) override {
    std::vector<std::string> out;
    for (const auto& [k, v] : d_->items)
      if (k.rfind(prefix, 0) == 0) out.push_back(k);
    return out;
  }
  // A full quota does not stop a removal. True means that the key was there and is gone.
  bool Remove(const std::string& key) override {
    if (d_->unreadable) return false;
    return d_->items.erase(key) > 0;
  }

 private:
  std::shared_ptr<FakeStorageData> d_;
};

// Every call makes a fresh backend over the same items, so Backend(data_)->Load() shows what
// storage holds, not what PlayerPrefs or another backend has in memory.
std::unique_ptr<WebPrefsBackend> Backend(const std::shared_ptr<FakeStorageData>& d) {
  return std::make_unique<WebPrefsBackend>(std::make_unique<FakeStorage>(d), "prefs");
}

// Throws if nothing is stored under "prefs". The result refers into the map and changes with the
// next save, so copy it to compare before and after.
const std::string& Stored(const std::shared_ptr<FakeStorageData>& d) { return d->items.at("prefs"); }

class WebPrefsTest : public ::testing::Test {
 protected:
  // PlayerPrefs is global, so a store left open would carry over into the next test. data_ is
  // still alive here, as fixture members go only after TearDown.
  void TearDown() override { PlayerPrefs::Close(); }
  std::shared_ptr<FakeStorageData> data_ = std::make_shared<FakeStorageData>();
};
}  // namespace

TEST_F(WebPrefsTest, WritesAreVisibleAtOnceAndReachStorageOnlyAtFlushes) {
  PlayerPrefs::Open(Backend(data_));
  PlayerPrefs::SetInt("coin", 750);
  PlayerPrefs::SetString("UserName", "Ann");
  EXPECT_EQ(PlayerPrefs::GetInt("coin"), 750);
  EXPECT_EQ(data_->items.count("prefs"), 0u) << "nothing is written before a flush";
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::SetInt("coin", 900);
  // PlayerPrefs already answers 900 from memory; the separate backend reads the stored text, which
  // still has 750.
  EXPECT_EQ(Backend(data_)->Load().at("coin"), PrefValue(int32_t(750))) << "a write after the flush waits for the next";

  // The page goes (the platform closes the store) and is loaded again.
  PlayerPrefs::Close();
  // 900 was set after the last Save, so it can be found here only if Close wrote it.
  PlayerPrefs::Open(Backend(data_));
  EXPECT_EQ(PlayerPrefs::GetInt("coin"), 900);
  EXPECT_EQ(PlayerPrefs::GetString("UserName"), "Ann");
}

TEST_F(WebPrefsTest, EveryKindOfValueComesBackExactly) {
  // Infinities and NaN have no JSON number form, and -0.0f equals 0.0f under ==, so these are the
  // values a plain number round trip would lose or blur.
  const float kFloats[] = {0.0f, -0.0f, 0.1f, -3.5f, 1e-42f /* subnormal */, std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::lowest(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  const int32_t kInts[] = {0, 1, -1, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
  // The texts cover what JSON must escape, UTF-8 sequences of two, three and four bytes, and a
  // string that itself looks like a stored int entry and must still come back as text.
  const std::string kTexts[] = {"", "plain", "quote \" backslash \\ slash /", "tab\tnew line\ncontrol \x01",
                                "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x95", std::string(5000, 'x'),
                                "{\"i\":5}"};
  PrefMap in;
  int n = 0;
  // n runs on through the three loops, so the keys are f0 to f9, i10 to i14 and s15 to s21, and
  // none overwrites another.
  for (float f : kFloats) in["f" + std::to_string(n++)] = f;
  for (int32_t i : kInts) in["i" + std::to_string(n++)] = i;
  for (const auto& s : kTexts) in["s" + std::to_string(n++)] = s;
  in["key with \"quotes\" and \xC3\xA9"] = 7;

  ASSERT_TRUE(Backend(data_)->Save(in));
  PrefMap out = Backend(data_)->Load();
  ASSERT_EQ(out.size(), in.size());
  for (const auto& [key, value] : in) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(out.count(key));
    // Checked first because a whole float such as 0.0f could come back as an int, and the std::get
    // below would then throw.
    ASSERT_EQ(out.at(key).index(), value.index()) << "the kind is kept";
    if (const auto* f = std::get_if<float>(&value)) {
      float g = std::get<float>(out.at(key));
      // NaN is unequal even to itself, so any NaN will do. The other floats are compared by their
      // bytes, which tells -0.0f from 0.0f.
      if (std::isnan(*f)) EXPECT_TRUE(std::isnan(g));
      else EXPECT_EQ(std::memcmp(f, &g, sizeof g), 0) << *f << " came back as " << g;
    } else {
      EXPECT_EQ(out.at(key), value);
    }
  }
}

TEST_F(WebPrefsTest, FullQuotaIsLoggedKeepsThePreviousSaveAndTheGamePlaysOn) {
  PlayerPrefs::Open(Backend(data_));
  PlayerPrefs::SetInt("coin", 100);
  ASSERT_TRUE(PlayerPrefs::Save());
  const std::string before = Stored(data_);

  data_->quotaFull = true;
  PlayerPrefs::SetInt("coin", 250);
  {
    LogCapture log;
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_TRUE(log.ContainsSubstring("QuotaExceededError"));
    EXPECT_TRUE(log.ContainsSubstring("the game goes on"));
  }
  EXPECT_EQ(Stored(data_), before) << "a refused write leaves the last save whole";
  EXPECT_EQ(PlayerPrefs::GetInt("coin"), 250) << "the value lives on in memory";

  // No value is set between the refused Save and the next one, so the 250 reaches storage only if
  // the failed flush left the change pending.
  data_->quotaFull = false;
  EXPECT_TRUE(PlayerPrefs::Save()) << "the next flush tries again";
  EXPECT_EQ(Backend(data_)->Load().at("coin"), PrefValue(int32_t(250)));
}

struct BrokenCase {
  // Becomes the end of the test's name, where GoogleTest takes only letters, digits and
  // underscores.
  const char* name;
  const char* text;
  const char* reason;  // part of the logged line
};

class BrokenSaveTest : public WebPrefsTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenSaveTest, IsKeptAsideAndTheGameStartsWithDefaults) {
  const BrokenCase& c = GetParam();
  data_->items["prefs"] = c.text;
  auto backend = Backend(data_);
  LogCapture log;
  EXPECT_TRUE(backend->Load().empty());
  EXPECT_TRUE(log.ContainsSubstring(c.reason)) << "reason: " << c.reason;

  std::regex aside(R"(prefs\.broken-\d{8}-\d{6})");
  int copies = 0;
  for (const auto& [key, value] : data_->items) {
    if (!std::regex_match(key, aside)) continue;
    ++copies;
    EXPECT_EQ(value, c.text);
    EXPECT_TRUE(log.ContainsSubstring(key)) << "the log names where the save went";
  }
  EXPECT_EQ(copies, 1);
  // Saved through the same backend that met the broken text, since whether it may write depends on
  // how its own Load went.
  EXPECT_TRUE(backend->Save({{"coin", int32_t(5)}})) << "with a copy kept, the key is free for new saves";
  EXPECT_EQ(Backend(data_)->Load().at("coin"), PrefValue(int32_t(5)));
}

// Each text gets one step further than the one before: it parses, is an object, has the right
// format, has the right version, and lacks only the entries. So each reason is reached by a case
// of its own.
INSTANTIATE_TEST_SUITE_P(
    Web, BrokenSaveTest,
    ::testing::Values(
        BrokenCase{"NotJson", "coin=5", "not JSON"}, BrokenCase{"Truncated", R"({"format":"delivery-town-prefs","ver)", "not JSON"},
        BrokenCase{"Array", "[1,2]", "not a JSON object"},
        BrokenCase{"OtherFormat", R"({"format":"other","version":1,"entries":{}})", "not a saved game"},
        BrokenCase{"OtherVersion", R"({"format":"delivery-town-prefs","version":2,"entries":{}})", "another layout version"},
        BrokenCase{"NoEntries", R"({"format":"delivery-town-prefs","version":1})", "no entries"}),
    [](const auto& info) { return std::string(info.param.name); });

// An entry the store could not have written costs only itself: the rest of the save loads.
TEST_F(WebPrefsTest, OneBadEntryCostsOnlyThatEntry) {
  // Whole numbers and floats out of range are kept at the nearest limit: 2147483648 is one above
  // the int32 maximum and loads as 2147483647. A value of the wrong kind is dropped instead, and
  // 1.5 is not rounded to an int.
  const struct {
    const char* name;
    const char* entry;
    std::optional<PrefValue> kept;  // nullopt: dropped
  } cases[] = {
      {"int too large", R"({"i":2147483648})", PrefValue(std::numeric_limits<int32_t>::max())},
      {"int beyond 64 bits", R"({"i":18446744073709551615})", PrefValue(std::numeric_limits<int32_t>::max())},
      {"int too small", R"({"i":-9000000000})", PrefValue(std::numeric_limits<int32_t>::min())},
      {"float too large", R"({"f":1e39})", PrefValue(std::numeric_limits<float>::max())},
      {"int with a fraction", R"({"i":1.5})", std::nullopt},
      {"float as a word", R"({"f":"big"})", std::nullopt},
      {"text as a number", R"({"s":3})", std::nullopt},
      {"unknown kind", R"({"b":true})", std::nullopt},
      {"two kinds", R"({"i":1,"s":"a"})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    data_->items["prefs"] = std::string(R"({"format":"delivery-town-prefs","version":1,"entries":{"level":{"i":7},)") +
                            R"("bad":)" + c.entry + R"(,"name":{"s":"Ann"}}})";
    LogCapture log;
    PrefMap loaded = Backend(data_)->Load();
    // Exactly one line: a clamped value is warned about just like a dropped one, and the good
    // entries on either side log nothing.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.lines()[0].text.find("\"bad\""), std::string::npos) << log.lines()[0].text;
    EXPECT_EQ(loaded.at("level"), PrefValue(int32_t(7)));
    EXPECT_EQ(loaded.at("name"), PrefValue(std::string("Ann")));
    if (c.kept) {
      EXPECT_EQ(loaded.at("bad"), *c.kept);
    } else {
      EXPECT_EQ(loaded.count("bad"), 0u);
    }
    // The save as a whole was usable, so no copy of it may be set aside.
    for (const auto& [key, value] : data_->items) EXPECT_EQ(key.find(".broken-"), std::string::npos) << key;
  }
}

TEST_F(WebPrefsTest, BrokenSaveThatCannotBeCopiedIsNeverOverwritten) {
  data_->items["prefs"] = "garbage";
  data_->quotaFull = true;  // no room for the copy either
  auto backend = Backend(data_);
  LogCapture log;
  EXPECT_TRUE(backend->Load().empty());
  EXPECT_TRUE(log.ContainsSubstring("nothing is saved this run"));
  // With room again, storage itself would accept the write. The false below therefore comes from
  // the backend, which remembers that its Load could not keep a copy.
  data_->quotaFull = false;
  EXPECT_FALSE(backend->Save({{"coin", int32_t(1)}}));
  EXPECT_EQ(Stored(data_), "garbage");
}

TEST_F(WebPrefsTest, CopyOfABrokenSaveTakesTheNextFreeName) {
  data_->items["prefs"] = "garbage";
  std::regex plain(R"(prefs\.broken-\d{8}-\d{6})");
  // The time stamp is not known beforehand, so every name without a suffix reads as taken.
  // regex_match needs the whole key to fit, which leaves the name ending in "-2" free.
  data_->occupied = [&](const std::string& key) { return std::regex_match(key, plain); };
  Backend(data_)->Load();
  int copies = 0;
  for (const auto& [key, value] : data_->items) {
    if (std::regex_match(key, std::regex(R"(prefs\.broken-\d{8}-\d{6}-2)"))) ++copies;
    EXPECT_FALSE(std::regex_match(key, plain)) << "an earlier copy is never replaced";
  }
  EXPECT_EQ(copies, 1);
}

// A save that breaks at every start must not pile up copies until the quota refuses the save itself.
TEST_F(WebPrefsTest, OnlyTheNewestSetAsideCopiesAreKept) {
  // Older copies, one of them a second copy of its second; the oldest sort first by time, not by text.
  const std::vector<std::string> old = {"prefs.broken-20240101-000000", "prefs.broken-20240101-000000-2",
                                        "prefs.broken-20240101-000000-10", "prefs.broken-20250601-120000"};
  // With the copy Load makes now there are five, and three stay: the new one, 20250601 and "-10"
  // of 20240101. The plain 20240101 name and its "-2" go; sorting by text would have dropped "-10"
  // before "-2".
  for (const auto& k : old) data_->items[k] = "old";
  data_->items["prefs.broken-notes"] = "not a copy";  // a name the backend never gives stays
  data_->items["prefs"] = "garbage";
  data_->quotaFull = false;
  LogCapture log;
  Backend(data_)->Load();
  std::vector<std::string> copies;
  // The "2" begins the year of a time stamp, which leaves prefs.broken-notes out of the count.
  for (const auto& [k, v] : data_->items)
    if (k.rfind("prefs.broken-2", 0) == 0) copies.push_back(k);
  ASSERT_EQ(copies.size(), size_t(WebPrefsBackend::kKeptBrokenSaves));
  EXPECT_EQ(data_->items.count("prefs.broken-20250601-120000"), 1u);
  EXPECT_EQ(data_->items.count("prefs.broken-20240101-000000-10"), 1u) << "copy 10 of a second is newer than copy 2";
  EXPECT_EQ(data_->items.count("prefs.broken-20240101-000000"), 0u);
  EXPECT_EQ(data_->items.count("prefs.broken-notes"), 1u);
  int garbage = 0;
  for (const auto& k : copies) garbage += data_->items[k] == "garbage";
  EXPECT_EQ(garbage, 1) << "the save broken now is among those kept";
  EXPECT_EQ(log.Count("removed the old set-aside save \"prefs.broken-20240101-000000\" (only the newest 3 are kept)"), 1);
}

// A failed read must not stop the session: values still work in memory, and only Save reports that
// nothing was stored.
TEST_F(WebPrefsTest, UnreadableStorageStartsWithDefaultsAndLogs) {
  data_->unreadable = true;
  LogCapture log;
  PlayerPrefs::Open(Backend(data_));
  EXPECT_TRUE(log.ContainsSubstring("SecurityError"));
  PlayerPrefs::SetInt("coin", 3);
  EXPECT_EQ(PlayerPrefs::GetInt("coin"), 3);
  EXPECT_FALSE(PlayerPrefs::Save());
}
