/*
 * Draws one picture of a World through the low-level gfx::Renderer: it chooses a camera, walks the
 * object tree for meshes, particles, trails and blur, then submits world-space canvases and screen
 * UI. Scene objects are read afresh for each picture, while uploaded meshes, sprite textures,
 * particle birthplaces and text layouts persist in Impl's caches. Render sets up the per-frame
 * fields (camera rotation, culling mask, blur, control maps, stats pointer) before the helpers
 * that read them. Draw calls merely queue work until EndFrame executes it, so cached GPU objects
 * are purged after that call.
 */
#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/fx/BlurEffect.h"
#include "engine/fx/Camera.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace dt {
namespace {

// Upper limit on the billboards one system submits per picture; births past it are skipped, not
// queued for later.
constexpr int kMaxParticlesPerSystem = 1000;
// Half angle of the emission cone around the emitter's local +y, in radians.
constexpr float kParticleCone = 30 * math::kDeg2Rad;
// Serves twice: as the interval between purges and as the idle time a label layout must exceed. A
// layout last used at frame 100 survives the purge at 120 and goes at 240.
constexpr int64_t kPurgeEveryFrames = 120;

Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color WithAlpha(Color c, float alphaScale) {
  c.a *= alphaScale;
  return c;
}
// Blends alpha along with the colour; t = 0 gives a and t = 1 gives b.
Color Mix(const Color& a, const Color& b, float t) {
  return {math::Lerp(a.r, b.r, t), math::Lerp(a.g, b.g, t), math::Lerp(a.b, b.b, t), math::Lerp(a.a, b.a, t)};
}

gfx::Rect ToGfx(const Rect& r) { return {r.x, r.y, r.width, r.height}; }
Rect FromGfx(const gfx::Rect& r) { return {r.x, r.y, r.width, r.height}; }

// Particles are drawn from a hash of their identity, so the same particle looks the same in every
// frame without the renderer storing more than where it was born.
uint32_t Hash(uint32_t x) {
  // Maps 0 to 0, which is why Unit adds a constant before hashing: a zero state would otherwise
  // stay zero.
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
// Advances `state` and returns a value in [0, 1). Keeping the top 24 bits makes the conversion to
// float exact, so rounding can't produce 1. Callers depend on the order of their draws: inserting
// or swapping one changes the look of every particle.
float Unit(uint32_t& state) {
  state = Hash(state + 0x9e3779b9U);
  return float(state >> 8) / float(1 << 24);
}

// Copies the arrays as they are. An empty submesh list stays empty, which the renderer takes as
// one submesh holding every triangle.
gfx::MeshData Convert(const Mesh& m) {
  gfx::MeshData d;
  d.positions = m.positions;
  d.normals = m.normals;
  d.colors = m.colors;
  d.indices = m.indices;
  for (const SubMesh& s : m.submeshes) d.submeshes.push_back({int(s.indexStart), int(s.indexCount)});
  return d;
}

gfx::HAlign HorizontalOf(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperCenter:
    case TextAnchor::MiddleCenter:
    case TextAnchor::LowerCenter:
      return gfx::HAlign::Center;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight:
      return gfx::HAlign::Right;
    default:
      return gfx::HAlign::Left;
  }
}
// The anchors not listed here are the upper row, so they and any unexpected value align to the
// top.
gfx::VAlign VerticalOf(TextAnchor a) {
  switch (a) {
    case TextAnchor::MiddleLeft:
    case TextAnchor::MiddleCenter:
    case TextAnchor::MiddleRight:
      return gfx::VAlign::Middle;
    case TextAnchor::LowerLeft:
    case TextAnchor::LowerCenter:
    case TextAnchor::LowerRight:
      return gfx::VAlign::Bottom;
    default:
      return gfx::VAlign::Top;
  }
}

gfx::FillMethod FillOf(FillMethod m) {
  switch (m) {
    case FillMethod::Horizontal:
      return gfx::FillMethod::Horizontal;
    case FillMethod::Vertical:
      return gfx::FillMethod::Vertical;
    case FillMethod::Radial360:
      return gfx::FillMethod::Radial360;
  }
  // Reached for methods with no counterpart above; the shape is then drawn whole, whatever the
  // fill amount.
  return gfx::FillMethod::None;
}

// White shapes with soft edges for the sprite shapes the UI shader cannot cut itself.
std::vector<uint8_t> PaintPolygon(const std::vector<Vector2>& polygon, int size) {
  // Even-odd test: a ray from p toward +x flips the answer at each edge it crosses. The first
  // condition requires the edge's ends to lie on different sides of p.y, so a horizontal edge
  // never reaches the division by b.y - a.y.
  auto inside = [&](Vector2 p) {
    bool in = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
      const Vector2 a = polygon[i], b = polygon[j];
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
  };
  // The colour bytes stay white even where alpha ends up 0, so the quad's colour alone tints the
  // shape and linear filtering brings no dark fringe into its edge.
  std::vector<uint8_t> rgba(size_t(size) * size * 4, 255);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Coverage from a 4 x 4 grid of samples inside the pixel. The polygon is in 0..1 with y up
      // while image rows run downward, hence the 1 - y. A pixel half covered has 8 hits and gets
      // alpha 8 * 255 / 16 = 127.
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
          hits += inside({(x + (sx + 0.5f) / 4) / size, 1 - (y + (sy + 0.5f) / 4) / size}) ? 1 : 0;
      rgba[(size_t(y) * size + x) * 4 + 3] = uint8_t(hits * 255 / 16);
    }
  return rgba;
}

// Ten corners, 36 degrees apart, starting straight up. Even ones are tips at radius 0.5 and odd
// ones are notches at 0.2, giving five points.
std::vector<Vector2> StarPolygon() {
  std::vector<Vector2> star;
  for (int i = 0; i < 10; ++i) {
    const float angle = math::kPi * 0.5f + i * math::kPi / 5;
    const float radius = i % 2 ? 0.2f : 0.5f;
    star.push_back({0.5f + radius * std::cos(angle), 0.52f + radius * std::sin(angle)});
  }
  return star;
}

}  // namespace

// What outlives a frame, and the helpers that fill the renderer's lists. GPU meshes and textures
// belong to `renderer`, which frees whatever is left when it goes, so the caches need no cleanup
// of their own.
struct SceneRenderer::Impl {
  gfx::Renderer renderer;

  struct CachedMesh {
    // The map is keyed by address, and an address can be reused once its mesh is gone. The weak
    // pointer tells the two apart without keeping the mesh alive: expired means the entry
    // describes a dead object.
    std::weak_ptr<const Mesh> source;
    gfx::MeshId id = 0;
    bool refused = false;
  };
  std::unordered_map<const Mesh*, CachedMesh> meshes;
  struct CachedSprite {
    std::weak_ptr<const Sprite> source;
    gfx::TextureId id = 0;
  };
  std::unordered_map<const Sprite*, CachedSprite> sprites;
  gfx::TextureId triangle = 0, star = 0;

  struct Born {
    // Where the emitter stood when the particle was first drawn. Without it, particles in flight
    // would be dragged along by a moving emitter.
    Vector3 origin;
    float birth;
  };
  struct ParticleState {
    uint32_t playCount = 0;
    std::unordered_map<uint64_t, Born> born;
    // Last frame the system was drawn; Purge drops the state when this lies more than two frames
    // back.
    int64_t seen = 0;
  };
  std::unordered_map<uint64_t, ParticleState> particles;
  struct CachedLabel {
    std::vector<TextRun> runs;
    float base = 0, minSize = 0;
    bool bestFit = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    gfx::Rect rect;
    gfx::TextLayout layout;
    int64_t used = 0;
  };
  // By what the layout is made from (LabelKey), not by label: a scene load builds the same screens
  // again as new objects, and their first frame finds the layouts of the screens before.
  std::unordered_map<uint64_t, CachedLabel> labels;
  int64_t frame = 0;

  // This frame.
  uint32_t cullingMask = ~0u;
  bool draw3d = false;
  Quaternion cameraRotation{1, 0, 0, 0};
  float blur = 0;
  std::unordered_map<const Graphic*, Button*> buttons;       // by target graphic
  std::unordered_map<const Graphic*, InputField*> fields;    // by display label
  Stats* stats = nullptr;

  // Returns the GPU mesh for a non-null source, uploading it on first sight, or 0 when it can't be
  // drawn. Geometry is read just once per Mesh object, so later edits to a live mesh don't reach
  // the GPU through here.
  gfx::MeshId MeshFor(const MeshRef& mesh) {
    CachedMesh& e = meshes[mesh.get()];
    if (!e.source.expired()) return e.id;  // uploaded (or refused) before
    if (e.id) renderer.DestroyMesh(e.id);  // a new mesh where a dead one lived
    // The source is recorded before validation, so a refused mesh is found as a live entry with id
    // 0 next time: it is logged once and not validated again each frame.
    e = CachedMesh{mesh, 0, false};
    std::string why;
    if (!mesh->Validate(&why)) {
      Debug::LogError("SceneRenderer: mesh '" + mesh->name + "' is not drawn: " + why);
      e.refused = true;
      return 0;
    }
    e.id = renderer.CreateMesh(Convert(*mesh));
    return e.id;
  }

  // Same scheme as MeshFor. If the texture can't be created, id 0 is kept for as long as the
  // sprite lives and DrawImage leaves the image out. The sprite must have pixels, which DrawImage
  // checks first.
  gfx::TextureId TextureFor(const SpritePtr& sprite) {
    CachedSprite& e = sprites[sprite.get()];
    if (!e.source.expired()) return e.id;
    if (e.id) renderer.DestroyTexture(e.id);
    e = CachedSprite{sprite, renderer.CreateTexture(sprite->width, sprite->height, sprite->pixels().data())};
    return e.id;
  }

  // Drops entries whose source died or which went unused. A refused mesh carries id 0 here, which
  // the renderer ignores.
  void Purge() {
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (it->second.source.expired()) {
        renderer.DestroyMesh(it->second.id);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = sprites.begin(); it != sprites.end();) {
      if (it->second.source.expired()) {
        renderer.DestroyTexture(it->second.id);
        it = sprites.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = particles.begin(); it != particles.end();)
      it = it->second.seen + 2 < frame ? particles.erase(it) : std::next(it);
    for (auto it = labels.begin(); it != labels.end();)
      it = it->second.used + kPurgeEveryFrames < frame ? labels.erase(it) : std::next(it);
  }

  // 3D ------------------------------------------------------------------------------------------

  // An object's world matrix, made only when something on the object is drawn in 3D: most objects
  // the walk passes are UI nodes and empty groups that never need one. When made, it is the same
  // product (parent's, then position, rotation, scale) as ever.
  struct WorldMatrix {
    // Points at the parent's WorldMatrix in the calling Walk's stack frame, so these objects are
    // valid only during the recursion and must not be stored. Get pulls in ancestors as needed,
    // and siblings share their parent's cached product.
    const WorldMatrix* parent;
    const Transform& transform;
    mutable bool made = false;
    mutable Matrix4 value{1};
    const Matrix4& Get() const {
      if (!made) {
        const Matrix4 parentWorld = parent ? parent->Get() : Matrix4(1);
        value = parentWorld * glm::translate(Matrix4(1), transform.localPosition) *
                glm::mat4_cast(transform.localRotation) * glm::scale(Matrix4(1), transform.localScale);
        made = true;
      }
      return value;
    }
  };

  // Visits an object, then its children. An inactive or dying object cuts off its whole subtree,
  // whereas a layer hidden from the camera hides only the object itself: its children are still
  // visited and judged by their own layers.
  void Walk(GameObject& go, const WorldMatrix* parent) {
    if (!go.activeInHierarchy() || go.IsPendingDestroy()) return;
    const Transform& t = go.transform();
    const WorldMatrix world{parent, t};
    // The range test comes first because shifting a 32-bit value by 32 or more, or by a negative
    // count, is undefined. Layer 5 shows when bit 5 of the mask is set.
    const bool layerShown = go.layer >= 0 && go.layer < 32 && ((cullingMask >> go.layer) & 1u);
    for (const auto& owned : go.components()) {
      Component* c = owned.get();
      if (!c->isActiveAndEnabled() || c->IsPendingDestroy()) continue;
      // Every component of every object, each frame (also the still ones that end up not painted):
      // the per-class answer instead of a dynamic_cast that compares type names when it fails.
      if (auto* blurEffect = detail::ComponentIs<BlurEffect>::Cast(c)) {
        // Taken before the layer and camera tests, so a blur counts on any layer and even with no
        // camera. Several effects don't add up: the strongest wins.
        blur = std::max(blur, blurEffect->intensity);
        continue;
      }
      if (!draw3d || !layerShown) continue;
      if (auto* mr = detail::ComponentIs<MeshRenderer>::Cast(c))
        DrawMeshRenderer(go, *mr, world.Get());
      else if (auto* ps = detail::ComponentIs<ParticleSystem>::Cast(c))
        DrawParticles(*ps, world.Get());
      else if (auto* trail = detail::ComponentIs<TrailRenderer>::Cast(c))
        DrawTrail(*trail, Vector3(world.Get()[3]));
    }
    for (Transform* child : t.children()) Walk(child->gameObject(), &world);
  }

  void DrawMeshRenderer(GameObject& go, const MeshRenderer& mr, const Matrix4& world) {
    const MeshFilter* filter = go.GetComponent<MeshFilter>();
    if (!filter || !filter->mesh || mr.materials.empty()) return;
    const gfx::MeshId id = MeshFor(filter->mesh);
    if (!id) return;
    const int submeshes = renderer.SubmeshCount(id);
    for (int i = 0; i < submeshes; ++i) {
      // When there are fewer materials than submeshes the last one is repeated: two materials on
      // four submeshes give 0, 1, 1, 1. A null material falls back to the renderer's default tint
      // and lighting.
      const MaterialRef& m = mr.materials[std::min<size_t>(size_t(i), mr.materials.size() - 1)];
      if (m)
        renderer.DrawMesh(id, i, world, m->color, m->emission, m->unlit);
      else
        renderer.DrawMesh(id, i, world);
    }
    ++stats->meshRenderers;
  }

  // Rebuilds the living particles from the system's clock instead of simulating them: it works out
  // which births fall in the window still alive, then computes each position from its age. Frame
  // rate therefore doesn't alter the motion, except that a birthplace is fixed when the particle
  // is first drawn.
  void DrawParticles(const ParticleSystem& ps, const Matrix4& world) {
    if (!ps.IsAlive()) return;
    const uint64_t key = (uint64_t(ps.objectId().index) << 32) | ps.objectId().generation;
    ParticleState& state = particles[key];
    // A new play restarts the particle ids, so birthplaces from the previous run must go or new
    // particles would start from old positions.
    if (state.playCount != ps.playCount()) {
      state.born.clear();
      state.playCount = ps.playCount();
    }
    state.seen = frame;

    const float now = ps.totalTime();
    // The floors on lifetime and cycle keep the divisions by them below finite when a system is
    // set to zero.
    const float life = std::max(ps.startLifetime, 1e-3f);
    const float cycle = std::max(ps.duration, 1e-3f);
    // Births outside from..until are dead, cleared or never happened. With now = 5, a life of 2
    // and a looping cycle of 1, the window is 3 to 5; a system that doesn't loop also stops at the
    // end of its first cycle.
    const float from = std::max(now - life, ps.clearTime());
    float until = std::min(now, ps.emissionEndTime());
    if (!ps.loop) until = std::min(until, cycle);
    if (until < from) return;

    const Vector3 emitter(world[3]);
    // The axes are normalised because quat_cast expects a pure rotation; the emitter's scale thus
    // leaves the cone and the particle speeds alone.
    const Quaternion rotation = glm::quat_cast(glm::mat3(
        glm::normalize(Vector3(world[0])), glm::normalize(Vector3(world[1])), glm::normalize(Vector3(world[2]))));
    // Mixing in the play count gives each replay a different spray, while frames within one play
    // agree.
    const uint32_t seed = Hash(ps.objectId().index * 7919u + ps.playCount() * 104729u);
    const float cosCone = std::cos(kParticleCone);
    int drawn = 0;
    auto emit = [&](uint64_t id, float birth) {
      const float age = now - birth;
      // The window's ends are loose by rounding, so age is checked again here. Both loops run from
      // older to newer births, so when the cap is hit it is the later ones in that loop that are
      // left out.
      if (age < 0 || age >= life || drawn >= kMaxParticlesPerSystem) return;
      // A particle first seen now was born here; one seen before keeps its birthplace.
      const Born& b = state.born.try_emplace(id, Born{emitter, birth}).first->second;
      uint32_t r = seed ^ Hash(uint32_t(id) ^ uint32_t(id >> 32) * 31u);
      // Choosing the cosine evenly, not the angle, spreads directions evenly over the cone's cap
      // instead of crowding its axis. A draw of 0 is the axis itself, and draws near 1 approach
      // the 30 degree rim.
      const float cosTheta = 1 - Unit(r) * (1 - cosCone);
      const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
      const float phi = 2 * math::kPi * Unit(r);
      const Vector3 dir(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
      const float speed = ps.startSpeed * (0.7f + 0.3f * Unit(r));
      const Vector3 p = b.origin + rotation * dir * (speed * age) + Vector3(0, -0.5f * ps.gravity * age * age, 0);
      const float t = age / life;
      // Opaque for the first 40% of its life, then a straight fade to 0: at t = 0.7 the alpha
      // scale is 0.5. Meanwhile the size grows from 0.7 to 1.3 times startSize.
      const float fade = t < 0.4f ? 1 : 1 - (t - 0.4f) / 0.6f;
      renderer.DrawBillboard(p, ps.startSize * (0.7f + 0.6f * t), WithAlpha(ps.color, fade));
      ++drawn;
    };
    if (ps.burstCount > 0) {
      // The small tolerance keeps a burst that falls exactly on the window's edge from being lost
      // to rounding. For a window of 3 to 5 and a cycle of 1 this gives bursts 3, 4 and 5, and
      // emit then rejects the one whose age has reached its life.
      const int first = std::max(0, int(std::ceil(from / cycle - 1e-4f)));
      // Without looping there is a single burst, at time 0; once the window has moved past it,
      // first exceeds last and nothing is emitted.
      const int last = ps.loop ? int(std::floor(until / cycle + 1e-4f)) : 0;
      for (int c = first; c <= last; ++c)
        for (int j = 0; j < ps.burstCount; ++j) emit((uint64_t(c) << 24) | uint64_t(j), c * cycle);
    }
    if (ps.rateOverTime > 0) {
      // Particle k is born at k / rate, so its number is its identity in any frame. Bit 62 keeps
      // these ids apart from the burst ids. Double precision holds k * rate steps accurately after
      // a long run.
      const double rate = ps.rateOverTime;
      for (int64_t k = int64_t(std::ceil(from * rate)); k <= int64_t(std::floor(until * rate)); ++k)
        emit((uint64_t(1) << 62) | uint64_t(k), float(k / rate));
    }
    // Forgets birthplaces of particles that have died, which keeps the map bounded for a system
    // that loops for a long time.
    for (auto it = state.born.begin(); it != state.born.end();)
      it = now - it->second.birth >= life ? state.born.erase(it) : std::next(it);
    stats->particles += drawn;
  }

  // Builds the ribbon in the order of the trail's points, the last being treated as the newest.
  // Width and alpha follow age: with a lifetime of 2 s, a point 0.5 s old has f = 0.25 and 75% of
  // the trail's alpha.
  void DrawTrail(const TrailRenderer& trail, const Vector3& position) {
    const float now = Time::time();
    const float lifetime = std::max(trail.time, 1e-3f);
    std::vector<Vector3> points;
    std::vector<Color> colors;
    std::vector<float> widths;
    auto add = [&](const Vector3& p, float age) {
      const float f = math::Clamp01(age / lifetime);  // 0 newest, 1 oldest
      points.push_back(p);
      colors.push_back(WithAlpha(trail.color, 1 - f));
      widths.push_back(math::Lerp(trail.startWidth, trail.endWidth, f));
    };
    for (const TrailRenderer::Point& p : trail.points())
      if (now - p.birthTime < lifetime) add(p.position, now - p.birthTime);
    // The ribbon reaches the object itself, not only its last recorded point.
    if (trail.emitting && !points.empty() && glm::length(points.back() - position) > 1e-3f) add(position, 0);
    // A ribbon needs two points for a segment; with fewer, the trail is neither drawn nor counted.
    if (points.size() < 2) return;
    renderer.DrawStrip(points, colors, widths);
    ++stats->trails;
  }

  // UI ------------------------------------------------------------------------------------------

  void CollectControls(World& world) {
    buttons.clear();
    fields.clear();
    for (Canvas* canvas : Canvas::RootCanvases(world)) {
      for (Button* b : canvas->gameObject().GetComponentsInChildren<Button>())
        if (b->isActiveAndEnabled())
          if (Graphic* g = b->targetGraphic.Get()) buttons[g] = b;
      for (InputField* f : canvas->gameObject().GetComponentsInChildren<InputField>())
        if (Text* label = f->textComponent.Get()) fields[label] = f;
    }
  }

  // `rect` in the target space (viewport pixels or world canvas units); `unit` is that space's
  // size of one unit of the element's own layout (font sizes are in those units).
  void DrawItem(const UiDrawItem& item, const gfx::Rect& rect, float unit) {
    if (auto* image = dynamic_cast<const Image*>(item.graphic))
      DrawImage(*image, rect, unit, item.alpha);
    else if (auto* text = dynamic_cast<const Text*>(item.graphic))
      DrawLabel(*text, rect, unit, item.alpha);
  }

  // Turns an image into one quad. A button targeting it multiplies its tint into the colour and
  // may swap the sprite, and both must happen before the sprite's shape is examined.
  void DrawImage(const Image& image, const gfx::Rect& rect, float unit, float alpha) {
    Color color = image.color;
    SpritePtr sprite = image.sprite;
    if (auto it = buttons.find(&image); it != buttons.end()) {
      color = Multiply(color, it->second->CurrentTint());
      if (SpritePtr pressed = it->second->CurrentSprite()) sprite = pressed;
    }
    gfx::UiQuad q;
    q.rect = ToGfx(image.DrawRect(FromGfx(rect)));
    q.color = WithAlpha(color, alpha);
    if (sprite) {
      const float shortSide = std::min(q.rect.width, q.rect.height);
      // Shape parameters up to 1 are shares of the short side, larger ones layout units.
      auto measure = [&](float parameter, float fallback) {
        // With a short side of 40, a parameter of 0.25 gives 10; with unit = 2, a parameter of 12
        // gives 24. Exactly 1 still counts as a share, and zero or less selects the fallback.
        if (parameter <= 0) parameter = fallback;
        return parameter <= 1 ? parameter * shortSide : parameter * unit;
      };
      switch (sprite->shape) {
        case SpriteShape::None:
          // A sprite with neither shape nor pixels stays a plain coloured rectangle, as does an
          // image with no sprite.
          if (sprite->hasPixels()) {
            q.texture = TextureFor(sprite);
            if (!q.texture) return;
          }
          break;
        case SpriteShape::Rectangle:
          break;
        case SpriteShape::RoundedRectangle:
          q.shape = gfx::UiShape::RoundedRect;
          q.cornerRadius = measure(sprite->shapeParameter, 0.25f);
          break;
        case SpriteShape::Circle:
          q.shape = gfx::UiShape::Ellipse;
          break;
        case SpriteShape::Ring:
          q.shape = gfx::UiShape::Ellipse;
          q.outline = measure(sprite->shapeParameter, 0.12f);
          break;
        case SpriteShape::Triangle:
          // Painted on first use and then shared by every triangle image; the star below works the
          // same way.
          if (!triangle) {
            const auto pixels = PaintPolygon({{0.5f, 1}, {0, 0}, {1, 0}}, 128);
            triangle = renderer.CreateTexture(128, 128, pixels.data());
          }
          q.texture = triangle;
          break;
        case SpriteShape::Star:
          if (!star) {
            const auto pixels = PaintPolygon(StarPolygon(), 128);
            star = renderer.CreateTexture(128, 128, pixels.data());
          }
          q.texture = star;
          break;
      }
    }
    if (image.type == ImageType::Filled)
      q.fill = {FillOf(image.fillMethod), float(image.fillAmount), image.fillOrigin, image.fillClockwise};
    renderer.DrawQuad(q);
    ++stats->images;
  }

  // Everything a label's layout depends on; equal inputs that hash apart or clash only cost a layout.
  static uint64_t LabelKey(const std::vector<TextRun>& runs, float base, const gfx::TextOptions& options,
                           TextAnchor alignment, const gfx::Rect& rect) {
    // The bits of each float are hashed, so any change of size or position makes a new key. A
    // label that moves therefore leaves a trail of entries behind, which Purge removes once they
    // have been idle long enough.
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](uint64_t v) {
      h = (h ^ v) * 0x100000001b3ull;
      h ^= h >> 29;
    };
    auto real = [&mix](float f) {
      uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      mix(bits);
    };
    for (const TextRun& run : runs) {
      mix(std::hash<std::string>{}(run.text));
      for (float f : {run.color.r, run.color.g, run.color.b, run.color.a, run.sizeScale}) real(f);
      mix(uint64_t(run.bold) << 1 | uint64_t(run.italic));
    }
    for (float f : {base, options.minSize, rect.x, rect.y, rect.width, rect.height}) real(f);
    mix(uint64_t(options.bestFit) << 8 | uint64_t(alignment));
    return h;
  }

  // Draws a label from its cached layout, making one if needed, then adds the caret if the label
  // shows a focused input field.
  void DrawLabel(const Text& text, const gfx::Rect& rect, float unit, float alpha) {
    // Sizes are converted to the target space here, so the layout needs no further scaling: font
    // size 20 at unit 1.5 becomes 30, and a run with sizeScale 0.5 becomes 15. Best fit starts
    // from its maximum size.
    const float base = float(text.resizeTextForBestFit ? text.resizeTextMaxSize : text.fontSize) * unit;
    gfx::TextOptions options;
    options.horizontal = HorizontalOf(text.alignment);
    options.vertical = VerticalOf(text.alignment);
    options.bestFit = text.resizeTextForBestFit;
    options.minSize = float(text.resizeTextMinSize) * unit;
    // Most labels do not change between frames: their layout is kept while runs, size and rect are
    // the same (alpha is applied at draw time, so fades do not lay out again).
    const std::vector<TextRun>& source = text.runs();
    CachedLabel& cached = labels[LabelKey(source, base, options, text.alignment, rect)];
    // The key is just a hash, so the stored inputs are compared in full; without this, two labels
    // that clash would show each other's text.
    const bool same = cached.runs == source && cached.base == base &&
                      cached.minSize == options.minSize && cached.bestFit == options.bestFit &&
                      cached.alignment == text.alignment && cached.rect.x == rect.x && cached.rect.y == rect.y &&
                      cached.rect.width == rect.width && cached.rect.height == rect.height;
    if (!same) {
      std::vector<gfx::TextRun> runs;
      for (const TextRun& run : source) runs.push_back({run.text, run.color, base * run.sizeScale, run.bold, run.italic});
      cached = CachedLabel{source, base, options.minSize, options.bestFit, text.alignment, rect,
                           gfx::LayoutText(renderer.font(), runs, rect, options), frame};
    }
    // Refreshed on hits too, or Purge would discard layouts that are still on screen.
    cached.used = frame;
    const gfx::TextLayout& layout = cached.layout;
    renderer.DrawText(layout, Color{1, 1, 1, alpha});
    ++stats->labels;

    auto field = fields.find(&text);
    if (field == fields.end() || !field->second->isFocused()) return;
    if (std::fmod(Time::realtimeSinceStartup(), 1.06f) >= 0.53f) return;  // the caret blinks
    // layout.scale carries the reduction made by best fit, so the caret shrinks with the text.
    const float height = base * 1.15f * layout.scale;
    gfx::UiQuad caret;
    caret.color = WithAlpha(text.color, alpha);
    caret.rect.width = std::max(2.0f, base * 0.07f);
    caret.rect.height = height;
    if (layout.lineCount > 0) {
      caret.rect.x = layout.bounds.xMax() + caret.rect.width;
      caret.rect.y = layout.bounds.y + (layout.bounds.height - height) * 0.5f;
    } else {
      // With no text there are no bounds to follow, so the caret stands where the alignment would
      // place text. On the right and at the top its own size is subtracted to keep it inside the
      // rect.
      caret.rect.x = options.horizontal == gfx::HAlign::Left     ? rect.x
                     : options.horizontal == gfx::HAlign::Right ? rect.xMax() - caret.rect.width
                                                                : rect.center().x;
      caret.rect.y = options.vertical == gfx::VAlign::Top      ? rect.yMax() - height
                     : options.vertical == gfx::VAlign::Bottom ? rect.y
                                                              : rect.center().y - height * 0.5f;
    }
    renderer.DrawQuad(caret);
  }

  // Canvas units per unit of the element's own layout: an element 50 high that covers 100 canvas
  // units gives 2. Height is preferred since font sizes are vertical; width stands in for an
  // element without height, and 1 for one without either.
  static float ElementScale(const UiDrawItem& item) {
    const RectTransform* rt = item.gameObject->GetComponent<RectTransform>();
    if (!rt) return 1;
    const Rect own = rt->rect();
    if (own.height > 1e-4f) return item.canvasRect.height / own.height;
    if (own.width > 1e-4f) return item.canvasRect.width / own.width;
    return 1;
  }
};

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}

// Defined here because destroying the unique_ptr needs the complete Impl, which exists only in
// this source file.
SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::Initialize(const std::string& contentDir) { return impl_->renderer.Initialize(contentDir); }

bool SceneRenderer::initialized() const { return impl_->renderer.initialized(); }

gfx::Renderer& SceneRenderer::renderer() { return impl_->renderer; }

// Order matters throughout: BeginFrame opens the lists and sets the viewport, the camera settles
// the mask and rotation, the walk gathers blur and 3D draws, and the UI follows. Without a camera
// the ground, the 3D objects and the world canvases are left out, but screen UI is still drawn.
void SceneRenderer::Render(World& world, int width, int height) {
  Impl& s = *impl_;
  gfx::Renderer& r = s.renderer;
  stats_ = {};
  s.stats = &stats_;
  ++s.frame;
  r.BeginFrame(width, height);

  // The world's screen camera of highest depth (the last enabled among equals).
  Camera* camera = nullptr;
  for (Camera* c : Camera::AllEnabled())
    if (&c->gameObject().world() == &world && c->targetTexture.empty() && !c->IsPendingDestroy()) camera = c;

  // A copy, so colours derived from the camera don't overwrite the configured lighting.
  gfx::Lighting light = lighting;
  if (camera) {
    gfx::CameraView view;
    view.position = camera->transform().position();
    view.rotation = camera->transform().rotation();
    view.fieldOfView = camera->fieldOfView;
    view.nearPlane = camera->nearClipPlane;
    view.farPlane = camera->farClipPlane;
    r.SetCamera(view);
    s.cameraRotation = view.rotation;
    s.cullingMask = camera->cullingMask;
    if (skyFromCamera) {
      light.zenithColor = camera->backgroundColor;
      // The horizon is the background moved 55% toward white, so a channel at 0.2 becomes 0.64.
      // Fog takes this colour too, which lets distant objects melt into the sky.
      light.horizonColor = Mix(camera->backgroundColor, Color{1, 1, 1, 1}, 0.55f);
    }
  }
  r.SetLighting(light);
  gfx::GroundStyle groundStyle = ground;
  groundStyle.visible = ground.visible && camera != nullptr;
  r.SetGround(groundStyle);

  const std::vector<GameObject*> roots = world.RootGameObjects();
  const std::vector<Canvas*> canvases = Canvas::RootCanvases(world);

  s.draw3d = camera != nullptr;
  // Walk only ever raises this value, so it must be cleared first or an old blur would never fade.
  s.blur = 0;
  for (GameObject* root : roots) s.Walk(*root, nullptr);
  stats_.blur = s.blur;
  r.SetBlur(s.blur);

  s.CollectControls(world);
  if (camera) {
    for (Canvas* canvas : canvases) {
      if (canvas->renderMode != RenderMode::WorldSpace) continue;
      const GameObject& go = canvas->gameObject();
      // The canvas's own layer decides for all its elements, by the same rule as in Walk.
      if (go.layer < 0 || go.layer >= 32 || !((s.cullingMask >> go.layer) & 1u)) continue;
      const Transform& t = go.transform();
      // Facing the camera means sharing its rotation, which keeps the canvas parallel to the
      // picture instead of turning it toward the camera's position.
      const Quaternion rotation = worldCanvasesFaceCamera ? s.cameraRotation : t.rotation();
      r.BeginWorldUi(glm::translate(Matrix4(1), t.position()) * glm::mat4_cast(rotation) *
                     glm::scale(Matrix4(1), t.lossyScale()));
      // Items stay in canvas units because the matrix already applies the canvas's scale; the unit
      // passed on is thus the element's scale alone.
      for (const UiDrawItem& item : ui::CollectCanvas(*canvas))
        s.DrawItem(item, ToGfx(item.canvasRect), Impl::ElementScale(item));
      r.EndWorldUi();
    }
  }

  // Screen UI: Screen pixels to the picture's pixels (the same when the platform set Screen to it).
  const gfx::Viewport& vp = r.viewport();
  // With a picture 540 pixels wide and a Screen width of 1080, sx is 0.5 and a rect at x = 200
  // lands at 100.
  const float sx = float(vp.width) / float(Screen::width()), sy = float(vp.height) / float(Screen::height());
  for (const UiDrawItem& item : ui::ScreenSpaceDrawOrder(world)) {
    const Rect px = item.screenRect();
    const gfx::Rect rect{px.x * sx, px.y * sy, px.width * sx, px.height * sy};
    // Layout units pass through the element's scale, the canvas's scale factor and the vertical
    // picture scale: 1 * 2 * 0.5 = 1 leaves a font of size 24 at 24 pixels.
    s.DrawItem(item, rect, item.rootCanvas->scaleFactor() * sy * Impl::ElementScale(item));
  }

  r.EndFrame();
  // Meshes the game is about to show go up after this picture, so the frame showing them has them.
  for (const MeshRef& mesh : TakeExpectedMeshes()) s.MeshFor(mesh);
  // Runs after EndFrame, when the queued draws that name cached meshes and textures have been
  // executed.
  if (s.frame % kPurgeEveryFrames == 0) s.Purge();
  s.stats = nullptr;
}

}  // namespace dt
