// The page's localStorage as a TextStorage. localStorage is synchronous and one setItem replaces a
// value whole, which is what an atomic save needs. Every access is guarded: reaching localStorage
// at all throws when the browser blocks storage for the page, and setItem throws when the
// origin's quota is full.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/platform/web/WebPrefsBackend.h"

// 1: present (value in *out), 0: absent, -1: failed (reason in *out). *out is malloc'd or null.
EM_JS(int, dt_local_storage_get, (const char* key, char** out), {
  var result, text;
  try {
    text = window.localStorage.getItem(UTF8ToString(key));
    result = text === null ? 0 : 1;
  } catch (e) {
    text = (e && e.name ? e.name + ": " : "") + (e && e.message ? e.message : String(e));
    result = -1;
  }
  var ptr = 0;
  if (text !== null) {
    var size = lengthBytesUTF8(text) + 1;
    ptr = _malloc(size);
    if (ptr) stringToUTF8(text, ptr, size);
  }
  HEAPU32[out >> 2] = ptr;
  return result;
});

// 1: stored, 0: refused (reason in *error, malloc'd).
EM_JS(int, dt_local_storage_set, (const char* key, const char* value, char** error), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    HEAPU32[error >> 2] = 0;
    return 1;
  } catch (e) {
    var text = (e && e.name ? e.name + ": " : "") + (e && e.message ? e.message : String(e));
    var size = lengthBytesUTF8(text) + 1;
    var ptr = _malloc(size);
    if (ptr) stringToUTF8(text, ptr, size);
    HEAPU32[error >> 2] = ptr;
    return 0;
  }
});

// The keys that start with `prefix`, as a JSON array (malloc'd), or null when storage is blocked.
EM_JS(char*, dt_local_storage_keys, (const char* prefix), {
  var out = [];
  try {
    var p = UTF8ToString(prefix);
    var s = window.localStorage;
    for (var i = 0; i < s.length; ++i) {
      var k = s.key(i);
      if (k !== null && k.lastIndexOf(p, 0) === 0) out.push(k);
    }
  } catch (e) {
    return 0;
  }
  var text = JSON.stringify(out);
  var size = lengthBytesUTF8(text) + 1;
  var ptr = _malloc(size);
  if (ptr) stringToUTF8(text, ptr, size);
  return ptr;
});

EM_JS(int, dt_local_storage_remove, (const char* key), {
  try {
    window.localStorage.removeItem(UTF8ToString(key));
    return 1;
  } catch (e) {
    return 0;
  }
});

namespace dt {
namespace {
std::string Take(char* p, const char* fallback) {
  if (!p) return fallback;
  std::string s(p);
  std::free(p);
  return s;
}

class LocalStorage final : public TextStorage {
 public:
  Read Get(const std::string& key) override {
    char* out = nullptr;
    int r = dt_local_storage_get(key.c_str(), &out);
    Read read;
    if (r < 0) {
      read.ok = false;
      read.error = Take(out, "unknown error");
    } else if (r > 0) {
      // A value too large to copy into the heap reads as a failure, not as an empty save.
      if (!out) {
        read.ok = false;
        read.error = "out of memory reading the value";
      } else {
        read.value = Take(out, "");
      }
    }
    return read;
  }
  bool Set(const std::string& key, const std::string& value, std::string* error) override {
    char* why = nullptr;
    if (dt_local_storage_set(key.c_str(), value.c_str(), &why)) return true;
    std::string text = Take(why, "unknown error");
    if (error) *error = text;
    return false;
  }
  std::string Describe() const override { return "the browser's local storage"; }
  std::vector<std::string> KeysStartingWith(const std::string& prefix) override {
    char* text = dt_local_storage_keys(prefix.c_str());
    if (!text) return {};
    nlohmann::json keys = nlohmann::json::parse(Take(text, "[]"), nullptr, false);
    std::vector<std::string> out;
    if (keys.is_array())
      for (const auto& k : keys)
        if (k.is_string()) out.push_back(k.get<std::string>());
    return out;
  }
  bool Remove(const std::string& key) override { return dt_local_storage_remove(key.c_str()) != 0; }
};
}  // namespace

std::unique_ptr<TextStorage> OpenLocalStorage() { return std::make_unique<LocalStorage>(); }

}  // namespace dt
