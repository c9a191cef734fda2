#pragma once
// What the renderer draws for an object: the mesh of its MeshFilter with the materials of its
// MeshRenderer, one material per submesh. A disabled renderer (or inactive object) is not drawn.
#include <vector>

#include "engine/fx/Material.h"
#include "engine/fx/Mesh.h"
#include "engine/scene/Component.h"

namespace dt {
class GameObject;

class MeshFilter : public Component {
 public:
  MeshRef mesh;
};

class MeshRenderer : public Component {
 public:
  // Entry i colours submesh i; submeshes past the end reuse the last entry, an empty list draws
  // nothing. Entries are shared: edit a material to change all its users.
  std::vector<MaterialRef> materials;

  MaterialRef material() const { return materials.empty() ? nullptr : materials.front(); }
  void SetMaterial(MaterialRef m) {
    if (materials.empty()) materials.push_back(std::move(m));
    else materials.front() = std::move(m);
  }
  void SetMaterials(std::vector<MaterialRef> m) { materials = std::move(m); }
};

// Gives the object a MeshFilter and a MeshRenderer (reusing ones it already has).
MeshRenderer* AddMesh(GameObject& object, MeshRef mesh, std::vector<MaterialRef> materials);

}  // namespace dt
