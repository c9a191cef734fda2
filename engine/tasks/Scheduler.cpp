/*
 * Drives started routines, each known by an id that maps to an Entry with its coroutine handle,
 * owner and flags. Start registers the entry and calls Resume, which runs the coroutine until an
 * awaiter leaves a WaitState in its promise; the two phase functions later test that state with
 * Ready and resume it. The end of a child is pushed to its parent by Finish, while a wait on a
 * Coroutine handle is polled. For a routine inside resume(), cancelling only sets a mark, because
 * a frame must not be destroyed while it executes; Resume finishes it afterwards.
 */
#include "engine/tasks/Scheduler.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace dt {
namespace {
constexpr double kTimeEpsilon = 1e-7;  // fixed test steps sum to 0.04999999... for 0.05
}  // namespace

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() { StopAll(); }
Scheduler* Scheduler::Current() { return LatestInstance<Scheduler>::Current(); }

// The coroutine goes on to its final suspend after this returns, so Resume sees done() and
// finishes it like a normal end; a waiting parent continues too.
void Routine::promise_type::unhandled_exception() {
  Debug::LogError("a routine ended with an exception; it is stopped");
}

namespace {
// Packs the index into the upper 32 bits: index 3 with generation 2 gives 0x0000000300000002.
uint64_t ObjectKey(ObjectId id) { return uint64_t(id.index) << 32 | id.generation; }
}  // namespace

uint64_t Scheduler::Start(Routine routine, ObjectId component, ObjectId object, uint64_t parent) {
  if (!routine.valid()) return 0;
  uint64_t id = nextId_++;
  Entry e;
  e.handle = routine.Release();
  e.handle.promise().id = id;
  e.component = component;
  e.object = object;
  e.parent = parent;
  entries_.emplace(id, e);
  // Counted before the first Resume, since a routine without waits ends inside it and Finish takes
  // the count down again.
  ++perObject_[ObjectKey(object)];
  Resume(id);
  return id;
}

bool Scheduler::IsRunning(uint64_t id) const {
  auto it = entries_.find(id);
  return it != entries_.end() && !it->second.cancelled;
}

WaitState* Scheduler::WaitOf(uint64_t id) {
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : &it->second.handle.promise().wait;
}

void Scheduler::Resume(uint64_t id) {
  auto it = entries_.find(id);
  if (it == entries_.end() || it->second.cancelled || it->second.running) return;
  Routine::Handle h = it->second.handle;
  // Drops the wait just served, with its predicate, so that Finish and Ready cannot match a stale
  // one.
  h.promise().wait = WaitState{};
  it->second.running = true;
  // Resumes nest when a routine starts another, so the outer id is put back afterwards.
  uint64_t saved = current_;
  current_ = id;
  h.resume();
  current_ = saved;
  it = entries_.find(id);  // the map may have grown; std::map keeps the node
  it->second.running = false;
  if (it->second.cancelled) {
    Finish(id, true);
    return;
  }
  if (h.done()) Finish(id, true);
}

void Scheduler::Finish(uint64_t id, bool notifyWaiters) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return;
  // The copy keeps the handle and parent past the erase. The entry goes first, so destructors run
  // by destroy() no longer find this id running.
  Entry e = it->second;
  entries_.erase(it);
  if (auto owner = perObject_.find(ObjectKey(e.object)); owner != perObject_.end() && --owner->second == 0)
    perObject_.erase(owner);
  e.handle.destroy();
  if (!notifyWaiters) return;
  // A parent waiting on this child continues in the same frame.
  if (e.parent) {
    auto p = entries_.find(e.parent);
    if (p != entries_.end() && !p->second.running && !p->second.cancelled) {
      WaitState& w = p->second.handle.promise().wait;
      if (w.kind == WaitKind::Child && w.awaited == id) Resume(e.parent);
    }
  }
}

void Scheduler::Cancel(uint64_t id) {
  auto it = entries_.find(id);
  if (it == entries_.end() || it->second.cancelled) return;
  // Marked before the child is cancelled: Finish on the child would otherwise resume this routine.
  // Stopping only the child does let its waiting parent go on at once.
  it->second.cancelled = true;
  WaitState& w = it->second.handle.promise().wait;
  if (w.kind == WaitKind::Child) Cancel(w.awaited);
  if (!it->second.running) Finish(id, true);
}

uint64_t Scheduler::StartChild(Routine routine, uint64_t parent) {
  // The child belongs to the parent's owner, so it stops with it.
  auto it = entries_.find(parent);
  ObjectId component, object;
  if (it != entries_.end()) {
    component = it->second.component;
    object = it->second.object;
  }
  return Start(std::move(routine), component, object, parent);
}

void Scheduler::Stop(uint64_t id) { Cancel(id); }

void Scheduler::StopOwnedByComponent(ObjectId component) {
  std::vector<uint64_t> ids;
  for (auto& [id, e] : entries_)
    if (e.component == component) ids.push_back(id);
  // Cancel erases entries, hence the separate id list; it ignores an id that already went, such as
  // a child cancelled through its parent.
  for (uint64_t id : ids) Cancel(id);
}

void Scheduler::StopOwnedByObject(ObjectId object) {
  if (!perObject_.count(ObjectKey(object))) return;
  std::vector<uint64_t> ids;
  for (auto& [id, e] : entries_)
    if (e.object == object) ids.push_back(id);
  for (uint64_t id : ids) Cancel(id);
}

void Scheduler::StopAll() {
  std::vector<uint64_t> ids;
  for (auto& [id, e] : entries_) ids.push_back(id);
  for (uint64_t id : ids) {
    auto it = entries_.find(id);
    if (it == entries_.end()) continue;
    it->second.cancelled = true;
    // No parent is notified, so nothing resumes while everything is being stopped.
    if (!it->second.running) Finish(id, false);
  }
}

bool Scheduler::Ready(const Entry& e, bool endOfFrame) const {
  const WaitState& w = e.handle.promise().wait;
  if (endOfFrame) return w.kind == WaitKind::EndOfFrame && w.frameRegistered <= Time::frameCount();
  // A wait begun in frame 10 is tested from frame 11 on, even with a delay of zero.
  if (w.frameRegistered >= Time::frameCount()) return false;
  switch (w.kind) {
    case WaitKind::Seconds: return Time::timeAsDouble() + kTimeEpsilon >= w.deadline;
    case WaitKind::SecondsRealtime: return Time::realtimeSinceStartupAsDouble() + kTimeEpsilon >= w.deadline;
    case WaitKind::NextFrame: return true;
    case WaitKind::Until: return !w.predicate || w.predicate();
    case WaitKind::Handle: return !IsRunning(w.awaited);
    default: return false;
  }
}

void Scheduler::ResumeFramePhase() {
  std::vector<uint64_t> ids;
  ids.reserve(entries_.size());
  // Ids ascend, so routines are visited in start order and those started during the loop are left
  // out. If routine 4 waits on the handle of 7 and 7 ends in this pass, 4 was already checked and
  // goes on next frame; with the numbers swapped it goes on in the same pass.
  for (auto& [id, e] : entries_) ids.push_back(id);
  for (uint64_t id : ids) {
    auto it = entries_.find(id);
    if (it == entries_.end() || it->second.cancelled || it->second.running) continue;
    if (Ready(it->second, false)) Resume(id);
  }
}

void Scheduler::ResumeEndOfFramePhase() {
  std::vector<uint64_t> ids;
  for (auto& [id, e] : entries_)
    if (e.handle.promise().wait.kind == WaitKind::EndOfFrame) ids.push_back(id);
  for (uint64_t id : ids) {
    auto it = entries_.find(id);
    if (it == entries_.end() || it->second.cancelled || it->second.running) continue;
    if (Ready(it->second, true)) {
      // A wait for the end of frame registered during this phase resumes in the next frame.
      it->second.handle.promise().wait.frameRegistered = Time::frameCount() + 1;
      Resume(id);
    }
  }
}

// ---- awaiters -------------------------------------------------------------------------------------

bool Coroutine::IsRunning() const {
  Scheduler* s = Scheduler::Current();
  return id_ != 0 && s && s->IsRunning(id_);
}

// An empty handle or an ended routine lets the co_await go on without suspending.
bool Coroutine::Awaiter::await_ready() const { return !Coroutine(id).IsRunning(); }
bool Coroutine::Awaiter::await_suspend(Routine::Handle h) {
  WaitState& w = h.promise().wait;
  w.kind = WaitKind::Handle;
  w.awaited = id;
  w.frameRegistered = Time::frameCount();
  return true;
}

bool ChildAwaiter::await_ready() { return !child.valid() || !Scheduler::Current(); }

bool ChildAwaiter::await_suspend(Routine::Handle parent) {
  Scheduler* s = Scheduler::Current();
  uint64_t parentId = parent.promise().id;
  WaitState& w = parent.promise().wait;
  w.kind = WaitKind::Child;
  w.frameRegistered = Time::frameCount();
  // Register the wait before the child runs, so a child that ends at once resumes nobody twice.
  childId = s->StartChild(std::move(child), parentId);
  // From here on Finish can recognise the parent as waiting for this child. During StartChild the
  // parent was still marked running, so an early end could not resume it from there; the check
  // below covers that case.
  w.awaited = childId;
  if (!s->IsRunning(childId)) {
    w = WaitState{};
    return false;  // child already ended: continue the parent without suspending
  }
  return true;
}

static void Register(Routine::Handle h, const WaitState& state) {
  h.promise().wait = state;
  h.promise().wait.frameRegistered = Time::frameCount();
}

void WaitAwaiter::await_suspend(Routine::Handle h) { Register(h, state); }

WaitAwaiter WaitForSeconds(float seconds) {
  WaitState w;
  w.kind = WaitKind::Seconds;
  // The deadline counts from this call, not from the co_await: called at 10.0 with 1.5, it is
  // 11.5.
  w.deadline = Time::timeAsDouble() + seconds;
  return {w};
}
WaitAwaiter WaitForSecondsRealtime(float seconds) {
  WaitState w;
  w.kind = WaitKind::SecondsRealtime;
  w.deadline = Time::realtimeSinceStartupAsDouble() + seconds;
  return {w};
}
WaitAwaiter NextFrame() {
  WaitState w;
  w.kind = WaitKind::NextFrame;
  return {w};
}
WaitAwaiter WaitForEndOfFrame() {
  WaitState w;
  w.kind = WaitKind::EndOfFrame;
  return {w};
}
WaitAwaiter WaitUntil(std::function<bool()> predicate) {
  WaitState w;
  w.kind = WaitKind::Until;
  w.predicate = std::move(predicate);
  return {w};
}
}  // namespace dt
