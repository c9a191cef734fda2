#pragma once
// The running scene: owns every GameObject, delivers the lifecycle, runs the frame and loads scenes.
//
// Frame order (World::RunFrame), the one place it is written down:
//   1. Time::BeginFrame (clamped real step, scaled once)
//   2. the objects of the last load's old scene deleted (torn down already, see Teardown); a scene
//      load requested in an earlier frame: tear down everything not surviving loads, build
//   3. systems' input phase (UI pointer events, clicks)
//   4. Start of every component that is due
//   5. Update of every started, effectively enabled component (a snapshot: objects created now wait
//      for the next frame; objects marked for destruction are skipped)
//   6. routines resumed (waits for seconds, next frame, until, other routines); deferred real-time tasks
//   7. systems' physics phase (movers swept, trigger and collision events, dynamic bodies)
//   8. LateUpdate of every started, effectively enabled component
//   9. systems' late phase (audio)
//  10. routines waiting for the end of the frame
//  11. deferred destruction (OnDisable, OnDestroy, then the objects are gone and handles read empty)
//  12. one-frame input flags cleared
// Rendering, when there is any, happens after RunFrame returns.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/LatestInstance.h"
#include "engine/scene/GameObject.h"
#include "engine/tasks/Scheduler.h"

namespace dt {

// Engine subsystems (physics, UI events, audio) hook into the frame through this.
class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  virtual void OnInputPhase() {}
  virtual void OnPhysicsPhase() {}
  virtual void OnLatePhase() {}
  virtual void OnSceneTeardown() {}  // after the old scene's objects are gone, before the new build
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world that game code's free functions (Instantiate, Destroy, FindGameObjectsWithTag) reach.
  static World* Current();

  GameObject* CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);
  // Copies a template: builds a new root named after it under `parent`, at a world pose.
  GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr, bool activate = true);
  GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                          Transform* parent = nullptr, bool activate = true);
  // Copies a live object by rebuilding it from the template it came from (its own state is not
  // copied). An object not made from a template gives null and a logged error.
  GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                          Transform* parent = nullptr);

  void Destroy(GameObject* object);
  void Destroy(Component* component);
  // At once, for the rare steps that cannot wait for the end of the frame.
  void DestroyImmediate(Component* component);
  void DontDestroyOnLoad(GameObject* object);

  // Objects active in the hierarchy with this tag, in creation order.
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  GameObject* FindWithTag(std::string_view tag) const;
  GameObject* Find(std::string_view name) const;  // first active object with the name
  template <class T>
  T* FindObjectOfType() const {
    for (size_t i : ActiveSlots())
      if (objects_[i])
        if (auto* c = objects_[i]->GetComponent<T>()) return c;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    for (size_t i : ActiveSlots())
      if (objects_[i])
        for (T* c : objects_[i]->GetComponents<T>()) out.push_back(c);
    return out;
  }
  size_t ObjectCount() const;
  // Objects without a parent that are active, in creation order (the renderer walks these trees).
  std::vector<GameObject*> RootGameObjects() const;

  // Scenes: a builder per name. LoadSceneAsync takes effect at the start of the next frame.
  using SceneBuilder = std::function<void(World&)>;
  void RegisterScene(std::string name, SceneBuilder builder);
  void LoadSceneAsync(std::string_view name);
  // Builds a scene at once (tests and start-up); same teardown as a load.
  void LoadSceneNow(std::string_view name);
  const std::string& activeSceneName() const { return activeScene_; }
  int sceneLoadCount() const { return sceneLoads_; }

  // A construction scope defers Awake/OnEnable of everything created inside it to its end, so that
  // a builder can set fields before the components wake. Scopes nest.
  class ConstructionScope {
   public:
    explicit ConstructionScope(World& w) : w_(w) { ++w_.constructionDepth_; }
    ~ConstructionScope() { w_.EndConstruction(); }
    ConstructionScope(const ConstructionScope&) = delete;
    ConstructionScope& operator=(const ConstructionScope&) = delete;

   private:
    World& w_;
  };

  // Destroys every object now, survivors included, with the usual OnDisable/OnDestroy (end of a run).
  void DestroyAllObjects() { Teardown(false); }

  void RunFrame(double realStep);
  // Delivers OnApplicationPause to every effectively enabled component.
  void SetApplicationPaused(bool paused);
  bool applicationPaused() const { return paused_; }

  Scheduler& scheduler() { return scheduler_; }
  void AddSystem(FrameSystem* system);
  void RemoveSystem(FrameSystem* system);

  // For engine components: calls fn on every effectively enabled component of the object.
  static void ForEachActiveComponent(GameObject& object, const std::function<void(Component&)>& fn);

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  void OnParentChanged(GameObject& go);
  void EndConstruction();
  GameObject* Build(const Prefab& prefab, Transform* parent, bool activate, const Vector3* position,
                    const Quaternion* rotation);
  void Refresh(Component& c);
  void RefreshSubtree(GameObject& root);
  void UpdateHierarchyFlags(GameObject& go, bool parentActive, std::vector<GameObject*>& changed);
  void OnActiveChanged(GameObject& go);
  void MarkDestroy(GameObject& go);
  // With `keep`, the subtree leaves the world as usual but its objects are moved there, not deleted.
  void DestroyNow(GameObject& go, std::vector<std::unique_ptr<GameObject>>* keep = nullptr);
  void FreeUnloaded();
  void DestroyComponentNow(Component& c);
  void ProcessDestroys();
  void CompactObjects(bool always);
  const std::vector<size_t>& ActiveSlots() const;
  void Teardown(bool keepSurvivors);
  void RunStarts();
  void ApplyPendingLoad();

  std::vector<std::unique_ptr<GameObject>> objects_;
  // The last scene load's old objects: out of the world, their callbacks delivered and their ids
  // given back; deleted at the start of the next frame (or the next teardown).
  std::vector<std::unique_ptr<GameObject>> unloaded_;
  // Slots of the objects active in the hierarchy, in creation order: the frame walks these instead
  // of every object (most of a town's objects are inactive levels). The objects switched on or off
  // since it was read are noted and merged in; it is rebuilt when the slots move or too many changed.
  mutable std::vector<size_t> activeSlots_;
  mutable std::vector<size_t> activityNoted_;  // slots switched on or off since; may repeat
  mutable bool activeSlotsStale_ = true;
  uint64_t activityChanges_ = 0;  // bumped whenever an existing object is switched on or off
  size_t emptySlots_ = 0;  // objects destroyed since the list was last compacted
  std::vector<Handle<Component>> pendingStart_;
  std::vector<Handle<Component>> pendingAwake_;
  std::vector<Handle<GameObject>> destroyObjects_;
  std::vector<Handle<Component>> destroyComponents_;
  std::vector<FrameSystem*> systems_;
  struct ActivityLists {
    std::vector<GameObject*> changed;
    std::vector<Handle<GameObject>> objects;
    std::vector<Handle<Component>> components;
  };
  std::vector<std::unique_ptr<ActivityLists>> activityLists_;  // by nesting depth of OnActiveChanged
  size_t activityDepth_ = 0;
  std::map<std::string, SceneBuilder, std::less<>> scenes_;
  std::string pendingLoad_;
  bool hasPendingLoad_ = false;
  std::string activeScene_;
  int sceneLoads_ = 0;
  int constructionDepth_ = 0;
  int walking_ = 0;  // > 0 while the frame walks objects: immediate removal is refused then
  bool paused_ = false;
  Scheduler scheduler_;
  LatestInstance<World> latest_{this};
};

// Free functions in the engine's style, reaching World::Current().
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
void Destroy(GameObject* object);
void Destroy(Component* component);
std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
GameObject* FindWithTag(std::string_view tag);

class SceneManager {
 public:
  static void LoadSceneAsync(std::string_view name) { World::Current()->LoadSceneAsync(name); }
};
}  // namespace dt
