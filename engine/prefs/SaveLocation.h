#pragma once
// Where the desktop build keeps its preferences file. The first of these that is set wins:
//   1. the --save-dir flag,  2. $DT_SAVE_DIR,  3. $XDG_DATA_HOME/delivery-town,
//   4. $HOME/.local/share/delivery-town (the home folder from the user database when HOME is unset).
// The flag and the variables only ever name a folder; the file name is always prefs.sqlite, and no
// value reaches a shell. A value with control characters, or a relative XDG_DATA_HOME (which the XDG
// rules say to ignore), is skipped with a logged line; an empty one is skipped quietly.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/prefs/PrefsBackend.h"

namespace dt {

struct SaveLocation {
  std::string folder;  // absolute, created
  std::string file;    // folder + "/prefs.sqlite"
  std::string source;  // "--save-dir", "DT_SAVE_DIR", "XDG_DATA_HOME" or "HOME", for log lines

  static constexpr std::string_view kFileName = "prefs.sqlite";

  // Picks and creates the folder. Nullopt, with one logged error, when the chosen folder cannot be
  // created or no source gives one; the caller then runs without keeping progress.
  static std::optional<SaveLocation> Resolve(std::string_view cliOverride = {});

  // The value of "--save-dir DIR" or "--save-dir=DIR" (the last one given), empty when absent.
  static std::string FlagFromArgs(int argc, const char* const* argv);

  // The store the desktop program opens: SQLite at the resolved file, or, when there is no usable
  // folder (or no SQLite in this build), an in-memory store with a warning that progress is not kept.
  static std::unique_ptr<PrefsBackend> MakeBackend(std::string_view cliOverride = {});
};

}  // namespace dt
