#pragma once
// The one component of its kind that game code reaches as `T::instance`, e.g.
//   static inline dt::SceneInstance<GameManger> instance;   // in the class
//   void GameManger::Awake() { instance.Claim(this); }
// The first claimer holds it; a later claimer is refused while the holder lives. It reads empty from
// the holder's destruction on (its OnDestroy included), so a reloaded scene publishes its own and no
// reader can reach a component that is gone. There is nothing to clear by hand.
//
// Lifetime::App is for a facade that outlives scene loads: the holder's object is kept across loads,
// and the copy that the next scene builds destroys its own object when its claim is refused.
#include "engine/core/Object.h"
#include "engine/scene/Component.h"

namespace dt {

enum class InstanceLifetime { Scene, App };

namespace scene_instance {
void KeepAcrossLoads(Component& holder);  // the holder's root object survives scene loads
void DestroyRefused(Component& owner);    // the refused owner's object goes at the end of the frame
}  // namespace scene_instance

template <class T, InstanceLifetime L = InstanceLifetime::Scene>
class SceneInstance {
 public:
  constexpr SceneInstance() = default;
  SceneInstance(const SceneInstance&) = delete;
  SceneInstance& operator=(const SceneInstance&) = delete;

  // Call from the owner's Awake. True when `owner` holds the instance afterwards. Under
  // Lifetime::App a holder's root object survives loads and a refused owner's object is destroyed.
  bool Claim(T* owner) {
    if (!owner) return false;
    if (T* held = Get(); held && held != owner) {
      if constexpr (L == InstanceLifetime::App) scene_instance::DestroyRefused(*owner);
      return false;
    }
    holder_ = owner;
    if constexpr (L == InstanceLifetime::App) scene_instance::KeepAcrossLoads(*owner);
    return true;
  }

  // The live holder, or null (none claimed yet, or its holder is being destroyed or gone).
  T* Get() const {
    T* held = holder_.Get();
    return held && !static_cast<const Component*>(held)->IsPendingDestroy() ? held : nullptr;
  }
  operator T*() const { return Get(); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }

  // Whether `c` claimed it, also while `c` runs its own OnDestroy (to reset what it alone owns).
  bool HeldBy(const T* c) const { return c && holder_.Get() == c; }

 private:
  Handle<T> holder_;
};

}  // namespace dt
