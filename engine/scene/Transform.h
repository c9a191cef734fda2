#pragma once
// Position, rotation and scale of a scene object, relative to its parent. Every GameObject owns
// exactly one. World values are cached: a write to a local field (or a re-parenting) marks the
// transform and everything under it as moved, and a read remakes the cache only when marked, so a
// read of an object that did not move is one test. Write the local fields whole (`p = ...`, `p += ...`);
// a member write such as `localPosition.x = 1` would go unnoticed.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Watched.h"
#include "engine/scene/ObjectPool.h"

namespace dt {
class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  Watched<Vector3, Transform> localPosition{Vector3(0, 0, 0), this};
  Watched<Quaternion, Transform> localRotation{Quaternion(1, 0, 0, 0), this};
  Watched<Vector3, Transform> localScale{Vector3(1, 1, 1), this};

  GameObject& gameObject() const { return *owner_; }

  Vector3 position() const { return Fresh().worldPosition; }
  void SetPosition(const Vector3& world);
  Quaternion rotation() const { return Fresh().rotation; }
  void SetRotation(const Quaternion& world);
  Vector3 eulerAngles() const { return math::ToEuler(rotation()); }
  void SetEulerAngles(const Vector3& degrees) { SetRotation(math::Euler(degrees)); }
  Vector3 localEulerAngles() const { return math::ToEuler(localRotation); }
  void SetLocalEulerAngles(const Vector3& degrees) { localRotation = math::Euler(degrees); }
  void SetPositionAndRotation(const Vector3& p, const Quaternion& r) {
    SetPosition(p);
    SetRotation(r);
  }
  Vector3 lossyScale() const { return Fresh().scale; }

  Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
  Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
  Vector3 up() const { return rotation() * Vector3(0, 1, 0); }

  Matrix4 localToWorldMatrix() const { return Fresh().matrix; }
  Matrix4 worldToLocalMatrix() const;
  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;
  Vector3 TransformDirection(const Vector3& local) const { return rotation() * local; }
  // Changes whenever the world pose may have changed (engine side: caches keyed on it).
  uint64_t worldStamp() const { return Fresh().stamp; }
  // Position, rotation and lossy scale in one read of the cache.
  void GetWorldPose(Vector3& position, Quaternion& rotation, Vector3& scale) const {
    const Cache& c = Fresh();
    position = c.worldPosition;
    rotation = c.rotation;
    scale = c.scale;
  }

  // Turns the object so that its forward axis points at the target.
  void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Vector3(0, 1, 0));
  void LookAt(const Transform& target, const Vector3& worldUp = Vector3(0, 1, 0)) {
    LookAt(target.position(), worldUp);
  }
  void Translate(const Vector3& worldDelta) { SetPosition(position() + worldDelta); }

  Transform* parent() const { return parent_; }
  // Re-parents; with worldPositionStays the world pose is kept, else the local values are.
  // A parent inside the object's own subtree is refused with a logged error.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  Transform* root();
  int childCount() const { return int(children_.size()); }
  Transform* GetChild(int index) const;
  using ChildList = std::vector<Transform*, PoolAllocator<Transform*>>;
  const ChildList& children() const { return children_; }
  // Direct child by name; "a/b" walks down the path.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(int(1 << 30)); }
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  bool IsChildOf(const Transform& other) const;  // true for itself too

  // Engine side: a watched transform calls the hook each time it is marked as moved (its world pose
  // changed, or may have, since it was last read), so a cache kept elsewhere (physics' ray grid) needs
  // no walk over everything. Watch and Unwatch are counted.
  using MovedHook = void (*)(Transform&);
  static void SetMovedHook(MovedHook hook) { movedHook_ = hook; }
  void Watch() { ++watchers_; }
  void Unwatch() { --watchers_; }

 private:
  friend class World;
  template <class, class>
  friend class Watched;
  void OnWatchedWrite() { MarkMoved(); }
  // Marks this transform and its subtree; a marked transform's subtree is all marked already.
  void MarkMoved();
  struct Cache {
    Vector3 position{0, 0, 0};  // the local values it was made from
    Quaternion localRotation{1, 0, 0, 0};
    Vector3 localScale{1, 1, 1};
    const Transform* parent = nullptr;
    uint64_t parentStamp = 0;
    uint64_t stamp = 0;  // 0: not made yet
    Matrix4 matrix{1.0f};
    Vector3 worldPosition{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1, 1, 1};
  };
  const Cache& Fresh() const {
    if (moved_) return Refresh();
#ifndef NDEBUG
    CheckUnmoved();
#endif
    return cache_;
  }
  const Cache& Refresh() const;
  // Debug builds: stops the program when a local value changed without marking (a member write).
  void CheckUnmoved() const;
  static inline MovedHook movedHook_ = nullptr;

  GameObject* owner_;
  mutable Cache cache_;
  mutable bool moved_ = true;  // cache_ must be remade before it is read
  int watchers_ = 0;
  Transform* parent_ = nullptr;
  ChildList children_;
};
}  // namespace dt
