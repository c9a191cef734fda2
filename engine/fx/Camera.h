#pragma once
// A view into the scene. The renderer draws the screen through Camera::Active(); cameras with a
// target texture draw into that named off-screen image instead (a UI image shows it).
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace dt {

class Camera : public Component {
 public:
  ~Camera() override;

  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Color backgroundColor = Color::Hex("#87CEEB");
  float depth = 0;            // among screen cameras the highest depth wins
  uint32_t cullingMask = ~0u; // layers drawn (bit i = layer i)
  std::string targetTexture;  // empty: the screen

  // The effectively enabled screen camera of highest depth (the last enabled among equals), or null.
  static Camera* Active();
  // Every effectively enabled camera, lowest depth first (the order to draw them).
  static std::vector<Camera*> AllEnabled();

  // World to GL view space. An object facing +z has its right at +x (Math.h), a left-handed frame, so
  // this maps with a mirror: front faces (see Mesh.h) come out clockwise on screen (glFrontFace(GL_CW)).
  Matrix4 ViewMatrix() const;
  Matrix4 ProjectionMatrix(float aspect) const;     // right-handed clip space, OpenGL depth range
  // x, y in 0..1 from the bottom left of the view; z the distance in front (negative: behind).
  Vector3 WorldToViewportPoint(const Vector3& world, float aspect) const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace dt
