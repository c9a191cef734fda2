/*
 * Carries out activation, attachment, enabling and coroutine calls for objects and their
 * components. Each state change is stored here first and then reported to the world, while
 * coroutines go to the world's scheduler under the ids of their owners.
 */
#include "engine/scene/GameObject.h"

#include "engine/scene/World.h"

namespace dt {

GameObject::GameObject(World& world, std::string objectName) : world_(&world), transform_(*this) {
  name = std::move(objectName);
}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_->OnActiveChanged(*this);
}

namespace {
uint64_t g_hierarchyStamp = 1;
}
namespace detail {
// Runs once per component type, from the static in ComponentClassOf. Numbers count up from 0
// because ComponentIs uses them as table indexes.
int NextComponentClass() {
  static int next = 0;
  return next++;
}
}  // namespace detail

uint64_t HierarchyStamp() { return g_hierarchyStamp; }
void BumpHierarchyStamp() { ++g_hierarchyStamp; }

void GameObject::Attach(std::unique_ptr<Component> c) {
  BumpHierarchyStamp();
  c->owner_ = this;
  Component& ref = *c;
  // Most objects carry one to three components: one block for them, not a regrowth per addition.
  if (components_.empty()) components_.reserve(4);
  components_.push_back(std::move(c));
  // Comes last, so whatever the refresh sets off finds the owner set and the component in the
  // list. ref stays valid because the move passed on ownership, not the component itself.
  world_->Refresh(ref);
}

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::tag() const { return owner_->tag; }
bool Component::CompareTag(std::string_view t) const { return owner_->tag == t; }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  owner_->world().Refresh(*this);
}

Coroutine Component::StartCoroutine(Routine routine) {
  if (!owner_->activeInHierarchy() || owner_->IsPendingDestroy() || destroyPending_) {
    Debug::LogWarning("Coroutine couldn't be started because the game object '" + owner_->name +
                      "' is inactive or being destroyed");
    return Coroutine();
  }
  // The component's id is what StopAllCoroutines later uses to find this routine.
  uint64_t id = owner_->world().scheduler().Start(std::move(routine), objectId(), owner_->objectId());
  return Coroutine(id);
}

void Component::StopCoroutine(const Coroutine& handle) {
  if (handle) owner_->world().scheduler().Stop(handle.id());
}

void Component::StopAllCoroutines() { owner_->world().scheduler().StopOwnedByComponent(objectId()); }
}  // namespace dt
