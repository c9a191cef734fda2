#pragma once
// Base of everything attached to a GameObject. The engine calls, in this order of a component's life:
//   Awake       once, when the component exists on an object that is active in the hierarchy. For
//               objects built by a scene builder or template, after the whole tree is built and its
//               fields are set; other objects of that build may be read, objects built later not.
//   OnEnable    each time it becomes effectively enabled (enabled and object active in hierarchy).
//   Start       once, before its first Update, after every object of the same build had its Awake.
//               Objects created during a frame start (and update) in the next frame.
//   Update      every frame while effectively enabled.
//   LateUpdate  every frame after all Updates, routines and physics events.
//   OnDisable   each time it stops being effectively enabled, and before OnDestroy.
//   OnDestroy   when destroyed (end of frame), if Awake ran.
// Trigger and collision callbacks go to every effectively enabled component of both objects.
// OnApplicationPause(true/false) goes to every effectively enabled component.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/ObjectPool.h"
#include "engine/tasks/Routine.h"

namespace dt {
class GameObject;
class Transform;
class Collider;
struct Collision;

namespace detail {
// A dense number per concrete component class, given out on first use.
int NextComponentClass();
template <class T>
int ComponentClassOf() {
  static const int index = NextComponentClass();
  return index;
}
template <class T>
struct ComponentIs;
}  // namespace detail

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;
  // Every component type, the game's own included: a scene load makes and frees thousands.
  DT_POOLED_ALLOCATION

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  // Disabling a component calls OnDisable but does not stop its routines.
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const { return enabledNotified_; }
  bool IsStarted() const { return started_; }
  bool IsPendingDestroy() const { return destroyPending_; }

  const std::string& tag() const;
  bool CompareTag(std::string_view t) const;

  template <class T>
  T* GetComponent() const;

  // Starts a routine owned by this component. Refused (logged, empty handle) when the object is
  // inactive in the hierarchy or being destroyed.
  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(const Coroutine& handle);
  void StopAllCoroutines();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  virtual void OnCollisionEnter(Collision& collision) {}
  virtual void OnCollisionExit(Collision& collision) {}
  virtual void OnApplicationPause(bool paused) {}

 private:
  friend class World;
  friend class GameObject;
  template <class T>
  friend struct detail::ComponentIs;
  GameObject* owner_ = nullptr;
  int class_ = -1;  // detail::ComponentClassOf of the concrete class, set when attached
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledNotified_ = false;  // OnEnable delivered and not yet undone by OnDisable
  bool startQueued_ = false;
  bool awakeQueued_ = false;
  bool destroyPending_ = false;
};

namespace detail {
// Whether a component is a T. Lookups by type run over every component of every object a search
// passes (the UI walk asks each node for four types each frame), and a dynamic_cast that fails
// compares type names as strings. Whether the cast succeeds depends on the concrete class alone, so
// the answer is remembered per class: an index into a byte table after the first time. The engine
// runs the world on one thread, so the tables need no lock.
template <class T>
struct ComponentIs {
  static T* Cast(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>) {
      size_t k = static_cast<size_t>(c->class_);
      if (k < known.size() && known[k]) return known[k] > 0 ? static_cast<T*>(c) : nullptr;
      return Learn(c);
    } else {
      return dynamic_cast<T*>(c);
    }
  }

 private:
  static T* Learn(Component* c) {
    T* t = dynamic_cast<T*>(c);
    if (c->class_ < 0) return t;  // not attached through AddComponent: nothing to key on
    size_t k = static_cast<size_t>(c->class_);
    if (known.size() <= k) known.resize(k + 1, 0);
    known[k] = t ? 1 : -1;
    return t;
  }
  static inline std::vector<int8_t> known;  // by class: 0 not asked yet, 1 is a T, -1 is not
};
}  // namespace detail
}  // namespace dt
