// The `game` program: a window on a desktop, or headless (--headless, or when no window can be
// opened); the same game either way.
#include <csignal>
#include <filesystem>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Program.h"
#include "engine/core/Log.h"
#include "engine/prefs/SaveLocation.h"
#ifdef DT_APP_WINDOW
#include "engine/platform/glfw/GlfwWindow.h"
#endif
#ifdef DT_HAVE_GAME
#include "game/scene/GameScene.h"
#include "tools/autoplay/AutoplayBot.h"
#include "tools/ui_audit/UiAudit.h"
#endif

namespace {
// Ctrl+C or a polite kill ends the run after the current frame, so the saved state is flushed the
// way quitting from the game flushes it.
void OnStopSignal(int) { dt::app::Program::RequestStop(); }
}  // namespace

int main(int argc, char** argv) {
  using namespace dt;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = app::ParseOptions(args, error);
  if (!options) {
    if (!error.empty()) std::fprintf(stderr, "game: %s\n", error.c_str());
    std::fputs(app::UsageText().c_str(), error.empty() ? stdout : stderr);
    return error.empty() ? 0 : 2;
  }
  if (options->canOpenWindow) {
#ifdef DT_APP_WINDOW
    std::string why;
    if (GlfwWindow::CanOpen(&why)) return 0;
    std::fprintf(stderr, "game: cannot open a window: %s\n", why.c_str());
#else
    std::fprintf(stderr, "game: this build has no window\n");
#endif
    return 1;
  }

  // The game's own chatter (what it loads, what it decides) is for developers: it stays in the
  // trace, and on the console only with --verbose. Warnings and errors always show.
  if (!options->verbose)
    Debug::SetSink([](const LogLine& line) {
      if (line.level == LogLevel::Info) return;
      std::fprintf(stderr, "%s%s\n", line.level == LogLevel::Error ? "error: " : "warning: ", line.text.c_str());
    });

  if (options->reset) {
    // The store's own side files go too, or SQLite would bring the old game back from its journal.
    if (auto where = SaveLocation::Resolve(options->saveDir)) {
      std::error_code ec;
      bool removed = false;
      for (const char* suffix : {"", "-journal", "-wal", "-shm"}) removed |= std::filesystem::remove(where->file + suffix, ec);
      std::printf("reset: %s %s; the game starts as for a new player\n", removed ? "removed" : "no saved game at",
                  where->file.c_str());
    }
  }

#ifdef DT_HAVE_GAME
  app::Program::SetSceneRegistrar(&RegisterGameScenes);
  bot::InstallAutoplayBot();
  if (!options->uiAuditPath.empty()) {
    app::AutoplayFactory play = app::autoplayFactory();
    app::SetAutoplayFactory([play, path = options->uiAuditPath, pictures = options->uiAuditPictures](
                                const app::AutoplayRequest& r) { return audit::MakeUiAudit(play ? play(r) : nullptr, path, pictures); });
  }
#endif

  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  auto program = std::make_unique<app::Program>(*options);
  std::string why;
  if (!program->Start(&why)) {
    std::fprintf(stderr, "game: cannot open a window (%s); running headless\n", why.c_str());
    options->headless = true;
    program = std::make_unique<app::Program>(*options);
    program->Start(nullptr);
  }
  while (program->RunFrame()) program->WaitForNextFrame();
  return program->Finish();
}
