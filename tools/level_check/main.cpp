// level_check: checks the shipped levels the way the game will read them.
//
//   level_check [--tolerance METRES] [CONTENT_DIR | LEVEL.json ...]
//
// With no argument it checks the content folder the game uses ($DT_CONTENT_DIR or the built-in one).
// One line per problem on stdout, then a summary. Exit code 0 clean, 1 problems, 2 unreadable input.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/content/ContentLoader.h"
#include "tools/level_check/LevelCheck.h"

namespace {
int Usage() {
  std::fprintf(stderr, "usage: level_check [--tolerance METRES] [CONTENT_DIR | LEVEL.json ...]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  dt::levelcheck::Options options;
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--tolerance") {
      if (i + 1 >= argc) return Usage();
      char* end = nullptr;
      double t = std::strtod(argv[++i], &end);
      if (!end || *end != '\0' || !(t > 0)) return Usage();
      options.tolerance = float(t);
    } else if (arg == "-h" || arg == "--help") {
      Usage();
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else {
      inputs.emplace_back(arg);
    }
  }
  // The loader logs each rejected file; this program prints the same messages itself, once.
  dt::Debug::SetSink([](const dt::LogLine&) {});

  dt::levelcheck::Report report;
  std::error_code ec;
  if (inputs.empty()) {
    report = dt::levelcheck::CheckContent(dt::content::ContentDir(), options);
  } else if (inputs.size() == 1 && std::filesystem::is_directory(inputs[0], ec)) {
    report = dt::levelcheck::CheckContent(inputs[0], options);
  } else {
    report = dt::levelcheck::CheckFiles(inputs, options);
  }

  for (const auto& message : report.unreadable) std::printf("%s\n", message.c_str());
  for (const auto& problem : report.problems) std::printf("%s\n", problem.Text().c_str());
  std::printf("level_check: %d level(s) checked, %zu problem(s), %zu unreadable file(s)\n", report.levelsChecked,
              report.problems.size(), report.unreadable.size());
  return report.ExitCode();
}
