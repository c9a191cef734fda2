/*
 * Keeps a list of the enabled cameras, picks the one that draws the screen, and builds the
 * matrices that take world points into the view. Enabling appends a camera, and disabling or
 * destroying it removes it, so the list's raw pointers do not outlive their cameras. Matrices are
 * worked out anew at each call.
 */
#include "engine/fx/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/Transform.h"

namespace dt {
namespace {
std::vector<Camera*>& Enabled() {
  static std::vector<Camera*> cameras;  // in enabling order
  return cameras;
}
void Forget(Camera* c) {
  auto& v = Enabled();
  v.erase(std::remove(v.begin(), v.end(), c), v.end());
}
}  // namespace

Camera::~Camera() { Forget(this); }

void Camera::OnEnable() {
  // Removing first keeps one entry per camera and moves a camera enabled again to the end, where
  // it wins ties on depth.
  Forget(this);
  Enabled().push_back(this);
}

void Camera::OnDisable() { Forget(this); }

Camera* Camera::Active() {
  Camera* best = nullptr;
  for (Camera* c : Enabled())
    if (c->targetTexture.empty() && (!best || c->depth >= best->depth)) best = c;
  return best;
}

std::vector<Camera*> Camera::AllEnabled() {
  std::vector<Camera*> out = Enabled();
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

Matrix4 Camera::ViewMatrix() const {
  // The camera's right (+x) and up (+y) stay; its forward (+z) becomes GL's -z. That is a mirror.
  Matrix4 world = glm::translate(Matrix4(1), transform().position()) * glm::mat4_cast(transform().rotation());
  return glm::scale(Matrix4(1), Vector3(1, 1, -1)) * glm::inverse(world);
}

Matrix4 Camera::ProjectionMatrix(float aspect) const {
  // The negated test also catches NaN, as from a 0 by 0 view.
  if (!(aspect > 0)) aspect = 1;
  float nearP = std::max(nearClipPlane, 1e-4f), farP = std::max(farClipPlane, nearP * 1.001f);
  return glm::perspective(math::Clamp(fieldOfView, 1.0f, 179.0f) * math::kDeg2Rad, aspect, nearP, farP);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world, float aspect) const {
  Vector4 view = ViewMatrix() * Vector4(world, 1);
  float ahead = -view.z;
  Vector4 clip = ProjectionMatrix(aspect) * view;
  // In the camera's own plane w is 0 and the division below would fail.
  if (std::abs(clip.w) < 1e-6f) return {0.5f, 0.5f, ahead};
  return {clip.x / clip.w * 0.5f + 0.5f, clip.y / clip.w * 0.5f + 0.5f, ahead};
}

}  // namespace dt
