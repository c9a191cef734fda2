#pragma once
// Timed routines: C++20 coroutines that a component starts and owns.
//
//   Routine Blink(GameObject* go) {            // any function returning Routine is a routine
//     go->SetActive(true);
//     co_await WaitForSecondsRealtime(1.5f);     // every wait names its clock
//     go->SetActive(false);
//   }
//   Coroutine h = StartCoroutine(Blink(obj));    // runs at once up to its first wait
//
// Waits: WaitForSeconds (scaled game time: stands still at time scale 0), WaitForSecondsRealtime,
// NextFrame(), WaitForEndOfFrame(), WaitUntil(pred), `co_await` of another Routine (runs it as a
// child and continues in the same frame it ends) and `co_await` of a Coroutine handle (waits until
// that routine ends). A wait resumes no earlier than the next frame, except WaitForEndOfFrame, which
// resumes at the end of the current frame. Routines resume after all Update calls.
//
// A Routine object that was never started is destroyed without running (a move-only RAII value).
// Started routines stop when their owner's object is deactivated or destroyed, or by StopCoroutine;
// disabling only the owning component does not stop them. A stopped routine is never resumed again;
// its frame is destroyed, running the destructors of its locals.
#include <cstdint>
#include <functional>
#include <utility>

#include "engine/core/Object.h"
#include "engine/tasks/CoroutineCompat.h"

namespace dt {

class Scheduler;

enum class WaitKind { None, Seconds, SecondsRealtime, NextFrame, EndOfFrame, Until, Child, Handle };

struct WaitState {
  WaitKind kind = WaitKind::None;
  double deadline = 0;             // Seconds / SecondsRealtime
  int64_t frameRegistered = 0;     // no resume in the frame a wait began (except EndOfFrame)
  std::function<bool()> predicate; // Until
  uint64_t awaited = 0;            // Child / Handle: id of the routine waited for
};

class Routine {
 public:
  struct promise_type {
    WaitState wait;
    uint64_t id = 0;  // assigned when started
    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Destroy(); }

  bool valid() const { return bool(handle_); }
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  void Destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// `co_await child()` inside a routine: starts the child under the same owner and waits for it; a
// child that ends at once lets the parent go on without suspending.
struct ChildAwaiter {
  Routine child;
  uint64_t childId = 0;
  bool await_ready();
  bool await_suspend(Routine::Handle parent);
  void await_resume() {}
};
inline ChildAwaiter operator co_await(Routine&& r) { return ChildAwaiter{std::move(r)}; }

// The value StartCoroutine returns. Empty (== nullptr) when nothing was started or it was cleared;
// a non-empty handle still says whether its routine runs.
class Coroutine {
 public:
  Coroutine() = default;
  Coroutine(std::nullptr_t) {}
  explicit Coroutine(uint64_t id) : id_(id) {}
  bool IsRunning() const;
  explicit operator bool() const { return id_ != 0; }
  bool operator==(std::nullptr_t) const { return id_ == 0; }
  bool operator==(const Coroutine&) const = default;
  uint64_t id() const { return id_; }

  struct Awaiter {
    uint64_t id;
    bool await_ready() const;
    bool await_suspend(Routine::Handle h);
    void await_resume() {}
  };
  Awaiter operator co_await() const { return Awaiter{id_}; }

 private:
  uint64_t id_ = 0;
};

struct WaitAwaiter {
  WaitState state;
  bool await_ready() const { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() {}
};

WaitAwaiter WaitForSeconds(float seconds);
WaitAwaiter WaitForSecondsRealtime(float seconds);
WaitAwaiter NextFrame();
WaitAwaiter WaitForEndOfFrame();
WaitAwaiter WaitUntil(std::function<bool()> predicate);

}  // namespace dt
