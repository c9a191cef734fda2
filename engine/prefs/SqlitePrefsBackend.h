#pragma once
// The desktop store: one SQLite database file, table prefs(key TEXT PRIMARY KEY, kind, value),
// marked with our application id and layout version.
//
// Save never writes into the live file. It builds a complete new database next to it
// ("<file>.new-<pid>"), fsyncs it, renames it over the old one and fsyncs the folder, so after a
// crash the file is the previous save or the new one, never a mix; a leftover new file of a process
// that is gone is an unfinished save and is removed at the next Load.
//
// A file that cannot be used (not a database, another layout, values of the wrong kind or range,
// unreadable) is moved aside to "<file>.broken-<yyyyMMdd-HHmmss>[-n]", never over an earlier kept
// copy; one error line names both paths and the game starts with defaults. If it cannot even be
// moved aside, this backend refuses to save rather than overwrite it.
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

 private:
  void SetAside(const std::string& reason);

  std::string path_;
  bool refuseSaves_ = false;  // a broken file could not be moved aside: keep it intact
  bool failBeforeRename_ = false;
};

}  // namespace dt
