// The SQLite file: round trips across restarts, broken files, interrupted saves, literal keys.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <thread>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SqlitePrefsBackend.h"
#include "TempFolder.h"

namespace dt {
namespace {
namespace fs = std::filesystem;

struct SqliteTest : ::testing::Test {
  test::TempFolder tmp;
  std::string file = tmp / "prefs.sqlite";
  void TearDown() override { PlayerPrefs::Close(); }
  void Start() { PlayerPrefs::Open(std::make_unique<SqlitePrefsBackend>(file)); }
  void Restart() {
    PlayerPrefs::Close();
    Start();
  }
  // Runs SQL against a database file the way another program (or a hand edit) would.
  static void Sql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
  }
  // Unfinished new files next to the live one.
  int NewFiles() const {
    int n = 0;
    for (auto& e : fs::directory_iterator(tmp.path)) n += e.path().filename().string().rfind("prefs.sqlite.new-", 0) == 0;
    return n;
  }
  std::vector<fs::path> KeptCopies() const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(tmp.path))
      if (e.path().filename().string().rfind("prefs.sqlite.broken-", 0) == 0) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(SqliteTest, EveryKindRoundTripsThroughSaveAndRestart) {
  const std::string withNul("a\0b", 3);
  const std::string longText(100000, 'x');
  Start();
  PlayerPrefs::SetInt("min", std::numeric_limits<int32_t>::min());
  PlayerPrefs::SetInt("max", std::numeric_limits<int32_t>::max());
  PlayerPrefs::SetInt("zero", 0);
  PlayerPrefs::SetFloat("third", 1.0f / 3.0f);
  PlayerPrefs::SetFloat("negzero", -0.0f);
  PlayerPrefs::SetFloat("tiny", std::numeric_limits<float>::denorm_min());
  PlayerPrefs::SetFloat("big", std::numeric_limits<float>::max());
  PlayerPrefs::SetFloat("inf", -std::numeric_limits<float>::infinity());
  PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  PlayerPrefs::SetString("empty", "");
  PlayerPrefs::SetString("unicode", "Zoë – 配達 🚚");
  PlayerPrefs::SetString("nul", withNul);
  PlayerPrefs::SetString("long", longText);
  PlayerPrefs::SetString("", "empty key");
  ASSERT_TRUE(PlayerPrefs::Save());
  Restart();

  EXPECT_EQ(PlayerPrefs::GetInt("min"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(PlayerPrefs::GetInt("max"), std::numeric_limits<int32_t>::max());
  EXPECT_TRUE(PlayerPrefs::HasKey("zero"));
  EXPECT_EQ(PlayerPrefs::GetInt("zero", 5), 0);
  EXPECT_EQ(PlayerPrefs::GetFloat("third"), 1.0f / 3.0f);
  EXPECT_TRUE(std::signbit(PlayerPrefs::GetFloat("negzero", 1.0f)));
  EXPECT_EQ(PlayerPrefs::GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(PlayerPrefs::GetFloat("big"), std::numeric_limits<float>::max());
  EXPECT_EQ(PlayerPrefs::GetFloat("inf"), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan")));
  EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
  EXPECT_EQ(PlayerPrefs::GetString("empty", "d"), "");
  EXPECT_EQ(PlayerPrefs::GetString("unicode"), "Zoë – 配達 🚚");
  EXPECT_EQ(PlayerPrefs::GetString("nul"), withNul);
  EXPECT_EQ(PlayerPrefs::GetString("long"), longText);
  EXPECT_EQ(PlayerPrefs::GetString(""), "empty key");
  // Kinds survive too: an int does not come back as a float.
  EXPECT_EQ(PlayerPrefs::GetFloat("max", -1.0f), -1.0f);
}

TEST_F(SqliteTest, AMissingFileGivesDefaultsQuietlyAndNoFileUntilSomethingIsSaved) {
  LogCapture log;
  Start();
  EXPECT_EQ(PlayerPrefs::GetInt("coin", 3), 3);
  PlayerPrefs::Close();
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(SqliteTest, KeysAndValuesThatLookLikeSqlAreStoredLiterally) {
  const std::vector<std::string> nasty = {
      "it's",  "\"quoted\"", "'); DROP TABLE prefs; --", "x' OR '1'='1", "?1", ":name", "%_", "a;b",
  };
  Start();
  for (size_t i = 0; i < nasty.size(); ++i) {
    PlayerPrefs::SetInt(nasty[i], int32_t(i) + 100);
    PlayerPrefs::SetString(nasty[i] + " text", nasty[i]);
  }
  ASSERT_TRUE(PlayerPrefs::Save());
  Restart();
  for (size_t i = 0; i < nasty.size(); ++i) {
    EXPECT_EQ(PlayerPrefs::GetInt(nasty[i]), int32_t(i) + 100) << nasty[i];
    EXPECT_EQ(PlayerPrefs::GetString(nasty[i] + " text"), nasty[i]);
  }
  // The file holds exactly those rows under those keys.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs WHERE key = ?1", -1, &st, nullptr), SQLITE_OK);
  sqlite3_bind_text(st, 1, nasty[2].c_str(), -1, SQLITE_TRANSIENT);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 1);
  sqlite3_finalize(st);
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), int(nasty.size() * 2));
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// Each way a file can be unusable. `make` builds it at the path.
struct BrokenCase {
  const char* name;
  void (*make)(const std::string& path);
};

void SaveGood(const std::string& path) {
  SqlitePrefsBackend b(path);
  ASSERT_TRUE(b.Save({{"coin", int32_t(5)}, {"name", std::string("Ann")}}));
}

const BrokenCase kBroken[] = {
    {"garbage bytes", [](const std::string& p) { test::WriteAll(p, "this is not a database at all, just text\n"); }},
    {"empty file", [](const std::string& p) { test::WriteAll(p, ""); }},
    {"truncated database",
     [](const std::string& p) {
       SaveGood(p);
       test::WriteAll(p, test::ReadAll(p).substr(0, 1500));
     }},
    {"another program's database",
     [](const std::string& p) { SqliteTest::Sql(p, "CREATE TABLE prefs(key TEXT, kind INTEGER, value);"); }},
    {"newer layout",
     [](const std::string& p) {
       SaveGood(p);
       SqliteTest::Sql(p, "PRAGMA user_version=2;");
     }},
    {"table missing",
     [](const std::string& p) {
       SaveGood(p);
       SqliteTest::Sql(p, "DROP TABLE prefs; CREATE TABLE other(x);");
     }},
    {"int out of range",
     [](const std::string& p) {
       SaveGood(p);
       SqliteTest::Sql(p, "UPDATE prefs SET value = 4294967296 WHERE key = 'coin';");
     }},
    {"value of the wrong kind",
     [](const std::string& p) {
       SaveGood(p);
       SqliteTest::Sql(p, "UPDATE prefs SET value = 'five' WHERE key = 'coin';");
     }},
    {"unknown kind",
     [](const std::string& p) {
       SaveGood(p);
       SqliteTest::Sql(p, "UPDATE prefs SET kind = 7 WHERE key = 'coin';");
     }},
    {"float out of range",
     [](const std::string& p) {
       SaveGood(p);
       SqliteTest::Sql(p, "INSERT INTO prefs VALUES('speed', 1, 1e300);");
     }},
    {"text that is not UTF-8",
     [](const std::string& p) {
       SaveGood(p);
       SqliteTest::Sql(p, "UPDATE prefs SET value = CAST(x'41ff42' AS TEXT) WHERE key = 'name';");
     }},
    {"a folder in its place", [](const std::string& p) { fs::create_directories(p + "/inside"); }},
};

TEST_F(SqliteTest, ABrokenFileGivesDefaultsIsKeptAsideAndLogsOneLine) {
  for (const BrokenCase& c : kBroken) {
    SCOPED_TRACE(c.name);
    test::TempFolder dir;
    const std::string path = dir / "prefs.sqlite";
    c.make(path);
    const bool isFolder = fs::is_directory(path);
    const std::string bytes = isFolder ? "" : test::ReadAll(path);

    LogCapture log;
    PlayerPrefs::Open(std::make_unique<SqlitePrefsBackend>(path));
    EXPECT_FALSE(PlayerPrefs::HasKey("coin"));
    EXPECT_EQ(PlayerPrefs::GetInt("coin", -1), -1);
    ASSERT_EQ(log.lines().size(), 1u);
    const LogLine& line = log.lines()[0];
    EXPECT_EQ(line.level, LogLevel::Error);
    EXPECT_EQ(line.text.find('\n'), std::string::npos);

    std::vector<fs::path> kept;
    for (auto& e : fs::directory_iterator(dir.path))
      if (e.path().filename().string().rfind("prefs.sqlite.broken-", 0) == 0) kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(line.text.find(path + " "), std::string::npos) << line.text;
    EXPECT_NE(line.text.find(kept[0].string()), std::string::npos) << line.text;
    if (!isFolder) {
      EXPECT_EQ(test::ReadAll(kept[0].string()), bytes);
    }
    EXPECT_FALSE(fs::exists(path));

    // The game goes on and its next save makes a good file again.
    PlayerPrefs::SetInt("coin", 11);
    EXPECT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    PlayerPrefs::Open(std::make_unique<SqlitePrefsBackend>(path));
    EXPECT_EQ(PlayerPrefs::GetInt("coin"), 11);
    PlayerPrefs::Close();
  }
}

TEST_F(SqliteTest, TwoCorruptionsKeepTwoCopies) {
  LogCapture log;
  test::WriteAll(file, "first broken file");
  Start();
  PlayerPrefs::Close();
  test::WriteAll(file, "second broken file");  // within the same second: the name must still be new
  log.Clear();
  Start();
  EXPECT_EQ(log.lines().size(), 1u);
  auto kept = KeptCopies();
  ASSERT_EQ(kept.size(), 2u);
  std::set<std::string> contents = {test::ReadAll(kept[0].string()), test::ReadAll(kept[1].string())};
  EXPECT_EQ(contents, (std::set<std::string>{"first broken file", "second broken file"}));
}

TEST_F(SqliteTest, ASaveStoppedBeforeTheRenameLeavesTheOldValues) {
  LogCapture quiet;
  Start();
  PlayerPrefs::SetInt("coin", 100);
  PlayerPrefs::SetString("UserName", "Ann");
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Close();

  auto backend = std::make_unique<SqlitePrefsBackend>(file);
  backend->FailBeforeRenameForTesting(true);
  PlayerPrefs::Open(std::move(backend));
  PlayerPrefs::SetInt("coin", 999);
  PlayerPrefs::DeleteKey("UserName");
  EXPECT_FALSE(PlayerPrefs::Save());
  EXPECT_EQ(NewFiles(), 1);  // the finished but unrenamed new file, as a crash leaves it

  // The "crashed" run never closes its store; the next run reads the last complete save.
  SqlitePrefsBackend nextRun(file);
  LogCapture log;
  PrefMap loaded = nextRun.Load();
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(std::get<int32_t>(loaded.at("coin")), 100);
  EXPECT_EQ(std::get<std::string>(loaded.at("UserName")), "Ann");
  EXPECT_EQ(NewFiles(), 0);  // the leftover is cleared
  PlayerPrefs::DeleteAll();  // nothing of the failed run may be flushed by TearDown's Close
  PlayerPrefs::Close();
}

TEST_F(SqliteTest, LeftoversOfGoneWritersAreRemovedButARunningWritersFileIsNot) {
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string dead = file + ".new-" + std::to_string(gone);
  const std::string running = file + ".new-" + std::to_string(::getppid());  // our parent is alive
  test::WriteAll(dead, "half a save");
  test::WriteAll(dead + "-journal", "x");
  test::WriteAll(running, "another copy of the game is saving");
  SaveGood(file);
  LogCapture log;
  PrefMap loaded = SqlitePrefsBackend(file).Load();
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(std::get<int32_t>(loaded.at("coin")), 5);
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_FALSE(fs::exists(dead + "-journal"));
  EXPECT_TRUE(fs::exists(running));
}

// A child process saves ever-new generations of a large snapshot and is killed at a random moment.
// Whatever moment that was, the file must hold one complete generation.
TEST_F(SqliteTest, KillingTheProcessMidSaveLeavesOneWholeSnapshot) {
  constexpr int kEntries = 400;
  std::mt19937 rng(12345);
  int killedMidSave = 0;
  for (int round = 0; round < 12; ++round) {
    fs::remove(file);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SqlitePrefsBackend b(file);
      for (int32_t gen = 1;; ++gen) {
        PrefMap m;
        for (int i = 0; i < kEntries; ++i) m["key" + std::to_string(i)] = gen;
        m["generation"] = std::string("gen") + std::to_string(gen);
        b.Save(m);
      }
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    killedMidSave += NewFiles() > 0;

    LogCapture log;
    PrefMap loaded = SqlitePrefsBackend(file).Load();
    ASSERT_TRUE(log.lines().empty()) << log.lines()[0].text;
    ASSERT_EQ(loaded.size(), size_t(kEntries + 1));
    int32_t gen = std::get<int32_t>(loaded.at("key0"));
    EXPECT_EQ(std::get<std::string>(loaded.at("generation")), "gen" + std::to_string(gen));
    for (int i = 0; i < kEntries; ++i) ASSERT_EQ(std::get<int32_t>(loaded.at("key" + std::to_string(i))), gen);
  }
  // The child spends nearly all its time writing the new file, so kills land mid-save; a run in
  // which none did would have proved nothing.
  RecordProperty("killedMidSave", killedMidSave);
  EXPECT_GT(killedMidSave, 0);
}

TEST_F(SqliteTest, ASaveIntoAMissingFolderFailsWithALineAndKeepsTheValues) {
  PlayerPrefs::Open(std::make_unique<SqlitePrefsBackend>(tmp / "gone/prefs.sqlite"));
  PlayerPrefs::SetInt("coin", 3);
  LogCapture log;
  EXPECT_FALSE(PlayerPrefs::Save());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].text.find(tmp / "gone/prefs.sqlite"), std::string::npos);
  EXPECT_EQ(PlayerPrefs::GetInt("coin"), 3);
  PlayerPrefs::DeleteAll();
}

}  // namespace
}  // namespace dt
