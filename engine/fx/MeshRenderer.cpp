/*
 * Makes an object drawable; calling it again on the same object swaps the mesh and the whole
 * material list without adding second components.
 */
#include "engine/fx/MeshRenderer.h"

#include "engine/scene/GameObject.h"

namespace dt {

MeshRenderer* AddMesh(GameObject& object, MeshRef mesh, std::vector<MaterialRef> materials) {
  auto* filter = object.GetComponent<MeshFilter>();
  if (!filter) filter = object.AddComponent<MeshFilter>();
  filter->mesh = std::move(mesh);
  auto* renderer = object.GetComponent<MeshRenderer>();
  if (!renderer) renderer = object.AddComponent<MeshRenderer>();
  renderer->SetMaterials(std::move(materials));
  return renderer;
}

}  // namespace dt
