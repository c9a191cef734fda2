#pragma once
// The event behind a control (a button's onClick, an input field's onEndEdit). Listeners are
// called in the order they were added. Invoke works on a snapshot: a listener added during Invoke
// runs from the next Invoke on, a listener removed during Invoke is not called any more.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace dt {

using ListenerId = uint64_t;  // 0 is never handed out

template <class... Args>
class UiEvent {
 public:
  using Fn = std::function<void(Args...)>;

  // Returns the id that RemoveListener takes; an empty function is refused (logged, id 0).
  ListenerId AddListener(Fn fn) { return Add(ObjectId{}, std::move(fn)); }
  // A listener bound to an object: skipped and dropped once that object is destroyed, so a
  // control never calls into a component that is gone.
  ListenerId AddListener(const Object* owner, Fn fn) {
    return Add(owner ? owner->objectId() : ObjectId{}, std::move(fn));
  }
  bool RemoveListener(ListenerId id) {
    for (size_t i = 0; i < listeners_.size(); ++i)
      if (listeners_[i].id == id) {
        listeners_.erase(listeners_.begin() + long(i));
        return true;
      }
    return false;
  }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return int(listeners_.size()); }

  void Invoke(Args... args) {
    std::vector<ListenerId> ids;
    ids.reserve(listeners_.size());
    for (auto& l : listeners_) ids.push_back(l.id);
    for (ListenerId id : ids) {
      Listener* l = Find(id);
      if (!l) continue;
      if (l->owner && !Object::Resolve(l->owner)) {
        RemoveListener(id);
        continue;
      }
      Fn fn = l->fn;  // a copy: the listener may remove itself while it runs
      fn(args...);
    }
  }

 private:
  struct Listener {
    ListenerId id;
    ObjectId owner;
    Fn fn;
  };
  ListenerId Add(ObjectId owner, Fn fn) {
    if (!fn) {
      Debug::LogError("UiEvent: an empty listener was not added");
      return 0;
    }
    listeners_.push_back({++nextId_, owner, std::move(fn)});
    return nextId_;
  }
  Listener* Find(ListenerId id) {
    for (auto& l : listeners_)
      if (l.id == id) return &l;
    return nullptr;
  }
  std::vector<Listener> listeners_;
  ListenerId nextId_ = 0;
};
}  // namespace dt
