/*
 * Sends each log line to the trace and then to either the installed sink or stderr. The three
 * level functions meet in Write, and LogCapture works by swapping in a sink of its own.
 */
#include "engine/core/Log.h"

#include <cstdio>

#include "engine/core/Trace.h"

namespace dt {
namespace {
bool g_enabled = true;
// A local static is built on first use, so logging works even while other global objects are being
// constructed.
Debug::Sink& SinkRef() {
  static Debug::Sink sink;
  return sink;
}
}  // namespace

bool Debug::logEnabled() { return g_enabled; }
void Debug::SetLogEnabled(bool on) { g_enabled = on; }

Debug::Sink Debug::SetSink(Sink sink) {
  Sink prev = std::move(SinkRef());
  SinkRef() = std::move(sink);
  return prev;
}

void Debug::Write(LogLevel level, std::string_view text) {
  // Switching logging off also keeps lines from the trace and from captures.
  if (!g_enabled) return;
  LogLine line{level, std::string(text)};
  Trace::Log(level, line.text);
  if (SinkRef()) {
    SinkRef()(line);
    return;
  }
  const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
  std::fprintf(stderr, "%s%s\n", prefix, line.text.c_str());
}

void Debug::Log(std::string_view text) { Write(LogLevel::Info, text); }
void Debug::LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
void Debug::LogError(std::string_view text) { Write(LogLevel::Error, text); }

LogCapture::LogCapture() {
  // The sink holds this object's address, so a capture must not be copied or moved.
  previous_ = Debug::SetSink([this](const LogLine& l) { lines_.push_back(l); });
}
// Puts back the sink found at construction, so nested captures must end in reverse order.
LogCapture::~LogCapture() { Debug::SetSink(std::move(previous_)); }

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }
int LogCapture::Count(std::string_view text) const {
  int n = 0;
  for (auto& l : lines_) n += l.text == text;
  return n;
}
bool LogCapture::ContainsSubstring(std::string_view text) const {
  for (auto& l : lines_)
    if (l.text.find(text) != std::string::npos) return true;
  return false;
}
}  // namespace dt
