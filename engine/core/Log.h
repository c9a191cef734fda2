#pragma once
// The engine log. Every line goes to one sink (stderr by default); `Debug::logEnabled` is the game's
// logging switch and silences all three levels; tests install a capture. Log lines also reach the
// event trace when one is open.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Format.h"

namespace dt {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Debug {
 public:
  static void Log(std::string_view text);
  static void LogWarning(std::string_view text);
  static void LogError(std::string_view text);
  // Messages with positional "{0}" placeholders, filled by dt::Format.
  template <class... A>
  static void LogFormat(std::string_view fmt, const A&... args) {
    Log(Format(fmt, args...));
  }

  static bool logEnabled();
  static void SetLogEnabled(bool on);

  using Sink = std::function<void(const LogLine&)>;
  // Replaces the sink; an empty function restores stderr. Returns the previous sink.
  static Sink SetSink(Sink sink);
  static void Write(LogLevel level, std::string_view text);
};

// Collects log lines while alive and restores the previous sink afterwards.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<LogLine>& lines() const { return lines_; }
  bool Contains(std::string_view text) const;   // a line equal to text
  int Count(std::string_view text) const;       // lines equal to text
  bool ContainsSubstring(std::string_view text) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<LogLine> lines_;
  Debug::Sink previous_;
};

}  // namespace dt
