#pragma once
// Identity of engine objects and the handles that refer to them. A Handle<T> is an index and a
// generation into one registry; it reads as empty (null) once its target has been destroyed, like a
// reference to a destroyed object in the engine the game was designed for. Keep handles, never raw
// pointers, in fields that outlive a frame.
#include <cstdint>
#include <cstddef>
#include <string>

namespace dt {
class World;

struct ObjectId {
  uint32_t index = 0;  // 0 is never used: the null id
  uint32_t generation = 0;
  bool operator==(const ObjectId&) const = default;
  explicit operator bool() const { return index != 0; }
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId objectId() const { return id_; }
  std::string name;

  // The live object with this id, or null.
  static Object* Resolve(ObjectId id);
  static size_t LiveCount();

 private:
  friend class World;
  // Handles read empty from now on and the id is free for a new object, while the object itself
  // stays until it is deleted (a scene's objects are freed a frame after its teardown).
  void ReleaseId();
  ObjectId id_;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) : id_(target ? static_cast<const Object*>(target)->objectId() : ObjectId{}) {}

  T* Get() const { return static_cast<T*>(Object::Resolve(id_)); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  operator T*() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  bool operator==(const Handle& o) const { return Get() == o.Get(); }
  bool operator==(const T* o) const { return Get() == o; }
  ObjectId id() const { return id_; }
  void Reset() { id_ = {}; }

 private:
  ObjectId id_;
};

}  // namespace dt
