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
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/tasks/Routine.h"

namespace dt {
class GameObject;
class Transform;
class Collider;
struct Collision;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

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
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledNotified_ = false;  // OnEnable delivered and not yet undone by OnDisable
  bool startQueued_ = false;
  bool awakeQueued_ = false;
  bool destroyPending_ = false;
};
}  // namespace dt
