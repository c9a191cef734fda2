#pragma once
// The desktop store: one SQLite database file, table prefs(key TEXT PRIMARY KEY, kind, value),
// marked with our application id and layout version.
//
// Save never writes into the live file. It builds a complete new database next to it
// ("<file>.new-<pid>"), fsyncs it, renames it over the old one and fsyncs the folder, so after a
// crash the file is the previous save or the new one, never a mix; a leftover new file of a process
// that is gone is an unfinished save and is removed at the next Load.
//
// Each save keeps the one it replaces as "<file>.previous". A file that cannot be used (not a
// database, another layout, damaged, unreadable) is moved aside to "<file>.broken-<yyyyMMdd-HHmmss>[-n]",
// never over an earlier kept copy; one error line names both paths and the game starts from the
// previous save, or with defaults when there is none. If it cannot even be moved aside, this backend
// refuses to save rather than overwrite it. One bad entry (a value beyond its kind's range, text
// that is not UTF-8, an unknown kind) is repaired or dropped with a warning; the rest loads.
//
// A journal SQLite left beside the file is rolled back when it is hot; one that cannot be used is
// moved aside ("<file>-journal.broken-...") and the save opens without it.
//
// Keys and values reach SQLite only as bound parameters.
#include <string>

#include "engine/prefs/PrefsBackend.h"

namespace dt {

class SqlitePrefsBackend : public PrefsBackend {
 public:
  explicit SqlitePrefsBackend(std::string path);

  PrefMap Load() override;
  bool Save(const PrefMap& entries) override;
  std::string Describe() const override { return "preferences file " + path_; }
  const std::string& path() const { return path_; }

  // Tests: stop a save after the new file is complete and synced but before the rename, the way a
  // crash at that moment would (the new file is left behind). Save then returns false.
  void FailBeforeRenameForTesting(bool on) { failBeforeRename_ = on; }
  // The kill test: wait this long between the synced new file and the renames, so that kills land
  // inside a save.
  void SlowSaveForTesting(int microseconds) { slowSync_ = microseconds; }
  std::string PreviousPath() const;

 private:

  std::string path_;
  bool refuseSaves_ = false;  // a broken file could not be moved aside: keep it intact
  bool failBeforeRename_ = false;
  int slowSync_ = 0;
};

}  // namespace dt
