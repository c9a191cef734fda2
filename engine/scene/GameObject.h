#pragma once
// A scene object: name, tag, layer, active flag, one Transform and a list of components.
// Created and destroyed only through World; `Destroy` takes effect at the end of the frame.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/ObjectPool.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Transform.h"

namespace dt {
class World;

// Changes whenever a parent, a component or a component's destruction changes what a search up or
// down the hierarchy finds (caches of such searches key on it).
uint64_t HierarchyStamp();
void BumpHierarchyStamp();

class GameObject final : public Object {
 public:
  GameObject(World& world, std::string objectName);
  ~GameObject() override;
  DT_POOLED_ALLOCATION

  std::string tag = "Untagged";
  int layer = 0;  // 0..31

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return *world_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Deactivating stops every routine of this object's components and of its descendants'.
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }
  bool IsPendingDestroy() const { return destroyPending_; }
  // The template this object was built from (empty for objects made by hand).
  const Prefab& sourcePrefab() const { return prefab_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    c->class_ = detail::ComponentClassOf<T>();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->destroyPending_)
        if (auto* t = detail::ComponentIs<T>::Cast(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    ForEachComponent<T>([&out](T* t) { out.push_back(t); });
    return out;
  }
  // GetComponents without the list, for walks that visit many objects: `f` must not add or destroy
  // components of this object.
  template <class T, class F>
  void ForEachComponent(F&& f) const {
    for (auto& c : components_)
      if (!c->destroyPending_)
        if (auto* t = detail::ComponentIs<T>::Cast(c.get())) f(t);
  }
  // Depth first, this object first; inactive objects are skipped unless includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* ch : transform_.children())
      if (auto* t = ch->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (auto* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }
  using ComponentList = std::vector<std::unique_ptr<Component>, PoolAllocator<std::unique_ptr<Component>>>;
  const ComponentList& components() const { return components_; }

 private:
  friend class World;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto* c : GetComponents<T>()) out.push_back(c);
    for (Transform* ch : transform_.children()) ch->gameObject().CollectInChildren(out, includeInactive);
  }
  void Attach(std::unique_ptr<Component> c);

  World* world_;
  Transform transform_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyPending_ = false;
  bool dontDestroyOnLoad_ = false;
  size_t slot_ = 0;  // index in the world's object list (kept when the list is compacted)
  Prefab prefab_;
  ComponentList components_;
};

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
}  // namespace dt
