/*
 * Turns JSON text into typed values and keeps at most one error message. Parse builds the
 * document; the Read overloads and Obj then check a node's type and range before they write the
 * output. All of them share the Reader's error text: a failure returns false, and later reads see
 * ok() false and return at once, so callers can chain reads and test the result at the end. Obj
 * also notes the keys it is asked for, and Finish compares the object with them, so it has to come
 * after the last field is read.
 */
#include "game/content/JsonReader.h"

#include <cmath>
#include <limits>

namespace dt::content::detail {
namespace {

// Only there to learn where a syntax error is: the DOM parse with exceptions off says nothing more
// than "discarded".
struct ErrorLocator {
  size_t position = 0;
  std::string message;
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(Json::number_integer_t) { return true; }
  bool number_unsigned(Json::number_unsigned_t) { return true; }
  bool number_float(Json::number_float_t, const std::string&) { return true; }
  bool string(std::string&) { return true; }
  bool binary(Json::binary_t&) { return true; }
  bool start_object(std::size_t) { return true; }
  bool key(std::string&) { return true; }
  bool end_object() { return true; }
  bool start_array(std::size_t) { return true; }
  bool end_array() { return true; }
  bool parse_error(std::size_t pos, const std::string&, const nlohmann::detail::exception& ex) {
    position = pos;
    message = ex.what();
    return false;
  }
};

// "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error while parsing
// value - invalid literal; last read: 'tru'" -> "syntax error while parsing value - invalid ...".
// Bytes of the broken input that are not printable ASCII show as '?', so the message stays one clean line.
std::string ShortReason(const std::string& what) {
  // The search for "parse error" with a space skips the bracketed tag, which has an underscore, so
  // the ": " found is the one after the column. If the phrase is absent, the outer search starts
  // at npos, finds nothing and the whole text is kept.
  size_t at = what.find(": ", what.find("parse error"));
  std::string reason = at == std::string::npos ? what : what.substr(at + 2);
  for (char& c : reason)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
  return reason;
}

}  // namespace

bool Reader::Fail(const std::string& path, std::string_view expected, std::string_view detail) {
  // The message doubles as the failure flag, since ok() only tests whether it is empty. Path
  // "cars[2].health" in file "a.json" gives "a.json: cars[2].health: expected a whole number".
  if (error_.empty()) {
    error_ = file_ + ": ";
    if (!path.empty()) error_ += path + ": ";
    error_ += "expected ";
    error_ += expected;
    error_ += detail;
  }
  return false;
}

bool Reader::Parse(std::string_view text, Json& out) {
  out = Json::parse(text.begin(), text.end(), nullptr, false);
  if (!out.is_discarded()) return true;
  ErrorLocator locator;
  Json::sax_parse(text.begin(), text.end(), &locator);
  size_t line = 1, column = 1;
  for (size_t i = 0; i + 1 < locator.position && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  std::string where = "line " + std::to_string(line) + ", column " + std::to_string(column);
  std::string reason = locator.message.empty() ? std::string() : " (" + ShortReason(locator.message) + ")";
  return Fail(where, "valid JSON", reason);
}

std::string Join(const std::string& path, std::string_view key) {
  if (path.empty()) return std::string(key);
  std::string s = path;
  s += '.';
  s += key;
  return s;
}

std::string Index(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

// The pointer only selects the overload and is never read, so an output not yet filled can be
// passed. The words must fit after "expected ".
std::string_view Describe(const float*) { return "a number"; }
std::string_view Describe(const int*) { return "a whole number"; }
std::string_view Describe(const bool*) { return "true or false"; }
std::string_view Describe(const std::string*) { return "a text"; }
std::string_view Describe(const Vector3*) { return "an array of 3 numbers"; }
std::string_view Describe(const Color*) { return "a colour \"#RRGGBB\" or \"#RRGGBBAA\""; }

bool Read(Reader& r, const Json& j, const std::string& path, float& out) {
  if (!r.ok()) return false;
  if (!j.is_number()) return r.Fail(path, Describe(&out));
  double v = j.get<double>();
  // The range is tested as a double, before narrowing: 1e39 is a finite double but has no float
  // value.
  if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max()))
    return r.Fail(path, "a number within the range of a float");
  out = float(v);
  return true;
}

bool Read(Reader& r, const Json& j, const std::string& path, int& out) {
  if (!r.ok()) return false;
  constexpr auto lo = std::numeric_limits<int>::min();
  constexpr auto hi = std::numeric_limits<int>::max();
  // The library reports unsigned values as integers too, so they are taken first and compared as
  // unsigned. 2147483647 passes and 2147483648 is refused; 3.0 is stored as a float and falls
  // through to the last line.
  if (j.is_number_unsigned()) {
    auto v = j.get<Json::number_unsigned_t>();
    if (v > Json::number_unsigned_t(hi)) return r.Fail(path, "a whole number that fits 32 bits");
    out = int(v);
    return true;
  }
  if (j.is_number_integer()) {
    auto v = j.get<Json::number_integer_t>();
    if (v < lo || v > hi) return r.Fail(path, "a whole number that fits 32 bits");
    out = int(v);
    return true;
  }
  return r.Fail(path, Describe(&out));
}

bool Read(Reader& r, const Json& j, const std::string& path, bool& out) {
  if (!r.ok()) return false;
  if (!j.is_boolean()) return r.Fail(path, Describe(&out));
  out = j.get<bool>();
  return true;
}

bool Read(Reader& r, const Json& j, const std::string& path, std::string& out) {
  if (!r.ok()) return false;
  if (!j.is_string()) return r.Fail(path, Describe(&out));
  out = j.get<std::string>();
  return true;
}

bool Read(Reader& r, const Json& j, const std::string& path, Vector3& out) {
  if (!r.ok()) return false;
  if (!j.is_array() || j.size() != 3) return r.Fail(path, Describe(&out));
  // Filled separately so that a bad third element does not leave out half written.
  Vector3 v;
  for (int i = 0; i < 3; ++i) {
    const Json& c = j[size_t(i)];
    if (!c.is_number()) return r.Fail(path, Describe(&out));
    double d = c.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e7) return r.Fail(path, "an array of 3 numbers of at most 1e7");
    v[i] = float(d);
  }
  out = v;
  return true;
}

bool Read(Reader& r, const Json& j, const std::string& path, Color& out) {
  if (!r.ok()) return false;
  Color c;
  // The type test must stay first, because get_ref may only be asked for a string when the node
  // holds one.
  if (!j.is_string() || !Color::FromHex(j.get_ref<const std::string&>(), c)) return r.Fail(path, Describe(&out));
  out = c;
  return true;
}

// Keeps the address of j, so the JSON must outlive this object. On an earlier error or a
// non-object valid_ stays false, which makes Req, Opt, Check and Finish return false.
Obj::Obj(Reader& r, const Json& j, std::string path) : r_(r), j_(&j), path_(std::move(path)) {
  if (!r_.ok()) return;
  if (!j.is_object()) {
    r_.Fail(path_, "an object");
    return;
  }
  valid_ = true;
}

const Json* Obj::Member(std::string_view key) {
  // Noted before the lookup, so an optional field that is absent still appears in the list Finish
  // prints.
  known_.emplace_back(key);
  if (!valid_) return nullptr;
  auto it = j_->find(key);
  return it == j_->end() ? nullptr : &*it;
}

bool Obj::Finish() {
  if (!ok()) return false;
  for (auto it = j_->begin(); it != j_->end(); ++it) {
    bool isKnown = false;
    for (const std::string& k : known_) isKnown = isKnown || k == it.key();
    if (isKnown) continue;
    // With health and speed known, a stray "sped" under cars[2] is reported as "cars[2].sped:
    // expected a known field (health, speed)".
    std::string list = "a known field (";
    for (size_t i = 0; i < known_.size(); ++i) list += (i ? ", " : "") + known_[i];
    list += ")";
    return r_.Fail(Path(it.key()), list);
  }
  return true;
}

}  // namespace dt::content::detail
