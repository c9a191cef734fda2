/*
 * Holds callbacks in one static vector until their time comes. After stamps each with a due time,
 * the current frame and a serial number, and RunDue moves the ripe ones out before running them,
 * so a callback may call After or Clear without disturbing the loop.
 */
#include "engine/tasks/DeferredTasks.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace dt {
namespace {
struct Task {
  double due;
  int64_t frame;
  uint64_t order;
  std::function<void()> run;
};
std::vector<Task>& Queue() {
  static std::vector<Task> q;
  return q;
}
uint64_t g_order = 0;
}  // namespace

void DeferredTasks::After(double seconds, std::function<void()> task) {
  Queue().push_back(Task{Time::realtimeSinceStartupAsDouble() + seconds, Time::frameCount(), g_order++, std::move(task)});
}

void DeferredTasks::RunDue() {
  double now = Time::realtimeSinceStartupAsDouble() + 1e-7;
  std::vector<Task> due;
  auto& q = Queue();
  for (size_t i = 0; i < q.size();) {
    if (q[i].due <= now && q[i].frame < Time::frameCount()) {
      due.push_back(std::move(q[i]));
      q.erase(q.begin() + long(i));
    } else {
      ++i;
    }
  }
  // Earliest first, then in the order they were queued; tasks queued by these run next frame.
  std::sort(due.begin(), due.end(), [](const Task& a, const Task& b) {
    // Tasks due at 2.0 with orders 3 and 5 run in that order, after one due at 1.5.
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (auto& t : due)
    if (t.run) t.run();
}

size_t DeferredTasks::Pending() { return Queue().size(); }
void DeferredTasks::Clear() { Queue().clear(); }
}  // namespace dt
