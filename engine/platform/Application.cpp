/*
 * Checks and records what the game asks of the device, then hands the work to the installed
 * backend. One function-local State, reached through S(), holds the backend, the quit and pause
 * flags, the frame rate request and the date overrides. An address must pass CheckURL before the
 * backend sees it, while a pause change goes to the current World instead. Today's date comes from
 * a fixed string if there is one, else from a replaced clock, else from the system clock.
 */
#include "engine/platform/Application.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/scene/World.h"

namespace dt {
namespace {
struct State {
  std::unique_ptr<PlatformBackend> backend;
  bool quitRequested = false;
  int targetFrameRate = -1;
  bool paused = false;
  std::optional<std::string> fixedDate;
  std::function<std::time_t()> clock;
};

// Built on the first call, so static initializers in other files can already use it.
State& S() {
  static State state;
  return state;
}

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// '%' passes here on its own; CheckURL looks at the two digits after it in a second pass.
bool IsUriChar(char c) {
  if (IsAlpha(c) || IsDigit(c)) return true;
  return std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(c) != std::string_view::npos;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The address as it may appear in one log line.
std::string ForLog(std::string_view url) {
  std::string out;
  // The unsigned type matters: a negative char would be sign-extended in the %02x output. A
  // newline byte becomes the four characters \x0a, so the log entry stays on one line.
  for (unsigned char c : url.substr(0, 200)) {
    if (c >= 0x20 && c < 0x7F) {
      out += char(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  if (url.size() > 200) out += "...";
  return out;
}

std::optional<std::string> CheckPort(std::string_view port) {
  // The cap of five digits keeps the value at 99999 or less, so the sum cannot overflow. "00080"
  // passes as 80; "65536" gets through the loop and fails the range test.
  if (port.empty() || port.size() > 5) return "the port is not a number from 1 to 65535";
  int value = 0;
  for (char c : port) {
    if (!IsDigit(c)) return "the port is not a number from 1 to 65535";
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return "the port is not a number from 1 to 65535";
  return std::nullopt;
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
}  // namespace

// --- Platform ---

PlatformBackend& Platform::Backend() {
  State& s = S();
  // Also runs after a null backend was installed, which is how the headless default comes back.
  if (!s.backend) s.backend = std::make_unique<HeadlessPlatform>();
  return *s.backend;
}

// The previous backend is destroyed here, so pointers and references to it end with this call.
void Platform::InstallBackend(std::unique_ptr<PlatformBackend> backend) { S().backend = std::move(backend); }

// --- Application ---

void Application::Quit() {
  Trace::Event("quit");
  // Set before the backend is told, so a backend that reads quitRequested() from RequestQuit sees
  // true.
  S().quitRequested = true;
  Platform::Backend().RequestQuit();
}

bool Application::quitRequested() { return S().quitRequested; }

std::optional<std::string> Application::CheckURL(std::string_view url) {
  constexpr size_t kMaxLength = 8192;
  if (url.empty()) return "the address is empty";
  if (url.size() > kMaxLength) return "the address is longer than 8192 characters";
  for (char c : url) {
    // Plain char may be signed; without the cast, bytes from 0x80 up could be negative and be
    // reported as control characters.
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return "the address contains a space or a control character";
    if (u >= 0x80) return "the address contains characters outside ASCII (percent-encode them)";
    if (!IsUriChar(c)) return std::string("the address contains '") + c + "', which an address may not hold";
  }
  for (size_t i = 0; i < url.size(); ++i)
    if (url[i] == '%' && (i + 2 >= url.size() || !IsHex(url[i + 1]) || !IsHex(url[i + 2])))
      return "the address has a '%' that is not followed by two hex digits";

  size_t schemeEnd;
  if (StartsWithNoCase(url, "https://")) schemeEnd = 8;
  else if (StartsWithNoCase(url, "http://")) schemeEnd = 7;
  else return "only absolute http:// and https:// addresses are opened";

  std::string_view rest = url.substr(schemeEnd);
  // "host:80/a?b" splits into authority "host:80" and tail "/a?b". Without a delimiter the
  // position is npos and the authority is all of `rest`.
  size_t authorityEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  std::string_view tail = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
  if (authority.empty()) return "the address has no host";
  if (authority.find('@') != std::string_view::npos) return "addresses with a user name are not opened";
  if (tail.find_first_of("[]") != std::string_view::npos) return "'[' and ']' may only enclose an IPv6 host";

  // Bracketed hosts go first because their own colons would be mistaken for the port separator. In
  // "[::1]:8080" `close` is 4, the literal is "::1" and CheckPort gets "8080".
  if (authority.front() == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos || close == 1) return "the IPv6 host is not closed with ']'";
    for (char c : authority.substr(1, close - 1))
      if (!IsHex(c) && c != ':' && c != '.') return "the IPv6 host is malformed";
    std::string_view after = authority.substr(close + 1);
    if (after.empty()) return std::nullopt;
    if (after.front() != ':') return "the IPv6 host is malformed";
    return CheckPort(after.substr(1));
  }
  if (authority.find_first_of("[]") != std::string_view::npos) return "'[' and ']' may only enclose an IPv6 host";
  // The first colon starts the port, so "a:b:80" is refused for the port "b:80", and "a:" for an
  // empty one.
  size_t colon = authority.find(':');
  std::string_view host = authority.substr(0, colon);
  if (host.empty()) return "the address has no host";
  for (char c : host)
    if (!IsAlpha(c) && !IsDigit(c) && c != '-' && c != '.' && c != '_')
      return std::string("the host contains '") + c + "'";
  if (colon != std::string_view::npos) return CheckPort(authority.substr(colon + 1));
  return std::nullopt;
}

bool Application::OpenURL(std::string_view url) {
  if (auto why = CheckURL(url)) {
    Debug::LogWarning("refusing to open \"" + ForLog(url) + "\": " + *why);
    return false;
  }
  Trace::Event("openURL", {{"url", std::string(url)}});
  return Platform::Backend().OpenURL(std::string(url));
}

int Application::targetFrameRate() { return S().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { S().targetFrameRate = fps > 0 ? fps : -1; }
double Application::TargetFrameInterval(int fallbackFps) {
  int fps = S().targetFrameRate > 0 ? S().targetFrameRate : fallbackFps;
  // A fallback of 0 or less without a request gives 1/60, so the division never sees zero.
  return fps > 0 ? 1.0 / fps : 1.0 / 60;
}

NetworkReachability Application::internetReachability() { return Platform::Backend().Reachability(); }

bool Application::isPaused() { return S().paused; }

void Application::SetPaused(bool paused) {
  if (S().paused == paused) return;
  // Stored before the World is told, so pause callbacks that ask isPaused() get the new state.
  S().paused = paused;
  Trace::Event("applicationPause", {{"paused", paused}});
  if (World* world = World::Current()) world->SetApplicationPaused(paused);
}

// Keeps the installed backend. The pause flag is written directly, so the World gets no resume
// notice from here.
void Application::Reset() {
  State& s = S();
  s.quitRequested = false;
  s.targetFrameRate = -1;
  s.paused = false;
  LocalDate::UseSystemClock();
}

// --- Handheld ---

void Handheld::Vibrate() {
  Trace::Event("vibrate");
  Platform::Backend().Vibrate();
}

// --- LocalDate ---

std::string LocalDate::Format(int year, int month, int day) {
  // Three ints of up to 11 characters, two dashes and the terminator need 36 bytes, so any input
  // fits.
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
  return buf;
}

std::string LocalDate::Today() {
  State& s = S();
  if (s.fixedDate) return *s.fixedDate;
  std::time_t now = s.clock ? s.clock() : std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) {
    Debug::LogWarning("the local date is unknown (the clock reads out of range); using 1970-01-01");
    return "1970-01-01";
  }
  // tm_year counts from 1900 and tm_mon from 0: 124, 1, 29 gives "2024-02-29".
  return Format(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

bool LocalDate::SetForTesting(int year, int month, int day) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month test must come before the table lookup, which would otherwise index outside kDays.
  // February gains a day in leap years: 29 <= 28 + 1 holds for 2024 but not for 2023.
  bool ok = year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
            day <= kDays[month - 1] + (month == 2 && IsLeapYear(year));
  if (!ok) {
    Debug::LogWarning("LocalDate: " + Format(year, month, day) + " is not a date; the date is unchanged");
    return false;
  }
  S().fixedDate = Format(year, month, day);
  return true;
}

void LocalDate::SetClockForTesting(std::function<std::time_t()> clock) {
  // A fixed date wins in Today(), so it has to go or the new clock would not be asked.
  S().fixedDate.reset();
  S().clock = std::move(clock);
}

void LocalDate::UseSystemClock() {
  S().fixedDate.reset();
  S().clock = nullptr;
}

}  // namespace dt
