#pragma once
// The event trace: one JSON object per line, each with the frame number ("frame") and the real time
// since start-up ("t"). The engine writes every log line, every change of time scale, every scene load
// and every saved key written; the game adds its own events (level start, win, fail, coins).
// Closed, it costs one branch per event.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace dt {
class Trace {
 public:
  // Opens (truncates) the trace file; false and a logged error when it cannot be written.
  static bool Open(const std::string& path);
  static void Close();
  static bool IsOpen();

  // Writes {"frame":F,"t":T,"event":name, ...fields}.
  static void Event(std::string_view name, nlohmann::json fields = nlohmann::json::object());

  static void Log(LogLevel level, std::string_view text);
  static void TimeScale(float value);
  static void SceneLoad(std::string_view scene);
  static void PrefWrite(std::string_view key, const nlohmann::json& value);
};
}  // namespace dt
