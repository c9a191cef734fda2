// The SQLite file: round trips across restarts, broken files, interrupted saves, literal keys.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <random>
#include <thread>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SqlitePrefsBackend.h"
#include "TempFolder.h"

namespace dt {
namespace {
namespace fs = std::filesystem;

// Gives each test its own folder and drives the process-wide PlayerPrefs store on a file in it.
// `file` is built from `tmp`, so it must stay declared after it. TearDown runs before the members
// are destroyed, so the store is closed while its folder still exists.
struct SqliteTest : ::testing::Test {
  test::TempFolder tmp;
  std::string file = tmp / "prefs.sqlite";
  void TearDown() override { PlayerPrefs::Close(); }
  void Start() { PlayerPrefs::Open(std::make_unique<SqlitePrefsBackend>(file)); }
  // The new backend starts from the file alone, so whatever a test reads after this has been
  // through the disk and not just through memory.
  void Restart() {
    PlayerPrefs::Close();
    Start();
  }
  // Runs SQL against a database file the way another program (or a hand edit) would.
  static void Sql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // sqlite3_open creates a file that does not exist yet, which the case with another program's
    // database relies on.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
  }
  // Unfinished new files next to the live one.
  int NewFiles() const {
    int n = 0;
    // rfind with position 0 is a starts-with test, and its bool adds 0 or 1. A journal beside a
    // new file has the same prefix and would be counted too.
    for (auto& e : fs::directory_iterator(tmp.path)) n += e.path().filename().string().rfind("prefs.sqlite.new-", 0) == 0;
    return n;
  }
  std::vector<fs::path> KeptCopies() const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(tmp.path))
      if (e.path().filename().string().rfind("prefs.sqlite.broken-", 0) == 0) out.push_back(e.path());
    // directory_iterator gives entries in no fixed order, so the names are sorted to make the
    // result repeatable.
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(SqliteTest, EveryKindRoundTripsThroughSaveAndRestart) {
  // The length is given because the constructor would otherwise stop at the NUL and keep only "a".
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
  // The default of 5 tells a stored 0 from a missing key, which would give 5.
  EXPECT_EQ(PlayerPrefs::GetInt("zero", 5), 0);
  EXPECT_EQ(PlayerPrefs::GetFloat("third"), 1.0f / 3.0f);
  // -0.0f == 0.0f is true, so only the sign bit shows whether the minus survived.
  EXPECT_TRUE(std::signbit(PlayerPrefs::GetFloat("negzero", 1.0f)));
  EXPECT_EQ(PlayerPrefs::GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(PlayerPrefs::GetFloat("big"), std::numeric_limits<float>::max());
  EXPECT_EQ(PlayerPrefs::GetFloat("inf"), -std::numeric_limits<float>::infinity());
  // NaN is unequal even to itself, so EXPECT_EQ cannot be used. SQLite also turns a bound NaN into
  // NULL, which makes this value harder to keep than the other floats.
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
  // Closing a store in which nothing was set must not write an empty save either.
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(SqliteTest, KeysAndValuesThatLookLikeSqlAreStoredLiterally) {
  const std::vector<std::string> nasty = {
      "it's",  "\"quoted\"", "'); DROP TABLE prefs; --", "x' OR '1'='1", "?1", ":name", "%_", "a;b",
  };
  Start();
  for (size_t i = 0; i < nasty.size(); ++i) {
    // Each string serves once as a bare key with its own number and once as a value under a second
    // key. A mix-up between entries then shows as a wrong number, such as 102 where 100 belongs.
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
  // Opened read-only and straight through SQLite, so the check can neither create nor change the
  // file and does not depend on the backend's own reading code.
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs WHERE key = ?1", -1, &st, nullptr), SQLITE_OK);
  // nasty[2] is the DROP TABLE text. Bound as a parameter it is compared as data, and it matches
  // one row because the second key made from it ends in " text".
  sqlite3_bind_text(st, 1, nasty[2].c_str(), -1, SQLITE_TRANSIENT);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 1);
  sqlite3_finalize(st);
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  // Eight strings with two entries each make 16 rows; more or fewer would mean that some key was
  // altered, split or merged.
  EXPECT_EQ(sqlite3_column_int(st, 0), int(nasty.size() * 2));
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// Each way a file can be unusable. `make` builds it at the path.
struct BrokenCase {
  const char* name;
  void (*make)(const std::string& path);
};

// Writes a small save through the backend alone, without touching PlayerPrefs. The backend is gone
// on return, so callers may damage the file afterwards. Several tests rely on exactly these two
// entries, coin 5 and name Ann.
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
       // 1500 bytes keep SQLite's 100-byte header, so the file still begins like a database and
       // the damage only shows further in.
       test::WriteAll(p, test::ReadAll(p).substr(0, 1500));
     }},
    {"another program's database",
     [](const std::string& p) { SqliteTest::Sql(p, "CREATE TABLE prefs(key TEXT, kind INTEGER, value);"); }},
    {"newer layout",
     [](const std::string& p) {
       SaveGood(p);
       // The table and its rows stay intact; only the version number differs from what Save wrote.
       // The file must be set aside for that number alone.
       SqliteTest::Sql(p, "PRAGMA user_version=2;");
     }},
    {"table missing",
     [](const std::string& p) {
       SaveGood(p);
       // DROP TABLE leaves user_version as it was, so the file is a sound database with the
       // expected version and only the table itself is absent.
       SqliteTest::Sql(p, "DROP TABLE prefs; CREATE TABLE other(x);");
     }},
    {"a folder in its place", [](const std::string& p) { fs::create_directories(p + "/inside"); }},
};

TEST_F(SqliteTest, ABrokenFileGivesDefaultsIsKeptAsideAndLogsOneLine) {
  for (const BrokenCase& c : kBroken) {
    SCOPED_TRACE(c.name);
    test::TempFolder dir;
    const std::string path = dir / "prefs.sqlite";
    c.make(path);
    // Both the kind and the bytes are taken before the store opens, because opening moves whatever
    // is at the path to another name.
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
    EXPECT_NE(line.text.find("starting with defaults"), std::string::npos) << line.text;

    std::vector<fs::path> kept;
    for (auto& e : fs::directory_iterator(dir.path))
      if (e.path().filename().string().rfind("prefs.sqlite.broken-", 0) == 0) kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u);
    // The space after the path matters: the kept copy's name starts with the same path, so without
    // it the copy's name alone would satisfy this check.
    EXPECT_NE(line.text.find(path + " "), std::string::npos) << line.text;
    EXPECT_NE(line.text.find(kept[0].string()), std::string::npos) << line.text;
    if (!isFolder) {
      EXPECT_EQ(test::ReadAll(kept[0].string()), bytes);
    }
    // The broken item is moved and not copied, which leaves the path free for the next save, even
    // where a folder stood.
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

// Entries the store could not have written: each costs only itself (or is repaired), with one
// warning naming it; the other entries load and the next save writes a clean file.
struct BadEntry {
  const char* name;
  const char* sql;
  const char* key;
  std::optional<PrefValue> repaired;  // nullopt: the entry is dropped
};
// Numbers out of range are clamped, not wrapped: 4294967296 is 2^32, whose low 32 bits are 0, yet
// the result must be 2147483647. In the name, the bad byte between A and B becomes U+FFFD. That
// literal is split before "B" because B is a hex digit and would be read as part of the \xBD
// escape. The last row's key is a blob holding the bytes of "42", which must not pass for the text
// key.
const BadEntry kBadEntries[] = {
    {"coins beyond int32", "UPDATE prefs SET value = 4294967296 WHERE key = 'coin';", "coin",
     PrefValue(std::numeric_limits<int32_t>::max())},
    {"coins below int32", "UPDATE prefs SET value = -4294967296 WHERE key = 'coin';", "coin",
     PrefValue(std::numeric_limits<int32_t>::min())},
    {"float beyond float32", "INSERT INTO prefs VALUES('speed', 1, 1e300);", "speed",
     PrefValue(std::numeric_limits<float>::max())},
    {"name that is not UTF-8", "UPDATE prefs SET value = CAST(x'41ff42' AS TEXT) WHERE key = 'name';", "name",
     PrefValue(std::string("A\xEF\xBF\xBD" "B"))},
    {"unknown kind", "UPDATE prefs SET kind = 7 WHERE key = 'coin';", "coin", std::nullopt},
    {"value of the wrong kind", "UPDATE prefs SET value = 'five' WHERE key = 'coin';", "coin", std::nullopt},
    {"key that is not UTF-8", "INSERT INTO prefs VALUES(CAST(x'ff' AS TEXT), 0, 1);", "\xff", std::nullopt},
    {"key that is not text", "INSERT INTO prefs VALUES(x'3432', 0, 1);", "42", std::nullopt},
};

TEST_F(SqliteTest, OneBadEntryCostsOnlyThatEntry) {
  for (const BadEntry& c : kBadEntries) {
    SCOPED_TRACE(c.name);
    test::TempFolder dir;
    const std::string path = dir / "prefs.sqlite";
    {
      // The inner block destroys this backend before Sql edits the file from outside.
      SqlitePrefsBackend b(path);
      ASSERT_TRUE(b.Save({{"coin", int32_t(5)}, {"name", std::string("Ann")}, {"level", int32_t(9)}}));
    }
    Sql(path, c.sql);
    LogCapture log;
    PlayerPrefs::Open(std::make_unique<SqlitePrefsBackend>(path));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.lines()[0].text.find(path), std::string::npos) << log.lines()[0].text;
    // Unlike a file that is broken as a whole, one with a single bad entry stays where it is.
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 9);  // the rest of the save
    const std::string key = c.key;
    // An entry is checked for its old value only if the case did not damage it; the branches below
    // check the damaged one.
    if (key != "coin") {
      EXPECT_EQ(PlayerPrefs::GetInt("coin"), 5);
    }
    if (key != "name") {
      EXPECT_EQ(PlayerPrefs::GetString("name"), "Ann");
    }
    if (!c.repaired) {
      EXPECT_FALSE(PlayerPrefs::HasKey(key));
    } else if (auto* i = std::get_if<int32_t>(&*c.repaired)) {
      EXPECT_EQ(PlayerPrefs::GetInt(key), *i);
    } else if (auto* f = std::get_if<float>(&*c.repaired)) {
      EXPECT_EQ(PlayerPrefs::GetFloat(key), *f);
    } else {
      EXPECT_EQ(PlayerPrefs::GetString(key), std::get<std::string>(*c.repaired));
    }
    // Written again, the save loads without a word.
    PlayerPrefs::SetInt("touched", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    log.Clear();
    PlayerPrefs::Open(std::make_unique<SqlitePrefsBackend>(path));
    // The message indexes lines()[0], which is fine on an empty log because gtest evaluates the
    // streamed part only when the check fails.
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 9);
    PlayerPrefs::Close();
  }
}

TEST_F(SqliteTest, AnUnreadableFileFallsBackToThePreviousSaveNotToAFirstRun) {
  LogCapture log;
  SqlitePrefsBackend b(file);
  ASSERT_TRUE(b.Save({{"coin", int32_t(1)}}));
  EXPECT_FALSE(fs::exists(b.PreviousPath()));  // nothing before the first save
  ASSERT_TRUE(b.Save({{"coin", int32_t(2)}}));
  ASSERT_TRUE(b.Save({{"coin", int32_t(3)}}));
  EXPECT_TRUE(log.lines().empty());
  // The live file held 3 and the save before it 2, so cutting the live file must bring back 2, not
  // 1 and not the default of -1.
  test::WriteAll(file, test::ReadAll(file).substr(0, 1500));  // damaged on disk

  Start();
  EXPECT_EQ(PlayerPrefs::GetInt("coin", -1), 2);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].text.find("starting from the previous save " + b.PreviousPath()), std::string::npos)
      << log.lines()[0].text;
  ASSERT_EQ(KeptCopies().size(), 1u);

  // The next save is whole again, and the previous save stays the last good one until then.
  PlayerPrefs::SetInt("coin", 4);
  ASSERT_TRUE(PlayerPrefs::Save());
  // The damaged file must not take the previous save's place when 4 is written. The previous save
  // therefore still holds 2, the last value that could be read, and not the unreadable 3.
  EXPECT_EQ(std::get<int32_t>(SqlitePrefsBackend(b.PreviousPath()).Load().at("coin")), 2);
  log.Clear();
  Restart();
  EXPECT_EQ(PlayerPrefs::GetInt("coin"), 4);
  EXPECT_TRUE(log.lines().empty());
}

// SQLite's own journal beside a good save: a damaged or stale one must not cost the save (and must
// not do it again at the next start); a hot one is rolled back.
TEST_F(SqliteTest, AStaleOrDamagedJournalLeavesTheSaveOpenable) {
  const struct {
    const char* name;
    std::string bytes;
  } journals[] = {
      {"garbage", std::string(4096, '\x5a')},
      {"zeroed header", std::string(1024, '\0')},
      {"a journal's magic and nothing after it", std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + std::string(600, '\x01')},
  };
  for (const auto& j : journals) {
    SCOPED_TRACE(j.name);
    test::TempFolder dir;
    const std::string path = dir / "prefs.sqlite";
    SaveGood(path);
    test::WriteAll(path + "-journal", j.bytes);
    for (int start = 0; start < 3; ++start) {
      SCOPED_TRACE(start);
      LogCapture log;
      // The temporary backend is destroyed at the end of this statement, so each pass is a
      // complete start and finish on the same files; the journal is written only once, before the
      // loop.
      PrefMap loaded = SqlitePrefsBackend(path).Load();
      ASSERT_EQ(loaded.count("coin"), 1u);
      EXPECT_EQ(std::get<int32_t>(loaded.at("coin")), 5);
      EXPECT_EQ(std::get<std::string>(loaded.at("name")), "Ann");
      // Warnings are allowed here. An error line or a renamed save would mean the good file was
      // taken for a broken one.
      for (const LogLine& line : log.lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
      for (auto& e : fs::directory_iterator(dir.path))
        EXPECT_NE(e.path().filename().string().rfind("prefs.sqlite.broken", 0), 0u) << e.path();
    }
  }
}

TEST_F(SqliteTest, AHotJournalIsRolledBack) {
  SaveGood(file);  // coin 5, name Ann
  // Another program's transaction, killed after SQLite spilled changed pages into the file.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    // _exit leaves without running the test program's exit handlers in the child. It also ends the
    // child without a signal, so a failed open is caught by the WIFSIGNALED check below.
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) ::_exit(2);
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA cache_size=1; BEGIN;"
                     "UPDATE prefs SET value = 6 WHERE key = 'coin';", nullptr, nullptr, nullptr);
    // 400 rows of 900 characters are about 360 KB, far more than a one-page cache holds, so SQLite
    // must write changed pages to the file before any commit. It writes the journal first, and the
    // kill leaves both behind.
    for (int i = 0; i < 400; ++i) {
      std::string sql = "INSERT INTO prefs VALUES('junk" + std::to_string(i) + "', 2, '" + std::string(900, 'j') + "');";
      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  // Without a journal on disk there would be nothing to roll back, and the checks below would pass
  // without testing anything.
  ASSERT_TRUE(fs::exists(file + "-journal"));

  LogCapture log;
  PrefMap loaded = SqlitePrefsBackend(file).Load();
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
  // None of the 400 junk rows may remain, and coin must be 5 again, not the uncommitted 6.
  EXPECT_EQ(loaded.size(), 2u);
  EXPECT_EQ(std::get<int32_t>(loaded.at("coin")), 5);
  EXPECT_FALSE(fs::exists(file + "-journal"));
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
  // Compared as a set, since the order of the copies' names need not be the order in which they
  // were made.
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
  // Set before the move below, after which this pointer is empty and the store owns the backend.
  backend->FailBeforeRenameForTesting(true);
  PlayerPrefs::Open(std::move(backend));
  PlayerPrefs::SetInt("coin", 999);
  // One changed and one deleted key: a partly applied save would show either as coin 999 or as a
  // lost UserName.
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
  // This same process wrote the leftover and is still alive, yet the load must remove it. The next
  // test covers a file that belongs to another live process.
  EXPECT_EQ(NewFiles(), 0);  // the leftover is cleared
  PlayerPrefs::DeleteAll();  // nothing of the failed run may be flushed by TearDown's Close
  PlayerPrefs::Close();
}

TEST_F(SqliteTest, LeftoversOfGoneWritersAreRemovedButARunningWritersFileIsNot) {
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  // The child has been waited for, so its number no longer belongs to a process. An unreaped child
  // would still be in the process table and could pass for a running writer.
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
  // The fixed seed repeats the same delays on each run, though where a kill lands still depends on
  // how the child is scheduled.
  std::mt19937 rng(12345);
  int killedMidSave = 0;
  for (int round = 0; round < 12; ++round) {
    // Without this, the wait below would end at once on the last round's file, before the new
    // child had saved anything.
    fs::remove(file);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SqlitePrefsBackend b(file);
      // The loop has no exit, so the child can only end by the kill and never returns into the
      // test framework.
      for (int32_t gen = 1;; ++gen) {
        PrefMap m;
        // All 400 entries carry the same number within a generation, so a file mixed from two
        // saves shows up as unequal values.
        for (int i = 0; i < kEntries; ++i) m["key" + std::to_string(i)] = gen;
        m["generation"] = std::string("gen") + std::to_string(gen);
        b.Save(m);
      }
    }
    // The limit keeps a child that never manages to save from hanging the test; the entry count
    // below then fails instead.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Counted before the load, because loading clears leftover new files.
    killedMidSave += NewFiles() > 0;

    LogCapture log;
    PrefMap loaded = SqlitePrefsBackend(file).Load();
    ASSERT_TRUE(log.lines().empty()) << log.lines()[0].text;
    // 400 numbered keys and the generation name make 401; key0 then supplies the number that all
    // the others must match.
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
  // Capturing starts after Open, so the single line counted below belongs to the failed save.
  LogCapture log;
  EXPECT_FALSE(PlayerPrefs::Save());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].text.find(tmp / "gone/prefs.sqlite"), std::string::npos);
  // A failed save must leave the values in memory, so the game can go on and try again.
  EXPECT_EQ(PlayerPrefs::GetInt("coin"), 3);
  // Nothing was ever saved there: the line must not promise a kept previous save.
  EXPECT_EQ(log.lines()[0].text.find("previous save is kept"), std::string::npos) << log.lines()[0].text;
  // Leaves nothing for TearDown's Close to write to a folder that does not exist.
  PlayerPrefs::DeleteAll();
}

}  // namespace
}  // namespace dt
