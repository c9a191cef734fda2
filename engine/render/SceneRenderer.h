#pragma once
// Draws a World the way the game looks: the 3D view through the world's active camera, then its
// canvases. What is drawn, each frame, of everything active in the hierarchy and enabled:
//   - MeshRenderer + MeshFilter: the mesh, one material per submesh (colour, emission, unlit);
//     the camera's cullingMask filters by layer;
//   - ParticleSystem: round billboards in the system's colour, a burst per cycle plus the steady
//     rate, leaving in a 30 degree cone around the emitter's up axis, falling with `gravity`,
//     growing a little and fading out over their lifetime; they keep the place they were born;
//   - TrailRenderer: a camera-facing ribbon through its points, narrowing and fading to the oldest;
//   - world-space canvases: in 3D at the canvas object's position and scale, turned to face the
//     camera (worldCanvasesFaceCamera), hidden behind nearer geometry;
//   - BlurEffect: the strongest intensity blurs the 3D view under the screen UI;
//   - screen-space canvases on top, in the UI's draw order: images (sprites, built-in shapes,
//     fills, button tints and sprites), labels (rich-text runs, alignment, wrapping, best fit) and
//     the caret of a focused input field.
// The sky takes the camera's backgroundColor at the zenith, paling toward the horizon; without a
// camera only the sky and the UI are drawn. Cameras with a targetTexture are not drawn (no
// render-to-texture yet).
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace dt {
class World;

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Needs the target GL context current; false (logged) when the renderer cannot start.
  bool Initialize(const std::string& contentDir);
  bool initialized() const;

  // Draws the world into the framebuffer bound now, width x height pixels (letterboxed to a
  // portrait picture by renderer().letterboxAspect). Screen::width/height are expected to be the
  // picture's size, as the UI lays out in it; a mismatch is scaled, not an error.
  void Render(World& world, int width, int height);

  gfx::Renderer& renderer();

  gfx::Lighting lighting;     // sun, ambient and fog; zenith/horizon replaced when skyFromCamera
  bool skyFromCamera = true;
  gfx::GroundStyle ground;
  bool worldCanvasesFaceCamera = true;

  struct Stats {
    int meshRenderers = 0;
    int particles = 0;
    int trails = 0;
    int images = 0;
    int labels = 0;
    float blur = 0;
  };
  const Stats& stats() const { return stats_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Stats stats_;
};

}  // namespace dt
