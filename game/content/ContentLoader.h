#pragma once
// Loaders for the files under content/. None of them throws or crashes on bad input: a file that
// cannot be read, is not JSON, or breaks the format is rejected with exactly one message, logged as an
// error and returned in `error`:
//   levels/normal/level_03.json: passengers[1].drop: expected an array of 3 numbers
// Unknown fields are rejected too (a misspelt optional field would otherwise be silently ignored).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "game/content/ContentTypes.h"

namespace dt::content {

template <class T>
struct Loaded {
  std::optional<T> value;  // set exactly when the file was accepted
  std::string error;       // "<file>: <field path>: expected <what>" otherwise

  bool ok() const { return value.has_value(); }
  explicit operator bool() const { return ok(); }
  const T& operator*() const { return *value; }
  T& operator*() { return *value; }
  const T* operator->() const { return &*value; }
  T* operator->() { return &*value; }
};

// The content folder: $DT_CONTENT_DIR when set and not empty, else the folder given to
// SetContentDir, else the source folder compiled in (DT_DEFAULT_CONTENT_DIR).
std::filesystem::path ContentDir();
// For a platform that mounts the content elsewhere (the web build's preloaded file system).
void SetContentDir(std::filesystem::path dir);

// Parse* read text already in memory; `file` is the name used in messages.
Loaded<LevelData> ParseLevel(std::string_view text, std::string_view file);
Loaded<VehicleCatalogue> ParseVehicles(std::string_view text, std::string_view file);
Loaded<std::vector<CharactersData>> ParseCharacters(std::string_view text, std::string_view file);
Loaded<DayTable> ParseDays(std::string_view text, std::string_view file);
Loaded<Settings> ParseSettings(std::string_view text, std::string_view file);
Loaded<LevelManifest> ParseLevelManifest(std::string_view text, std::string_view file);

// Load* read a file. Messages name it relative to `base` when it lies inside, else as given.
Loaded<LevelData> LoadLevel(const std::filesystem::path& path, const std::filesystem::path& base = ContentDir());
Loaded<VehicleCatalogue> LoadVehicles(const std::filesystem::path& path,
                                      const std::filesystem::path& base = ContentDir());
Loaded<std::vector<CharactersData>> LoadCharacters(const std::filesystem::path& path,
                                                   const std::filesystem::path& base = ContentDir());
Loaded<DayTable> LoadDays(const std::filesystem::path& path, const std::filesystem::path& base = ContentDir());
Loaded<Settings> LoadSettings(const std::filesystem::path& path, const std::filesystem::path& base = ContentDir());
Loaded<LevelManifest> LoadLevelManifest(const std::filesystem::path& path,
                                        const std::filesystem::path& base = ContentDir());

// Everything the scene needs: vehicles.json, characters.json, days.json, settings.json and the levels
// listed in levels/levels.json, with the checks that span files (enough characters for a board of
// cards, at least two normal levels and one fuel level, each level of the kind its list says).
// Stops at the first rejected file; messages name files relative to `dir`.
Loaded<GameContent> LoadAllContent(const std::filesystem::path& dir = ContentDir());
// The same checks but the levels are not read: `levels` and `fuelLevels` stay empty and
// `levelFiles` names them, for LoadListedLevel when one is needed. Start-up reads one level, not all.
Loaded<GameContent> LoadStartContent(const std::filesystem::path& dir = ContentDir());
// levels/<name>, which levels.json lists as a level of `kind`: rejected (logged, naming the file) when
// it cannot be read, breaks the format or is of another kind.
Loaded<LevelData> LoadListedLevel(const std::filesystem::path& dir, const std::string& name, LevelKind kind);

}  // namespace dt::content
