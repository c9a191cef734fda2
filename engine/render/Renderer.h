#pragma once
// The low-level renderer: GPU meshes and textures plus per-frame draw lists, executed in one fixed
// order by EndFrame:
//   clear (letterbox bars) -> opaque meshes (instanced by mesh) and the ground -> sky behind them ->
//   transparent meshes (back to front) -> particles and trails -> world-space UI -> blur of the 3D
//   view -> screen UI in submission order.
// Looks: flat low-poly colours lit by one directional sun and a hemisphere ambient (sky above,
// ground below), linear fog toward the horizon colour, and a sky gradient from horizon to zenith.
// Needs a current OpenGL ES 3.0 (or WebGL2) context for everything except construction.
//
// Conventions: world y up, z forward, x right (the engine's); UI in pixels of the viewport with the
// origin at its bottom-left and y up, the same as Input.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Font.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/TextLayout.h"

namespace dt::gfx {

using MeshId = uint32_t;     // 0 is no mesh
using TextureId = uint32_t;  // 0 is no texture

// Geometry in the engine's space. Low-poly meshes repeat vertices per face so that normals are flat.
// Only front faces are drawn: those whose (b - a) x (c - a) points out of the solid (the engine's
// mesh builders wind them so); a mirroring model matrix is allowed.
struct MeshData {
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;   // one per position; empty: flat normals computed per triangle
  std::vector<Color> colors;      // one per position; empty: white (the draw's tint colours it)
  std::vector<uint32_t> indices;  // triangles; empty: the positions taken three at a time
  struct Range {
    int start = 0, count = 0;  // into the index list (or the positions when there are no indices)
  };
  std::vector<Range> submeshes;   // empty: one submesh with every triangle

  // A box centred on the origin with one flat normal per face.
  static MeshData Box(const Vector3& size, const Color& color = {});
};

struct CameraView {
  Vector3 position{0, 0, 0};
  Quaternion rotation{1, 0, 0, 0};
  float fieldOfView = 60;  // vertical, degrees
  float nearPlane = 0.3f, farPlane = 1000;
  // Looks along the rotation's +z with +y up; maps into GL's right-handed clip space.
  Matrix4 ViewMatrix() const;
  Matrix4 ProjectionMatrix(float aspect) const;
};

struct Lighting {
  Vector3 sunDirection{-0.35f, -0.85f, 0.4f};  // the way the light travels (need not be unit)
  Color sunColor{1.0f, 0.95f, 0.85f, 1};
  float sunIntensity = 0.55f;
  Color skyAmbient{0.72f, 0.82f, 1.0f, 1};      // light from above
  Color groundAmbient{0.45f, 0.42f, 0.38f, 1};  // light bounced from below
  float ambientIntensity = 0.72f;
  Color zenithColor{0.33f, 0.62f, 0.96f, 1};    // sky straight up
  Color horizonColor{0.78f, 0.89f, 0.98f, 1};   // sky at the horizon, and the fog colour
  float fogStart = 70, fogEnd = 260;            // metres from the camera; fogEnd <= fogStart: no fog
};

struct GroundStyle {
  bool visible = true;
  float height = 0;
  Color color{0.55f, 0.78f, 0.42f, 1};
  float tileSize = 8;  // a faint checker of this size keeps motion readable; 0 for a plain ground
};

enum class UiShape { Rect, RoundedRect, Ellipse };
enum class FillMethod { None, Horizontal, Vertical, Radial360 };

struct UiFill {
  FillMethod method = FillMethod::None;
  float amount = 1;  // 0..1 of the shape shown
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
  int origin = 0;
  bool clockwise = true;  // Radial360 only
};

// One rectangle of UI. The shape is cut in the shader (anti-aliased), so icons can be built from
// rounded rectangles, circles and rings without textures.
struct UiQuad {
  Rect rect;
  Color color{1, 1, 1, 1};
  UiShape shape = UiShape::Rect;
  float cornerRadius = 0;  // RoundedRect; clamped to half the shorter side
  float outline = 0;       // > 0: only a border this many pixels wide (a ring for ellipses)
  float softness = 0;      // > 0: edges fade over this many pixels (soft shadows, glows)
  float rotation = 0;      // degrees counter-clockwise about the centre
  TextureId texture = 0;   // RGBA sprite multiplied by the colour; 0 for a plain colour
  Rect uv{0, 0, 1, 1};     // part of the texture; v = 0 is the image's top row
  UiFill fill;
};

struct FrameStats {
  int meshDraws = 0;       // meshes submitted
  int meshesCulled = 0;    // of those, outside the view or beyond the fog: not drawn
  int meshBatches = 0;     // GL draw calls for the rest
  int meshPiecesCulled = 0;  // pieces of large meshes outside the view: not drawn
  int rowsWithoutFog = 0;    // rows from the bottom where the opaque meshes and the ground take no fog
  int uiQuads = 0;         // quads including glyphs, less those outside the picture or without alpha
  int uiQuadsHidden = 0;   // of those, wholly under an opaque quad drawn later: not drawn
  int uiBatches = 0;
  bool viewCovered = false;  // an opaque quad covered the whole picture: nothing under it was drawn
  int viewRows = 0;          // rows the 3D view was drawn in: not those opaque quads cover edge to edge
  int particles = 0;
  bool blurred = false;
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Hands GL the shaders and loads the fonts from <contentDir>/fonts; missing fonts only log, and
  // text is then not drawn. Whether the shaders built is asked once, by CheckPrograms at the first
  // BeginFrame: a browser compiles them in its GPU process while the game starts. When they did
  // not, that is logged and the renderer draws nothing.
  bool Initialize(const std::string& contentDir);
  // True when every program built (asked of GL the first time only).
  bool CheckPrograms();
  bool initialized() const { return initialized_; }

  // Meshes and textures live until destroyed or until the renderer goes. A bad id is ignored.
  MeshId CreateMesh(const MeshData& data);
  bool UpdateMesh(MeshId mesh, const MeshData& data);
  void DestroyMesh(MeshId mesh);
  int SubmeshCount(MeshId mesh) const;
  // Pixels RGBA8, top row first. Smooth: linear filtering (photos, gradients); else nearest.
  TextureId CreateTexture(int width, int height, const uint8_t* rgba, bool smooth = true);
  bool UpdateTexture(TextureId texture, int width, int height, const uint8_t* rgba);
  void DestroyTexture(TextureId texture);

  FontAtlas& font() { return *font_; }

  // Width / height of the widest picture; wider targets are letterboxed. 0 uses the whole target.
  float letterboxAspect = 9.0f / 16.0f;
  Color letterboxColor{0, 0, 0, 1};

  // Starts a frame into the framebuffer bound now, `width` x `height` pixels. The draw lists and
  // the blur are per frame; camera, lighting and ground stay as last set.
  void BeginFrame(int width, int height);
  // Where the picture goes inside the target; UI coordinates are relative to it.
  const Viewport& viewport() const { return viewport_; }
  void SetCamera(const CameraView& camera);
  void SetLighting(const Lighting& lighting) { lighting_ = lighting; }
  void SetGround(const GroundStyle& ground) { ground_ = ground; }
  // 0 = none; 1 = fully blurred 3D view under the screen UI.
  void SetBlur(float intensity) { blur_ = intensity; }

  // A submesh with a model matrix and a tint (multiplies the vertex colours; alpha < 1 blends).
  // Meshes whose bounding sphere is outside the view, or wholly beyond the fog's end, are skipped.
  // Emission is added after lighting; unlit draws the plain colour (both still fog).
  void DrawMesh(MeshId mesh, int submesh, const Matrix4& model, const Color& tint = {},
                const Color& emission = {0, 0, 0, 1}, bool unlit = false);
  // A soft round sprite of `size` metres facing the camera (particles).
  void DrawBillboard(const Vector3& center, float size, const Color& color);
  // A camera-facing ribbon through the points; one colour and one width (metres) per point.
  void DrawStrip(std::span<const Vector3> points, std::span<const Color> colors, std::span<const float> widths);
  void DrawStrip(std::span<const Vector3> points, std::span<const Color> colors, float width);

  // UI drawn between these calls lies in 3D: canvas units mapped by the matrix, depth-tested
  // against the scene. Outside them UI is screen space, on top of everything.
  void BeginWorldUi(const Matrix4& canvasToWorld);
  void EndWorldUi();
  void DrawQuad(const UiQuad& quad);
  // Glyphs laid out by LayoutText (with this renderer's font()), multiplied by `tint`.
  void DrawText(const TextLayout& layout, const Color& tint = {});
  // Convenience: lays out and draws; returns the layout.
  TextLayout DrawText(std::span<const TextRun> runs, const Rect& rect, const TextOptions& options = {});

  // Executes the lists; the result stays in the framebuffer bound at BeginFrame.
  void EndFrame();
  // A window's picture stays on screen until it presents another: with this set, EndFrame leaves
  // the target alone when the frame is exactly the one it last drew (the same lists, camera,
  // lighting, size, textures and meshes), and lastFrameDrawn() tells the window not to present.
  bool skipUnchangedFrames = false;
  // Below the rows where the ground lies nearer than the fog's start, whatever is seen is nearer
  // still, so the opaque meshes and the ground are drawn there without fog, which adds nothing.
  // Off, each draw takes one program for all its pixels: the same picture, to compare against.
  bool fogFreeRows = true;
  // A screen sprite is drawn only where the texels it reads are not all clear: elsewhere it adds
  // nothing. Off, it is drawn over its whole rectangle: the same picture, to compare against.
  bool spritesInkOnly = true;
  bool lastFrameDrawn() const { return lastFrameDrawn_; }
  const FrameStats& stats() const { return stats_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<FontAtlas> font_;
  bool initialized_ = false;
  bool inFrame_ = false;
  bool lastFrameDrawn_ = false;
  bool SameAsLastDrawn();
  Viewport viewport_;
  Lighting lighting_;
  GroundStyle ground_;
  float blur_ = 0;
  FrameStats stats_;
};

}  // namespace dt::gfx
