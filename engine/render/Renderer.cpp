#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/render/Gl.h"
#include "engine/render/Shaders.h"

namespace dt::gfx {

Viewport LetterboxViewport(int width, int height, float maxAspect) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (maxAspect <= 0 || float(width) <= maxAspect * float(height)) return {0, 0, width, height};
  const int w = std::max(1, int(std::lround(maxAspect * float(height))));
  return {(width - w) / 2, 0, w, height};
}

MeshData MeshData::Box(const Vector3& size, const Color& color) {
  MeshData m;
  const Vector3 h = size * 0.5f;
  // Each face: normal and two in-plane axes (u x v = normal), four corners, two triangles.
  const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vector3& n : normals) {
    const Vector3 u = std::abs(n.y) > 0.5f ? Vector3(1, 0, 0) : glm::normalize(glm::cross(Vector3(0, 1, 0), n));
    const Vector3 v = glm::cross(n, u);
    const uint32_t base = uint32_t(m.positions.size());
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (auto& c : corners) {
      m.positions.push_back((n + u * c[0] + v * c[1]) * h);
      m.normals.push_back(n);
      m.colors.push_back(color);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
  }
  return m;
}

Matrix4 CameraView::ViewMatrix() const {
  // The engine looks down +z in a left-handed frame; GL's eye space looks down -z. Mirroring z
  // after the inverse camera pose converts one into the other.
  const Matrix4 pose = glm::translate(Matrix4(1), position) * glm::mat4_cast(rotation);
  return glm::scale(Matrix4(1), Vector3(1, 1, -1)) * glm::inverse(pose);
}

Matrix4 CameraView::ProjectionMatrix(float aspect) const {
  const float nearZ = std::max(nearPlane, 1e-3f);
  const float farZ = std::max(farPlane, nearZ * 2);
  return glm::perspective(std::clamp(fieldOfView, 1.0f, 179.0f) * math::kDeg2Rad, std::max(aspect, 1e-3f), nearZ, farZ);
}

namespace {

// The UI's fragment variants, cheapest first; a quad takes the cheapest that draws it exactly.
enum UiProgram : int { kUiSolid, kUiTextured, kUiText, kUiShaped, kUiFilled, kUiProgramCount };

// A shader's source handed to GL; whether it compiled is asked later (Program::Check).
GLuint Compile(GLenum type, const char* source) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

// True when `shader` compiled; else its log is reported.
bool Compiled(GLuint shader, GLenum type, const char* name) {
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return true;
  char log[2048] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  Debug::LogError(Format("Renderer: {0} {1} shader does not compile: {2}", name,
                         type == GL_VERTEX_SHADER ? "vertex" : "fragment", log));
  return false;
}

// A program is built in two steps. Build hands GL both shaders and the link without asking how they
// went: a browser compiles and links in its GPU process, and every question waits for the answer,
// so the renderer asks once for all programs (Check), after the game's start-up has run beside them.
struct Program {
  GLuint id = 0;
  GLuint vs = 0, fs = 0;  // until checked
  const char* name = "";
  std::unordered_map<std::string, GLint> uniforms;

  void Build(const char* vertex, const char* fragment, const char* programName) {
    name = programName;
    vs = Compile(GL_VERTEX_SHADER, vertex);
    fs = Compile(GL_FRAGMENT_SHADER, fragment);
    id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
  }
  bool Check() {
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
      // A shader that does not compile is the usual reason, and its log says more than the link's.
      if (Compiled(vs, GL_VERTEX_SHADER, name) && Compiled(fs, GL_FRAGMENT_SHADER, name)) {
        char log[2048] = {};
        glGetProgramInfoLog(id, sizeof log, nullptr, log);
        Debug::LogError(Format("Renderer: {0} program does not link: {1}", name, log));
      }
    }
    glDeleteShader(vs);
    glDeleteShader(fs);
    vs = fs = 0;
    if (!ok) {
      glDeleteProgram(id);
      id = 0;
    }
    return ok;
  }
  GLint U(const char* name) {
    auto it = uniforms.find(name);
    if (it == uniforms.end()) it = uniforms.emplace(name, glGetUniformLocation(id, name)).first;
    return it->second;
  }
  void Release() {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    vs = fs = 0;
    if (id) glDeleteProgram(id);
    id = 0;
  }
};

struct UiVariant {
  const char* name;
  bool shaped, fill, text, textured;
};
constexpr UiVariant kUiVariants[kUiProgramCount] = {{"ui solid", false, false, false, false},
                                                    {"ui textured", false, false, false, true},
                                                    {"ui text", false, false, true, false},
                                                    {"ui shaped", true, false, false, false},
                                                    {"ui filled", true, true, false, false}};

void BuildUiPrograms(Program (&programs)[kUiProgramCount]) {
  for (int i = 0; i < kUiProgramCount; ++i) {
    const UiVariant& v = kUiVariants[i];
    const std::string fragment = Format("#version 300 es\n#define UI_SHAPED {0}\n#define UI_FILL {1}\n"
                                        "#define UI_TEXT {2}\n#define UI_TEXTURED {3}\n",
                                        int(v.shaped), int(v.fill), int(v.text), int(v.textured)) +
                                 shaders::kUiFragmentBody;
    programs[i].Build(shaders::kUiVertex, fragment.c_str(), v.name);
  }
}

struct MeshVertex {
  float position[3];
  float normal[3];
  uint8_t color[4];
};

struct Instance {
  float model[16];
  float tint[4];
  float emission[4];  // rgb added after lighting; a = 1 for unlit
};

struct UnlitVertex {
  float position[3];
  uint8_t color[4];
  float uv[2];
};

struct UiVertex {
  float position[2];
  float uv[2];
  float local[2];
  uint8_t color[4];
  float shape[4];
  float params[4];
  float softness;
};

// Rounds half away from zero as std::lround does, without its library call (a few thousand per
// frame): a float below 256 plus 0.5 is exact in a double, so truncating it is the rounding. `v > 0`
// also sends NaN to 0, as lround's out-of-range result did.
uint8_t ToByte(float v) {
  const float x = (v > 0 ? std::min(v, 1.0f) : 0.0f) * 255.0f;
  return uint8_t(int(double(x) + 0.5));
}
void PackColor(const Color& c, uint8_t out[4]) {
  out[0] = ToByte(c.r);
  out[1] = ToByte(c.g);
  out[2] = ToByte(c.b);
  out[3] = ToByte(c.a);
}
Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A run of consecutive triangles of a large submesh with its own bounds. A level's merged roads or
// buildings reach far behind and beside the camera and from the car to the fog: drawn piece by
// piece, in their own order, the pieces out of view cost no vertex work, and those wholly nearer
// than the fog's start take the mesh program without fog, whose pixels are the same there.
struct MeshPiece {
  int start = 0, count = 0;  // into the index list
  Vector3 center{0, 0, 0};   // bounding box in mesh space
  Vector3 half{0, 0, 0};
};

// A mesh-space box under a model matrix: its centre and its three half edges in the world.
struct WorldBox {
  Vector3 center, edges[3];
  WorldBox(const Matrix4& model, const Vector3& c, const Vector3& half)
      : center(model * Vector4(c, 1)),
        edges{Vector3(model[0]) * half.x, Vector3(model[1]) * half.y, Vector3(model[2]) * half.z} {}
  // How far the box reaches from its centre along a unit normal.
  float Reach(const Vector3& n) const {
    return std::abs(glm::dot(n, edges[0])) + std::abs(glm::dot(n, edges[1])) + std::abs(glm::dot(n, edges[2]));
  }
  float FarthestFrom(const Vector3& p) const {
    float far = 0;
    for (int k = 0; k < 8; ++k)
      far = std::max(far, glm::length(center + edges[0] * (k & 1 ? 1.0f : -1.0f) + edges[1] * (k & 2 ? 1.0f : -1.0f) +
                                      edges[2] * (k & 4 ? 1.0f : -1.0f) - p));
    return far;
  }
};
constexpr int kPieceTriangles = 256;
constexpr float kPieceSize = 24;  // metres
// Below the rows where the ground is nearer than the fog's start, what is seen is nearer still, but
// the ground's polygon offset lets a surface a little behind it through: a margin for that and for
// rounding.
constexpr float kFogRowMargin = 2;  // metres

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::vector<MeshData::Range> submeshes;
  std::vector<std::vector<MeshPiece>> pieces;  // per submesh; empty: drawn whole
  Vector3 center{0, 0, 0};  // bounding sphere in mesh space, for culling
  float radius = 0;
  Vector3 half{0, 0, 0};    // with the centre: the bounding box
};

// Bounds of a run of triangles.
MeshPiece PieceOf(const std::vector<MeshVertex>& vertices, const std::vector<uint32_t>& indices, int start, int count) {
  Vector3 lo(1e30f), hi(-1e30f);
  for (int i = start; i < start + count; ++i) {
    const float* p = vertices[indices[size_t(i)]].position;
    lo = glm::min(lo, Vector3(p[0], p[1], p[2]));
    hi = glm::max(hi, Vector3(p[0], p[1], p[2]));
  }
  return {start, count, (lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

struct MeshDraw {
  uint64_t key;  // mesh id, mirrored flag, submesh: instanced runs are consecutive after sorting
  Matrix4 model;
  Color tint;
  Color emission;  // a: unlit flag
  float depth;     // squared distance to the camera, for transparent sorting
  float reach;     // distance from the camera to the far side of its bounding sphere
};

struct UiBatch {
  int layer;        // -1: screen; else an index into worldLayers
  int program;      // a UiProgram
  GLuint texture;   // 0: no texture bound yet (plain shapes join any batch)
  int firstQuad, quadCount;
  Vector2 min, max;  // bounds of its quads
  bool opaque;       // every pixel of every quad comes out in the quad's colour: no blending needed
  Vector2 inkMin, inkMax;  // the part of the bounds its quads can change: the rest is left alone
};

// One submitted quad: what it needs to be batched, and its bounds. Four-byte fields only, so its
// bytes are its value (it goes into the frame's signature).
struct UiQuadInfo {
  int layer;
  int program;
  GLuint texture;
  int opaque;  // 1: every pixel of the cover rectangle comes out in the quad's colour, whatever was there
  Vector2 min, max;            // bounds
  Vector2 coverMin, coverMax;  // with `opaque`: the part it paints over, all of it or a sprite's opaque inside
  Vector2 inkMin, inkMax;      // the part it can change: all of it, or where a sprite's texels are not clear
};

bool Overlaps(Vector2 aMin, Vector2 aMax, Vector2 bMin, Vector2 bMax) {
  return aMin.x < bMax.x && bMin.x < aMax.x && aMin.y < bMax.y && bMin.y < aMax.y;
}
bool Inside(Vector2 aMin, Vector2 aMax, Vector2 bMin, Vector2 bMax) {
  return aMin.x >= bMin.x && aMin.y >= bMin.y && aMax.x <= bMax.x && aMax.y <= bMax.y;
}

struct GpuTexture {
  GLuint id = 0;
  int width = 0, height = 0;
  bool smooth = false;
  bool opaque = false;  // every texel has full alpha
  // A rectangle of texels with full alpha, columns x0..x1 and rows y0..y1 (exclusive ends; empty
  // when x0 >= x1): a card with clear rounded corners still hides what lies under its inside.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The smallest rectangle holding every texel that is not wholly clear (the same ends): an icon's
  // picture seldom fills its square, and outside it the sprite adds nothing to what lies under it.
  int inkX0 = 0, inkY0 = 0, inkX1 = 0, inkY1 = 0;
};

void FindInk(GpuTexture& t, const uint8_t* rgba) {
  int x0 = t.width, y0 = t.height, x1 = 0, y1 = 0;
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x)
      if (rgba[(size_t(y) * size_t(t.width) + size_t(x)) * 4 + 3] != 0)
        x0 = std::min(x0, x), x1 = std::max(x1, x + 1), y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
  if (x0 >= x1) x0 = y0 = x1 = y1 = 0;
  t.inkX0 = x0, t.inkY0 = y0, t.inkX1 = x1, t.inkY1 = y1;
}

// Insets the rectangle from every side whose edge holds a texel that is not fully opaque, until
// none does; the corners of a rounded card cost it their depth on every side. A rectangle with a
// clear texel inside is dropped.
void FindOpaqueInside(GpuTexture& t, const uint8_t* rgba) {
  auto clear = [&](int x, int y) { return rgba[(size_t(y) * size_t(t.width) + size_t(x)) * 4 + 3] != 255; };
  int x0 = 0, y0 = 0, x1 = t.width, y1 = t.height;
  while (x0 < x1 && y0 < y1) {
    bool top = false, bottom = false, left = false, right = false;
    for (int x = x0; x < x1; ++x) top = top || clear(x, y0), bottom = bottom || clear(x, y1 - 1);
    for (int y = y0; y < y1; ++y) left = left || clear(x0, y), right = right || clear(x1 - 1, y);
    if (!top && !bottom && !left && !right) break;
    y0 += top, y1 -= bottom, x0 += left, x1 -= right;
  }
  // Its edges are opaque now, but a frame's inside may be clear: then it hides nothing.
  for (int y = y0; y < y1 && x0 < x1; ++y)
    for (int x = x0; x < x1; ++x)
      if (clear(x, y)) {
        x0 = x1 = y0 = y1 = 0;
        break;
      }
  t.opaque = x0 == 0 && y0 == 0 && x1 == t.width && y1 == t.height;
  t.x0 = x0, t.y0 = y0, t.x1 = x1, t.y1 = y1;
}

struct RenderTarget {
  GLuint fbo = 0, texture = 0;
  int width = 0, height = 0;
};

}  // namespace

struct Renderer::Impl {
  // meshNearby, tiledGroundNearby: the mesh and ground programs without fog, for what lies wholly
  // nearer than the fog's start.
  Program mesh, meshNearby, tiledGround, tiledGroundNearby, sky, unlit, blur, composite;
  Program ui[kUiProgramCount];
  bool programsChecked = true;  // false from Initialize until CheckPrograms
  static constexpr int kFramesPerErrorCheck = 60;
  int framesToErrorCheck = 1;  // the first frame is checked at once
  std::unordered_map<MeshId, GpuMesh> meshes;
  std::unordered_map<TextureId, GpuTexture> textures;
  MeshId nextMesh = 1;
  TextureId nextTexture = 1;
  MeshId groundMesh = 0;
  GLuint instanceVbo = 0;
  GLuint unlitVao = 0, unlitVbo = 0;
  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
  size_t uiIboQuads = 0;
  GLuint emptyVao = 0;  // for the attribute-less full-screen passes
  GLuint whiteTexture = 0;
  GLuint fontTexture = 0;
  uint64_t fontVersion = 0;
  RenderTarget resolve, blurA, blurB;

  // Per frame.
  GLint targetFbo = 0;
  int targetWidth = 1, targetHeight = 1;
  CameraView camera;
  Matrix4 view{1}, projection{1}, viewProjection{1};
  Vector3 cameraRight{1, 0, 0}, cameraUp{0, 1, 0};
  Vector4 frustum[6];   // planes (normal, distance), inside where dot >= 0
  float fogFree = 0;    // distance from the camera within which fog adds nothing
  std::vector<MeshDraw> opaque, transparent;
  std::vector<Instance> instances;
  std::vector<UnlitVertex> unlitVertices;
  std::vector<UiVertex> uiVertices;  // as submitted, four per quad
  std::vector<UiQuadInfo> uiQuads;
  // Made from those by PrepareUi: what is drawn, batch by batch, then the occluders' corners.
  std::vector<UiVertex> drawVertices;
  std::vector<UiBatch> uiBatches;
  std::vector<std::vector<int>> batchQuads;
  std::vector<int> occluders;
  int occluderFirstQuad = 0;
  bool screenCovered = false;  // an opaque quad over the whole picture: nothing under it is drawn
  // Rows of the picture, from its bottom, that the 3D view shows in: those below and above are
  // covered from edge to edge by opaque screen quads (an ad banner), which paint over all of them.
  int viewRowsFrom = 0, viewRowsTo = 0;
  std::vector<Matrix4> worldLayers;
  int currentLayer = -1;
  Matrix4 screenTransform{1};
  // What the last drawn frame was made of, byte for byte: its settings, then its lists as they were
  // submitted; and a count of changes to the meshes and textures that draws refer to by id.
  std::vector<uint8_t> signature;  // this frame's settings
  struct Drawn {
    bool valid = false;
    std::vector<uint8_t> header;
    std::vector<MeshDraw> opaque, transparent;
    std::vector<UnlitVertex> unlitVertices;
    std::vector<UiVertex> uiVertices;
    std::vector<UiQuadInfo> uiQuads;
    std::vector<Matrix4> worldLayers;
  } lastDrawn;
  // Only changes a frame's lists cannot show count: new contents under an id, and a texture gone
  // (its GL name may come back for another). A mesh id is never given out again and DrawMesh drops
  // a draw of a mesh that is gone, so making or dropping a mesh shows in the lists when it matters;
  // a new texture's name is in no earlier list. A town streaming in meshes it does not show yet
  // (the pedestrians behind the home screen) then does not repaint a still picture.
  uint64_t resourceChanges = 0;

  // Keeps one quad for PrepareUi; a screen quad that covers no pixel of the picture is dropped.
  // `coverMin` > `coverMax`: it hides nothing.
  // `inkMin` > `inkMax`: it may change every pixel of its bounds.
  void AppendUi(FrameStats& stats, const Viewport& vp, UiProgram program, GLuint texture, Vector2 coverMin,
                Vector2 coverMax, const UiVertex (&v)[4], Vector2 inkMin = Vector2(1), Vector2 inkMax = Vector2(0)) {
    Vector2 lo(v[0].position[0], v[0].position[1]), hi = lo;
    for (const UiVertex& c : v) {
      lo = glm::min(lo, Vector2(c.position[0], c.position[1]));
      hi = glm::max(hi, Vector2(c.position[0], c.position[1]));
    }
    if (currentLayer < 0 && !Overlaps(lo, hi, Vector2(0), Vector2(float(vp.width), float(vp.height)))) return;
    uiVertices.insert(uiVertices.end(), std::begin(v), std::end(v));
    const bool opaque = coverMin.x < coverMax.x && coverMin.y < coverMax.y;
    if (!(inkMin.x < inkMax.x && inkMin.y < inkMax.y)) inkMin = lo, inkMax = hi;
    uiQuads.push_back({currentLayer, program, texture, opaque ? 1 : 0, lo, hi, coverMin, coverMax,
                       glm::max(inkMin, lo), glm::min(inkMax, hi)});
    ++stats.uiQuads;
  }

  // Batches the quads. A screen quad wholly under an opaque one submitted later is not drawn, and
  // neither is anything else under one that covers the whole picture; a quad may join an earlier
  // batch of its kind when it overlaps nothing drawn in between, so the picture is the same as
  // drawing every quad in submission order. The opaque screen quads are kept apart too, to mask out
  // what is drawn under them before the screen UI.
  void PrepareUi(const Viewport& vp, FrameStats& stats);
  void TrimUnderOccluders(int quad);

  // The passes of EndFrame.
  void ClearTarget(const Viewport& vp, const Color& letterbox);
  void SetUpMeshPrograms(const Lighting& lighting, const GroundStyle& ground);
  void SortMeshDraws();
  int UploadInstances(const Lighting& lighting, const GroundStyle& ground);  // the ground's instance or -1
  // Draws `count` instances of a submesh from the instance buffer, with `program` bound.
  void DrawMeshRun(uint64_t key, size_t firstInstance, size_t count, FrameStats& stats, GLuint program);
  // One draw of a submesh cut into pieces: those in view, each with or without fog.
  void DrawMeshPieces(const MeshDraw& draw, size_t instance, FrameStats& stats);
  bool InView(const Vector3& center, float radius) const;
  bool InView(const WorldBox& box) const;
  void DrawMeshList(const std::vector<MeshDraw>& list, size_t offset, FrameStats& stats);
  void DrawOpaque(int groundInstance, const Viewport& vp, FrameStats& stats);
  // How a mesh or a piece of one is drawn: with fog or without it, or, below the rows where the
  // ground is nearer than the fog's start, without it there and with it above.
  enum { kWithoutFog, kWithFog, kBelowNearRows, kSplitAtNearRows };
  int FogWay(const WorldBox& box) const;
  // Draws `count` indices from `start` of the bound mesh, `instances` times, in that way.
  void DrawIndices(int way, int start, int count, size_t instances, FrameStats& stats);
  // While the opaque meshes are drawn: those rows (none: 0), the plane through the camera at their
  // top edge (>= 0 above), and the picture they are rows of.
  bool fogFreeRows = true;
  int nearRows = 0;
  bool allRowsNear = false;
  Vector4 rowPlane{0};
  Viewport rowsViewport{};
  // Draws only in rows [from, to) of rowsViewport that the 3D view shows in.
  void ScissorRows(int from, int to) const;
  // Rows of the picture, from its bottom, where all of the ground lies nearer than the fog's start.
  int RowsBeforeFog(const Viewport& vp) const;
  void DrawSky(const Lighting& lighting, const Viewport& vp, bool groundDrawn);
  // Rows of the picture, from its bottom, that the ground covers from edge to edge.
  int RowsUnderGround(const Viewport& vp) const;
  Matrix4 groundModel{1};
  void DrawBlended3d(const Lighting& lighting, FrameStats& stats);
  void UploadUi(const FontAtlas& font);
  void MaskUnderOpaqueUi();
  // The 3D view's passes drawn only in its rows, and not below `from`; the whole picture: no scissor.
  void ScissorView(const Viewport& vp, int from) const;
  void FindViewRows(const Viewport& vp);
  void DrawUiBatches(bool world, FrameStats& stats);
  // A screen batch drawn only in the pixels its quads can change: a software rasterizer shades every
  // pixel of a sprite's square, clear texels too. Those outside leave the picture as it was (an
  // alpha of 0 blends to what is there), so the scissor changes no pixel.
  void InkScissor(const UiBatch& batch) const;
  Viewport uiViewport{};
  void BlurView(float blur, const Viewport& vp, FrameStats& stats);
  void DrawScreenUi(const Viewport& vp, FrameStats& stats);
  bool inkOnly = true;
  void RestoreState();
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()), font_(std::make_unique<FontAtlas>()) {}

Renderer::~Renderer() {
  if (!initialized_) return;
  // GL objects go with the context; release them while it is still current.
  Impl& s = *impl_;
  for (auto& [id, m] : s.meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [id, t] : s.textures) glDeleteTextures(1, &t.id);
  for (RenderTarget* t : {&s.resolve, &s.blurA, &s.blurB}) {
    glDeleteFramebuffers(1, &t->fbo);
    glDeleteTextures(1, &t->texture);
  }
  GLuint buffers[] = {s.instanceVbo, s.unlitVbo, s.uiVbo, s.uiIbo};
  glDeleteBuffers(4, buffers);
  GLuint vaos[] = {s.unlitVao, s.uiVao, s.emptyVao};
  glDeleteVertexArrays(3, vaos);
  GLuint tex[] = {s.whiteTexture, s.fontTexture};
  glDeleteTextures(2, tex);
  for (Program* p : {&s.mesh, &s.meshNearby, &s.tiledGround, &s.tiledGroundNearby, &s.sky, &s.unlit, &s.blur, &s.composite})
    p->Release();
  for (Program& p : s.ui) p.Release();
}

bool Renderer::Initialize(const std::string& contentDir) {
  if (initialized_) return true;
  Impl& s = *impl_;
  auto fragment = [](int tile, int fog) {
    return Format("#version 300 es\n#define GROUND_TILE {0}\n#define FOG {1}\n", tile, fog) + shaders::kMeshFragmentBody;
  };
  s.mesh.Build(shaders::kMeshVertex, fragment(0, 1).c_str(), "mesh");
  s.meshNearby.Build(shaders::kMeshVertex, fragment(0, 0).c_str(), "mesh without fog");
  s.tiledGround.Build(shaders::kMeshVertex, fragment(1, 1).c_str(), "ground");
  s.tiledGroundNearby.Build(shaders::kMeshVertex, fragment(1, 0).c_str(), "ground without fog");
  s.sky.Build(shaders::kSkyVertex, shaders::kSkyFragment, "sky");
  s.unlit.Build(shaders::kUnlitVertex, shaders::kUnlitFragment, "unlit");
  BuildUiPrograms(s.ui);
  s.blur.Build(shaders::kFullscreenVertex, shaders::kBlurFragment, "blur");
  s.composite.Build(shaders::kFullscreenVertex, shaders::kCompositeFragment, "composite");
  // Sent on now, so that they compile while the game starts; CheckPrograms asks how they went.
  glFlush();
  s.programsChecked = false;

  glGenBuffers(1, &s.instanceVbo);
  glGenVertexArrays(1, &s.emptyVao);

  glGenVertexArrays(1, &s.unlitVao);
  glGenBuffers(1, &s.unlitVbo);
  glBindVertexArray(s.unlitVao);
  glBindBuffer(GL_ARRAY_BUFFER, s.unlitVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UnlitVertex), (void*)offsetof(UnlitVertex, position));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UnlitVertex), (void*)offsetof(UnlitVertex, color));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(UnlitVertex), (void*)offsetof(UnlitVertex, uv));

  glGenVertexArrays(1, &s.uiVao);
  glGenBuffers(1, &s.uiVbo);
  glGenBuffers(1, &s.uiIbo);
  glBindVertexArray(s.uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, s.uiVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.uiIbo);
  struct Attr {
    GLint size;
    GLenum type;
    GLboolean normalized;
    size_t offset;
  };
  const Attr attrs[] = {{2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, position)},
                        {2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, uv)},
                        {2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, local)},
                        {4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(UiVertex, color)},
                        {4, GL_FLOAT, GL_FALSE, offsetof(UiVertex, shape)},
                        {4, GL_FLOAT, GL_FALSE, offsetof(UiVertex, params)},
                        {1, GL_FLOAT, GL_FALSE, offsetof(UiVertex, softness)}};
  for (GLuint i = 0; i < std::size(attrs); ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, attrs[i].size, attrs[i].type, attrs[i].normalized, sizeof(UiVertex),
                          (void*)attrs[i].offset);
  }
  glBindVertexArray(0);

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &s.whiteTexture);
  glBindTexture(GL_TEXTURE_2D, s.whiteTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenTextures(1, &s.fontTexture);
  glBindTexture(GL_TEXTURE_2D, s.fontTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kAtlasSize, FontAtlas::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  // The ground is a unit square in x/z, scaled and moved under the camera each frame.
  MeshData ground;
  ground.positions = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}};
  ground.normals.assign(4, Vector3(0, 1, 0));
  ground.indices = {0, 2, 1, 0, 3, 2};
  initialized_ = true;
  s.groundMesh = CreateMesh(ground);

  if (!font_->LoadDefaultFaces(contentDir))
    Debug::LogError("Renderer: no font under " + contentDir + "/fonts; text will not be drawn");
  return true;
}

bool Renderer::CheckPrograms() {
  Impl& s = *impl_;
  if (s.programsChecked) return initialized_;
  s.programsChecked = true;
  bool ok = true;
  for (Program* p : {&s.mesh, &s.meshNearby, &s.tiledGround, &s.tiledGroundNearby, &s.sky, &s.unlit, &s.blur, &s.composite})
    ok = p->Check() && ok;
  for (Program& p : s.ui) ok = p.Check() && ok;
  if (ok) {
    for (Program& p : s.ui) {
      glUseProgram(p.id);
      glUniform1i(p.U("uTexture"), 0);
    }
    glUseProgram(0);
  }
  if (GLenum err = glGetError(); err != GL_NO_ERROR)
    Debug::LogWarning(Format("Renderer: GL error {0} during set-up", int(err)));
  if (!ok) {
    // Without its programs the renderer draws nothing, as when it could not start.
    Debug::LogError("Renderer: the shaders did not build; nothing is drawn");
    initialized_ = false;
  }
  return ok;
}

// Meshes ------------------------------------------------------------------------------------------

static bool Upload(GpuMesh& gpu, const MeshData& data, GLuint instanceVbo) {
  const size_t n = data.positions.size();
  if (!data.normals.empty() && data.normals.size() != n) {
    Debug::LogError(Format("Renderer: a mesh has {0} normals for {1} positions", data.normals.size(), n));
    return false;
  }
  if (!data.colors.empty() && data.colors.size() != n) {
    Debug::LogError(Format("Renderer: a mesh has {0} colours for {1} positions", data.colors.size(), n));
    return false;
  }
  std::vector<uint32_t> indices = data.indices;
  if (indices.empty())
    for (uint32_t i = 0; i < n; ++i) indices.push_back(i);
  for (uint32_t i : indices)
    if (i >= n) {
      Debug::LogError(Format("Renderer: a mesh index {0} is out of range ({1} positions)", i, n));
      return false;
    }
  indices.resize(indices.size() / 3 * 3);

  std::vector<MeshVertex> vertices(n);
  for (size_t i = 0; i < n; ++i) {
    const Vector3& p = data.positions[i];
    vertices[i] = {{p.x, p.y, p.z}, {0, 1, 0}, {255, 255, 255, 255}};
    if (!data.normals.empty()) std::memcpy(vertices[i].normal, &data.normals[i], sizeof(float) * 3);
    if (!data.colors.empty()) PackColor(data.colors[i], vertices[i].color);
  }
  if (data.normals.empty()) {
    // Flat normals need a vertex per corner: split shared vertices.
    std::vector<MeshVertex> split;
    split.reserve(indices.size());
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
      const Vector3 a = data.positions[indices[t]], b = data.positions[indices[t + 1]], c = data.positions[indices[t + 2]];
      Vector3 normal = glm::cross(b - a, c - a);
      const float len = glm::length(normal);
      normal = len > 1e-12f ? normal / len : Vector3(0, 1, 0);
      for (int k = 0; k < 3; ++k) {
        MeshVertex v = vertices[indices[t + k]];
        std::memcpy(v.normal, &normal, sizeof(float) * 3);
        split.push_back(v);
      }
    }
    vertices = std::move(split);
    for (uint32_t i = 0; i < indices.size(); ++i) indices[i] = i;
  }

  Vector3 lo(1e30f), hi(-1e30f);
  for (const Vector3& p : data.positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
  gpu.center = n ? (lo + hi) * 0.5f : Vector3(0);
  gpu.half = n ? (hi - lo) * 0.5f : Vector3(0);
  gpu.radius = 0;
  for (const Vector3& p : data.positions) gpu.radius = std::max(gpu.radius, glm::length(p - gpu.center));

  gpu.submeshes = data.submeshes;
  if (gpu.submeshes.empty()) gpu.submeshes.push_back({0, int(indices.size())});
  gpu.pieces.assign(gpu.submeshes.size(), {});
  for (size_t k = 0; k < gpu.submeshes.size(); ++k) {
    auto& r = gpu.submeshes[k];
    r.start = std::clamp(r.start, 0, int(indices.size()));
    r.count = std::clamp(r.count, 0, int(indices.size()) - r.start) / 3 * 3;
    if (r.count <= 2 * kPieceTriangles * 3) continue;
    // A piece ends where its next triangle would take it beyond kPieceSize: merged meshes hold
    // their objects one after another, so the pieces follow the objects.
    Vector3 lo(1e30f), hi(-1e30f);
    int begin = r.start;
    for (int t = r.start; t < r.start + r.count; t += 3) {
      Vector3 tlo = lo, thi = hi;
      for (int c = 0; c < 3; ++c) {
        const float* p = vertices[indices[size_t(t + c)]].position;
        tlo = glm::min(tlo, Vector3(p[0], p[1], p[2]));
        thi = glm::max(thi, Vector3(p[0], p[1], p[2]));
      }
      const Vector3 size = thi - tlo;
      if (t > begin && (std::max({size.x, size.y, size.z}) > kPieceSize || t - begin >= kPieceTriangles * 3)) {
        gpu.pieces[k].push_back(PieceOf(vertices, indices, begin, t - begin));
        begin = t;
        lo = Vector3(1e30f), hi = Vector3(-1e30f);
        for (int c = 0; c < 3; ++c) {
          const float* p = vertices[indices[size_t(t + c)]].position;
          lo = glm::min(lo, Vector3(p[0], p[1], p[2]));
          hi = glm::max(hi, Vector3(p[0], p[1], p[2]));
        }
      } else {
        lo = tlo, hi = thi;
      }
    }
    gpu.pieces[k].push_back(PieceOf(vertices, indices, begin, r.start + r.count - begin));
  }

  if (!gpu.vao) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glGenBuffers(1, &gpu.ibo);
  }
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(MeshVertex)), vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, position));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, normal));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, color));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
  // Instance attributes come from the shared per-frame buffer; their offsets are set per draw.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  for (GLuint i = 3; i <= 8; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribDivisor(i, 1);
  }
  glBindVertexArray(0);
  return true;
}

MeshId Renderer::CreateMesh(const MeshData& data) {
  if (!initialized_) {
    Debug::LogError("Renderer: CreateMesh before Initialize");
    return 0;
  }
  GpuMesh gpu;
  if (!Upload(gpu, data, impl_->instanceVbo)) {
    if (gpu.vao) {
      glDeleteVertexArrays(1, &gpu.vao);
      glDeleteBuffers(1, &gpu.vbo);
      glDeleteBuffers(1, &gpu.ibo);
    }
    return 0;
  }
  const MeshId id = impl_->nextMesh++;
  impl_->meshes[id] = gpu;
  return id;
}

bool Renderer::UpdateMesh(MeshId mesh, const MeshData& data) {
  ++impl_->resourceChanges;
  auto it = impl_->meshes.find(mesh);
  if (it == impl_->meshes.end()) return false;
  return Upload(it->second, data, impl_->instanceVbo);
}

void Renderer::DestroyMesh(MeshId mesh) {
  auto it = impl_->meshes.find(mesh);
  if (it == impl_->meshes.end() || mesh == impl_->groundMesh) return;
  glDeleteVertexArrays(1, &it->second.vao);
  glDeleteBuffers(1, &it->second.vbo);
  glDeleteBuffers(1, &it->second.ibo);
  impl_->meshes.erase(it);
}

int Renderer::SubmeshCount(MeshId mesh) const {
  auto it = impl_->meshes.find(mesh);
  return it == impl_->meshes.end() ? 0 : int(it->second.submeshes.size());
}

// Textures ----------------------------------------------------------------------------------------

TextureId Renderer::CreateTexture(int width, int height, const uint8_t* rgba, bool smooth) {
  if (!initialized_ || width <= 0 || height <= 0 || !rgba) {
    Debug::LogError(Format("Renderer: CreateTexture refused ({0}x{1}{2})", width, height, rgba ? "" : ", no pixels"));
    return 0;
  }
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  const TextureId id = impl_->nextTexture++;
  GpuTexture& t = impl_->textures[id];
  t = {tex, width, height, smooth};
  FindOpaqueInside(t, rgba);
  FindInk(t, rgba);
  return id;
}

bool Renderer::UpdateTexture(TextureId texture, int width, int height, const uint8_t* rgba) {
  ++impl_->resourceChanges;
  auto it = impl_->textures.find(texture);
  if (it == impl_->textures.end() || width <= 0 || height <= 0 || !rgba) return false;
  glBindTexture(GL_TEXTURE_2D, it->second.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  it->second.width = width;
  it->second.height = height;
  FindOpaqueInside(it->second, rgba);
  FindInk(it->second, rgba);
  return true;
}

void Renderer::DestroyTexture(TextureId texture) {
  ++impl_->resourceChanges;
  auto it = impl_->textures.find(texture);
  if (it == impl_->textures.end()) return;
  glDeleteTextures(1, &it->second.id);
  impl_->textures.erase(it);
}

// Frame lists -------------------------------------------------------------------------------------

void Renderer::BeginFrame(int width, int height) {
  Impl& s = *impl_;
  if (initialized_ && !s.programsChecked) CheckPrograms();
  inFrame_ = true;
  stats_ = {};
  s.opaque.clear();
  s.transparent.clear();
  s.unlitVertices.clear();
  s.uiVertices.clear();
  s.uiQuads.clear();
  s.worldLayers.clear();
  s.currentLayer = -1;
  blur_ = 0;
  s.targetWidth = std::max(width, 1);
  s.targetHeight = std::max(height, 1);
  viewport_ = LetterboxViewport(s.targetWidth, s.targetHeight, letterboxAspect);
  if (initialized_) glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.targetFbo);
  SetCamera(s.camera);
}

void Renderer::SetCamera(const CameraView& camera) {
  Impl& s = *impl_;
  s.camera = camera;
  s.view = camera.ViewMatrix();
  s.projection = camera.ProjectionMatrix(float(viewport_.width) / float(viewport_.height));
  s.viewProjection = s.projection * s.view;
  s.cameraRight = camera.rotation * Vector3(1, 0, 0);
  s.cameraUp = camera.rotation * Vector3(0, 1, 0);
  // Gribb-Hartmann: the clip-space planes read off the rows of the view-projection matrix.
  const Matrix4 m = glm::transpose(s.viewProjection);
  const Vector4 planes[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
  for (int i = 0; i < 6; ++i) s.frustum[i] = planes[i] / glm::length(Vector3(planes[i]));
}

void Renderer::DrawMesh(MeshId mesh, int submesh, const Matrix4& model, const Color& tint, const Color& emission,
                        bool unlit) {
  Impl& s = *impl_;
  auto it = s.meshes.find(mesh);
  if (it == s.meshes.end() || submesh < 0 || submesh >= int(it->second.submeshes.size())) return;
  if (tint.a <= 0) return;
  ++stats_.meshDraws;
  const GpuMesh& gpu = it->second;
  const Vector3 p(model * Vector4(gpu.center, 1));
  const float scale = std::sqrt(std::max({glm::dot(Vector3(model[0]), Vector3(model[0])),
                                          glm::dot(Vector3(model[1]), Vector3(model[1])),
                                          glm::dot(Vector3(model[2]), Vector3(model[2]))}));
  const float radius = gpu.radius * scale;
  const Vector3 d = p - s.camera.position;
  const float fogOnly = lighting_.fogEnd > lighting_.fogStart ? lighting_.fogEnd : 0;
  bool visible = fogOnly <= 0 || glm::length(d) - radius < fogOnly;
  visible = visible && s.InView(p, radius);
  if (!visible) {
    ++stats_.meshesCulled;
    return;
  }
  // A mirroring matrix turns the winding round: such draws form their own runs.
  const bool mirrored = glm::determinant(glm::mat3(model)) < 0;
  MeshDraw draw{(uint64_t(mesh) << 17) | (uint64_t(mirrored) << 16) | uint64_t(submesh), model, tint,
                Color{emission.r, emission.g, emission.b, unlit ? 1.0f : 0.0f}, glm::dot(d, d), glm::length(d) + radius};
  (tint.a < 0.999f ? s.transparent : s.opaque).push_back(draw);
}

static void PushUnlit(std::vector<UnlitVertex>& out, const Vector3& p, const Color& c, float u, float v) {
  UnlitVertex vert{{p.x, p.y, p.z}, {}, {u, v}};
  PackColor(c, vert.color);
  out.push_back(vert);
}

void Renderer::DrawBillboard(const Vector3& center, float size, const Color& color) {
  Impl& s = *impl_;
  if (size <= 0 || color.a <= 0) return;
  const Vector3 r = s.cameraRight * (size * 0.5f), u = s.cameraUp * (size * 0.5f);
  const Vector3 corners[4] = {center - r - u, center + r - u, center + r + u, center - r + u};
  const float uv[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i : {0, 1, 2, 0, 2, 3}) PushUnlit(s.unlitVertices, corners[i], color, uv[i][0], uv[i][1]);
  ++stats_.particles;
}

void Renderer::DrawStrip(std::span<const Vector3> points, std::span<const Color> colors, float width) {
  std::vector<float> widths(points.size(), width);
  DrawStrip(points, colors, widths);
}

void Renderer::DrawStrip(std::span<const Vector3> points, std::span<const Color> colors,
                         std::span<const float> widths) {
  Impl& s = *impl_;
  if (points.size() < 2 || colors.size() != points.size() || widths.size() != points.size()) return;
  // Half-width vector across the ribbon at point i, perpendicular to the path and the view ray.
  auto side = [&](size_t i) {
    const Vector3 tangent = points[std::min(i + 1, points.size() - 1)] - points[i > 0 ? i - 1 : 0];
    Vector3 across = glm::cross(tangent, points[i] - s.camera.position);
    const float len = glm::length(across);
    const float half = 0.5f * std::max(widths[i], 0.0f);
    return len > 1e-6f ? across * (half / len) : s.cameraRight * half;
  };
  Vector3 prevSide = side(0);
  for (size_t i = 1; i < points.size(); ++i) {
    const Vector3 nextSide = side(i);
    const Vector3 a0 = points[i - 1] - prevSide, a1 = points[i - 1] + prevSide;
    const Vector3 b0 = points[i] - nextSide, b1 = points[i] + nextSide;
    PushUnlit(s.unlitVertices, a0, colors[i - 1], -1, 0);
    PushUnlit(s.unlitVertices, a1, colors[i - 1], 1, 0);
    PushUnlit(s.unlitVertices, b1, colors[i], 1, 0);
    PushUnlit(s.unlitVertices, a0, colors[i - 1], -1, 0);
    PushUnlit(s.unlitVertices, b1, colors[i], 1, 0);
    PushUnlit(s.unlitVertices, b0, colors[i], -1, 0);
    prevSide = nextSide;
  }
}

void Renderer::BeginWorldUi(const Matrix4& canvasToWorld) {
  impl_->worldLayers.push_back(canvasToWorld);
  impl_->currentLayer = int(impl_->worldLayers.size()) - 1;
}

void Renderer::EndWorldUi() { impl_->currentLayer = -1; }


void Renderer::DrawQuad(const UiQuad& q) {
  if (q.rect.width <= 0 || q.rect.height <= 0 || q.color.a <= 0) return;
  if (q.fill.method != FillMethod::None && q.fill.amount <= 0) return;
  Impl& s = *impl_;
  GLuint texture = 0;
  if (q.texture) {
    auto it = s.textures.find(q.texture);
    if (it == s.textures.end()) return;  // a destroyed sprite draws nothing rather than a white box
    texture = it->second.id;
  }
  const float hw = q.rect.width * 0.5f, hh = q.rect.height * 0.5f;
  const Vector2 c = q.rect.center();
  const float angle = q.rotation * math::kDeg2Rad;
  const float cs = std::cos(angle), sn = std::sin(angle);
  const int shape = q.shape == UiShape::Rect ? 0 : q.shape == UiShape::RoundedRect ? 1 : 2;
  const int fillCode = q.fill.method == FillMethod::None
                           ? 0
                           : int(q.fill.method) * 8 + std::clamp(q.fill.origin, 0, 3) * 2 + (q.fill.clockwise ? 1 : 0);
  const float fillAmount = math::Clamp01(q.fill.amount);
  // A fill of the whole shape and a sharp-edged rectangle leave the coverage at 1 in the shaped
  // variant: the plain ones give the same pixels for less work.
  const UiProgram program = fillCode != 0 && fillAmount < 1                         ? kUiFilled
                            : shape != 0 || q.outline > 0 || q.softness > 0 ? kUiShaped
                            : texture                                         ? kUiTextured
                                                                              : kUiSolid;
  const float local[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
  const float uv[4][2] = {{q.uv.x, q.uv.yMax()}, {q.uv.xMax(), q.uv.yMax()}, {q.uv.xMax(), q.uv.y}, {q.uv.x, q.uv.y}};
  uint8_t color[4];
  PackColor(q.color, color);
  UiVertex v[4];
  for (int i = 0; i < 4; ++i) {
    const float lx = local[i][0], ly = local[i][1];
    v[i] = {{c.x + lx * cs - ly * sn, c.y + lx * sn + ly * cs},
            {uv[i][0], uv[i][1]},
            {lx, ly},
            {},
            {hw, hh, std::max(q.cornerRadius, 0.0f), std::max(q.outline, 0.0f)},
            {texture ? 1.0f : 0.0f, float(shape), float(fillCode), fillAmount},
            std::max(q.softness, 0.0f)};
    std::memcpy(v[i].color, color, sizeof color);
  }
  if (v[0].color[3] == 0) return;  // rounds to nothing in the picture
  // What it paints over whatever lies under it: only a quad that is not turned, so its bounds are
  // its pixels.
  Vector2 coverMin(1), coverMax(0);
  if (v[0].color[3] == 255 && sn == 0 && (program == kUiSolid || program == kUiTextured)) {
    coverMin = Vector2(c.x - hw, c.y - hh);
    coverMax = Vector2(c.x + hw, c.y + hh);
    if (program == kUiTextured) {
      const GpuTexture& t = s.textures[q.texture];
      // A smooth sprite's pixel reads the texels within half a texel of where it samples; a little
      // more keeps rounding at the edge from reaching a clear one.
      const float margin = t.smooth ? 0.6f : 0.1f;
      const float u0 = (t.x0 + margin) / t.width, u1 = (t.x1 - margin) / t.width;
      const float v0 = (t.y0 + margin) / t.height, v1 = (t.y1 - margin) / t.height;
      // Screen x follows u from q.uv.x; screen y grows as v falls from q.uv.yMax().
      const float ua = std::max(u0, std::min(q.uv.x, q.uv.xMax())), ub = std::min(u1, std::max(q.uv.x, q.uv.xMax()));
      const float va = std::max(v0, std::min(q.uv.y, q.uv.yMax())), vb = std::min(v1, std::max(q.uv.y, q.uv.yMax()));
      if (!t.opaque && (q.uv.width <= 0 || q.uv.height <= 0 || ua >= ub || va >= vb)) {
        coverMin = Vector2(1), coverMax = Vector2(0);
      } else if (!t.opaque) {
        const float sx = 2 * hw / q.uv.width, sy = 2 * hh / q.uv.height;
        coverMin = Vector2(c.x - hw + (ua - q.uv.x) * sx, c.y - hh + (q.uv.yMax() - vb) * sy);
        coverMax = Vector2(c.x - hw + (ub - q.uv.x) * sx, c.y - hh + (q.uv.yMax() - va) * sy);
      }
    }
  }
  // What it can change: not where all the texels it reads are clear, which add nothing to what
  // lies under them (see InkScissor). Sampling clamps to the edge, so ink on an edge reaches on.
  Vector2 inkMin(1), inkMax(0);
  if (texture && sn == 0 && q.uv.width > 0 && q.uv.height > 0) {
    const GpuTexture& t = s.textures[q.texture];
    const float margin = t.smooth ? 0.6f : 0.1f;  // as for the cover, the other way round
    constexpr float kFar = 1e30f;
    const float u0 = t.inkX0 > 0 ? (t.inkX0 - margin) / t.width : -kFar;
    const float u1 = t.inkX1 < t.width ? (t.inkX1 + margin) / t.width : kFar;
    const float v0 = t.inkY0 > 0 ? (t.inkY0 - margin) / t.height : -kFar;
    const float v1 = t.inkY1 < t.height ? (t.inkY1 + margin) / t.height : kFar;
    const float ua = std::max(u0, q.uv.x), ub = std::min(u1, q.uv.xMax());
    const float va = std::max(v0, q.uv.y), vb = std::min(v1, q.uv.yMax());
    if (t.inkX0 >= t.inkX1 || ua >= ub || va >= vb) return;  // it reads clear texels only
    const float sx = 2 * hw / q.uv.width, sy = 2 * hh / q.uv.height;
    inkMin = Vector2(c.x - hw + (ua - q.uv.x) * sx, c.y - hh + (q.uv.yMax() - vb) * sy);
    inkMax = Vector2(c.x - hw + (ub - q.uv.x) * sx, c.y - hh + (q.uv.yMax() - va) * sy);
  }
  s.AppendUi(stats_, viewport_, program, texture, coverMin, coverMax, v, inkMin, inkMax);
}

void Renderer::DrawText(const TextLayout& layout, const Color& tint) {
  Impl& s = *impl_;
  for (const LaidGlyph& g : layout.glyphs) {
    const Color color = Multiply(g.color, tint);
    if (color.a <= 0) continue;
    const Vector2 corners[4] = {g.min, {g.max.x, g.min.y}, {g.max.x + g.slant, g.max.y}, {g.min.x + g.slant, g.max.y}};
    const float uv[4][2] = {{g.uvMin.x, g.uvMax.y}, {g.uvMax.x, g.uvMax.y}, {g.uvMax.x, g.uvMin.y}, {g.uvMin.x, g.uvMin.y}};
    uint8_t packed[4];
    PackColor(color, packed);
    if (packed[3] == 0) continue;
    UiVertex v[4];
    for (int i = 0; i < 4; ++i) {
      v[i] = {{corners[i].x, corners[i].y}, {uv[i][0], uv[i][1]}, {0, 0}, {}, {1, 1, 0, 0}, {2, 0, 0, 1}, 0};
      std::memcpy(v[i].color, packed, sizeof packed);
    }
    s.AppendUi(stats_, viewport_, kUiText, s.fontTexture, Vector2(1), Vector2(0), v);
  }
}

TextLayout Renderer::DrawText(std::span<const TextRun> runs, const Rect& rect, const TextOptions& options) {
  TextLayout layout = LayoutText(*font_, runs, rect, options);
  DrawText(layout);
  return layout;
}

// Execution ---------------------------------------------------------------------------------------

namespace {

void EnsureTarget(RenderTarget& t, int width, int height) {
  if (t.fbo && t.width == width && t.height == height) return;
  if (!t.fbo) {
    glGenFramebuffers(1, &t.fbo);
    glGenTextures(1, &t.texture);
  }
  t.width = width;
  t.height = height;
  glBindTexture(GL_TEXTURE_2D, t.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
}

void SetFog(Program& p, const Lighting& l, const Vector3& cameraPos) {
  glUniform3f(p.U("uFogColor"), l.horizonColor.r, l.horizonColor.g, l.horizonColor.b);
  const float range = l.fogEnd - l.fogStart;
  glUniform2f(p.U("uFog"), l.fogStart, range > 0 ? 1.0f / range : 0.0f);
  glUniform3f(p.U("uCameraPosition"), cameraPos.x, cameraPos.y, cameraPos.z);
}

}  // namespace

namespace {
template <class T>
void Put(std::vector<uint8_t>& out, const T& value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&value);
  out.insert(out.end(), p, p + sizeof(T));
}
// For element types without padding only: their bytes are their values.
// Lists of element types without padding only: their bytes are their values.
template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}
// A draw is what it shows: its key, model, tint and emission, which lie before its sorting values.
constexpr size_t kDrawShownBytes = offsetof(MeshDraw, depth);
static_assert(offsetof(MeshDraw, model) == sizeof(uint64_t) &&
              offsetof(MeshDraw, tint) == offsetof(MeshDraw, model) + sizeof(Matrix4) &&
              offsetof(MeshDraw, emission) == offsetof(MeshDraw, tint) + sizeof(Color) &&
              kDrawShownBytes == offsetof(MeshDraw, emission) + sizeof(Color));
bool SameDraws(const std::vector<MeshDraw>& a, const std::vector<MeshDraw>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i], &b[i], kDrawShownBytes) != 0) return false;
  return true;
}
}  // namespace

bool Renderer::SameAsLastDrawn() {
  Impl& s = *impl_;
  std::vector<uint8_t>& sig = s.signature;
  sig.clear();
  Put(sig, s.targetFbo);
  Put(sig, s.targetWidth);
  Put(sig, s.targetHeight);
  Put(sig, viewport_);
  Put(sig, letterboxColor);
  Put(sig, s.camera);
  Put(sig, lighting_);
  Put(sig, int(ground_.visible));
  Put(sig, ground_.height);
  Put(sig, ground_.color);
  Put(sig, ground_.tileSize);
  Put(sig, blur_);
  Put(sig, s.resourceChanges);
  Put(sig, font_->version());
  // The lists are compared where they lie and copied only when the picture changed.
  Impl::Drawn& last = s.lastDrawn;
  if (last.valid && sig == last.header && SameDraws(s.opaque, last.opaque) &&
      SameDraws(s.transparent, last.transparent) && SameBytes(s.unlitVertices, last.unlitVertices) &&
      SameBytes(s.uiVertices, last.uiVertices) && SameBytes(s.uiQuads, last.uiQuads) &&
      SameBytes(s.worldLayers, last.worldLayers))
    return true;
  std::swap(sig, last.header);
  last.opaque = s.opaque;
  last.transparent = s.transparent;
  last.unlitVertices = s.unlitVertices;
  last.uiVertices = s.uiVertices;
  last.uiQuads = s.uiQuads;
  last.worldLayers = s.worldLayers;
  last.valid = true;
  return false;
}

// The passes of EndFrame, in the order they run.

void Renderer::Impl::ClearTarget(const Viewport& vp, const Color& letterbox) {
  // Bars first, over the whole target, then the picture's own depth.
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(targetFbo));
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, targetWidth, targetHeight);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(letterbox.r, letterbox.g, letterbox.b, 1);
  glClearDepthf(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glViewport(vp.x, vp.y, vp.width, vp.height);
  // Back faces are culled, as the game's content expects: front faces are those whose
  // (b - a) x (c - a) points outward, which in GL's mirrored eye space winds clockwise.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
}

void Renderer::Impl::SortMeshDraws() {
  // Runs per mesh, near to far inside each run so that early depth tests reject hidden pixels.
  std::sort(opaque.begin(), opaque.end(), [](const MeshDraw& a, const MeshDraw& b) {
    return a.key != b.key ? a.key < b.key : a.depth < b.depth;
  });
  std::sort(transparent.begin(), transparent.end(), [](const MeshDraw& a, const MeshDraw& b) { return a.depth > b.depth; });
}

int Renderer::Impl::UploadInstances(const Lighting& l, const GroundStyle& ground) {
  // One upload for everything instanced: opaque, transparent, then the ground.
  instances.resize(opaque.size() + transparent.size());
  size_t k = 0;
  for (auto* list : {&opaque, &transparent})
    for (const MeshDraw& d : *list) {
      Instance& inst = instances[k++];
      std::memcpy(inst.model, glm::value_ptr(d.model), sizeof inst.model);
      inst.tint[0] = d.tint.r, inst.tint[1] = d.tint.g, inst.tint[2] = d.tint.b, inst.tint[3] = d.tint.a;
      inst.emission[0] = d.emission.r, inst.emission[1] = d.emission.g, inst.emission[2] = d.emission.b;
      inst.emission[3] = d.emission.a;
    }
  int groundInstance = -1;
  if (ground.visible) {
    // A square reaching past the fog, following the camera in whole tiles so the checker stays put.
    const float extent = std::max(l.fogEnd > l.fogStart ? l.fogEnd * 2.5f : camera.farPlane * 2, 100.0f);
    const float snap = ground.tileSize > 0 ? ground.tileSize * 2 : 1;
    const Vector3 at(std::floor(camera.position.x / snap) * snap, ground.height,
                     std::floor(camera.position.z / snap) * snap);
    const Matrix4 model = glm::scale(glm::translate(Matrix4(1), at), Vector3(extent, 1, extent));
    groundModel = model;
    Instance g;
    std::memcpy(g.model, glm::value_ptr(model), sizeof g.model);
    g.tint[0] = ground.color.r, g.tint[1] = ground.color.g, g.tint[2] = ground.color.b, g.tint[3] = 1;
    g.emission[0] = g.emission[1] = g.emission[2] = g.emission[3] = 0;
    groundInstance = int(instances.size());
    instances.push_back(g);
  }
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(Instance)), instances.data(), GL_STREAM_DRAW);
  return groundInstance;
}

namespace {
// Binds a mesh's vertices and its instances from `firstInstance` on.
void BindMeshRun(const GpuMesh& m, uint64_t key, GLuint instanceVbo, size_t firstInstance) {
  glFrontFace((key >> 16) & 1 ? GL_CCW : GL_CW);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  const size_t base = firstInstance * sizeof(Instance);
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), (void*)(base + c * 4 * sizeof(float)));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), (void*)(base + offsetof(Instance, tint)));
  glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), (void*)(base + offsetof(Instance, emission)));
}
}  // namespace

bool Renderer::Impl::InView(const Vector3& center, float radius) const {
  for (const Vector4& plane : frustum)
    if (glm::dot(Vector3(plane), center) + plane.w < -radius) return false;
  return true;
}

bool Renderer::Impl::InView(const WorldBox& box) const {
  for (const Vector4& plane : frustum)
    if (glm::dot(Vector3(plane), box.center) + plane.w < -box.Reach(Vector3(plane))) return false;
  return true;
}

int Renderer::Impl::FogWay(const WorldBox& box) const {
  if (box.FarthestFrom(camera.position) < fogFree) return kWithoutFog;
  if (nearRows <= 0) return kWithFog;
  if (allRowsNear) return kWithoutFog;
  const float side = glm::dot(Vector3(rowPlane), box.center) + rowPlane.w, reach = box.Reach(Vector3(rowPlane));
  return side > reach ? kWithFog : side < -reach - 0.01f ? kBelowNearRows : kSplitAtNearRows;
}

void Renderer::Impl::DrawIndices(int way, int start, int count, size_t instances, FrameStats& stats) {
  if (count <= 0) return;
  const bool cut = way == kBelowNearRows || way == kSplitAtNearRows;
  for (int pass = 0; pass < (way == kSplitAtNearRows ? 2 : 1); ++pass) {
    if (cut) pass == 0 ? ScissorRows(0, nearRows) : ScissorRows(nearRows, rowsViewport.height);
    glUseProgram(way == kWithFog || pass == 1 ? mesh.id : meshNearby.id);
    glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, (void*)(size_t(start) * sizeof(uint32_t)),
                            GLsizei(instances));
    ++stats.meshBatches;
  }
  if (cut) ScissorView(rowsViewport, 0);
}

void Renderer::Impl::ScissorRows(int from, int to) const {
  from = std::max(from, viewRowsFrom), to = std::min(to, viewRowsTo);
  glEnable(GL_SCISSOR_TEST);
  glScissor(rowsViewport.x, rowsViewport.y + from, rowsViewport.width, std::max(to - from, 0));
}

void Renderer::Impl::DrawMeshRun(uint64_t key, size_t firstInstance, size_t count, FrameStats& stats, GLuint program) {
  GpuMesh& m = meshes[MeshId(key >> 17)];
  const MeshData::Range& r = m.submeshes[key & 0xFFFF];
  if (r.count == 0) return;
  glUseProgram(program);
  BindMeshRun(m, key, instanceVbo, firstInstance);
  glDrawElementsInstanced(GL_TRIANGLES, r.count, GL_UNSIGNED_INT, (void*)(size_t(r.start) * sizeof(uint32_t)),
                          GLsizei(count));
  ++stats.meshBatches;
}

void Renderer::Impl::DrawMeshPieces(const MeshDraw& draw, size_t instance, FrameStats& stats) {
  const GpuMesh& m = meshes[MeshId(draw.key >> 17)];
  const std::vector<MeshPiece>& pieces = m.pieces[draw.key & 0xFFFF];
  BindMeshRun(m, draw.key, instanceVbo, instance);
  // Neighbouring pieces drawn the same way go in one call; the triangles keep their order.
  int start = 0, end = 0, runWay = -1;
  for (const MeshPiece& piece : pieces) {
    const WorldBox box(draw.model, piece.center, piece.half);
    if (!InView(box)) {
      ++stats.meshPiecesCulled;
      continue;
    }
    const int way = FogWay(box);
    if (way != runWay || piece.start != end) {
      DrawIndices(runWay, start, end - start, 1, stats);
      start = piece.start;
      runWay = way;
    }
    end = piece.start + piece.count;
  }
  DrawIndices(runWay, start, end - start, 1, stats);
}

void Renderer::Impl::DrawMeshList(const std::vector<MeshDraw>& list, size_t offset, FrameStats& stats) {
  for (size_t i = 0; i < list.size();) {
    size_t j = i + 1;
    while (j < list.size() && list[j].key == list[i].key) ++j;
    const auto gpu = meshes.find(MeshId(list[i].key >> 17));
    const size_t submesh = list[i].key & 0xFFFF;
    if (gpu == meshes.end() || submesh >= gpu->second.submeshes.size()) {
      i = j;
      continue;
    }
    const GpuMesh& m = gpu->second;
    if (j == i + 1 && !m.pieces[submesh].empty()) {
      DrawMeshPieces(list[i], offset + i, stats);
    } else {
      // Consecutive instances drawn the same way go in one call; near to far, they keep their order.
      const MeshData::Range& r = m.submeshes[submesh];
      size_t first = i;
      int way = FogWay(WorldBox(list[i].model, m.center, m.half));
      for (size_t k = i + 1; k <= j; ++k) {
        const int next = k < j ? FogWay(WorldBox(list[k].model, m.center, m.half)) : -1;
        if (next == way) continue;
        BindMeshRun(m, list[i].key, instanceVbo, offset + first);
        DrawIndices(way, r.start, r.count, k - first, stats);
        first = k;
        way = next;
      }
    }
    i = j;
  }
}

void Renderer::Impl::SetUpMeshPrograms(const Lighting& l, const GroundStyle& style) {
  Vector3 toSun = -l.sunDirection;
  toSun = glm::length(toSun) > 1e-6f ? glm::normalize(toSun) : Vector3(0, 1, 0);
  // Fog is zero nearer than its start (everywhere when it is off); a margin covers rounding in the
  // positions the pixels see.
  fogFree = l.fogEnd > l.fogStart ? l.fogStart - 0.5f : 1e30f;
  for (Program* p : {&tiledGround, &tiledGroundNearby, &mesh, &meshNearby}) {
    glUseProgram(p->id);
    glUniformMatrix4fv(p->U("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3f(p->U("uToSun"), toSun.x, toSun.y, toSun.z);
    glUniform3f(p->U("uSunColor"), l.sunColor.r * l.sunIntensity, l.sunColor.g * l.sunIntensity,
                l.sunColor.b * l.sunIntensity);
    glUniform3f(p->U("uSkyAmbient"), l.skyAmbient.r * l.ambientIntensity, l.skyAmbient.g * l.ambientIntensity,
                l.skyAmbient.b * l.ambientIntensity);
    glUniform3f(p->U("uGroundAmbient"), l.groundAmbient.r * l.ambientIntensity,
                l.groundAmbient.g * l.ambientIntensity, l.groundAmbient.b * l.ambientIntensity);
    SetFog(*p, l, camera.position);
  }
  for (Program* p : {&tiledGround, &tiledGroundNearby}) {
    glUseProgram(p->id);
    glUniform1f(p->U("uTile"), std::max(style.tileSize, 0.0f));
  }
}

void Renderer::Impl::DrawOpaque(int groundInstance, const Viewport& vp, FrameStats& stats) {
  const int rows = groundInstance >= 0 && fogFreeRows ? RowsBeforeFog(vp) : 0;
  stats.rowsWithoutFog = rows;
  nearRows = rows;
  allRowsNear = rows >= vp.height;
  if (rows > 0 && !allRowsNear) {
    const Matrix4 m = glm::transpose(viewProjection);
    const Vector4 plane = m[1] - (float(nearRows) / float(vp.height) * 2 - 1) * m[3];
    rowPlane = plane / glm::length(Vector3(plane));
  }
  rowsViewport = vp;
  DrawMeshList(opaque, 0, stats);
  nearRows = 0;  // the transparent meshes keep one program per draw
  if (groundInstance < 0) return;
  // Roads and markings lie just above the ground: push the ground back instead of lifting them.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1, 4);
  // The same square twice, split at a row: below it without fog, which adds nothing there. Each
  // pixel is drawn by one of the two, from the same triangles, so it comes out as in one draw.
  const uint64_t key = uint64_t(groundMesh) << 17;
  if (rows > 0) {
    ScissorRows(0, rows);
    DrawMeshRun(key, size_t(groundInstance), 1, stats, tiledGroundNearby.id);
  }
  if (rows < vp.height) {
    if (rows > 0) ScissorRows(rows, vp.height);
    DrawMeshRun(key, size_t(groundInstance), 1, stats, tiledGround.id);
  }
  ScissorView(vp, 0);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

int Renderer::Impl::RowsBeforeFog(const Viewport& vp) const {
  if (fogFree > 1e29f) return vp.height;  // no fog
  if (vp.width <= 0 || vp.height <= 0) return 0;
  // The ground seen in the rows below row r is the image of the picture's strip on the ground's
  // plane: a convex quadrilateral whose corners are where the rays through the strip's corners meet
  // the plane, as long as they all do, before the far plane and on the ground's square. The
  // distance from the camera is convex, so its largest value there is at a corner.
  const Matrix4 unproject = glm::inverse(viewProjection);
  const Matrix4 toSquare = glm::inverse(groundModel);
  const float height = groundModel[3].y;
  auto nearer = [&](float x, float y) {
    const Vector4 a = unproject * Vector4(x, y, -1, 1), b = unproject * Vector4(x, y, 1, 1);
    const Vector3 from = Vector3(a) / a.w, to = Vector3(b) / b.w;
    const float above = from.y - height, below = to.y - height;
    if (!(above > 0 && below < 0)) return false;
    const Vector3 hit = from + (to - from) * (above / (above - below));
    const Vector4 local = toSquare * Vector4(hit, 1);
    return std::abs(local.x) <= 0.5f && std::abs(local.z) <= 0.5f &&
           glm::length(hit - camera.position) < fogFree - kFogRowMargin;
  };
  // The strip is taken two pixels wider and higher: a surface seen through the ground's polygon
  // offset lies no deeper than the ground one pixel further on, since the offset is one pixel's
  // slope of the ground's depth (and a few steps of its resolution, which the margin covers).
  const float side = 1 + 4.0f / float(vp.width), beyond = 4.0f / float(vp.height);
  auto strip = [&](int rows) {
    const float top = float(rows) / float(vp.height) * 2 - 1 + beyond;
    return nearer(-side, -1) && nearer(side, -1) && nearer(-side, top) && nearer(side, top);
  };
  if (!strip(1)) return 0;
  int lo = 1, hi = vp.height + 1;  // the strip of lo rows is nearer; that of hi is not, or past the top
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    (strip(mid) ? lo : hi) = mid;
  }
  return lo;
}

int Renderer::Impl::RowsUnderGround(const Viewport& vp) const {
  // The ground's square in clip space, cut at the near plane and a little before the far one: near
  // the far plane the ground's depth, pushed back, may reach the far end and let the sky through.
  std::vector<Vector4> polygon;
  for (const Vector3& corner : {Vector3(-0.5f, 0, -0.5f), Vector3(0.5f, 0, -0.5f), Vector3(0.5f, 0, 0.5f), Vector3(-0.5f, 0, 0.5f)})
    polygon.push_back(viewProjection * groundModel * Vector4(corner, 1));
  auto clip = [&](auto distance) {
    std::vector<Vector4> out;
    for (size_t i = 0; i < polygon.size(); ++i) {
      const Vector4 &a = polygon[i], &b = polygon[(i + 1) % polygon.size()];
      const float da = distance(a), db = distance(b);
      if (da >= 0) out.push_back(a);
      if ((da >= 0) != (db >= 0)) out.push_back(a + (b - a) * (da / (da - db)));
    }
    polygon = std::move(out);
  };
  clip([](const Vector4& v) { return v.z + v.w - 1e-5f * std::abs(v.w); });
  clip([](const Vector4& v) { return 0.998f * v.w - v.z; });
  if (polygon.size() < 3) return 0;
  std::vector<Vector2> window;
  for (const Vector4& v : polygon)
    window.push_back({vp.x + (v.x / v.w + 1) * 0.5f * vp.width, vp.y + (v.y / v.w + 1) * 0.5f * vp.height});
  // Convex, so a row is covered when points a pixel beyond both its ends are inside.
  float turn = 0;
  for (size_t i = 0; i < window.size() && turn == 0; ++i) {
    const Vector2 e = window[(i + 1) % window.size()] - window[i], f = window[(i + 2) % window.size()] - window[i];
    turn = e.x * f.y - e.y * f.x;
  }
  auto inside = [&](Vector2 p) {
    for (size_t i = 0; i < window.size(); ++i) {
      const Vector2 a = window[i], e = window[(i + 1) % window.size()] - a;
      if ((e.x * (p.y - a.y) - e.y * (p.x - a.x)) * turn < 0) return false;
    }
    return true;
  };
  if (turn == 0) return 0;
  auto covered = [&](int row) {
    return inside({vp.x - 1.0f, vp.y + row + 0.5f}) && inside({vp.x + vp.width + 1.0f, vp.y + row + 0.5f});
  };
  // Each edge's test moves one way as the row climbs, rounding included, so the covered rows are one
  // run: its end is found by halving instead of row by row.
  int rows = 0;
  if (vp.height > 0 && covered(0)) {
    int lo = 0, hi = vp.height;  // row lo is covered; row hi is not, or past the top
    while (hi - lo > 1) {
      const int mid = lo + (hi - lo) / 2;
      (covered(mid) ? lo : hi) = mid;
    }
    rows = hi;
  }
  return std::max(0, rows - 2);
}

void Renderer::Impl::DrawSky(const Lighting& l, const Viewport& vp, bool groundDrawn) {
  // Where nothing was drawn (depth still at the far plane): not in the rows the ground covers, whose
  // tiles a software rasterizer would otherwise walk only to reject them.
  ScissorView(vp, groundDrawn ? RowsUnderGround(vp) : 0);
  glDisable(GL_CULL_FACE);
  glUseProgram(sky.id);
  const Matrix4 inverseViewProjection = glm::inverse(viewProjection);
  glUniformMatrix4fv(sky.U("uInverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inverseViewProjection));
  glUniform3f(sky.U("uCameraPosition"), camera.position.x, camera.position.y, camera.position.z);
  glUniform3f(sky.U("uZenith"), l.zenithColor.r, l.zenithColor.g, l.zenithColor.b);
  glUniform3f(sky.U("uHorizon"), l.horizonColor.r, l.horizonColor.g, l.horizonColor.b);
  glDepthMask(GL_FALSE);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ScissorView(vp, 0);
}

void Renderer::Impl::DrawBlended3d(const Lighting& l, FrameStats& stats) {
  // Transparent meshes, then particles and trails; none of them writes depth.
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  if (!transparent.empty()) {
    // Culling matters twice here: the far side of a glass box must not blend in a second time.
    glEnable(GL_CULL_FACE);
    // Transparent runs are only the consecutive equal meshes of the back-to-front order.
    DrawMeshList(transparent, opaque.size(), stats);
    glDisable(GL_CULL_FACE);
  }
  if (!unlitVertices.empty()) {
    glUseProgram(unlit.id);
    glUniformMatrix4fv(unlit.U("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    SetFog(unlit, l, camera.position);
    glBindVertexArray(unlitVao);
    glBindBuffer(GL_ARRAY_BUFFER, unlitVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(unlitVertices.size() * sizeof(UnlitVertex)), unlitVertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(unlitVertices.size()));
  }
}

void Renderer::Impl::TrimUnderOccluders(int i) {
  // A plain rectangle of one colour whose side lies under an opaque quad drawn later loses that
  // side: those pixels would be painted over. One pixel of overlap is kept, so that the pixels on
  // the shared edge are drawn as before whichever quad the fill rule gives them to.
  UiQuadInfo& q = uiQuads[size_t(i)];
  UiVertex* v = &uiVertices[size_t(i) * 4];
  const bool upright = v[0].position[0] == v[3].position[0] && v[1].position[0] == v[2].position[0] &&
                       v[0].position[1] == v[1].position[1] && v[2].position[1] == v[3].position[1] &&
                       v[0].position[0] < v[1].position[0] && v[0].position[1] < v[3].position[1];
  if (q.program != kUiSolid || q.layer >= 0 || !upright) return;
  Vector2 lo = q.min, hi = q.max;
  for (int o : occluders) {
    const Vector2 c0 = uiQuads[size_t(o)].coverMin, c1 = uiQuads[size_t(o)].coverMax;
    if (c0.x <= lo.x && c1.x >= hi.x) {  // across its whole width
      if (c0.y <= lo.y && c1.y - 1 > lo.y && c1.y - 1 < hi.y) lo.y = c1.y - 1;
      if (c1.y >= hi.y && c0.y + 1 < hi.y && c0.y + 1 > lo.y) hi.y = c0.y + 1;
    }
    if (c0.y <= lo.y && c1.y >= hi.y) {  // across its whole height
      if (c0.x <= lo.x && c1.x - 1 > lo.x && c1.x - 1 < hi.x) lo.x = c1.x - 1;
      if (c1.x >= hi.x && c0.x + 1 < hi.x && c0.x + 1 > lo.x) hi.x = c0.x + 1;
    }
  }
  q.min = lo, q.max = hi;
  v[0].position[0] = v[3].position[0] = lo.x, v[1].position[0] = v[2].position[0] = hi.x;
  v[0].position[1] = v[1].position[1] = lo.y, v[2].position[1] = v[3].position[1] = hi.y;
}

void Renderer::Impl::PrepareUi(const Viewport& vp, FrameStats& stats) {
  const int n = int(uiQuads.size());
  // Hidden quads, from the last one back, against the opaque screen quads after them.
  std::vector<bool> hidden(size_t(n), false);
  occluders.clear();
  screenCovered = false;
  const Vector2 pictureMin(0), pictureMax(float(vp.width), float(vp.height));
  for (int i = n - 1; i >= 0; --i) {
    const UiQuadInfo& q = uiQuads[size_t(i)];
    if (q.layer >= 0) continue;  // world layers are drawn before any screen quad
    if (screenCovered) {
      hidden[size_t(i)] = true;
      continue;
    }
    for (int o : occluders)
      if (Inside(q.min, q.max, uiQuads[size_t(o)].coverMin, uiQuads[size_t(o)].coverMax)) {
        hidden[size_t(i)] = true;
        break;
      }
    if (!hidden[size_t(i)] && !q.opaque) TrimUnderOccluders(i);
    if (hidden[size_t(i)] || !q.opaque) continue;
    occluders.push_back(i);
    screenCovered = Inside(pictureMin, pictureMax, q.coverMin, q.coverMax);
  }
  if (screenCovered)
    for (int i = 0; i < n; ++i) hidden[size_t(i)] = hidden[size_t(i)] || uiQuads[size_t(i)].layer >= 0;

  uiBatches.clear();
  for (auto& quads : batchQuads) quads.clear();
  constexpr int kLookBack = 16;  // batches a quad may move back over
  for (int i = 0; i < n; ++i) {
    if (hidden[size_t(i)]) {
      ++stats.uiQuadsHidden;
      continue;
    }
    const UiQuadInfo& q = uiQuads[size_t(i)];
    const bool anyTexture = q.program == kUiSolid || ((q.program == kUiShaped || q.program == kUiFilled) && !q.texture);
    auto fits = [&](const UiBatch& b) {
      return b.layer == q.layer && b.program == q.program && (anyTexture || !b.texture || b.texture == q.texture);
    };
    int target = -1;
    for (int b = int(uiBatches.size()) - 1; b >= 0 && b >= int(uiBatches.size()) - kLookBack; --b) {
      if (fits(uiBatches[size_t(b)])) {
        target = b;
        break;
      }
      // World layers keep their order (they are depth-tested, each with its own transform).
      if (q.layer >= 0 || uiBatches[size_t(b)].layer != q.layer ||
          Overlaps(q.min, q.max, uiBatches[size_t(b)].min, uiBatches[size_t(b)].max))
        break;
    }
    if (target < 0) {
      target = int(uiBatches.size());
      uiBatches.push_back({q.layer, q.program, 0, 0, 0, q.min, q.max, true, q.inkMin, q.inkMax});
      if (batchQuads.size() < uiBatches.size()) batchQuads.emplace_back();
    }
    UiBatch& b = uiBatches[size_t(target)];
    if (!anyTexture && !b.texture) b.texture = q.texture;
    b.min = glm::min(b.min, q.min);
    b.max = glm::max(b.max, q.max);
    b.inkMin = glm::min(b.inkMin, q.inkMin);
    b.inkMax = glm::max(b.inkMax, q.inkMax);
    b.opaque = b.opaque && q.opaque && q.coverMin == q.min && q.coverMax == q.max;
    batchQuads[size_t(target)].push_back(i);
  }

  drawVertices.clear();
  for (size_t b = 0; b < uiBatches.size(); ++b) {
    uiBatches[b].firstQuad = int(drawVertices.size() / 4);
    uiBatches[b].quadCount = int(batchQuads[b].size());
    for (int i : batchQuads[b])
      drawVertices.insert(drawVertices.end(), uiVertices.begin() + i * 4, uiVertices.begin() + i * 4 + 4);
  }
  occluderFirstQuad = int(drawVertices.size() / 4);
  if (screenCovered) occluders.clear();
  for (int i : occluders) {
    // Only the cover rectangle goes into the depth mask; the plain program reads no more than positions.
    const UiQuadInfo& q = uiQuads[size_t(i)];
    const Vector2 corners[4] = {q.coverMin, {q.coverMax.x, q.coverMin.y}, q.coverMax, {q.coverMin.x, q.coverMax.y}};
    for (const Vector2& p : corners) {
      UiVertex v = uiVertices[size_t(i) * 4];
      v.position[0] = p.x, v.position[1] = p.y;
      drawVertices.push_back(v);
    }
  }
  stats.viewCovered = screenCovered;
}

void Renderer::Impl::FindViewRows(const Viewport& vp) {
  // A row is covered when the centres of all its pixels lie inside one opaque quad's cover rectangle.
  viewRowsFrom = 0, viewRowsTo = vp.height;
  for (bool grew = true; grew && viewRowsFrom < viewRowsTo;) {
    grew = false;
    for (int o : occluders) {
      const UiQuadInfo& q = uiQuads[size_t(o)];
      if (q.coverMin.x >= 0.5f || q.coverMax.x <= float(vp.width) - 0.5f) continue;
      // Rows j with q.coverMin.y < j + 0.5 < q.coverMax.y.
      const int first = int(std::floor(q.coverMin.y - 0.5f)) + 1, end = int(std::ceil(q.coverMax.y - 0.5f));
      if (first <= viewRowsFrom && end > viewRowsFrom) viewRowsFrom = end, grew = true;
      if (end >= viewRowsTo && first < viewRowsTo) viewRowsTo = first, grew = true;
    }
  }
  viewRowsTo = std::max(viewRowsTo, viewRowsFrom);
}

void Renderer::Impl::ScissorView(const Viewport& vp, int from) const {
  from = std::max(from, viewRowsFrom);
  if (from <= 0 && viewRowsTo >= vp.height) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  glEnable(GL_SCISSOR_TEST);
  glScissor(vp.x, vp.y + from, vp.width, std::max(viewRowsTo - from, 0));
}

void Renderer::Impl::MaskUnderOpaqueUi() {
  // The opaque screen quads go into the depth buffer at the near end before the 3D view is drawn:
  // its pixels under them fail the depth test and are not shaded, and the quads paint over those
  // pixels later whatever they hold.
  if (occluders.empty()) return;
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDepthFunc(GL_ALWAYS);
  glDepthRangef(0, 0);
  Program& p = ui[kUiSolid];
  glUseProgram(p.id);
  glUniformMatrix4fv(p.U("uTransform"), 1, GL_FALSE, glm::value_ptr(screenTransform));
  glBindVertexArray(uiVao);
  glDrawElements(GL_TRIANGLES, GLsizei(occluders.size() * 6), GL_UNSIGNED_INT,
                 (void*)(size_t(occluderFirstQuad) * 6 * sizeof(uint32_t)));
  glDepthRangef(0, 1);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void Renderer::Impl::UploadUi(const FontAtlas& font) {
  // UI geometry for every layer goes up once.
  if (font.version() != fontVersion) {
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, FontAtlas::kAtlasSize, FontAtlas::kAtlasSize, GL_RED, GL_UNSIGNED_BYTE,
                    font.pixels().data());
    fontVersion = font.version();
  }
  const size_t quads = drawVertices.size() / 4;
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(drawVertices.size() * sizeof(UiVertex)), drawVertices.data(),
               GL_STREAM_DRAW);
  if (quads > uiIboQuads) {
    uiIboQuads = std::max(quads, size_t(1024));
    std::vector<uint32_t> idx;
    idx.reserve(uiIboQuads * 6);
    for (uint32_t q = 0; q < uiIboQuads; ++q)
      for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(q * 4 + i);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
  }
  glActiveTexture(GL_TEXTURE0);
}

void Renderer::Impl::DrawUiBatches(bool world, FrameStats& stats) {
  glBindVertexArray(uiVao);
  glActiveTexture(GL_TEXTURE0);
  for (const UiBatch& b : uiBatches) {
    if ((b.layer >= 0) != world) continue;
    const Matrix4 transform = world ? viewProjection * worldLayers[b.layer] : screenTransform;
    Program& program = ui[b.program];
    glUseProgram(program.id);
    glUniformMatrix4fv(program.U("uTransform"), 1, GL_FALSE, glm::value_ptr(transform));
    glBindTexture(GL_TEXTURE_2D, b.texture ? b.texture : whiteTexture);
    // Blending a source alpha of one gives the source: the rasterizer need not read the picture.
    if (!world) (b.opaque ? glDisable : glEnable)(GL_BLEND);
    if (!world) InkScissor(b);
    glDrawElements(GL_TRIANGLES, b.quadCount * 6, GL_UNSIGNED_INT, (void*)(size_t(b.firstQuad) * 6 * sizeof(uint32_t)));
    ++stats.uiBatches;
  }
}

void Renderer::Impl::InkScissor(const UiBatch& b) const {
  // Whole pixels: those whose centre may lie where the batch changes anything.
  const Vector2 lo = glm::floor(b.inkMin), hi = glm::ceil(b.inkMax);
  if (!inkOnly || (lo.x <= std::floor(b.min.x) && lo.y <= std::floor(b.min.y) && hi.x >= std::ceil(b.max.x) &&
                   hi.y >= std::ceil(b.max.y))) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  glEnable(GL_SCISSOR_TEST);
  glScissor(uiViewport.x + int(lo.x), uiViewport.y + int(lo.y), int(hi.x - lo.x), int(hi.y - lo.y));
}

void Renderer::Impl::BlurView(float blur, const Viewport& vp, FrameStats& stats) {
  // The 3D view (and world-space UI) so far, under the screen UI.
  const float amount = math::Clamp01(blur);
  const int bw = std::max(1, vp.width / 4), bh = std::max(1, vp.height / 4);
  GLint samples = 0;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(targetFbo));
  glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
  GLuint source = GLuint(targetFbo);
  if (samples > 0) {
    // A multisampled target can only be resolved at its own size before it is scaled down.
    EnsureTarget(resolve, targetWidth, targetHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(targetFbo));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve.fbo);
    glBlitFramebuffer(vp.x, vp.y, vp.x + vp.width, vp.y + vp.height, vp.x, vp.y, vp.x + vp.width, vp.y + vp.height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    source = resolve.fbo;
  }
  EnsureTarget(blurA, bw, bh);
  EnsureTarget(blurB, bw, bh);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blurA.fbo);
  glBlitFramebuffer(vp.x, vp.y, vp.x + vp.width, vp.y + vp.height, 0, 0, bw, bh, GL_COLOR_BUFFER_BIT, GL_LINEAR);

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glViewport(0, 0, bw, bh);
  glUseProgram(this->blur.id);
  glUniform1i(this->blur.U("uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(emptyVao);
  const float spread = 0.6f + 1.4f * amount;
  for (int pass = 0; pass < 2; ++pass) {
    glBindFramebuffer(GL_FRAMEBUFFER, blurB.fbo);
    glBindTexture(GL_TEXTURE_2D, blurA.texture);
    glUniform2f(this->blur.U("uStep"), spread / bw, 0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindFramebuffer(GL_FRAMEBUFFER, blurA.fbo);
    glBindTexture(GL_TEXTURE_2D, blurB.texture);
    glUniform2f(this->blur.U("uStep"), 0, spread / bh);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(targetFbo));
  glViewport(vp.x, vp.y, vp.width, vp.height);
  glEnable(GL_BLEND);
  glUseProgram(composite.id);
  glUniform1i(composite.U("uTexture"), 0);
  glUniform1f(composite.U("uAlpha"), std::min(1.0f, amount * 1.5f));
  glBindTexture(GL_TEXTURE_2D, blurA.texture);
  // Not under the opaque screen quads, which paint over it: they are written at the near end of
  // the depth range, and the composite, also there, passes only where something farther lies.
  const bool masked = !occluders.empty();
  if (masked) {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    MaskUnderOpaqueUi();
    glDisable(GL_CULL_FACE);
    glUseProgram(composite.id);
    glBindVertexArray(emptyVao);
    glBindTexture(GL_TEXTURE_2D, blurA.texture);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LESS);
    glDepthRangef(0, 0);
  }
  glDrawArrays(GL_TRIANGLES, 0, 3);
  if (masked) {
    glDepthRangef(0, 1);
    glDepthFunc(GL_LEQUAL);
  }
  stats.blurred = true;
}

void Renderer::Impl::DrawScreenUi(const Viewport& vp, FrameStats& stats) {
  // On top of everything, in submission order.
  uiViewport = vp;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  DrawUiBatches(false, stats);
  glDisable(GL_SCISSOR_TEST);
}

void Renderer::Impl::RestoreState() {
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(targetFbo));
  // In a browser, asking for the error makes the frame wait for the GPU process; GL keeps the
  // error until it is asked for, so asking about once a second still reports every kind of fault.
  if (--framesToErrorCheck > 0) return;
  framesToErrorCheck = kFramesPerErrorCheck;
  if (GLenum err = glGetError(); err != GL_NO_ERROR) {
    static int reported = 0;
    if (reported++ < 5) Debug::LogWarning(Format("Renderer: GL error {0} in the last frames", int(err)));
  }
}

void Renderer::EndFrame() {
  if (!inFrame_) return;
  inFrame_ = false;
  lastFrameDrawn_ = false;
  if (!initialized_) return;
  if (skipUnchangedFrames && SameAsLastDrawn()) return;
  if (!skipUnchangedFrames) impl_->lastDrawn.valid = false;
  lastFrameDrawn_ = true;
  Impl& s = *impl_;

  const bool blurred = blur_ > 0.001f;
  s.screenTransform = glm::ortho(0.0f, float(viewport_.width), 0.0f, float(viewport_.height), -1.0f, 1.0f);
  s.PrepareUi(viewport_, stats_);
  s.ClearTarget(viewport_, letterboxColor);
  if (!s.drawVertices.empty()) s.UploadUi(*font_);
  if (!s.screenCovered) {
    // The blur reads the view under the opaque quads too: then only its composite is masked, and
    // the view keeps every row. The mask is drawn under the view's scissor: the rows left out need none.
    s.viewRowsFrom = 0, s.viewRowsTo = viewport_.height;
    if (!blurred) s.FindViewRows(viewport_);
    s.ScissorView(viewport_, 0);
    if (!blurred) s.MaskUnderOpaqueUi();
    stats_.viewRows = s.viewRowsTo - s.viewRowsFrom;
    s.SetUpMeshPrograms(lighting_, ground_);
    s.SortMeshDraws();
    const int groundInstance = s.UploadInstances(lighting_, ground_);
    s.fogFreeRows = fogFreeRows;
    s.DrawOpaque(groundInstance, viewport_, stats_);
    s.DrawSky(lighting_, viewport_, groundInstance >= 0);
    s.DrawBlended3d(lighting_, stats_);
    s.DrawUiBatches(true, stats_);
    glDisable(GL_SCISSOR_TEST);
    if (blurred) s.BlurView(blur_, viewport_, stats_);
  }
  s.inkOnly = spritesInkOnly;
  s.DrawScreenUi(viewport_, stats_);
  s.RestoreState();
}

}  // namespace dt::gfx
