/*
 * Forwards painting to a SceneRenderer held behind Impl; without DT_APP_RENDER, Initialize and
 * Paint just return false.
 */
#include "app/WorldPainter.h"

#include "engine/core/Log.h"
#ifdef DT_APP_RENDER
#include "engine/render/SceneRenderer.h"
#endif

namespace dt::app {

struct WorldPainter::Impl {
#ifdef DT_APP_RENDER
  SceneRenderer scene;
#endif
};

WorldPainter::WorldPainter() : impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is complete, because unique_ptr needs the full type to delete it.
WorldPainter::~WorldPainter() = default;

bool WorldPainter::Initialize(const std::string& contentDir) {
#ifdef DT_APP_RENDER
  impl_->scene.renderer().letterboxAspect = kPictureAspect;
  ready_ = impl_->scene.Initialize(contentDir);
#else
  Debug::LogWarning("this build has no renderer; nothing is drawn");
  ready_ = false;
#endif
  return ready_;
}

bool WorldPainter::Paint(World& world, int width, int height, bool mayKeep) {
  if (!ready_) return false;
#ifdef DT_APP_RENDER
  gfx::Renderer& r = impl_->scene.renderer();
  // Set on every call, so an earlier mayKeep cannot suppress a forced repaint.
  r.skipUnchangedFrames = mayKeep;
  impl_->scene.Render(world, width, height);
  return r.lastFrameDrawn();
#else
  return false;
#endif
}

}  // namespace dt::app
