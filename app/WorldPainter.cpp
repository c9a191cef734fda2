#include "app/WorldPainter.h"

#include "engine/core/Log.h"
#ifdef DT_APP_RENDER
#include "engine/render/Renderer.h"
#endif

namespace dt::app {

struct WorldPainter::Impl {
#ifdef DT_APP_RENDER
  gfx::Renderer renderer;
#endif
};

WorldPainter::WorldPainter() : impl_(std::make_unique<Impl>()) {}
WorldPainter::~WorldPainter() = default;

bool WorldPainter::Initialize(const std::string& contentDir) {
#ifdef DT_APP_RENDER
  ready_ = impl_->renderer.Initialize(contentDir);
#else
  Debug::LogWarning("this build has no renderer; nothing is drawn");
  ready_ = false;
#endif
  return ready_;
}

void WorldPainter::Paint(World& world, int width, int height) {
  if (!ready_) return;
#ifdef DT_APP_RENDER
  // TODO: draw the world's objects with the scene renderer once it exists; until then only the
  // sky and the ground are drawn.
  gfx::Renderer& r = impl_->renderer;
  r.BeginFrame(width, height);
  gfx::CameraView camera;
  camera.position = {0, 6, -12};
  r.SetCamera(camera);
  r.EndFrame();
#endif
}

}  // namespace dt::app
