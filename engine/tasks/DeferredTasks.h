#pragma once
// Deferred real-time tasks: a callback that runs on the main thread once a delay of real time has
// passed. The queue ignores the time scale, the state of any object and scene loads; nothing cancels
// a task but Clear(). A task must capture handles, never raw pointers, because its target may be gone.
#include <cstdint>
#include <functional>
#include <vector>

namespace dt {
class DeferredTasks {
 public:
  // Runs `task` in the first frame whose real time has reached now + seconds (never this frame).
  static void After(double seconds, std::function<void()> task);
  // The engine calls this once per frame, after the routines.
  static void RunDue();
  static size_t Pending();
  static void Clear();
};
}  // namespace dt
