#pragma once
// The game's persistent key-value store. Reads and writes work on an in-memory map, so a write is
// visible to every later read at once; only Save (and Close, and replacing the store with Open)
// hands the whole map to the backend, atomically. Main thread only.
//
// Before any Open the store is in memory only: it works, but nothing outlives the process.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/prefs/PrefsBackend.h"

namespace dt {

class PlayerPrefs {
 public:
  // A key that is absent or holds another kind of value reads as `defaultValue`.
  static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});

  // Writes replace whatever the key held, of any kind, and go to the event trace. Text that is not
  // valid UTF-8 (key or value) is repaired with U+FFFD and a logged warning, so a save always loads.
  static void SetInt(std::string_view key, int32_t value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);

  static bool HasKey(std::string_view key);
  // Deleting traces the key with a null value; deleting an absent key changes nothing.
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  // Flushes to the backend (a no-op write when nothing changed since the last flush). Every call
  // counts in SaveCount, so tests can check that the game flushes exactly where it must. False when
  // the backend failed; the values stay in memory and the next Save tries again.
  static bool Save();
  // Explicit Save calls since the last Open or Close; flushes made by Open and Close do not count.
  static int SaveCount();

  // Installs the store's backend and loads its entries. The previous store is flushed first when it
  // had a backend, then closed. A null backend gives an empty in-memory store.
  static void Open(std::unique_ptr<PrefsBackend> backend);
  // Flushes (when there is a backend) and returns to an empty in-memory store, as at start-up.
  static void Close();
  static bool HasBackend();

 private:
  static void Write(std::string_view key, PrefValue value);
};

}  // namespace dt
