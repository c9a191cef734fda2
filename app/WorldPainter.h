#pragma once
// Draws a World into the framebuffer of the current GL context, the same way for the window and
// for offscreen screenshots. A thin owner of the renderer: the program never talks GL itself.
#include <memory>
#include <string>

namespace dt {
class World;
}

namespace dt::app {

// Width / height of the widest picture: the game is portrait, and wider targets get bars left and
// right. The painter draws with it and the window maps the pointer and sizes the UI with it.
inline constexpr float kPictureAspect = 9.0f / 16.0f;

class WorldPainter {
 public:
  WorldPainter();
  ~WorldPainter();
  WorldPainter(const WorldPainter&) = delete;
  WorldPainter& operator=(const WorldPainter&) = delete;

  // Needs the target context current; GL objects belong to that context. False (logged) when the
  // renderer cannot start there, or the build has no renderer.
  bool Initialize(const std::string& contentDir);
  bool ready() const { return ready_; }
  // The world as it is now, into a width x height framebuffer (the one bound now); the result
  // stays in that framebuffer for Present or a screenshot. With mayKeep, a picture exactly like
  // the last one painted is not painted again (the window keeps showing it): false then.
  bool Paint(World& world, int width, int height, bool mayKeep = false);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool ready_ = false;
};

}  // namespace dt::app
