#include "engine/prefs/SqlitePrefsBackend.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"

namespace dt {
namespace {
constexpr int kApplicationId = 0x44547072;  // "DTpr"
constexpr int kLayoutVersion = 1;
enum Kind : int { kInt = 0, kFloat = 1, kString = 2 };

std::string ErrnoText(int err) { return std::strerror(err); }

// Closes the handle on every path out.
struct Db {
  sqlite3* db = nullptr;
  ~Db() {
    if (db) sqlite3_close_v2(db);
  }
  std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
};

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() {
    if (stmt) sqlite3_finalize(stmt);
  }
};

bool Exec(Db& d, const char* sql, std::string& error) {
  char* msg = nullptr;
  if (sqlite3_exec(d.db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
  error = msg ? msg : d.Error();
  sqlite3_free(msg);
  return false;
}

// Reads a one-value PRAGMA.
bool PragmaInt(Db& d, const char* sql, int64_t& out, std::string& error) {
  Statement s;
  if (sqlite3_prepare_v2(d.db, sql, -1, &s.stmt, nullptr) != SQLITE_OK || sqlite3_step(s.stmt) != SQLITE_ROW) {
    error = d.Error();
    return false;
  }
  out = sqlite3_column_int64(s.stmt, 0);
  return true;
}

std::string ColumnText(sqlite3_stmt* stmt, int col) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
  int n = sqlite3_column_bytes(stmt, col);
  return p ? std::string(p, size_t(n)) : std::string();
}

// Fills `out` from an open database, or says why the file is not ours.
// `notes` collects the entries that were dropped or repaired on the way.
bool ReadEntries(Db& d, PrefMap& out, std::string& reason, std::vector<std::string>& notes) {
  std::string error;
  {
    Statement s;
    if (sqlite3_prepare_v2(d.db, "PRAGMA quick_check", -1, &s.stmt, nullptr) != SQLITE_OK) {
      reason = d.Error();
      return false;
    }
    int rc = sqlite3_step(s.stmt);
    if (rc != SQLITE_ROW) {
      reason = d.Error();
      return false;
    }
    std::string verdict = ColumnText(s.stmt, 0);
    if (verdict != "ok") {
      reason = "damaged database: " + verdict;
      return false;
    }
  }
  int64_t appId = 0, version = 0;
  if (!PragmaInt(d, "PRAGMA application_id", appId, error) || !PragmaInt(d, "PRAGMA user_version", version, error)) {
    reason = error;
    return false;
  }
  if (appId != kApplicationId) {
    reason = "not a preferences database of this game";
    return false;
  }
  if (version != kLayoutVersion) {
    reason = "unknown layout version " + std::to_string(version);
    return false;
  }
  Statement s;
  if (sqlite3_prepare_v2(d.db, "SELECT key, kind, value FROM prefs", -1, &s.stmt, nullptr) != SQLITE_OK) {
    reason = "wrong layout: " + d.Error();
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
    // One bad entry costs that entry (or is repaired), never the rest of the save.
    if (sqlite3_column_type(s.stmt, 0) != SQLITE_TEXT) {
      notes.push_back("dropped an entry whose key is not text");
      continue;
    }
    std::string key = ColumnText(s.stmt, 0);
    if (!utf8::IsValid(key)) {
      notes.push_back("dropped the entry \"" + utf8::ForLog(key) + "\", whose key is not valid UTF-8");
      continue;
    }
    const std::string named = "the entry \"" + utf8::ForLog(key) + "\"";
    int64_t kind = sqlite3_column_type(s.stmt, 1) == SQLITE_INTEGER ? sqlite3_column_int64(s.stmt, 1) : -1;
    int type = sqlite3_column_type(s.stmt, 2);
    PrefValue value;
    if (kind == kInt && type == SQLITE_INTEGER) {
      int64_t v = sqlite3_column_int64(s.stmt, 2);
      constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
      if (v < lo || v > hi) {
        notes.push_back("repaired " + named + ": " + std::to_string(v) + " is beyond a 32-bit int");
        v = std::clamp(v, lo, hi);
      }
      value = int32_t(v);
    } else if (kind == kFloat && type == SQLITE_FLOAT) {
      double v = sqlite3_column_double(s.stmt, 2);
      if (std::isfinite(v) && std::fabs(v) > FLT_MAX) {
        notes.push_back("repaired " + named + ": " + std::to_string(v) + " is beyond a 32-bit float");
        v = std::clamp(v, double(-FLT_MAX), double(FLT_MAX));
      }
      value = float(v);
    } else if (kind == kFloat && type == SQLITE_NULL) {
      value = std::numeric_limits<float>::quiet_NaN();  // SQLite stores a NaN as NULL
    } else if (kind == kString && type == SQLITE_TEXT) {
      std::string v = ColumnText(s.stmt, 2);
      if (!utf8::IsValid(v)) {
        notes.push_back("repaired " + named + ": its text is not valid UTF-8");
        v = utf8::MakeValid(v);
      }
      value = std::move(v);
    } else if (kind != kInt && kind != kFloat && kind != kString) {
      notes.push_back("dropped " + named + ", of an unknown kind");
      continue;
    } else {
      notes.push_back("dropped " + named + ", whose value is not of its kind");
      continue;
    }
    out[std::move(key)] = std::move(value);
  }
  if (rc != SQLITE_DONE) {
    reason = d.Error();
    return false;
  }
  return true;
}

bool FsyncPath(const std::string& path, int flags, std::string& error) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + path + " to sync it: " + ErrnoText(errno);
    return false;
  }
  bool ok = ::fsync(fd) == 0;
  if (!ok) error = "cannot sync " + path + ": " + ErrnoText(errno);
  ::close(fd);
  return ok;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void RemoveIfThere(const std::string& path) {
  ::unlink(path.c_str());
  ::unlink((path + "-journal").c_str());
}

// Each process builds its new file under its own name, so two copies of the game saving at once can
// never rename each other's half-written file into place.
std::string NewFileOf(const std::string& path) { return path + ".new-" + std::to_string(::getpid()); }

// Removes unfinished saves left by processes that no longer run (a crash) or by this one.
void RemoveLeftoverNewFiles(const std::string& path) {
  const std::string folder = FolderOf(path);
  const std::string prefix = path.substr(path.find_last_of('/') + 1) + ".new-";
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    std::string digits = name.substr(prefix.size());
    for (std::string_view suffix : {"-journal", "-previous"})
      if (digits.size() > suffix.size() && digits.compare(digits.size() - suffix.size(), suffix.size(), suffix) == 0)
        digits.resize(digits.size() - suffix.size());
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    pid_t pid = pid_t(std::stol(digits));
    bool writerGone = pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH);
    if (writerGone) ::unlink((folder + "/" + name).c_str());
  }
  ::closedir(dir);
}

// Moves `from` to `to` only when `to` does not exist yet; errno EEXIST when it does.
bool RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // File systems without renameat2 flags: link refuses an existing target just the same.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno != EPERM && errno != ENOTSUP && errno != EXDEV) return false;
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// Moves `from` aside to "<from><tag>-<yyyyMMdd-HHmmss>[-n]", never over an earlier kept copy. The
// kept name, or empty (errno set) when it could not be moved.
std::string MoveAside(const std::string& from, const std::string& tag) {
  char stamp[32] = "unknown-time";
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = from + tag + "-" + stamp;
  std::string target = base;
  for (int n = 2; n < 1000; ++n) {
    if (RenameNoReplace(from, target)) return target;
    if (errno != EEXIST) return {};
    target = base + "-" + std::to_string(n);
  }
  errno = EEXIST;
  return {};
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

enum class Read { Missing, Good, Broken };

// One attempt at a database file. A journal beside it is SQLite's: opening read-write lets SQLite
// roll a hot one back. One that SQLite cannot use (damaged, or left from another file) is moved
// aside and the file is read without it, so a leftover journal never costs a good save.
Read ReadFile(const std::string& path, PrefMap& out, std::string& reason) {
  out.clear();
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return Read::Missing;
    reason = "cannot be examined: " + ErrnoText(errno);
    return Read::Broken;
  }
  if (!S_ISREG(st.st_mode)) {
    reason = "is not a regular file";
    return Read::Broken;
  }
  const std::string journal = path + "-journal";
  auto attempt = [&](int flags, std::vector<std::string>& notes) {
    Db d;
    out.clear();
    notes.clear();
    if (sqlite3_open_v2(path.c_str(), &d.db, flags, nullptr) != SQLITE_OK) {
      reason = d.Error();
      return false;
    }
    if (ReadEntries(d, out, reason, notes)) return true;
    out.clear();
    return false;
  };
  std::vector<std::string> notes;
  bool ok = attempt(Exists(journal) ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, notes);
  if (!ok && Exists(journal)) {
    const std::string journalReason = reason;
    const std::string kept = MoveAside(journal, ".broken");
    if (!kept.empty() && attempt(SQLITE_OPEN_READONLY, notes)) {
      ok = true;
      Debug::LogWarning("the journal beside the saved preferences " + path + " could not be used (" + journalReason +
                        "); it is kept as " + kept + " and the save opened without it");
    } else if (kept.empty()) {
      reason += "; its journal could not be moved aside: " + ErrnoText(errno);
    }
  }
  if (!ok) return Read::Broken;
  for (const std::string& note : notes)
    Debug::LogWarning("the saved preferences " + path + ": " + note + "; the rest of the save is kept");
  return Read::Good;
}
}  // namespace

SqlitePrefsBackend::SqlitePrefsBackend(std::string path) : path_(std::move(path)) {}

std::string SqlitePrefsBackend::PreviousPath() const { return path_ + ".previous"; }

PrefMap SqlitePrefsBackend::Load() {
  refuseSaves_ = false;
  RemoveLeftoverNewFiles(path_);  // unfinished saves from a crash: the live file is the truth
  PrefMap out;
  std::string reason;
  Read r = ReadFile(path_, out, reason);
  if (r != Read::Broken) return out;

  const std::string kept = MoveAside(path_, ".broken");
  const int err = errno;
  std::string fallback;
  PrefMap previous;
  std::string previousReason;
  Read p = ReadFile(PreviousPath(), previous, previousReason);
  if (p == Read::Good) fallback = "starting from the previous save " + PreviousPath();
  else if (p == Read::Broken) fallback = "the previous save " + PreviousPath() + " is unusable too (" + previousReason +
                                         "); starting with defaults";
  else fallback = "starting with defaults";

  if (kept.empty()) {
    refuseSaves_ = true;
    Debug::LogError("the saved preferences " + path_ + " could not be used (" + reason + ") and could not be moved aside (" +
                    ErrnoText(err) + "); " + fallback + " and leaving that file untouched, so nothing is saved this run");
  } else {
    Debug::LogError("the saved preferences " + path_ + " could not be used (" + reason + "); " + fallback +
                    ", the broken file is kept as " + kept);
  }
  if (p == Read::Good) return previous;
  return {};
}

bool SqlitePrefsBackend::Save(const PrefMap& entries) {
  if (refuseSaves_) return false;  // announced when the file was found broken
  const std::string tmp = NewFileOf(path_);
  std::string error;
  auto fail = [&](const std::string& why) {
    Debug::LogError("could not save the preferences to " + path_ + ": " + why +
                    (Exists(path_) ? "; the previous save is kept" : "; nothing was saved before"));
    RemoveIfThere(tmp);
    return false;
  };

  RemoveIfThere(tmp);
  {
    Db d;
    if (sqlite3_open_v2(tmp.c_str(), &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      return fail(d.Error());
    // No journal: the new file is worthless until it is renamed, so a half-written one is simply
    // dropped. Durability comes from the fsync below, not from SQLite's own syncing.
    if (!Exec(d, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", error)) return fail(error);
    const std::string layout = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                               "; PRAGMA user_version=" + std::to_string(kLayoutVersion) +
                               "; BEGIN; CREATE TABLE prefs(key TEXT NOT NULL PRIMARY KEY, kind INTEGER NOT NULL, value);";
    if (!Exec(d, layout.c_str(), error)) return fail(error);
    Statement ins;
    if (sqlite3_prepare_v2(d.db, "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", -1, &ins.stmt, nullptr) !=
        SQLITE_OK)
      return fail(d.Error());
    size_t written = 0;
    for (auto& [key, value] : entries) {
      if (slowSync_ && written++ == entries.size() / 2) ::usleep(useconds_t(slowSync_ / 2));
      sqlite3_reset(ins.stmt);
      sqlite3_bind_text(ins.stmt, 1, key.data(), int(key.size()), SQLITE_STATIC);
      if (auto* i = std::get_if<int32_t>(&value)) {
        sqlite3_bind_int(ins.stmt, 2, kInt);
        sqlite3_bind_int(ins.stmt, 3, *i);
      } else if (auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_int(ins.stmt, 2, kFloat);
        sqlite3_bind_double(ins.stmt, 3, double(*f));
      } else {
        auto& text = std::get<std::string>(value);
        sqlite3_bind_int(ins.stmt, 2, kString);
        sqlite3_bind_text(ins.stmt, 3, text.data(), int(text.size()), SQLITE_STATIC);
      }
      if (sqlite3_step(ins.stmt) != SQLITE_DONE) return fail(d.Error());
    }
    if (!Exec(d, "COMMIT;", error)) return fail(error);
    sqlite3_finalize(ins.stmt);
    ins.stmt = nullptr;
    if (sqlite3_close_v2(d.db) != SQLITE_OK) return fail(d.Error());
    d.db = nullptr;
  }
  if (!FsyncPath(tmp, O_RDONLY, error)) return fail(error);
  if (failBeforeRename_) {
    Debug::LogWarning("the preferences were not saved to " + path_ + ": stopped before the rename (test)");
    return false;  // the synced new file stays behind, as after a crash
  }
  if (slowSync_) ::usleep(useconds_t(slowSync_ - slowSync_ / 2));
  // The save being replaced stays beside the new one, so that a file damaged later falls back to it
  // rather than to a first run. Linked, not copied: the live file is never written in place, so the
  // two names share one unchanging file until the rename below.
  if (Exists(path_)) {
    const std::string previousTmp = tmp + "-previous";
    ::unlink(previousTmp.c_str());
    if (::link(path_.c_str(), previousTmp.c_str()) != 0 || ::rename(previousTmp.c_str(), PreviousPath().c_str()) != 0) {
      Debug::LogWarning("the previous save could not be kept beside " + path_ + ": " + ErrnoText(errno));
      ::unlink(previousTmp.c_str());
    }
  }
  if (::rename(tmp.c_str(), path_.c_str()) != 0) return fail("cannot rename " + tmp + ": " + ErrnoText(errno));
  // The renames themselves must reach the disk, or a power cut could bring the old file back.
  if (!FsyncPath(FolderOf(path_), O_RDONLY | O_DIRECTORY, error))
    Debug::LogWarning("preferences saved to " + path_ + " but " + error);
  return true;
}

}  // namespace dt
