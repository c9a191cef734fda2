/*
 * Runs coroutines and deferred tasks in a test world, one fixed step at a time, and checks the
 * frame in which a wait ends, what stops a routine and what its handle then reports.
 * StartCoroutine runs a routine at once up to its first wait; after that it moves on when a test
 * calls world.RunFrame. Routines report through pointers to locals of the test body, so those
 * locals have to outlive every resume. Frame counts and step sizes are chosen together: changing a
 * step means working out the expected frames again.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/tasks/DeferredTasks.h"
#include "fixtures.h"

using namespace dt;
using namespace dt::test;

namespace {

// Adds nothing to Component; the tests need some component that can own routines.
struct Host : Component {};

struct Routines : ::testing::Test, WorldFixture {
  Host* host = nullptr;
  Routines() { host = world.CreateGameObject("host")->AddComponent<Host>(); }
  // Deferred tasks are queued through static calls, not through the world. One left pending would
  // hold references to the locals of a test body that has already returned.
  ~Routines() override { DeferredTasks::Clear(); }
};

// One wait, then record the frame it resumed in.
Routine WaitThenMark(std::function<WaitAwaiter()> makeWait, int64_t* resumedFrame) {
  // The wait is built inside the routine, so it is created under the time scale the test has set
  // by then. makeWait is taken by value and therefore lives in the coroutine frame.
  co_await makeWait();
  *resumedFrame = Time::frameCount();
}

struct WaitCase {
  const char* name;
  // A factory and not a finished awaiter, because the table is built long before the frame in
  // which the wait should begin.
  std::function<WaitAwaiter()> wait;
  float timeScale;
  int64_t expectedFrame;  // -1: never within the test's 40 frames
};

// Step 0.1 s per frame; the routine starts in frame 1 (inside Update-free code, right after frame 1).
class WaitKinds : public Routines, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitKinds, ResumeInTheExpectedFrame) {
  const WaitCase& c = GetParam();
  world.RunFrame(0.1);  // frame 1
  Time::SetTimeScale(c.timeScale);
  int64_t resumed = -1;
  host->StartCoroutine(WaitThenMark(c.wait, &resumed));
  // Stops at the first resume. A wait that does not end leaves resumed at -1, which is the value
  // the table expects for that case.
  for (int i = 0; i < 40 && resumed < 0; ++i) world.RunFrame(0.1);
  EXPECT_EQ(resumed, c.expectedFrame) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WaitKinds,
    ::testing::Values(
        WaitCase{"seconds at scale 1", [] { return WaitForSeconds(0.5f); }, 1.0f, 6},
        WaitCase{"seconds at scale 0", [] { return WaitForSeconds(0.5f); }, 0.0f, -1},
        WaitCase{"seconds at scale 0.5", [] { return WaitForSeconds(0.5f); }, 0.5f, 11},
        WaitCase{"realtime at scale 1", [] { return WaitForSecondsRealtime(0.5f); }, 1.0f, 6},
        WaitCase{"realtime at scale 0", [] { return WaitForSecondsRealtime(0.5f); }, 0.0f, 6},
        WaitCase{"next frame at scale 0", [] { return NextFrame(); }, 0.0f, 2},
        WaitCase{"next frame at scale 1", [] { return NextFrame(); }, 1.0f, 2},
        WaitCase{"end of frame at scale 0", [] { return WaitForEndOfFrame(); }, 0.0f, 2},
        WaitCase{"zero seconds still waits a frame", [] { return WaitForSeconds(0.0f); }, 1.0f, 2},
        WaitCase{"until at scale 0", [] { return WaitUntil([] { return Time::frameCount() >= 4; }); }, 0.0f, 4}),
    [](const ::testing::TestParamInfo<WaitCase>& i) {
      // GoogleTest accepts letters, digits and underscores in these names, and they must differ
      // within the suite. "seconds at scale 0.5" becomes seconds_at_scale_0_5, still distinct from
      // seconds_at_scale_0.
      std::string s = i.param.name;
      for (char& ch : s)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return s;
    });

TEST_F(Routines, RunsAtOnceUpToTheFirstWait) {
  int step = 0;
  // The pointer is passed as a parameter because parameters are copied into the coroutine frame,
  // while a capture would stay in the lambda object and depend on its lifetime.
  auto r = [](int* s) -> Routine {
    *s = 1;
    co_await NextFrame();
    *s = 2;
  };
  Coroutine h = host->StartCoroutine(r(&step));
  EXPECT_EQ(step, 1);
  EXPECT_TRUE(h.IsRunning());
  world.RunFrame(0.1);
  EXPECT_EQ(step, 2);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(bool(h)) << "a finished routine's handle is not cleared by itself";
}

// With no wait in its body the routine finishes inside StartCoroutine, so the handle must already
// report it as ended on return.
TEST_F(Routines, RoutineThatEndsAtOnceLeavesNoRunningMark) {
  auto r = []() -> Routine { co_return; };
  Coroutine h = host->StartCoroutine(r());
  EXPECT_FALSE(h.IsRunning());
}

// Waits before it counts, so starting it leaves the counter at 0 and each frame it lives through
// adds one. It has no end of its own; something must stop it.
Routine Counter(int* ticks) {
  for (;;) {
    co_await NextFrame();
    ++*ticks;
  }
}

TEST_F(Routines, DeactivatingTheObjectStopsButDisablingTheComponentDoesNot) {
  int ticks = 0;
  Coroutine h = host->StartCoroutine(Counter(&ticks));
  world.RunFrame(0.1);
  EXPECT_EQ(ticks, 1);
  host->SetEnabled(false);
  world.RunFrame(0.1);
  EXPECT_EQ(ticks, 2) << "a disabled component's routines go on";
  EXPECT_TRUE(h.IsRunning());
  host->SetEnabled(true);
  host->gameObject().SetActive(false);
  // No frame runs between SetActive and this check: the stop takes effect within the call.
  EXPECT_FALSE(h.IsRunning());
  host->gameObject().SetActive(true);
  world.RunFrame(0.1);
  EXPECT_EQ(ticks, 2) << "reactivation does not bring a stopped routine back";
}

// The object's routines are still found after some of them ended or were stopped, and those of
// another object (or of an earlier object in the same id slot) stay apart.
TEST_F(Routines, DeactivatingStopsWhatIsLeftAfterOthersEndedOrWereStopped) {
  auto endsAtOnce = []() -> Routine { co_return; };
  int ticks = 0, otherTicks = 0;
  host->StartCoroutine(endsAtOnce());
  Coroutine a = host->StartCoroutine(Counter(&ticks));
  Coroutine b = host->StartCoroutine(Counter(&ticks));
  host->StopCoroutine(a);
  // Destroy only marks the object, so the frame that follows is needed before its id slot can be
  // free for "other".
  world.Destroy(world.CreateGameObject("gone"));
  world.RunFrame(0.1);
  auto* other = world.CreateGameObject("other")->AddComponent<Host>();  // may take the freed id slot
  Coroutine c = other->StartCoroutine(Counter(&otherTicks));
  host->gameObject().SetActive(false);
  EXPECT_FALSE(b.IsRunning());
  EXPECT_TRUE(c.IsRunning());
  // Started after the host's routines were stopped, to check that the other object can still take
  // new ones and that its own deactivation finds both c and d.
  Coroutine d = other->StartCoroutine(Counter(&otherTicks));
  other->gameObject().SetActive(false);
  EXPECT_FALSE(c.IsRunning());
  EXPECT_FALSE(d.IsRunning());
}

TEST_F(Routines, DeactivatingAParentStopsRoutinesOfChildren) {
  // The child has its own active flag, which stays untouched; it becomes inactive through its
  // parent alone.
  auto* child = world.CreateGameObject("child", &host->transform())->AddComponent<Host>();
  int ticks = 0;
  Coroutine h = child->StartCoroutine(Counter(&ticks));
  host->gameObject().SetActive(false);
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(Routines, StartOnAnInactiveObjectIsRefused) {
  LogCapture log;
  host->gameObject().SetActive(false);
  int ticks = 0;
  Coroutine h = host->StartCoroutine(Counter(&ticks));
  EXPECT_TRUE(h == nullptr);
  EXPECT_EQ(log.lines().size(), 1u);
}

// Reports through a pointer because the guard itself is gone by the time the test looks.
struct Guard {
  bool* destroyed;
  ~Guard() { *destroyed = true; }
};

Routine WaitsLong(bool* resumed, bool* localsDestroyed) {
  // Lives across the wait. As resumed stays false, a set flag can only come from the suspended
  // frame being destroyed, not from the routine running to its end.
  Guard g{localsDestroyed};
  co_await WaitForSeconds(1.0f);
  *resumed = true;
}

TEST_F(Routines, OwnerDestroyedWhileWaitingIsCancelledNeverResumed) {
  bool resumed = false, localsDestroyed = false;
  Coroutine h = host->StartCoroutine(WaitsLong(&resumed, &localsDestroyed));
  Destroy(&host->gameObject());
  world.RunFrame(0.1);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(localsDestroyed);
  // Twenty steps make 2 s, twice the wait, so a routine that had survived its owner would have
  // resumed by now.
  for (int i = 0; i < 20; ++i) world.RunFrame(0.1);
  EXPECT_FALSE(resumed);
}

TEST_F(Routines, StopCoroutineStopsOnlyThatOne) {
  int a = 0, b = 0;
  Coroutine ha = host->StartCoroutine(Counter(&a));
  Coroutine hb = host->StartCoroutine(Counter(&b));
  host->StopCoroutine(ha);
  world.RunFrame(0.1);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  host->StopAllCoroutines();
  EXPECT_FALSE(hb.IsRunning());
}

Routine Child(std::vector<std::string>* log, float seconds) {
  log->push_back("child start");
  co_await WaitForSeconds(seconds);
  log->push_back("child end");
}

Routine Parent(std::vector<std::string>* log, int64_t* resumedFrame) {
  log->push_back("parent start");
  // The child is awaited directly and runs as part of this routine, without a StartCoroutine of
  // its own. It starts at once, so its 0.3 s count from the moment the parent starts.
  co_await Child(log, 0.3f);
  *resumedFrame = Time::frameCount();
  log->push_back("parent after");
  co_await Child(log, 0.0f);  // a child that waits zero seconds still takes a frame
  log->push_back("parent end");
}

TEST_F(Routines, AwaitingAChildContinuesInTheFrameItEnds) {
  std::vector<std::string> log;
  int64_t resumed = -1;
  world.RunFrame(0.1);  // frame 1
  Coroutine h = host->StartCoroutine(Parent(&log, &resumed));
  for (int i = 0; i < 3; ++i) world.RunFrame(0.1);  // frames 2..4; child ends in frame 4
  EXPECT_EQ(resumed, 4);
  // Frame 5 ends the zero-second child, and the parent finishes in that same frame.
  world.RunFrame(0.1);
  EXPECT_EQ(log.back(), "parent end");
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(Routines, StoppingTheParentStopsItsChild) {
  std::vector<std::string> log;
  int64_t resumed = -1;
  Coroutine h = host->StartCoroutine(Parent(&log, &resumed));
  host->StopCoroutine(h);
  // One second is well past the child's 0.3 s, so a child left running would have added "child
  // end" to the log.
  for (int i = 0; i < 10; ++i) world.RunFrame(0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
}

TEST_F(Routines, AwaitingAHandleWaitsForThatRoutine) {
  int ticks = 0;
  bool after = false;
  auto limited = [](int* t) -> Routine {
    for (int i = 0; i < 3; ++i) {
      co_await NextFrame();
      ++*t;
    }
  };
  Coroutine worker = host->StartCoroutine(limited(&ticks));
  auto waiter = [](Coroutine w, bool* a) -> Routine {
    co_await w;
    *a = true;
  };
  host->StartCoroutine(waiter(worker, &after));
  world.RunFrame(0.1);
  world.RunFrame(0.1);
  // The worker needs three frames for its three waits, so after two the waiter must still be held.
  // The two frames that follow leave room for the waiter to resume either in the frame the worker
  // ends or in the next.
  EXPECT_FALSE(after);
  world.RunFrame(0.1);
  world.RunFrame(0.1);
  EXPECT_TRUE(after);
}

TEST_F(Routines, RoutineDeactivatingItsOwnObjectFinishesTheStepThenStops) {
  std::vector<int> steps;
  auto self = [](Component* c, std::vector<int>* s) -> Routine {
    s->push_back(1);
    c->gameObject().SetActive(false);
    s->push_back(2);  // the current step runs to its next wait, as on the engine the game targets
    co_await NextFrame();
    s->push_back(3);
  };
  // The routine's first step, deactivation included, runs inside this call, so the object is
  // already inactive when it returns.
  Coroutine h = host->StartCoroutine(self(host, &steps));
  world.RunFrame(0.1);
  EXPECT_EQ(steps, (std::vector<int>{1, 2}));
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(Routines, EndOfFrameWaitRunsAfterLateUpdate) {
  Add(&host->gameObject(), j, "h");
  world.RunFrame(0.1);
  // Drops what the first frame recorded, so the comparison below covers exactly one frame.
  j.events.clear();
  auto r = [](Journal* jj) -> Routine {
    co_await WaitForEndOfFrame();
    jj->events.push_back("endOfFrame");
  };
  host->StartCoroutine(r(&j));
  world.RunFrame(0.1);
  EXPECT_EQ(j.events, (std::vector<std::string>{"h.Update", "h.LateUpdate", "endOfFrame"}));
}

TEST_F(Routines, DeferredTasksIgnoreTimeScaleAndRunOnce) {
  int runs = 0;
  Time::SetTimeScale(0);
  // Due at the third step: 0.2 s have passed after two and 0.3 s after three. At time scale 0 a
  // scaled clock would not get there.
  DeferredTasks::After(0.25, [&] { ++runs; });
  world.RunFrame(0.1);
  world.RunFrame(0.1);
  EXPECT_EQ(runs, 0);
  world.RunFrame(0.1);
  EXPECT_EQ(runs, 1);
  for (int i = 0; i < 5; ++i) world.RunFrame(0.1);
  EXPECT_EQ(runs, 1);
}

TEST_F(Routines, DeferredTaskWithAHandleIsHarmlessAfterTheTargetIsGone) {
  auto* target = world.CreateGameObject("target");
  Handle<GameObject> h = target;
  bool ran = false;
  // Captures a Handle by value and tests it before use; a raw pointer would dangle once the target
  // is freed. The task must run either way.
  DeferredTasks::After(0.1, [h, &ran] {
    ran = true;
    if (h) h->SetActive(false);
  });
  Destroy(target);
  for (int i = 0; i < 3; ++i) world.RunFrame(0.1);
  EXPECT_TRUE(ran);
}

TEST_F(Routines, FixedStepsReachExactSecondDeadlines) {
  // 0.01 s steps sum to slightly less than 0.05; the wait must still end at the fifth step.
  world.RunFrame(0.01);
  int64_t resumed = -1;
  int64_t started = Time::frameCount();
  host->StartCoroutine(WaitThenMark([] { return WaitForSeconds(0.05f); }, &resumed));
  for (int i = 0; i < 10 && resumed < 0; ++i) world.RunFrame(0.01);
  // Compares a difference, since one frame has already run before the wait starts.
  EXPECT_EQ(resumed - started, 5);
}

TEST_F(Routines, HugeRealStepIsClamped) {
  world.RunFrame(30.0);
  EXPECT_LE(Time::unscaledDeltaTime(), Time::maximumDeltaTime() + 1e-6f);
  EXPECT_LE(Time::deltaTime(), Time::maximumDeltaTime() + 1e-6f);
}
}  // namespace
