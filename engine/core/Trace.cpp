/*
 * Writes events as JSON lines to one process-wide file; the typed helpers pack their fields and go
 * through Event, which stamps them with the frame clock. Nothing is written until Open succeeds,
 * and Close stops it again.
 */
#include "engine/core/Trace.h"

#include <cstdio>

#include "engine/core/Time.h"

namespace dt {
namespace {
std::FILE* g_file = nullptr;
bool g_writing = false;  // a log line raised while writing must not recurse
}  // namespace

bool Trace::Open(const std::string& path) {
  Close();
  g_file = std::fopen(path.c_str(), "w");
  if (!g_file) {
    Debug::LogError("cannot open the trace file " + path);
    return false;
  }
  return true;
}

void Trace::Close() {
  if (g_file) std::fclose(g_file);
  g_file = nullptr;
}

bool Trace::IsOpen() { return g_file != nullptr; }

void Trace::Event(std::string_view name, nlohmann::json fields) {
  if (!g_file || g_writing) return;
  g_writing = true;
  nlohmann::json j = nlohmann::json::object();
  j["frame"] = Time::frameCount();
  j["t"] = Time::realtimeSinceStartupAsDouble();
  j["event"] = name;
  // Fields are copied after the stamp, so one named frame, t or event replaces the stamped value.
  if (fields.is_object())
    for (auto& [k, v] : fields.items()) j[k] = v;
  // A strict dump would throw on invalid UTF-8; with replace, a badly encoded log text still gives
  // a line.
  std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), g_file);
  // Flushed per line so that events already traced survive a crash.
  std::fflush(g_file);
  g_writing = false;
}

void Trace::Log(LogLevel level, std::string_view text) {
  if (!g_file) return;
  const char* lv = level == LogLevel::Error ? "error" : level == LogLevel::Warning ? "warning" : "info";
  Event("log", {{"level", lv}, {"text", std::string(text)}});
}

void Trace::TimeScale(float value) {
  if (g_file) Event("timeScale", {{"value", value}});
}
void Trace::SceneLoad(std::string_view scene) {
  if (g_file) Event("sceneLoad", {{"scene", std::string(scene)}});
}
void Trace::PrefWrite(std::string_view key, const nlohmann::json& value) {
  if (g_file) Event("pref", {{"key", std::string(key)}, {"value", value}});
}
}  // namespace dt
