#pragma once
// The rule of the engine's systems (world, scheduler, physics, UI events, audio) for T::Current():
// the latest one alive is current. A system holds one of these as a member, made with `this`; when it
// goes, the one that was current before it is current again. A system destroyed out of order (not the
// current one) leaves the current one alone.
namespace dt {

template <class T>
class LatestInstance {
 public:
  explicit LatestInstance(T* self) : self_(self), previous_(current_) { current_ = self; }
  ~LatestInstance() {
    if (current_ == self_) current_ = previous_;
  }
  LatestInstance(const LatestInstance&) = delete;
  LatestInstance& operator=(const LatestInstance&) = delete;

  static T* Current() { return current_; }

 private:
  T* self_;
  T* previous_;
  static inline T* current_ = nullptr;
};
}  // namespace dt
