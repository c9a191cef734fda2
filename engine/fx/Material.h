#pragma once
// Surface look of a mesh. Shared by every renderer that uses it: changing a material's colour changes
// all of them, swapping a renderer's entry changes one.
#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace dt {

struct Material {
  std::string name;
  Color color;                    // base colour, multiplied with per-vertex colours
  Color emission{0, 0, 0, 1};     // added light (brake lights, signs); black for none
  bool unlit = false;             // drawn in flat colour, ignoring light

  static std::shared_ptr<Material> Create(std::string name, Color color) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->color = color;
    return m;
  }
};
using MaterialRef = std::shared_ptr<Material>;

}  // namespace dt
