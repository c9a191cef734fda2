#include "engine/prefs/PlayerPrefs.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/Utf8.h"

namespace dt {
namespace {
struct Store {
  PrefMap values;
  std::unique_ptr<PrefsBackend> backend;
  int saveCount = 0;
  bool dirty = false;  // the backend's copy is behind the map (or the last flush failed)
};

Store& S() {
  static Store store;
  return store;
}

// Valid UTF-8 or a repaired copy, with one warning naming what was repaired.
std::string CheckedText(std::string_view text, std::string_view what, std::string_view key) {
  if (utf8::IsValid(text)) return std::string(text);
  std::string fixed = utf8::MakeValid(text);
  Debug::LogWarning("preferences: the " + std::string(what) + " for key \"" +
                    utf8::ForLog(key) + "\" is not valid UTF-8; stored with replacement characters");
  return fixed;
}

nlohmann::json ToJson(const PrefValue& v) {
  if (auto* i = std::get_if<int32_t>(&v)) return *i;
  if (auto* f = std::get_if<float>(&v)) return *f;
  return std::get<std::string>(v);
}

// Same kind and the same bits, so that -0.0 over 0.0 (or one NaN over another) still counts as a change.
bool SameValue(const PrefValue& a, const PrefValue& b) {
  if (a.index() != b.index()) return false;
  if (auto* fa = std::get_if<float>(&a)) {
    float fb = std::get<float>(b);
    return std::memcmp(fa, &fb, sizeof fb) == 0;
  }
  return a == b;
}

// A fingerprint of a whole snapshot for the trace, so that a kill test can tell which snapshot a
// file holds: FNV-1a over "key\x1fkind\x1fvalue\x1e" per entry in key order; ints in decimal, floats
// as printf's %.9g of the value ("nan" for any NaN), text as it is.
std::string Digest(const PrefMap& values) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::string_view bytes) {
    for (unsigned char c : bytes) {
      h ^= c;
      h *= 1099511628211ull;
    }
  };
  for (const auto& [key, value] : values) {
    mix(key);
    mix("\x1f");
    if (auto* i = std::get_if<int32_t>(&value)) {
      mix("0\x1f");
      mix(std::to_string(*i));
    } else if (auto* f = std::get_if<float>(&value)) {
      char buf[64];
      if (std::isnan(*f)) std::snprintf(buf, sizeof buf, "nan");
      else std::snprintf(buf, sizeof buf, "%.9g", double(*f));
      mix("1\x1f");
      mix(buf);
    } else {
      mix("2\x1f");
      mix(std::get<std::string>(value));
    }
    mix("\x1e");
  }
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

bool Flush() {
  Store& s = S();
  if (!s.backend || !s.dirty) return true;
  std::string digest;
  if (Trace::IsOpen()) {
    digest = Digest(s.values);
    Trace::Event("prefsSave", {{"phase", "begin"}, {"digest", digest}});
  }
  if (!s.backend->Save(s.values)) return false;
  if (!digest.empty()) Trace::Event("prefsSave", {{"phase", "end"}, {"digest", digest}});
  s.dirty = false;
  return true;
}
}  // namespace

int32_t PlayerPrefs::GetInt(std::string_view key, int32_t defaultValue) {
  auto it = S().values.find(key);
  if (it == S().values.end()) return defaultValue;
  auto* v = std::get_if<int32_t>(&it->second);
  return v ? *v : defaultValue;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  auto it = S().values.find(key);
  if (it == S().values.end()) return defaultValue;
  auto* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  auto it = S().values.find(key);
  if (it == S().values.end()) return std::string(defaultValue);
  auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(defaultValue);
}

void PlayerPrefs::Write(std::string_view rawKey, PrefValue value) {
  std::string key = CheckedText(rawKey, "key", rawKey);
  Trace::PrefWrite(key, ToJson(value));
  Store& s = S();
  auto it = s.values.find(key);
  if (it == s.values.end()) {
    s.values.emplace(std::move(key), std::move(value));
    s.dirty = true;
  } else if (!SameValue(it->second, value)) {
    it->second = std::move(value);
    s.dirty = true;
  }
}

void PlayerPrefs::SetInt(std::string_view key, int32_t value) { Write(key, value); }
void PlayerPrefs::SetFloat(std::string_view key, float value) { Write(key, value); }
void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  Write(key, CheckedText(value, "text", key));
}

bool PlayerPrefs::HasKey(std::string_view key) { return S().values.find(key) != S().values.end(); }

void PlayerPrefs::DeleteKey(std::string_view key) {
  Trace::PrefWrite(key, nullptr);
  auto it = S().values.find(key);
  if (it == S().values.end()) return;
  S().values.erase(it);
  S().dirty = true;
}

void PlayerPrefs::DeleteAll() {
  Store& s = S();
  for (auto& [key, value] : s.values) Trace::PrefWrite(key, nullptr);
  if (!s.values.empty()) s.dirty = true;
  s.values.clear();
}

bool PlayerPrefs::Save() {
  ++S().saveCount;
  return Flush();
}

int PlayerPrefs::SaveCount() { return S().saveCount; }

void PlayerPrefs::Open(std::unique_ptr<PrefsBackend> backend) {
  Close();
  Store& s = S();
  if (!backend) return;
  s.values = backend->Load();
  // A backend should only hand back what the store could have written; repair anything else here so
  // that a later save never writes text it could not load again.
  for (auto it = s.values.begin(); it != s.values.end();) {
    auto* text = std::get_if<std::string>(&it->second);
    if (utf8::IsValid(it->first) && (!text || utf8::IsValid(*text))) {
      ++it;
      continue;
    }
    Debug::LogWarning("preferences: dropped an entry with text that is not valid UTF-8 from " +
                      backend->Describe());
    it = s.values.erase(it);
    s.dirty = true;
  }
  s.backend = std::move(backend);
}

void PlayerPrefs::Close() {
  Store& s = S();
  Flush();
  s.backend.reset();
  s.values.clear();
  s.dirty = false;
  s.saveCount = 0;
}

bool PlayerPrefs::HasBackend() { return S().backend != nullptr; }

}  // namespace dt
