/*
 * Turns the command line and environment into a ready folder and a backend on the preferences file
 * inside it. FlagFromArgs extracts the override, which the caller passes to MakeBackend; that asks
 * Resolve for a folder and falls back to an in-memory store when there is none. Resolve runs each
 * candidate through Usable, takes the first one accepted and creates it on disk.
 */
#include <algorithm>
#include "engine/prefs/SaveLocation.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#ifdef DT_HAVE_SQLITE
#include "engine/prefs/SqlitePrefsBackend.h"
#endif

namespace dt {
namespace fs = std::filesystem;
namespace {
constexpr std::string_view kGameFolder = "delivery-town";

bool HasControlCharacters(std::string_view s) {
  // Unsigned, because a signed char would make bytes from 0x80 up negative and so below 0x20,
  // rejecting every non-ASCII folder name.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  // Unset and empty both come back as "", which Usable skips quietly.
  return v ? v : "";
}

// A usable folder value, or nullopt after saying why not. Empty values are skipped without a word.
std::optional<fs::path> Usable(std::string_view value, std::string_view source, bool mustBeAbsolute) {
  if (value.empty()) return std::nullopt;
  if (HasControlCharacters(value)) {
    Debug::LogWarning("ignoring the save folder from " + std::string(source) + ": \"" + utf8::ForLog(value) +
                      "\" contains control characters");
    return std::nullopt;
  }
  fs::path p(value);
  if (!p.is_absolute()) {
    if (mustBeAbsolute) {
      Debug::LogWarning("ignoring the save folder from " + std::string(source) + ": \"" + utf8::ForLog(value) +
                        "\" is not an absolute path");
      return std::nullopt;
    }
    // A relative --save-dir or DT_SAVE_DIR is taken from the current working directory and fixed
    // as absolute here, so a later change of directory cannot move the save.
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    if (ec) {
      Debug::LogWarning("ignoring the save folder from " + std::string(source) + ": " + ec.message());
      return std::nullopt;
    }
    p = abs;
  }
  // Purely textual: "/a/./b/../c" becomes "/a/c" without looking at the disk.
  return p.lexically_normal();
}

std::string HomeFolder() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  // Asked only when HOME is unset or empty. A relative HOME is returned above and then refused by
  // Usable, with no second try here.
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "";
}
}  // namespace

// The first accepted value is final: if its folder cannot be created, the later sources are not
// tried.
std::optional<SaveLocation> SaveLocation::Resolve(std::string_view cliOverride) {
  std::optional<fs::path> folder;
  std::string source;
  if ((folder = Usable(cliOverride, "--save-dir", false))) {
    source = "--save-dir";
  } else if ((folder = Usable(Env("DT_SAVE_DIR"), "DT_SAVE_DIR", false))) {
    source = "DT_SAVE_DIR";
  } else if ((folder = Usable(Env("XDG_DATA_HOME"), "XDG_DATA_HOME", true))) {
    source = "XDG_DATA_HOME";
    *folder /= kGameFolder;
  } else if ((folder = Usable(HomeFolder(), "HOME", true))) {
    source = "HOME";
    *folder = *folder / ".local" / "share" / kGameFolder;
  } else {
    Debug::LogError("no folder for the saved preferences: --save-dir, DT_SAVE_DIR, XDG_DATA_HOME and HOME give none");
    return std::nullopt;
  }
  // A trailing slash would leave an empty last element; the folder is what matters.
  if (!folder->has_filename()) *folder = folder->parent_path();

  std::error_code ec;
  fs::create_directories(*folder, ec);
  // An error from create_directories short-circuits the test and keeps its message; a clear ec
  // with a false result means the path exists as something else.
  if (ec || !fs::is_directory(*folder, ec)) {
    Debug::LogError("cannot use the save folder " + utf8::ForLog(folder->string()) + " (from " + source +
                    "): " + (ec ? ec.message() : std::string("it is not a folder")));
    return std::nullopt;
  }
  SaveLocation where;
  where.folder = folder->string();
  where.file = (*folder / kFileName).string();
  where.source = source;
  return where;
}

std::string SaveLocation::FlagFromArgs(int argc, const char* const* argv) {
  constexpr std::string_view flag = "--save-dir";
  std::string value;
  for (int i = 1; i < argc; ++i) {
    // A string_view must not be built from a null pointer, so a null argument reads as empty.
    std::string_view a = argv[i] ? argv[i] : "";
    // The next argument is consumed as the folder whatever it looks like, even if it begins with
    // dashes.
    if (a == flag) {
      if (i + 1 < argc && argv[i + 1]) value = argv[++i];
      else Debug::LogWarning("--save-dir needs a folder after it; ignored");
    } else if (a.size() > flag.size() && a.substr(0, flag.size()) == flag && a[flag.size()] == '=') {
      // For "--save-dir=/x" the flag takes 10 characters, '=' sits at index 10 and the value
      // starts at 11. "--save-directory" has 'e' there and is passed over. "--save-dir=" resets an
      // earlier value to empty.
      value = std::string(a.substr(flag.size() + 1));
    }
  }
  return value;
}

std::unique_ptr<PrefsBackend> SaveLocation::MakeBackend(std::string_view cliOverride) {
#ifdef DT_HAVE_SQLITE
  if (auto where = Resolve(cliOverride)) {
    auto backend = std::make_unique<SqlitePrefsBackend>(where->file);
    // The kill test (scripts/kill-test) widens the moment between a finished new file and its
    // rename, so that its kills land inside saves too.
    if (const char* slow = std::getenv("DT_TEST_SLOW_SAVE_US"); slow && *slow)
      backend->SlowSaveForTesting(std::clamp(std::atoi(slow), 0, 1000000));
    return backend;
  }
  Debug::LogWarning("preferences are kept in memory only: progress will not outlive this run");
#else
  (void)cliOverride;
  Debug::LogWarning("this build has no SQLite: preferences are kept in memory only");
#endif
  return std::make_unique<MemoryPrefsBackend>();
}

}  // namespace dt
