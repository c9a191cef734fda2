#include "engine/scene/World.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/tasks/DeferredTasks.h"

namespace dt {
World::World() = default;

World::~World() {
  scheduler_.StopAll();
  // Tear down in reverse creation order with full callbacks, so OnDestroy can clear singletons.
  Teardown(false);
}

World* World::Current() { return LatestInstance<World>::Current(); }

size_t World::ObjectCount() const {
  size_t n = 0;
  for (auto& o : objects_) n += o != nullptr;
  return n;
}

// ---- creation ----------------------------------------------------------------------------------

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject* go = objects_.back().get();
  go->slot_ = objects_.size() - 1;
  if (parent) {
    go->transform_.parent_ = parent;
    parent->children_.push_back(&go->transform_);
    go->activeInHierarchy_ = parent->gameObject().activeInHierarchy_;
  }
  // The newest object comes last in creation order: appended, the list stays valid.
  if (!activeSlotsStale_ && go->activeInHierarchy_) activeSlots_.push_back(go->slot_);
  return go;
}

GameObject* World::Instantiate(const Prefab& prefab, Transform* parent, bool activate) {
  return Build(prefab, parent, activate, nullptr, nullptr);
}

GameObject* World::Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                               Transform* parent, bool activate) {
  return Build(prefab, parent, activate, &position, &rotation);
}

GameObject* World::Build(const Prefab& prefab, Transform* parent, bool activate, const Vector3* position,
                         const Quaternion* rotation) {
  if (!prefab) {
    Debug::LogError("Instantiate: the template is empty");
    return nullptr;
  }
  ConstructionScope scope(*this);
  GameObject* root = CreateGameObject(prefab.name(), parent);
  root->prefab_ = prefab;
  prefab.Build(*root);
  // The builder sets local values relative to the root; the copy is then placed in the world.
  if (position) root->transform_.SetPosition(*position);
  if (rotation) root->transform_.SetRotation(*rotation);
  if (!activate) root->SetActive(false);
  return root;
}

GameObject* World::Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                               Transform* parent) {
  if (!original.prefab_) {
    Debug::LogError("Instantiate: '" + original.name + "' was not made from a template and cannot be copied");
    return nullptr;
  }
  GameObject* copy = Instantiate(original.prefab_, position, rotation, parent, true);
  if (copy) copy->name = original.name + "(Clone)";
  return copy;
}

void World::EndConstruction() {
  if (--constructionDepth_ > 0) return;
  // Everything built in the scope wakes now, in creation order.
  std::vector<Handle<Component>> pending;
  pending.swap(pendingAwake_);
  for (auto& h : pending) {
    Component* c = h.Get();
    if (!c) continue;
    c->awakeQueued_ = false;
    Refresh(*c);
  }
}

// ---- lifecycle delivery ------------------------------------------------------------------------

void World::Refresh(Component& c) {
  if (constructionDepth_ > 0) {
    if (!c.awakeQueued_) {
      c.awakeQueued_ = true;
      pendingAwake_.push_back(&c);
    }
    return;
  }
  GameObject& go = *c.owner_;
  if (c.destroyPending_) return;
  if (go.activeInHierarchy_ && !c.awoken_) {
    c.awoken_ = true;
    c.Awake();
  }
  bool effective = c.enabled_ && c.awoken_ && go.activeInHierarchy_ && !c.destroyPending_;
  if (effective && !c.enabledNotified_) {
    c.enabledNotified_ = true;
    c.OnEnable();
    if (!c.started_ && !c.startQueued_) {
      c.startQueued_ = true;
      pendingStart_.push_back(&c);
    }
  } else if (!effective && c.enabledNotified_) {
    c.enabledNotified_ = false;
    c.OnDisable();
  }
}

void World::UpdateHierarchyFlags(GameObject& go, bool parentActive, std::vector<GameObject*>& changed) {
  bool now = parentActive && go.activeSelf_;
  if (now != go.activeInHierarchy_) {
    go.activeInHierarchy_ = now;
    changed.push_back(&go);
    if (!activeSlotsStale_) {
      // Beyond a fraction of the objects, one pass over them all is cheaper than the merge.
      if (activityNoted_.size() * 4 < objects_.size() + 64)
        activityNoted_.push_back(go.slot_);
      else
        activeSlotsStale_ = true;
    }
    ++activityChanges_;
  }
  for (Transform* ch : go.transform_.children_) UpdateHierarchyFlags(ch->gameObject(), now, changed);
}

void World::OnActiveChanged(GameObject& go) {
  // Lists kept from call to call, one set per nesting level (a callback below may switch more):
  // a scene build switches objects on and off by the thousand.
  if (activityDepth_ == activityLists_.size()) activityLists_.push_back(std::make_unique<ActivityLists>());
  ActivityLists& lists = *activityLists_[activityDepth_++];
  struct Leave {
    size_t& depth;
    ~Leave() { --depth; }
  } leave{activityDepth_};
  bool parentActive = go.transform_.parent_ ? go.transform_.parent_->gameObject().activeInHierarchy_ : true;
  std::vector<GameObject*>& changed = lists.changed;
  changed.clear();
  UpdateHierarchyFlags(go, parentActive, changed);
  // Handles, because a callback below may destroy things or re-parent them.
  std::vector<Handle<GameObject>>& hs = lists.objects;
  hs.assign(changed.begin(), changed.end());
  std::vector<Handle<Component>>& comps = lists.components;  // one list for all the objects
  for (auto& h : hs) {
    GameObject* o = h.Get();
    if (!o) continue;
    if (!o->activeInHierarchy_) scheduler_.StopOwnedByObject(o->objectId());
    comps.clear();
    for (auto& c : o->components_) comps.push_back(c.get());
    for (auto& ch : comps)
      if (Component* c = ch.Get()) Refresh(*c);
  }
}

void World::OnParentChanged(GameObject& go) { OnActiveChanged(go); }

void World::ForEachActiveComponent(GameObject& object, const std::function<void(Component&)>& fn) {
  std::vector<Handle<Component>> comps;
  for (auto& c : object.components_)
    if (c->enabledNotified_ && !c->destroyPending_) comps.push_back(c.get());
  for (auto& h : comps)
    if (Component* c = h.Get())
      if (c->enabledNotified_) fn(*c);
}

// ---- destruction -------------------------------------------------------------------------------

void World::Destroy(GameObject* object) {
  if (!object || object->destroyPending_) return;
  MarkDestroy(*object);
  destroyObjects_.push_back(object);
}

void World::MarkDestroy(GameObject& go) {
  go.destroyPending_ = true;
  for (Transform* ch : go.transform_.children_) MarkDestroy(ch->gameObject());
}

void World::Destroy(Component* component) {
  if (!component || component->destroyPending_) return;
  component->destroyPending_ = true;  // skipped by the rest of this frame's walks
  BumpHierarchyStamp();
  destroyComponents_.push_back(component);
}

void World::DestroyImmediate(Component* component) {
  if (!component) return;
  DestroyComponentNow(*component);
}

void World::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  if (object->transform_.parent_) {
    Debug::LogWarning("DontDestroyOnLoad only works for root objects; '" + object->name + "' has a parent");
    return;
  }
  object->dontDestroyOnLoad_ = true;
}

void World::DestroyComponentNow(Component& c) {
  GameObject& go = *c.owner_;
  scheduler_.StopOwnedByComponent(c.objectId());
  if (c.enabledNotified_) {
    c.enabledNotified_ = false;
    c.OnDisable();
  }
  if (c.awoken_) c.OnDestroy();
  c.destroyPending_ = true;
  BumpHierarchyStamp();
  auto& v = go.components_;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i].get() == &c) {
      std::unique_ptr<Component> dead = std::move(v[i]);
      v.erase(v.begin() + long(i));
      break;  // `dead` goes here: its handles read empty from now on
    }
  }
}

void World::DestroyNow(GameObject& go, std::vector<std::unique_ptr<GameObject>>* keep) {
  // Children first go through OnDisable parent-first, then everything is destroyed children-first.
  // Depth first, parents before children, in child order (as a recursive walk lists them).
  std::vector<GameObject*> subtree;
  std::vector<GameObject*> stack{&go};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    subtree.push_back(g);
    const auto& children = g->transform_.children_;
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  for (GameObject* g : subtree) {
    g->destroyPending_ = true;
    scheduler_.StopOwnedByObject(g->objectId());
    for (auto& c : g->components_) {
      if (c->enabledNotified_) {
        c->enabledNotified_ = false;
        c->OnDisable();
      }
    }
  }
  BumpHierarchyStamp();
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    for (auto& c : (*it)->components_) {
      c->destroyPending_ = true;
      if (c->awoken_) {
        c->awoken_ = false;
        c->OnDestroy();
      }
    }
  }
  if (go.transform_.parent_) {
    auto& sib = go.transform_.parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &go.transform_), sib.end());
    go.transform_.parent_ = nullptr;
  }
  for (GameObject* g : subtree) {
    g->transform_.children_.clear();
    g->transform_.parent_ = nullptr;
  }
  // Each object knows its slot, so a teardown is linear in the objects destroyed.
  // The active list may keep the emptied slots until the next compaction: its readers skip them.
  if (keep) {
    // Ids go in the order the deletes below would give them back (each object's components, then
    // the object), so the objects made next get the same ids either way.
    for (GameObject* g : subtree) {
      for (auto& c : g->components_) c->ReleaseId();
      g->ReleaseId();
      keep->push_back(std::move(objects_[g->slot_]));
    }
  } else {
    for (GameObject* g : subtree) objects_[g->slot_].reset();
  }
  emptySlots_ += subtree.size();
}

void World::CompactObjects(bool always) {
  // Compacting is a pass over every object: done once the list is an eighth empty, not after
  // every destruction.
  if (emptySlots_ == 0 || (!always && emptySlots_ * 8 < objects_.size())) return;
  emptySlots_ = 0;
  size_t out = 0;
  for (size_t i = 0; i < objects_.size(); ++i) {
    if (!objects_[i]) continue;
    if (out != i) objects_[out] = std::move(objects_[i]);
    objects_[out]->slot_ = out;
    ++out;
  }
  if (out != objects_.size()) {
    objects_.resize(out);
    activeSlotsStale_ = true;
  }
}

const std::vector<size_t>& World::ActiveSlots() const {
  if (activeSlotsStale_) {
    activeSlots_.clear();
    for (size_t i = 0; i < objects_.size(); ++i)
      if (objects_[i] && objects_[i]->activeInHierarchy_) activeSlots_.push_back(i);
    activeSlotsStale_ = false;
    activityNoted_.clear();
  } else if (!activityNoted_.empty()) {
    // The noted slots leave the list and come back if they are active now; the rest stand.
    std::vector<size_t>& noted = activityNoted_;
    std::sort(noted.begin(), noted.end());
    noted.erase(std::unique(noted.begin(), noted.end()), noted.end());
    std::vector<size_t> merged;
    merged.reserve(activeSlots_.size() + noted.size());
    auto a = activeSlots_.begin();
    for (size_t slot : noted) {
      for (; a != activeSlots_.end() && *a < slot; ++a) merged.push_back(*a);
      if (a != activeSlots_.end() && *a == slot) ++a;
      if (objects_[slot] && objects_[slot]->activeInHierarchy_) merged.push_back(slot);
    }
    merged.insert(merged.end(), a, activeSlots_.end());
    activeSlots_.swap(merged);
    noted.clear();
  }
  return activeSlots_;
}

void World::ProcessDestroys() {
  // OnDestroy may destroy more; those go in the same pass.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    std::vector<Handle<Component>> comps;
    comps.swap(destroyComponents_);
    for (auto& h : comps)
      if (Component* c = h.Get()) DestroyComponentNow(*c);
    std::vector<Handle<GameObject>> objs;
    objs.swap(destroyObjects_);
    for (auto& h : objs)
      if (GameObject* g = h.Get()) DestroyNow(*g);
  }
  CompactObjects(false);
}

void World::FreeUnloaded() {
  // Deleted in the order they were torn down, as a teardown without the wait deletes them.
  std::vector<std::unique_ptr<GameObject>> gone;
  gone.swap(unloaded_);
  gone.clear();
}

void World::Teardown(bool keepSurvivors) {
  FreeUnloaded();
  std::vector<Handle<GameObject>> roots;
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
    GameObject* g = it->get();
    if (!g || g->transform_.parent_) continue;
    if (keepSurvivors && g->dontDestroyOnLoad_) continue;
    roots.push_back(g);
  }
  // A scene load keeps the old scene's memory until the next frame: the new scene is built and shown
  // first. Everything a game can see still happens here (OnDisable, OnDestroy, routines stopped,
  // handles empty, out of every query); only the deletes wait. The end of a run deletes at once.
  for (auto& h : roots)
    if (GameObject* g = h.Get()) DestroyNow(*g, keepSurvivors ? &unloaded_ : nullptr);
  if (!keepSurvivors) FreeUnloaded();
  CompactObjects(true);
  destroyObjects_.clear();
  destroyComponents_.clear();
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                     [](const Handle<Component>& h) { return !h; }),
                      pendingStart_.end());
  for (FrameSystem* s : systems_) s->OnSceneTeardown();
}

// ---- queries -----------------------------------------------------------------------------------

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (size_t i : ActiveSlots())
    if (objects_[i] && objects_[i]->tag == tag) out.push_back(objects_[i].get());
  return out;
}

std::vector<GameObject*> World::RootGameObjects() const {
  // From the active list, not every object: the renderer asks each frame, and most objects sit in
  // switched-off panels. A root is active in the hierarchy exactly when it is active itself.
  std::vector<GameObject*> out;
  for (size_t i : ActiveSlots())
    if (const auto& o = objects_[i]; o && !o->transform_.parent_) out.push_back(o.get());
  return out;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  for (size_t i : ActiveSlots())
    if (objects_[i] && objects_[i]->tag == tag) return objects_[i].get();
  return nullptr;
}

GameObject* World::Find(std::string_view name) const {
  for (size_t i : ActiveSlots())
    if (objects_[i] && objects_[i]->name == name) return objects_[i].get();
  return nullptr;
}

// ---- scenes ------------------------------------------------------------------------------------

void World::RegisterScene(std::string name, SceneBuilder builder) { scenes_[std::move(name)] = std::move(builder); }

void World::LoadSceneAsync(std::string_view name) {
  if (!scenes_.count(name)) {
    Debug::LogError("LoadSceneAsync: no scene named '" + std::string(name) + "' is registered");
    return;
  }
  pendingLoad_ = std::string(name);
  hasPendingLoad_ = true;
}

void World::LoadSceneNow(std::string_view name) {
  auto it = scenes_.find(name);
  if (it == scenes_.end()) {
    Debug::LogError("LoadScene: no scene named '" + std::string(name) + "' is registered");
    return;
  }
  if (walking_ > 0) {
    Debug::LogError("LoadScene: called while the frame walks its objects; use LoadSceneAsync instead");
    LoadSceneAsync(name);
    return;
  }
  Teardown(true);
  activeScene_ = it->first;
  ++sceneLoads_;
  Trace::SceneLoad(activeScene_);
  ConstructionScope scope(*this);
  it->second(*this);
}

void World::ApplyPendingLoad() {
  if (!hasPendingLoad_) return;
  hasPendingLoad_ = false;
  LoadSceneNow(pendingLoad_);
}

// ---- the frame ---------------------------------------------------------------------------------

void World::RunStarts() {
  std::vector<Handle<Component>> due;
  due.swap(pendingStart_);
  for (auto& h : due) {
    Component* c = h.Get();
    if (!c) continue;
    c->startQueued_ = false;
    if (c->started_ || c->destroyPending_ || c->owner_->destroyPending_) continue;
    if (!c->enabledNotified_) continue;  // queued again at its next OnEnable
    c->started_ = true;
    c->Start();
  }
}

void World::RunFrame(double realStep) {
  Time::BeginFrame(realStep);
  FreeUnloaded();
  ApplyPendingLoad();
  for (FrameSystem* s : std::vector<FrameSystem*>(systems_)) s->OnInputPhase();
  RunStarts();

  // Objects created during the walk wait for the next frame (a snapshot of the count). The walk
  // visits the active objects in creation order; when activity changes under it, the rest of the
  // walk goes through every object from where it stands, so nothing switched on behind is missed.
  auto walk = [this](auto&& call) {
    ++walking_;
    const size_t n = objects_.size();
    auto visit = [&](size_t i) {
      GameObject* go = objects_[i].get();
      if (!go || go->destroyPending_ || !go->activeInHierarchy_) return;
      for (size_t j = 0; j < go->components_.size(); ++j) {
        Component* c = go->components_[j].get();
        if (!c->started_ || !c->enabledNotified_ || c->destroyPending_) continue;
        call(*c);
        if (objects_[i].get() != go || !go->activeInHierarchy_) break;
      }
    };
    std::vector<size_t> slots = ActiveSlots();
    const uint64_t changes = activityChanges_;
    size_t k = 0;
    for (; k < slots.size() && activityChanges_ == changes; ++k) visit(slots[k]);
    if (activityChanges_ != changes) {
      size_t from = k == 0 ? 0 : slots[k - 1] + 1;
      for (size_t i = from; i < n; ++i) visit(i);
    }
    --walking_;
  };

  walk([](Component& c) { c.Update(); });
  scheduler_.ResumeFramePhase();
  DeferredTasks::RunDue();
  for (FrameSystem* s : std::vector<FrameSystem*>(systems_)) s->OnPhysicsPhase();
  walk([](Component& c) { c.LateUpdate(); });
  for (FrameSystem* s : std::vector<FrameSystem*>(systems_)) s->OnLatePhase();
  scheduler_.ResumeEndOfFramePhase();
  ProcessDestroys();
  Input::EndFrame();
}

void World::SetApplicationPaused(bool paused) {
  paused_ = paused;
  std::vector<Handle<GameObject>> objs;
  for (auto& o : objects_)
    if (o && o->activeInHierarchy_) objs.push_back(o.get());
  for (auto& h : objs)
    if (GameObject* g = h.Get()) ForEachActiveComponent(*g, [&](Component& c) { c.OnApplicationPause(paused); });
}

void World::AddSystem(FrameSystem* system) {
  if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}
void World::RemoveSystem(FrameSystem* system) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

// ---- free functions ----------------------------------------------------------------------------

GameObject* Instantiate(const Prefab& prefab, Transform* parent) { return World::Current()->Instantiate(prefab, parent); }
GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation, Transform* parent) {
  return World::Current()->Instantiate(prefab, position, rotation, parent);
}
void Destroy(GameObject* object) {
  if (object) object->world().Destroy(object);
}
void Destroy(Component* component) {
  if (component) component->gameObject().world().Destroy(component);
}
std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) {
  return World::Current()->FindGameObjectsWithTag(tag);
}
GameObject* FindWithTag(std::string_view tag) { return World::Current()->FindWithTag(tag); }
}  // namespace dt
