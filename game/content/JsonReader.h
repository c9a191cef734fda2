#pragma once
// Reading JSON into records without exceptions. The first problem wins: after it every read is a no-op
// and `error()` holds the one message "<file>: <path>: expected <what>". Internal to game_content.
#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace dt::content::detail {

using Json = nlohmann::json;

class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& file() const { return file_; }
  // Records the message unless an earlier one exists; always returns false.
  bool Fail(const std::string& path, std::string_view expected, std::string_view detail = {});

  // Parses with exceptions off; on a syntax error the message gives the line and column.
  bool Parse(std::string_view text, Json& out);

 private:
  std::string file_;
  std::string error_;
};

std::string Join(const std::string& path, std::string_view key);
std::string Index(const std::string& path, size_t i);

// Enumeration names as written in the files, in declaration order of the values they map to.
template <class E>
struct EnumNames;  // static constexpr std::pair<const char*, E> values[] = {...};

// Value readers: each checks the JSON type and range, writes `out` only on success.
bool Read(Reader& r, const Json& j, const std::string& path, float& out);
bool Read(Reader& r, const Json& j, const std::string& path, int& out);
bool Read(Reader& r, const Json& j, const std::string& path, bool& out);
bool Read(Reader& r, const Json& j, const std::string& path, std::string& out);
bool Read(Reader& r, const Json& j, const std::string& path, Vector3& out);
bool Read(Reader& r, const Json& j, const std::string& path, Color& out);
std::string_view Describe(const float*);
std::string_view Describe(const int*);
std::string_view Describe(const bool*);
std::string_view Describe(const std::string*);
std::string_view Describe(const Vector3*);
std::string_view Describe(const Color*);

template <class E>
std::string EnumChoices() {
  std::string s = "one of ";
  bool first = true;
  for (const auto& [name, value] : EnumNames<E>::values) {
    if (!first) s += ", ";
    s += name;
    first = false;
  }
  return s;
}

template <class E>
  requires requires { EnumNames<E>::values; }
bool Read(Reader& r, const Json& j, const std::string& path, E& out) {
  if (!r.ok()) return false;
  if (j.is_string()) {
    const std::string& text = j.get_ref<const std::string&>();
    for (const auto& [name, value] : EnumNames<E>::values) {
      if (text == name) {
        out = value;
        return true;
      }
    }
  }
  return r.Fail(path, EnumChoices<E>());
}

// An object being read. Fields are taken by name; Finish() rejects any field no reader asked for.
class Obj {
 public:
  Obj(Reader& r, const Json& j, std::string path);
  bool ok() const { return valid_ && r_.ok(); }
  Reader& reader() { return r_; }
  const std::string& path() const { return path_; }
  std::string Path(std::string_view key) const { return Join(path_, key); }
  // The raw member, or nullptr when absent; marks the key as known.
  const Json* Member(std::string_view key);

  template <class T>
  bool Req(std::string_view key, T& out) {
    if (!ok()) return false;
    const Json* m = Member(key);
    if (!m) return r_.Fail(Path(key), Expect(&out), ", but the field is missing");
    return ReadValue(*m, Path(key), out);
  }
  // Absent keeps the default.
  template <class T>
  bool Opt(std::string_view key, T& out) {
    if (!ok()) return false;
    const Json* m = Member(key);
    if (!m) return true;
    return ReadValue(*m, Path(key), out);
  }
  // A check on a value already read: fails with "<path.key>: expected <expected>" when !cond.
  bool Check(bool cond, std::string_view key, std::string_view expected) {
    if (!ok()) return false;
    return cond ? true : r_.Fail(Path(key), expected);
  }
  bool Finish();

 private:
  template <class T>
  static std::string Expect(const std::vector<T>*) {
    return "an array";
  }
  template <class T>
  static std::string Expect(const T* p) {
    if constexpr (requires { EnumNames<T>::values; })
      return EnumChoices<T>();
    else if constexpr (requires { Describe(p); })
      return std::string(Describe(p));
    else
      return "an object";
  }
  template <class T>
  bool ReadValue(const Json& j, const std::string& path, T& out) {
    return Read(r_, j, path, out);
  }

  Reader& r_;
  const Json* j_;
  std::string path_;
  bool valid_ = false;
  std::vector<std::string> known_;
};

template <class T>
bool Read(Reader& r, const Json& j, const std::string& path, std::vector<T>& out) {
  if (!r.ok()) return false;
  if (!j.is_array()) return r.Fail(path, "an array");
  std::vector<T> items;
  items.reserve(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    T item{};
    if (!Read(r, j[i], Index(path, i), item)) return false;
    items.push_back(std::move(item));
  }
  out = std::move(items);
  return true;
}

}  // namespace dt::content::detail
