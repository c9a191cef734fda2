// One 720x1280 frame of a driving-like scene on the offscreen EGL context: ~2,000 meshes along a
// road (tiles, buildings, trees, lamps, cars), fog, ground, a few particles and a HUD overlay.
// The time includes glFinish, so it is what the (software) GPU needs, not only the submission.
//   BM_DrivingFrame*   the low-level renderer's draw lists, submitted directly;
//   BM_SceneFrame      the same scene as a World of GameObjects, walked by the SceneRenderer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/fx/Camera.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/EglOffscreenContext.h"
#include "engine/render/Gl.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/World.h"
#include "engine/ui/Ui.h"

namespace {
using namespace dt;
using namespace dt::gfx;

// The offscreen surface, both renderers' frames and Screen share this size. The HUD rectangles in
// Scene::Frame are fixed pixel positions for 720 by 1280, so they must change with it.
constexpr int kWidth = 720, kHeight = 1280;

// A set DT_CONTENT_DIR wins over the compiled-in path, even when it is set to an empty string,
// because getenv then still returns a non-null pointer.
std::string ContentDir() {
  if (const char* env = std::getenv("DT_CONTENT_DIR")) return env;
  return DT_BENCH_CONTENT_DIR;
}

// An upright prism with `sides` faces, flat normals computed by the renderer.
MeshData Prism(int sides, float radius, float height, float topScale) {
  MeshData m;
  // Each side adds nine unshared vertices: two wall triangles and one cap triangle. There is no
  // bottom face. With topScale 0 both top corners meet on the axis, so one wall triangle and the
  // cap have no area: the six-sided crown stores 18 triangles, of which 6 show.
  for (int i = 0; i < sides; ++i) {
    const float a0 = 2 * math::kPi * i / sides, a1 = 2 * math::kPi * (i + 1) / sides;
    const Vector3 b0(std::cos(a0) * radius, 0, std::sin(a0) * radius), b1(std::cos(a1) * radius, 0, std::sin(a1) * radius);
    const Vector3 t0 = Vector3(b0.x * topScale, height, b0.z * topScale), t1 = Vector3(b1.x * topScale, height, b1.z * topScale);
    for (const Vector3& p : {b0, t1, b1, b0, t0, t1, Vector3(0, height, 0), t0, t1}) m.positions.push_back(p);
  }
  return m;
}

// Holds the GL context, the renderer and a flat draw list. Build must succeed before Frame may
// run. The context is declared before the renderer so that it is destroyed after it.
struct Scene {
  std::unique_ptr<EglOffscreenContext> context;
  std::unique_ptr<Renderer> renderer;
  // WorldScene::Build also compares these ids with each item's mesh to choose the matching shape
  // there.
  MeshId box = 0, crown = 0, trunk = 0;
  struct Item {
    MeshId mesh;
    Matrix4 model;
    Color color;
  };
  std::vector<Item> items;
  std::string error;

  bool Build() {
    context = EglOffscreenContext::Create(kWidth, kHeight, &error);
    if (!context) return false;
    renderer = std::make_unique<Renderer>();
    if (!renderer->Initialize(ContentDir())) {
      error = "renderer initialisation failed";
      return false;
    }
    box = renderer->CreateMesh(MeshData::Box({1, 1, 1}));
    crown = renderer->CreateMesh(Prism(6, 1.2f, 2.5f, 0.0f));
    trunk = renderer->CreateMesh(Prism(5, 0.18f, 1.2f, 0.8f));
    // The fixed seed lets repeated runs of one build draw the same layout, so their times can be
    // compared. An added Random call shifts every value drawn after it.
    Random::InitState(7);
    const Color road = Color::Hex("#5B5F6B"), line = Color::Hex("#F4F1DE"), grassDark = Color::Hex("#6BAA4F");
    const Color walls[] = {Color::Hex("#F2C14E"), Color::Hex("#F78154"), Color::Hex("#4D9DE0"), Color::Hex("#E15554"),
                           Color::Hex("#F4F1DE"), Color::Hex("#7768AE")};
    // A point is scaled first, then turned about Y by yaw in radians, then moved. This order keeps
    // shear out of the matrix, which WorldScene::Build relies on when it splits the matrix again.
    auto add = [&](MeshId mesh, Vector3 p, Vector3 s, Color c, float yaw = 0) {
      items.push_back({mesh, glm::scale(glm::rotate(glm::translate(Matrix4(1), p), yaw, Vector3(0, 1, 0)), s), c});
    };
    // Tiles are 4 long and 4 apart, so they join without gaps. A marking spans heights 0.04 to
    // 0.06 and so lies on the tile's top at 0.04 instead of sharing its surface.
    for (int i = 0; i < 100; ++i) {  // road tiles and centre markings: 200
      add(box, {0, 0.02f, i * 4.0f}, {8, 0.04f, 4}, road);
      add(box, {0, 0.05f, i * 4.0f}, {0.25f, 0.02f, 1.6f}, line);
    }
    for (int i = 0; i < 400; ++i) {  // buildings on both sides, each a body and a roof: 800
      const float side = i % 2 ? 1.0f : -1.0f;
      const float w = Random::Range(4.0f, 8.0f), h = Random::Range(4.0f, 14.0f), d = Random::Range(4.0f, 8.0f);
      // The integer division gives both sides of the road the same slots: i = 6 and i = 7 both
      // start from z = 6 before the random shift. Half of h lifts the body so that it stands on
      // the ground.
      const Vector3 at(side * Random::Range(10.0f, 30.0f), h * 0.5f, (i / 2) * 2.0f + Random::Range(0.0f, 2.0f));
      add(box, at, {w, h, d}, walls[i % 6]);
      // The roof is 0.4 thick and rests on the body: for h = 10 its centre is at 10.2 and it spans
      // 10 to 10.4. The factor 1.05 makes it overhang the walls.
      add(box, at + Vector3(0, h * 0.5f + 0.2f, 0), {w * 1.05f, 0.4f, d * 1.05f}, Color::Hex("#3D405B"));
    }
    for (int i = 0; i < 300; ++i) {  // trees, trunk and crown: 600
      const float side = i % 2 ? 1.0f : -1.0f;
      const Vector3 at(side * Random::Range(5.5f, 9.0f), 0, i * 1.33f);
      add(trunk, at, {1, 1, 1}, Color::Hex("#8D5B4C"));
      // The crown starts at 1.1, just below the trunk's top at 1.2, so no gap shows between them.
      // One random factor scales all three axes.
      add(crown, at + Vector3(0, 1.1f, 0), Vector3(Random::Range(0.8f, 1.2f)), grassDark, Random::Range(0.0f, 3.0f));
    }
    for (int i = 0; i < 100; ++i) {  // lamp posts: 200
      const float side = i % 2 ? 1.0f : -1.0f;
      add(box, {side * 4.6f, 2.0f, i * 4.0f}, {0.15f, 4, 0.15f}, Color::Hex("#2F3E46"));
      add(box, {side * 4.2f, 4.0f, i * 4.0f}, {0.9f, 0.15f, 0.3f}, Color::Hex("#FFF3B0"));
    }
    for (int i = 0; i < 100; ++i) {  // traffic, body and cabin: 200
      const float lane = i % 2 ? 2.0f : -2.0f;
      // Lanes alternate with i, so cars in one lane are 7.4 apart. At 4 long, they keep a gap of
      // 3.4.
      const Vector3 at(lane, 0.6f, 12 + i * 3.7f);
      // Since 7 leaves remainder 1 when divided by 6, the colours run through the palette in
      // order: i = 8 gives 56 % 6 = 2.
      const Color c = walls[(i * 7) % 6];
      add(box, at, {1.8f, 0.8f, 4.0f}, c);
      add(box, at + Vector3(0, 0.65f, -0.3f), {1.6f, 0.6f, 2.0f}, Color::Hex("#CFE8EF"));
    }
    return true;
  }

  // Submits the whole list again on each call and keeps no state between calls, so each measured
  // iteration does the same work. The camera and blur are set before the first draw.
  void Frame(float blur) {
    Renderer& r = *renderer;
    r.BeginFrame(kWidth, kHeight);
    CameraView cam;
    cam.position = {0, 6, -8};
    cam.rotation = math::Euler(18, 0, 0);
    r.SetCamera(cam);
    r.SetBlur(blur);
    for (const Item& it : items) r.DrawMesh(it.mesh, 0, it.model, it.color);
    // The puffs form a trail between the road's start and the camera: z runs from -1.5 to -4.62
    // while the camera stands at -8, and the sine keeps x within 0.6 of the centre.
    for (int i = 0; i < 40; ++i)
      r.DrawBillboard({std::sin(i * 0.7f) * 0.6f, 0.5f + i * 0.03f, -1.5f - i * 0.08f}, 0.35f, {0.9f, 0.9f, 0.9f, 0.5f});

    // HUD: money and level cards, a timer ring, a fuel bar, an order card with rich text.
    UiQuad card;
    card.shape = UiShape::RoundedRect;
    card.cornerRadius = 24;
    card.color = Color::Hex("#FFFFFFE6");
    // Two cards of 312 leave margins of 24 at both edges and a gap of 48 between them: 24 + 312 =
    // 336, and 384 + 312 = 696 of 720.
    for (float x : {24.0f, 384.0f}) {
      card.rect = {x, 1160, 312, 96};
      r.DrawQuad(card);
    }
    UiQuad ring;
    ring.rect = {300, 1000, 120, 120};
    ring.shape = UiShape::Ellipse;
    ring.color = Color::Hex("#3BB273");
    // FillMethod needs its namespace here because both dt and dt::gfx are opened above and each
    // has one.
    ring.fill = {gfx::FillMethod::Radial360, 0.65f, 2, true};
    r.DrawQuad(ring);
    // Copying the card keeps its rounded shape. The radius set below is half the bar's height of
    // 36, which makes the ends fully round.
    UiQuad bar = card;
    bar.rect = {60, 80, 600, 36};
    bar.cornerRadius = 18;
    bar.color = Color::Hex("#00000055");
    r.DrawQuad(bar);
    bar.color = Color::Hex("#FF8C42");
    // The same rectangle is drawn a second time over the dark track, filled to 0.4, so 240 of its
    // 600 pixels are coloured.
    bar.fill = {gfx::FillMethod::Horizontal, 0.4f, 0, true};
    r.DrawQuad(bar);
    const gfx::TextRun money[] = {{"$ 12,480", Color::Hex("#222222"), 44, true}};
    const gfx::TextRun level[] = {{"Day 7", Color::Hex("#222222"), 44, true}};
    // The runs are laid out as one text, so the spaces around the bold word have to be part of its
    // neighbours' strings.
    const gfx::TextRun order[] = {{"Deliver the ", Color::Hex("#333333"), 30},
                             {"pizza", Color::Hex("#E4572E"), 30, true},
                             {" to the harbour before the timer runs out!", Color::Hex("#333333"), 30}};
    r.DrawText(money, {24, 1160, 312, 96}, {HAlign::Center, VAlign::Middle});
    r.DrawText(level, {384, 1160, 312, 96}, {HAlign::Center, VAlign::Middle});
    card.rect = {60, 140, 600, 130};
    r.DrawQuad(card);
    // The text box is inset from the card by 24 at each side and 10 above and below.
    r.DrawText(order, {84, 150, 552, 110}, {HAlign::Left, VAlign::Middle});
    r.EndFrame();
    glFinish();
  }
};

// The same layout as GameObjects with MeshRenderers, a camera, a particle system and a HUD canvas.
struct WorldScene {
  std::unique_ptr<World> world;
  std::unique_ptr<SceneRenderer> renderer;

  // Needs a Scene that is already built, as it reads its items and mesh ids. It creates no GL
  // context of its own and depends on the one that scene holds.
  void Build(const Scene& flat) {
    Time::Reset();
    Screen::SetSize(kWidth, kHeight);
    world = std::make_unique<World>();
    renderer = std::make_unique<SceneRenderer>();
    renderer->Initialize(ContentDir());
    const MeshRef box = std::make_shared<const Mesh>(Mesh::Box());
    const MeshRef crown = std::make_shared<const Mesh>(Mesh::Cone(1.2f, 2.5f, 6));
    const MeshRef trunk = std::make_shared<const Mesh>(Mesh::Cylinder(0.18f, 1.2f, 5));
    std::vector<std::pair<Color, MaterialRef>> materials;
    // Returns one shared material per distinct colour, found by a linear search. The 2,000 items
    // use only 13 colours, so the list stays short. The result is returned by value because a
    // later push_back may move the vector's elements.
    auto material = [&](const Color& c) {
      for (auto& [color, m] : materials)
        if (color == c) return m;
      materials.push_back({c, Material::Create("m", c)});
      return materials.back().second;
    };
    for (const Scene::Item& it : flat.items) {
      GameObject* go = world->CreateGameObject("part");
      // Decompose the flat scene's matrix into the transform (no shear in it).
      const Vector3 scale(glm::length(Vector3(it.model[0])), glm::length(Vector3(it.model[1])),
                          glm::length(Vector3(it.model[2])));
      go->transform().localPosition = Vector3(it.model[3]);
      // Each of the first three columns is a rotation axis times its scale, so dividing by the
      // lengths leaves the pure rotation that quat_cast expects. A road tile has lengths 8, 0.04
      // and 4 and yields no rotation. A scale of zero would divide by zero.
      go->transform().localRotation = glm::quat_cast(
          glm::mat3(Vector3(it.model[0]) / scale.x, Vector3(it.model[1]) / scale.y, Vector3(it.model[2]) / scale.z));
      go->transform().localScale = scale;
      const MeshRef& mesh = it.mesh == flat.crown ? crown : it.mesh == flat.trunk ? trunk : box;
      // The flat scene's prisms have their base at height 0, so these meshes are raised by half
      // their height: 2.5 / 2 = 1.25 for the crown and 1.2 / 2 = 0.6 for the trunk.
      if (mesh != box) go->transform().localPosition += Vector3(0, mesh == crown ? 1.25f : 0.6f, 0);  // fx meshes are centred
      AddMesh(*go, mesh, {material(it.color)});
    }
    GameObject* cam = world->CreateGameObject("Main Camera");
    // Must match the camera in Scene::Frame, or the two benchmarks would measure different views.
    cam->transform().localPosition = {0, 6, -8};
    cam->transform().localRotation = math::Euler(18, 0, 0);
    cam->AddComponent<Camera>()->backgroundColor = Color::Hex("#5CA9F0");
    GameObject* smoke = world->CreateGameObject("exhaust");
    smoke->transform().localPosition = {0.5f, 0.4f, -2};
    ParticleSystem* ps = smoke->AddComponent<ParticleSystem>();
    ps->rateOverTime = 30;
    ps->color = {0.9f, 0.9f, 0.9f, 0.6f};

    // Sizes here are in canvas units, about 1.5 times the pixels used in Scene::Frame: the fuel
    // bar is 900 wide here and 600 there.
    UiBuilder ui(*world);
    Canvas* hud = ui.AddCanvas("HUD");
    const SpritePtr card = Sprite::FromShape("card", SpriteShape::RoundedRectangle, {100, 100}, 0.25f);
    ui.AddImage(hud, "money", UiRect::At(anchor::TopLeft, {36, -36}, {470, 150}), card, Color::Hex("#FFFFFFE6"));
    ui.AddLabel(hud, "moneyText", UiRect::At(anchor::TopLeft, {36, -36}, {470, 150}), "<b>$ 12,480</b>", 64,
                Color::Hex("#222222"));
    ui.AddImage(hud, "day", UiRect::At(anchor::TopRight, {-36, -36}, {470, 150}), card, Color::Hex("#FFFFFFE6"));
    ui.AddLabel(hud, "dayText", UiRect::At(anchor::TopRight, {-36, -36}, {470, 150}), "<b>Day 7</b>", 64,
                Color::Hex("#222222"));
    Image* timer = ui.AddImage(hud, "timer", UiRect::At(anchor::Top, {0, -240}, {180, 180}),
                               Sprite::FromShape("dot", SpriteShape::Circle, {100, 100}), Color::Hex("#3BB273"));
    timer->type = ImageType::Filled;
    timer->fillMethod = dt::FillMethod::Radial360;
    timer->fillOrigin = 2;
    timer->fillAmount = 0.65f;
    Image* fuel = ui.AddFillBar(hud, "fuel", UiRect::At(anchor::Bottom, {0, 120}, {900, 54}), Color::Hex("#FF8C42"), card);
    fuel->fillAmount = 0.4f;
    ui.AddImage(hud, "order", UiRect::At(anchor::Bottom, {0, 210}, {900, 200}), card, Color::Hex("#FFFFFFE6"));
    ui.AddLabel(hud, "orderText", UiRect::At(anchor::Bottom, {0, 210}, {840, 180}),
                "Deliver the <color=#E4572E><b>pizza</b></color> to the harbour before the timer runs out!", 44,
                Color::Hex("#333333"), TextAnchor::MiddleLeft);
    ui.AddButton(hud, "pause", UiRect::At(anchor::TopRight, {-36, -220}, {140, 140}), "II", card,
                 Color::Hex("#F6B940"), 56);
    // This is the only simulation step. The benchmark then renders this same state repeatedly, so
    // the time holds no update work.
    world->RunFrame(1.0 / 30);  // wake everything
  }
};

// The first caller builds the scene and the other benchmarks reuse it. It is never deleted, so no
// GL object is torn down during static destruction at exit.
Scene& Shared() {
  static Scene* scene = [] {
    auto* s = new Scene();
    s->Build();
    return s;
  }();
  return *scene;
}

void RunFrames(benchmark::State& state, float blur) {
  Scene& scene = Shared();
  if (!scene.renderer) {
    state.SkipWithError(("no offscreen GL: " + scene.error).c_str());
    return;
  }
  scene.Frame(blur);  // warm-up: glyph bakes, buffer growth
  // DT_BENCH_SHOT=<file.png> keeps a picture of the measured frame.
  if (const char* shot = std::getenv("DT_BENCH_SHOT"); shot && blur == 0) SaveScreenshotPng(shot);
  for (auto _ : state) scene.Frame(blur);
  // Statistics are read after the loop, so collecting them adds nothing to the measured time.
  const FrameStats& st = scene.renderer->stats();
  state.counters["meshes"] = st.meshDraws;
  state.counters["culled"] = st.meshesCulled;
  state.counters["gl_mesh_draws"] = st.meshBatches;
  state.counters["ui_quads"] = st.uiQuads;
}

void BM_SceneFrame(benchmark::State& state) {
  Scene& flat = Shared();
  if (!flat.renderer) {
    state.SkipWithError(("no offscreen GL: " + flat.error).c_str());
    return;
  }
  // The library may call this function several times while it looks for an iteration count. The
  // static keeps the World from being rebuilt on each call.
  static WorldScene* scene = [&] {
    auto* s = new WorldScene();
    s->Build(flat);
    return s;
  }();
  // One untimed render lets first-use work finish before the loop, and it is also the image that
  // the optional screenshot saves.
  scene->renderer->Render(*scene->world, kWidth, kHeight);
  glFinish();
  if (const char* shot = std::getenv("DT_BENCH_SCENE_SHOT")) SaveScreenshotPng(shot);
  for (auto _ : state) {
    scene->renderer->Render(*scene->world, kWidth, kHeight);
    glFinish();
  }
  state.counters["mesh_renderers"] = scene->renderer->stats().meshRenderers;
  state.counters["labels"] = scene->renderer->stats().labels;
  state.counters["particles"] = scene->renderer->stats().particles;
}

void BM_DrivingFrame(benchmark::State& state) { RunFrames(state, 0); }
// Only the unblurred run writes the DT_BENCH_SHOT picture, so this one does not overwrite it.
void BM_DrivingFrameBlurred(benchmark::State& state) { RunFrames(state, 0.5f); }
BENCHMARK(BM_DrivingFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrivingFrameBlurred)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond);

}  // namespace
