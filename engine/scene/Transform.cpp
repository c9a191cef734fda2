/*
 * Turns local position, rotation and scale into a cached world pose, and world-space writes back
 * into local values. A local write or re-parenting only marks the subtree through MarkMoved; the
 * next read reaches Refresh, which brings the ancestors up to date first and then rebuilds this
 * cache. Stamps link the levels: each cache remembers the stamp of the parent cache it was built
 * from. An unmarked transform therefore has only unmarked ancestors, and marking can stop early
 * because of it.
 */
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace dt {

namespace {
// Shared by all transforms and raised before use, so real stamps start at 1 and 0 can mean both
// "not made yet" and "no parent".
uint64_t g_stamp = 0;

// Bitwise, so that a NaN written twice reads as unchanged and -0 / +0 as changed: either way the
// rebuilt values equal what a fresh computation gives.
template <class T>
bool Same(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

void Transform::MarkMoved() {
  if (moved_) return;
  moved_ = true;
  if (watchers_ > 0 && movedHook_) movedHook_(*this);
  for (Transform* c : children_) c->MarkMoved();
}

// Reads the parent's stamp directly: while this transform is unmarked its parent is too, so that
// stamp is current.
void Transform::CheckUnmoved() const {
  const Cache& c = cache_;
  const uint64_t upStamp = parent_ ? parent_->cache_.stamp : 0;
  if (c.parent == parent_ && c.parentStamp == upStamp && Same(c.position, localPosition.value()) &&
      Same(c.localRotation, localRotation.value()) && Same(c.localScale, localScale.value()))
    return;
  std::fprintf(stderr, "Transform '%s': a local value was changed without a whole-value write (a member write "
               "such as localPosition.x = ...); its world pose went stale\n", owner_->name.c_str());
  std::abort();
}

const Transform::Cache& Transform::Refresh() const {
  moved_ = false;
  // The parent must be fresh before its stamp is compared. If it was rebuilt from stamp 7 to 9, a
  // child holding parentStamp 7 rebuilds as well.
  const Cache* up = parent_ ? &parent_->Fresh() : nullptr;
  const uint64_t upStamp = up ? up->stamp : 0;
  Cache& c = cache_;
  // A move back to the same values keeps the stamp, so caches keyed on it stay.
  if (c.stamp != 0 && c.parent == parent_ && c.parentStamp == upStamp && Same(c.position, localPosition.value()) &&
      Same(c.localRotation, localRotation.value()) && Same(c.localScale, localScale.value()))
    return c;
  Matrix4 local = glm::translate(Matrix4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                  glm::scale(Matrix4(1.0f), localScale);
  c.matrix = up ? up->matrix * local : local;
  c.worldPosition = up ? Vector3(up->matrix * Vector4(localPosition, 1.0f)) : localPosition.value();
  // Rotation and scale are combined apart from the matrix, so under a rotated parent with uneven
  // scale the matrix can hold shear that these two do not show.
  c.rotation = up ? up->rotation * localRotation : localRotation.value();
  c.scale = up ? up->scale * localScale : localScale.value();
  c.position = localPosition;
  c.localRotation = localRotation;
  c.localScale = localScale;
  c.parent = parent_;
  c.parentStamp = upStamp;
  c.stamp = ++g_stamp;
  return c;
}

Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

void Transform::SetPosition(const Vector3& world) {
  // Goes through the parent's full inverse matrix, so its scale counts: under a parent at the
  // origin with scale 2, world x 6 is stored as 3.
  localPosition = parent_ ? Vector3(parent_->worldToLocalMatrix() * Vector4(world, 1.0f)) : world;
}

void Transform::SetRotation(const Quaternion& world) {
  localRotation = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : glm::normalize(world);
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
  return Vector3(localToWorldMatrix() * Vector4(local, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
  return Vector3(worldToLocalMatrix() * Vector4(world, 1.0f));
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
  Vector3 dir = worldPoint - position();
  // A target at the object's own position gives no direction, so the rotation stays as it is.
  if (glm::length(dir) < 1e-6f) return;
  SetRotation(math::LookRotation(dir, worldUp));
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // IsChildOf is true for the object itself too, so this also refuses making it its own parent.
  if (newParent && newParent->IsChildOf(*this)) {
    Debug::LogError("SetParent: '" + newParent->gameObject().name + "' lies under '" + owner_->name +
                    "'; a parent cannot be its own descendant, re-parent the child first");
    return;
  }
  // The world pose must be read before parent_ changes; afterwards these reads would use the new
  // parent.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = newParent;
  MarkMoved();
  BumpHierarchyStamp();
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3(1);
    // World scale 6 under a parent scale of 2 gives local 3. On an axis where the parent's scale
    // is 0, the world value is stored undivided.
    localScale = Vector3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                         ps.z != 0 ? ws.z / ps.z : ws.z);
  }
  // Comes last because it can run OnEnable and OnDisable, which should see the finished hierarchy
  // and pose.
  owner_->world().OnParentChanged(*owner_);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= int(children_.size())) return nullptr;
  return children_[index];
}

Transform* Transform::Find(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (Transform* c : children_) {
    if (c->gameObject().name == head) {
      if (slash == std::string_view::npos) return c;
      // A failed deeper search goes on to the next child, so for "a/b" a second child named "a" is
      // tried when the first has no "b".
      if (Transform* t = c->Find(path.substr(slash + 1))) return t;
    }
  }
  return nullptr;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  // Clamped after the removal, so the largest index means the end: with four siblings, three
  // remain and 1 << 30 becomes 3.
  index = std::clamp(index, 0, int(sib.size()));
  sib.insert(sib.begin() + index, this);
}
}  // namespace dt
