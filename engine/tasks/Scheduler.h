#pragma once
// Runs the routines of one world. The world calls ResumeFramePhase() after all Update calls and
// ResumeEndOfFramePhase() after all LateUpdate calls; scene objects call the Stop* functions when
// their owner is deactivated or destroyed.
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/core/LatestInstance.h"
#include "engine/tasks/Routine.h"

namespace dt {

class Scheduler {
 public:
  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  static Scheduler* Current();

  // Starts `routine` owned by the given component and object, runs it up to its first wait and
  // returns its id (the routine may already have ended). An invalid routine returns 0.
  uint64_t Start(Routine routine, ObjectId ownerComponent, ObjectId ownerObject, uint64_t parent = 0);
  // Starts a routine awaited by `parent` (a running routine), under the parent's owner.
  uint64_t StartChild(Routine routine, uint64_t parent);
  bool IsRunning(uint64_t id) const;
  void Stop(uint64_t id);
  void StopOwnedByComponent(ObjectId component);
  void StopOwnedByObject(ObjectId object);
  void StopAll();

  void ResumeFramePhase();
  void ResumeEndOfFramePhase();

  size_t RunningCount() const { return entries_.size(); }
  // The routine being resumed right now (0 outside routines); used by child awaits.
  uint64_t CurrentId() const { return current_; }
  WaitState* WaitOf(uint64_t id);

 private:
  struct Entry {
    Routine::Handle handle;
    ObjectId component;
    ObjectId object;
    uint64_t parent = 0;   // routine waiting on this one as a child
    bool running = false;  // inside resume() right now
    bool cancelled = false;
  };
  bool Ready(const Entry& e, bool endOfFrame) const;
  void Resume(uint64_t id);
  void Finish(uint64_t id, bool notifyWaiters);
  void Cancel(uint64_t id);

  std::map<uint64_t, Entry> entries_;
  // Entries per owning object: a scene teardown asks for each of thousands of objects, and few
  // own any routine.
  std::unordered_map<uint64_t, uint32_t> perObject_;
  uint64_t nextId_ = 1;
  uint64_t current_ = 0;
  LatestInstance<Scheduler> latest_{this};
};

}  // namespace dt
