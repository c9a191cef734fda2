#include "engine/platform/web/WebPrefsBackend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"

namespace dt {
using json = nlohmann::json;

namespace prefs_text {

std::string Encode(const PrefMap& entries) {
  json out = json::object();
  out["format"] = kFormat;
  out["version"] = kVersion;
  json& e = out["entries"] = json::object();
  for (const auto& [key, value] : entries) {
    if (const auto* i = std::get_if<int32_t>(&value)) {
      e[key] = {{"i", *i}};
    } else if (const auto* f = std::get_if<float>(&value)) {
      if (std::isnan(*f)) e[key] = {{"f", "nan"}};
      else if (std::isinf(*f)) e[key] = {{"f", *f > 0 ? "inf" : "-inf"}};
      else e[key] = {{"f", double(*f)}};
    } else {
      e[key] = {{"s", std::get<std::string>(value)}};
    }
  }
  // The store repairs text on the way in, so replacing is only a guard: a save must never abort.
  return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

namespace {
bool Fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}
std::optional<PrefMap> Unusable(std::string* why, std::string text) {
  Fail(why, std::move(text));
  return std::nullopt;
}

// False (with `why`) for a value that cannot be read at all; a value brought to the edge of its
// kind's range is returned with `repaired` saying what was wrong.
bool DecodeValue(const std::string& key, const json& v, PrefValue& out, std::string* why, std::string* repaired) {
  const std::string name = "the value of \"" + utf8::ForLog(key, 60) + "\"";
  if (!v.is_object() || v.size() != 1) return Fail(why, name + " is not one tagged value");
  auto it = v.begin();
  const std::string& tag = it.key();
  const json& x = it.value();
  if (tag == "i") {
    if (!x.is_number_integer()) return Fail(why, name + " is not a whole number");
    // Beyond 32 bits: kept at the nearest edge (the game's own check brings it into its range).
    // Unsigned values above the int64 range read back as huge signed ones: check both ways.
    constexpr int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    if (x.is_number_unsigned() && x.get<uint64_t>() > uint64_t(hi)) {
      out = hi;
    } else if (int64_t n = x.get<int64_t>(); n < lo || n > hi) {
      out = n < lo ? lo : hi;
    } else {
      out = int32_t(n);
      return true;
    }
    if (repaired) *repaired = name + " is outside the 32-bit range";
    return true;
  }
  if (tag == "f") {
    if (x.is_string()) {
      const std::string& s = x.get_ref<const std::string&>();
      if (s == "inf") out = std::numeric_limits<float>::infinity();
      else if (s == "-inf") out = -std::numeric_limits<float>::infinity();
      else if (s == "nan") out = std::numeric_limits<float>::quiet_NaN();
      else return Fail(why, name + " is not a number");
      return true;
    }
    if (!x.is_number()) return Fail(why, name + " is not a number");
    double d = x.get<double>();
    constexpr double top = double(std::numeric_limits<float>::max());
    if (!std::isfinite(d) || std::fabs(d) > top) {
      out = float(d < 0 ? -top : top);
      if (repaired) *repaired = name + " is outside the float range";
      return true;
    }
    out = float(d);
    return true;
  }
  if (tag == "s") {
    if (!x.is_string()) return Fail(why, name + " is not text");
    out = x.get<std::string>();
    return true;
  }
  return Fail(why, name + " has the unknown kind \"" + utf8::ForLog(tag, 20) + "\"");
}
}  // namespace

std::optional<PrefMap> Decode(std::string_view text, std::string* why, std::vector<std::string>* notes) {
  // Parsed without exceptions: the browser build has none.
  json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) return Unusable(why, "it is not JSON");
  if (!doc.is_object()) return Unusable(why, "it is not a JSON object");
  auto format = doc.find("format");
  if (format == doc.end() || !format->is_string() || format->get_ref<const std::string&>() != kFormat)
    return Unusable(why, "it is not a saved game of this format");
  auto version = doc.find("version");
  if (version == doc.end() || !version->is_number_integer() || version->get<int64_t>() != kVersion)
    return Unusable(why, "it has another layout version");
  auto entries = doc.find("entries");
  if (entries == doc.end() || !entries->is_object()) return Unusable(why, "it has no entries");
  PrefMap out;
  // One bad entry costs that entry (or is repaired), never the rest of the save.
  for (auto it = entries->begin(); it != entries->end(); ++it) {
    PrefValue v;
    std::string problem, repaired;
    if (!DecodeValue(it.key(), it.value(), v, &problem, &repaired)) {
      if (notes) notes->push_back("dropped an entry: " + problem);
      continue;
    }
    if (!repaired.empty() && notes) notes->push_back("repaired an entry: " + repaired);
    out.emplace(it.key(), std::move(v));
  }
  return out;
}

}  // namespace prefs_text

WebPrefsBackend::WebPrefsBackend(std::unique_ptr<TextStorage> storage, std::string key)
    : storage_(std::move(storage)), key_(std::move(key)) {}

std::string WebPrefsBackend::Describe() const {
  return "preferences in " + (storage_ ? storage_->Describe() : std::string("no storage")) + " under \"" + key_ + "\"";
}

PrefMap WebPrefsBackend::Load() {
  if (!storage_) return {};
  TextStorage::Read read = storage_->Get(key_);
  if (!read.ok) {
    // Nothing can be read, so nothing is overwritten by trying to save later: saves go on.
    Debug::LogError("cannot read the saved preferences from " + storage_->Describe() + " (" + read.error +
                    "); starting with defaults");
    return {};
  }
  if (!read.value) return {};
  std::string why;
  std::vector<std::string> notes;
  if (auto entries = prefs_text::Decode(*read.value, &why, &notes)) {
    for (const std::string& note : notes) Debug::LogWarning(Describe() + ": " + note + "; the rest of the save is kept");
    return std::move(*entries);
  }
  SetAside(*read.value, why);
  return {};
}

void WebPrefsBackend::PruneBrokenCopies(size_t keep) {
  const std::string prefix = key_ + ".broken-";
  // Age from the name: the stamp, then the number a second copy of the same second got.
  struct Copy {
    std::string key, stamp;
    long n;
  };
  std::vector<Copy> copies;
  for (const std::string& k : storage_->KeysStartingWith(prefix)) {
    if (k.size() < prefix.size() + 15) continue;  // not a name this backend gave
    std::string stamp = k.substr(prefix.size(), 15);
    std::string rest = k.substr(prefix.size() + 15);
    long n = 1;
    if (!rest.empty()) {
      if (rest[0] != '-' || rest.size() > 4 || rest.find_first_not_of("0123456789", 1) != std::string::npos) continue;
      n = std::strtol(rest.c_str() + 1, nullptr, 10);
    }
    copies.push_back({k, stamp, n});
  }
  if (copies.size() <= keep) return;
  std::sort(copies.begin(), copies.end(),
            [](const Copy& a, const Copy& b) { return a.stamp != b.stamp ? a.stamp < b.stamp : a.n < b.n; });
  size_t drop = copies.size() - keep;
  for (size_t i = 0; i < drop; ++i) {
    if (storage_->Remove(copies[i].key))
      Debug::LogWarning("removed the old set-aside save \"" + copies[i].key + "\" (only the newest " +
                        std::to_string(kKeptBrokenSaves) + " are kept)");
  }
}

void WebPrefsBackend::SetAside(const std::string& text, const std::string& reason) {
  // Room first: the copy must not fail on a quota that old copies fill.
  PruneBrokenCopies(size_t(kKeptBrokenSaves - 1));
  char stamp[32] = "unknown-time";
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = key_ + ".broken-" + stamp;
  std::string target = base;
  std::string error = "no free key";
  for (int n = 2; n < 100; ++n) {
    TextStorage::Read taken = storage_->Get(target);
    if (taken.ok && !taken.value) {
      if (storage_->Set(target, text, &error)) {
        Debug::LogError("the saved preferences under \"" + key_ + "\" could not be used (" + reason +
                        "); starting with defaults, the broken save is kept under \"" + target + "\"");
        return;
      }
      break;
    }
    if (!taken.ok) {
      error = taken.error;
      break;
    }
    target = base + "-" + std::to_string(n);
  }
  refuseSaves_ = true;
  Debug::LogError("the saved preferences under \"" + key_ + "\" could not be used (" + reason +
                  ") and could not be copied to \"" + target + "\" (" + error +
                  "); starting with defaults and leaving that save untouched, so nothing is saved this run");
}

bool WebPrefsBackend::Save(const PrefMap& entries) {
  if (refuseSaves_) return false;  // announced when the save was found broken
  if (!storage_) return false;
  std::string error;
  if (storage_->Set(key_, prefs_text::Encode(entries), &error)) return true;
  ++failedSaves_;
  lastError_ = error;
  Debug::LogError("could not save the preferences to " + storage_->Describe() + " (" + error +
                  "); the game goes on and the next save tries again");
  return false;
}

}  // namespace dt
