#pragma once
// A screen blur over the 3D view (under the UI). 0 is off; the renderer maps 1 to its strongest blur.
#include "engine/scene/Component.h"

namespace dt {

class BlurEffect : public Component {
 public:
  float intensity = 0;
};

}  // namespace dt
