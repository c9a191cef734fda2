/*
 * Implements the world calls behind SceneInstance::Claim out of line, so its template header needs
 * neither World nor GameObject defined.
 */
#include "engine/scene/SceneInstance.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace dt::scene_instance {
void KeepAcrossLoads(Component& holder) { holder.gameObject().world().DontDestroyOnLoad(&holder.gameObject()); }
void DestroyRefused(Component& owner) { owner.gameObject().world().Destroy(&owner.gameObject()); }
}  // namespace dt::scene_instance
