#pragma once
// The browser's preference store: the whole set of entries as one JSON text under one key of the
// page's storage (localStorage in the browser; tests give a TextStorage of their own).
//
// Save writes the complete text with one storage call, so the stored value is the previous save
// or the new one, never a mix. A failed write (the origin's quota is full, storage is switched off
// or blocked for this page) is logged with the browser's reason and returns false; the game plays
// on with its values in memory and the next flush tries again.
//
// A stored text that cannot be used (not JSON, another format, values of the wrong kind or range)
// is copied aside to "<key>.broken-<yyyyMMdd-HHmmss>[-n]" and the game starts with defaults; one
// error line names both keys. When it cannot even be copied aside, this backend refuses to save
// rather than overwrite it. Only the newest kKeptBrokenSaves copies stay: a page whose save breaks
// again and again must not fill the origin's quota with copies, which would then refuse the save.
//
// What it cannot do: share the save between origins (storage is per scheme, host and port), or
// survive the player clearing the site's data.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/PrefsBackend.h"

namespace dt {

// One text value per key, as the page's storage keeps it. Never throws; errors come back as text.
class TextStorage {
 public:
  virtual ~TextStorage() = default;
  struct Read {
    bool ok = true;                    // false: the storage itself could not be read
    std::optional<std::string> value;  // empty when the key is absent
    std::string error;                 // why not ok
  };
  virtual Read Get(const std::string& key) = 0;
  // Replaces the key's value as one unit. False, with `error` filled (e.g. "QuotaExceededError: ..."),
  // when the storage refused; the previous value is then unchanged.
  virtual bool Set(const std::string& key, const std::string& value, std::string* error) = 0;
  virtual std::string Describe() const = 0;
  // The keys that start with `prefix`, for tidying up old copies; empty when they cannot be listed.
  virtual std::vector<std::string> KeysStartingWith(const std::string& /*prefix*/) { return {}; }
  // Removes the key; false when the storage refused (or cannot remove).
  virtual bool Remove(const std::string& /*key*/) { return false; }
};

// The page's localStorage. Only in the browser build.
std::unique_ptr<TextStorage> OpenLocalStorage();

// The stored form: {"format":"delivery-town-prefs","version":1,"entries":{"coin":{"i":5},
// "speed":{"f":2.5},"name":{"s":"Ann"}}}. Floats that JSON cannot write are "inf", "-inf", "nan".
namespace prefs_text {
inline constexpr std::string_view kFormat = "delivery-town-prefs";
inline constexpr int kVersion = 1;
std::string Encode(const PrefMap& entries);
// Nullopt, with `why` filled, for text that is not a save of this format at all. An entry that
// cannot be read is dropped, and a number beyond its kind's range is kept at the edge; each such
// entry adds one line to `notes`.
std::optional<PrefMap> Decode(std::string_view text, std::string* why, std::vector<std::string>* notes = nullptr);
}  // namespace prefs_text

class WebPrefsBackend : public PrefsBackend {
 public:
  static constexpr const char* kDefaultKey = "delivery-town.prefs";
  static constexpr int kKeptBrokenSaves = 3;
  explicit WebPrefsBackend(std::unique_ptr<TextStorage> storage, std::string key = kDefaultKey);

  PrefMap Load() override;
  bool Save(const PrefMap& entries) override;
  std::string Describe() const override;

  // Saves that failed since this backend was made, and the last reason: the page shows them to
  // tests and to whoever looks at the console.
  int failedSaves() const { return failedSaves_; }
  const std::string& lastError() const { return lastError_; }
  const std::string& key() const { return key_; }

 private:
  void SetAside(const std::string& text, const std::string& reason);
  // Removes the oldest set-aside copies so that at most `keep` remain.
  void PruneBrokenCopies(size_t keep);

  std::unique_ptr<TextStorage> storage_;
  std::string key_;
  bool refuseSaves_ = false;  // a broken save could not be copied aside: keep it intact
  int failedSaves_ = 0;
  std::string lastError_;
};

}  // namespace dt
