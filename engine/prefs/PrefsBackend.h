#pragma once
// Where the preference store keeps its entries between runs. PlayerPrefs holds the live values in
// memory and hands a backend the whole set at a flush; a backend only has to load everything and
// save everything. Backends: MemoryPrefsBackend (tests), SqlitePrefsBackend (desktop); the browser
// build brings its own.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace dt {

// The three kinds of value the store holds: 32-bit int, 32-bit float, UTF-8 text.
using PrefValue = std::variant<int32_t, float, std::string>;
using PrefMap = std::map<std::string, PrefValue, std::less<>>;

class PrefsBackend {
 public:
  virtual ~PrefsBackend() = default;
  // Every saved entry. Nothing saved yet gives an empty map without a word; a broken store is the
  // backend's to deal with (logged, kept aside) and also gives an empty map. Never throws.
  virtual PrefMap Load() = 0;
  // Replaces the saved entries with `entries` as one unit: afterwards the store holds either all of
  // them or, after a failure or a crash, exactly the previous save. False after a (logged) failure.
  virtual bool Save(const PrefMap& entries) = 0;
  // Names the store in log lines ("preferences file /home/me/.local/share/...").
  virtual std::string Describe() const = 0;
};

// Keeps the last save in a Storage that the test may hold on to, so a "restart" is a new backend on
// the same Storage. Storage::failSaves makes every save fail, leaving the previous snapshot.
class MemoryPrefsBackend : public PrefsBackend {
 public:
  struct Storage {
    PrefMap saved;
    int saves = 0;          // successful saves
    bool failSaves = false;
  };
  explicit MemoryPrefsBackend(std::shared_ptr<Storage> storage = std::make_shared<Storage>());
  PrefMap Load() override;
  bool Save(const PrefMap& entries) override;
  std::string Describe() const override { return "in-memory preferences"; }
  const std::shared_ptr<Storage>& storage() const { return storage_; }

 private:
  std::shared_ptr<Storage> storage_;
};

}  // namespace dt
