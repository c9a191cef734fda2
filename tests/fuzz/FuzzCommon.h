#pragma once
// What every fuzz target shares: the engine log silenced (a broken input is meant to be logged,
// and a line per input would drown the fuzzer's own output), and a check that stops the run.
#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"

namespace dt::fuzz {
inline void Quiet() {
  static bool done = [] {
    Debug::SetSink([](const LogLine&) {});
    return true;
  }();
  (void)done;
}

#define DT_FUZZ_CHECK(cond)                                                   \
  do {                                                                        \
    if (!(cond)) {                                                            \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                           \
    }                                                                         \
  } while (0)
}  // namespace dt::fuzz
