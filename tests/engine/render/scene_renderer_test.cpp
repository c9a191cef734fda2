// A World drawn by the scene walker: what is active and enabled shows, where its transform puts it.
#include <cmath>
#include <functional>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/fx/BlurEffect.h"
#include "engine/fx/Camera.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/render/Gl.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/World.h"
#include "engine/ui/Ui.h"
#include "render_fixture.h"

namespace dt {
namespace {

using gfx::test::Rgba;

// One channel must be above 150 and the other two below 70, so a pixel passes at most one of the
// colour tests. White and yellow pass none, and neither does a colour at half alpha over black,
// which reaches about 128.
bool IsRed(Rgba c) { return c.r > 150 && c.g < 70 && c.b < 70; }
bool IsGreen(Rgba c) { return c.g > 150 && c.r < 70 && c.b < 70; }
bool IsBlue(Rgba c) { return c.b > 150 && c.r < 70 && c.g < 70; }
bool IsDark(Rgba c) { return c.r < 20 && c.g < 20 && c.b < 20; }

// Each test gets a fresh world, renderer and GL context. Tests build objects, call Frame(), then
// probe the picture with At() or Count(). Picture coordinates have y = 0 at the bottom, the same
// way up as the UI's ScreenRect, so its values can be used as they are.
class SceneRendererTest : public ::testing::Test {
 protected:
  // A third of the 1080 x 1920 reference the canvases are laid out in, so UI sizes in these tests
  // divide by three: a 200-unit image is about 67 pixels wide.
  static constexpr int kWidth = 360, kHeight = 640;

  void SetUp() override {
    // Time, Input and Screen are global and outlive a test, so they are set back before anything
    // reads them. The screen is given the picture's size, which makes one UI screen pixel one
    // picture pixel.
    Time::Reset();
    Input::Reset();
    Screen::SetSize(kWidth, kHeight);
    std::string why;
    context_ = gfx::EglOffscreenContext::Create(kWidth, kHeight, &why);
    // Skipping here leaves SetUp at once and the test body does not run, but TearDown still does.
    // The context has to exist before scene_.Initialize, which needs GL.
    if (!context_) GTEST_SKIP() << "no offscreen OpenGL ES 3 context on this machine: " << why;
    ASSERT_TRUE(scene_.Initialize(gfx::test::ContentDir()));
    // A black, fogless world, so that drawn things stand out.
    scene_.skyFromCamera = false;
    // IsDark checks rely on this: wherever nothing is drawn, the picture has to stay black.
    scene_.lighting.zenithColor = scene_.lighting.horizonColor = {0, 0, 0, 1};
    scene_.lighting.fogEnd = scene_.lighting.fogStart;
    scene_.ground.visible = false;
    cameraObject_ = world_.CreateGameObject("Camera");
    // Five units back from the origin, looking along +z. ScreenX and the pixel sums in the tests
    // have this distance built in, so move them together.
    cameraObject_->transform().localPosition = {0, 0, -5};
    camera_ = cameraObject_->AddComponent<Camera>();
  }
  // The screen size is global, so the value set for this fixture must not leak into later tests.
  void TearDown() override { Screen::SetSize(720, 1280); }

  // One frame of the world, then the picture read back.
  void Frame() {
    // The world runs before it is drawn, so changes a test made since the last frame are in this
    // picture. Each call also moves world time on by 1/30 s, which matters to particles, trails
    // and the caret.
    world_.RunFrame(1.0 / 30);
    scene_.Render(world_, kWidth, kHeight);
    pixels_ = gfx::ReadPixelsRgba(0, 0, kWidth, kHeight);
    ASSERT_EQ(pixels_.size(), size_t(kWidth) * kHeight * 4);
  }
  Rgba At(int x, int y) const { return gfx::test::PixelAt(pixels_, kWidth, kHeight, x, y); }
  Rgba At(Vector2 p) const { return At(int(p.x), int(p.y)); }
  // Counts the pixels in r that satisfy pred. Edges are cut to whole pixels and clamped to the
  // picture, with the right and top edges excluded, so a rect partly outside is fine and an empty
  // one gives 0.
  template <class F>
  int Count(const Rect& r, F&& pred) const {
    int n = 0;
    for (int y = std::max(0, int(r.y)); y < std::min(kHeight, int(r.y + r.height)); ++y)
      for (int x = std::max(0, int(r.x)); x < std::min(kWidth, int(r.x + r.width)); ++x) n += pred(At(x, y));
    return n;
  }
  static Rect Whole() { return {0, 0, float(kWidth), float(kHeight)}; }

  // The position and scale are local to parent when one is given. Every box shares the mesh box_
  // but gets a material of its own, so recolouring one leaves the others alone.
  GameObject* Box(const std::string& name, Vector3 at, Color color, Vector3 scale = Vector3(0.6f), Transform* parent = nullptr) {
    GameObject* go = world_.CreateGameObject(name, parent);
    go->transform().localPosition = at;
    go->transform().localScale = scale;
    AddMesh(*go, box_, {Material::Create(name, color)});
    return go;
  }
  // Screen column of a world x on the plane z = 0, seen from the test camera.
  static int ScreenX(float x) {
    // Half the view height at distance 5 is tan(30°) * 5 = 2.887, and half the width is 2.887 *
    // 360 / 640 = 1.624. One unit is then about 111 pixels, so x = 1 gives column 290 and x = -1
    // gives column 69. It holds for a 60° field of view and an unmoved camera.
    const float halfWidth = std::tan(30 * math::kDeg2Rad) * 5 * float(kWidth) / kHeight;
    return int(kWidth / 2 + x / halfWidth * kWidth / 2);
  }

  // Members are destroyed in reverse order, so the context declared first goes last and is still
  // there while scene_ is torn down.
  std::unique_ptr<gfx::EglOffscreenContext> context_;
  SceneRenderer scene_;
  World world_;
  GameObject* cameraObject_ = nullptr;
  Camera* camera_ = nullptr;
  MeshRef box_ = std::make_shared<const Mesh>(Mesh::Box());
  std::vector<uint8_t> pixels_;
};

TEST_F(SceneRendererTest, DrawsWhatIsActiveEnabledAndInTheCamerasLayers) {
  Box("red", {0, 0, 0}, {1, 0, 0, 1});
  GameObject* parent = world_.CreateGameObject("parent");
  parent->transform().localPosition = {1, 0, 0};
  parent->transform().localScale = Vector3(0.5f);
  // The world size is the parent's 0.5 times the child's 1, and the child's zero offset leaves it
  // at the parent's x = 1. Green at column 290 therefore needs both the parent's position and its
  // place in the hierarchy to be applied.
  Box("green child", {0, 0, 0}, {0, 1, 0, 1}, Vector3(1), &parent->transform());  // 0.5 m, at x = 1
  // Four blue boxes share the spot at x = -1, each hidden for a different reason. A single one
  // slipping through turns that spot blue.
  Box("inactive", {-1, 0, 0}, {0, 0, 1, 1})->SetActive(false);
  Box("disabled", {-1, 0, 0}, {0, 0, 1, 1})->GetComponent<MeshRenderer>()->SetEnabled(false);
  GameObject* hiddenLayer = Box("other layer", {-1, 0, 0}, {0, 0, 1, 1});
  hiddenLayer->layer = 5;
  // Clears bit 5 and keeps all other layers, so the boxes left on their default layer still show.
  camera_->cullingMask = ~(1u << 5);
  GameObject* noMaterials = Box("no materials", {-1, 0, 0}, {0, 0, 1, 1});
  noMaterials->GetComponent<MeshRenderer>()->materials.clear();
  Frame();
  EXPECT_TRUE(IsRed(At(kWidth / 2, kHeight / 2)));
  EXPECT_TRUE(IsGreen(At(ScreenX(1), kHeight / 2)));
  EXPECT_TRUE(IsDark(At(ScreenX(-1), kHeight / 2)));
  EXPECT_EQ(Count(Whole(), IsBlue), 0);
  // Red and the green child. The box without materials must not be counted either, although its
  // renderer is active and enabled.
  EXPECT_EQ(scene_.stats().meshRenderers, 2);
}

TEST_F(SceneRendererTest, AStillPictureIsNotPaintedAgainButAnyChangeIs) {
  GameObject* box = Box("red", {0, 0, 0}, {1, 0, 0, 1});
  auto material = box->GetComponent<MeshRenderer>()->materials[0];
  gfx::Renderer& r = scene_.renderer();
  r.skipUnchangedFrames = true;
  // A full frame without the read-back, returning whether the renderer really painted.
  auto paint = [&] {
    world_.RunFrame(1.0 / 30);
    scene_.Render(world_, kWidth, kHeight);
    return r.lastFrameDrawn();
  };
  ASSERT_TRUE(paint());
  // The same picture again: the target is left alone (the window keeps showing the last one).
  glClearColor(0, 0, 1, 1);
  // Filling the target with blue behind the renderer's back proves the skip in the pixels as well
  // as in the flag: had anything been painted, the centre would be red.
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_FALSE(paint());
  pixels_ = gfx::ReadPixelsRgba(0, 0, kWidth, kHeight);
  EXPECT_TRUE(IsBlue(At(kWidth / 2, kHeight / 2)));

  // The changes run in this order and pile up. Switching the box off comes last because the move
  // and the colour change need it visible. The move of 1e-5 units is about 0.001 pixel, so it
  // can't be seen in the picture and still has to count as a change.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"a move far below a pixel", [&] { box->transform().localPosition += Vector3(1e-5f, 0, 0); }},
      {"a colour", [&] { material->color = {0, 1, 0, 1}; }},
      {"the camera", [&] { camera_->fieldOfView += 1; }},
      {"a new object", [&] { Box("blue", {1, 0, 0}, {0, 0, 1, 1}); }},
      {"an object switched off", [&] { box->SetActive(false); }},
  };
  for (const auto& [what, change] : changes) {
    change();
    EXPECT_TRUE(paint()) << what;
    // One change costs one repaint: the frame right after it must be skipped again.
    EXPECT_FALSE(paint()) << "after " << what;
  }
  // A mesh made for an object out of view (behind the camera), and dropped again once the object
  // is gone, changes nothing on screen: no repaint, also on the frames that purge the dead mesh.
  GameObject* behind = world_.CreateGameObject("behind the camera");
  // The camera stands at z = -5 and looks along +z, so this is 15 units behind it.
  behind->transform().localPosition = {0, 0, -20};
  AddMesh(*behind, std::make_shared<const Mesh>(Mesh::Box()), {Material::Create("unseen", {1, 1, 0, 1})});
  EXPECT_FALSE(paint()) << "a new mesh out of view";
  Destroy(behind);
  int repainted = 0;
  // 150 frames are 5 seconds of world time. The sum stays 0 only if every one of them was skipped.
  for (int i = 0; i < 150; ++i) repainted += paint();
  EXPECT_EQ(repainted, 0) << "its mesh dropped";
  // Without the setting every frame is painted, as offscreen pictures need.
  r.skipUnchangedFrames = false;
  // Asked twice because nothing changes in between: the second call would be skipped if the
  // setting were still in force.
  EXPECT_TRUE(paint());
  EXPECT_TRUE(paint());
}

TEST_F(SceneRendererTest, ThingsAppearWhereTheCameraSaysTheyAre) {
  // UI markers over 3D objects are placed with Camera::WorldToViewportPoint: the picture must agree.
  cameraObject_->transform().localPosition = {2, 3, -4};
  // Moved and turned about two axes, so that a wrong sign or rotation order in either the
  // projection or the drawing puts the targets somewhere else.
  cameraObject_->transform().SetLocalEulerAngles({20, -15, 0});
  const Vector3 targets[] = {{1.2f, 0.8f, 3}, {-1.5f, 2.5f, 2}, {1.5f, 1, 1}};
  // The cubes come out only a dozen or so pixels wide, so the probe below allows an error of just
  // a few pixels.
  for (const Vector3& p : targets) Box("target", p, {1, 0, 0, 1}, Vector3(0.15f));
  Frame();
  for (const Vector3& p : targets) {
    const Vector3 v = camera_->WorldToViewportPoint(p, float(kWidth) / kHeight);
    // Viewport z is the distance in front of the camera. A point behind it can still yield x and y
    // between 0 and 1, so this is checked first.
    ASSERT_GT(v.z, 0);
    ASSERT_TRUE(v.x > 0.05f && v.x < 0.95f && v.y > 0.05f && v.y < 0.95f) << "target off screen";
    EXPECT_TRUE(IsRed(At(int(v.x * kWidth), int(v.y * kHeight)))) << p.x << "," << p.y << "," << p.z;
  }
}

TEST_F(SceneRendererTest, MaterialsPerSubmeshAndSharedEdits) {
  // Left half and right half of one mesh, one submesh each.
  const MeshRef split = MeshBuilder()
                            .Add(Mesh::Box(), Vector3(-0.5f, 0, 0), math::Identity(), Vector3(1), 0)
                            .Add(Mesh::Box(), Vector3(0.5f, 0, 0), math::Identity(), Vector3(1), 1)
                            .BuildShared("split");
  GameObject* go = world_.CreateGameObject("split");
  // The two unit boxes have their centres at x = -0.5 and 0.5. Scaled by 0.6 they lie at -0.3 and
  // 0.3, which are the columns probed below.
  go->transform().localScale = Vector3(0.6f);
  const MaterialRef red = Material::Create("red", {1, 0, 0, 1}), green = Material::Create("green", {0, 1, 0, 1});
  AddMesh(*go, split, {red, green});
  Frame();
  EXPECT_TRUE(IsRed(At(ScreenX(-0.3f), kHeight / 2)));
  EXPECT_TRUE(IsGreen(At(ScreenX(0.3f), kHeight / 2)));
  // Fewer materials than submeshes: the last one covers the rest. A shared edit shows next frame.
  go->GetComponent<MeshRenderer>()->SetMaterials({red});
  // Edited through the test's own reference after it was handed over, so the blue can only show if
  // the renderer uses the same material object rather than a copy.
  red->color = {0, 0, 1, 1};
  Frame();
  EXPECT_TRUE(IsBlue(At(ScreenX(-0.3f), kHeight / 2)));
  EXPECT_TRUE(IsBlue(At(ScreenX(0.3f), kHeight / 2)));
}

TEST_F(SceneRendererTest, TheDeepestEnabledCameraOfThisWorldIsUsed) {
  Box("red", {0, 0, 0}, {1, 0, 0, 1});
  GameObject* away = world_.CreateGameObject("looking away");
  away->transform().localPosition = {0, 0, -5};
  away->transform().SetLocalEulerAngles({0, 180, 0});
  Camera* awayCamera = away->AddComponent<Camera>();
  // Both cameras stand in the same place, so depth alone decides. This one must be above the depth
  // camera_ has by default.
  awayCamera->depth = 1;
  World other;  // a camera of another world never draws this one
  GameObject* foreign = other.CreateGameObject("foreign camera");
  // Depth 5 beats both cameras here, so it would win if cameras were picked without regard to
  // their world.
  foreign->AddComponent<Camera>()->depth = 5;
  Frame();
  EXPECT_EQ(Count(Whole(), IsRed), 0);
  awayCamera->SetEnabled(false);
  Frame();
  EXPECT_TRUE(IsRed(At(kWidth / 2, kHeight / 2)));
}

TEST_F(SceneRendererTest, WithoutACameraOnlyTheSkyAndUiAreDrawn) {
  Box("red", {0, 0, 0}, {1, 0, 0, 1});
  cameraObject_->SetActive(false);
  UiBuilder ui(world_);
  Canvas* canvas = ui.AddCanvas("HUD");
  // 200 reference units are about 67 pixels at this screen size, so the probe at (5, 5) lies well
  // inside the badge.
  ui.AddImage(canvas, "badge", UiRect::At(anchor::BottomLeft, {0, 0}, {200, 200}), nullptr, {0, 1, 0, 1});
  Frame();
  EXPECT_EQ(scene_.stats().meshRenderers, 0);
  EXPECT_EQ(Count(Whole(), IsRed), 0);
  EXPECT_TRUE(IsGreen(At(5, 5)));
}

TEST_F(SceneRendererTest, BrokenMeshesAreRefusedOnceWithALog) {
  LogCapture log;
  auto broken = std::make_shared<Mesh>(Mesh::Box());
  broken->name = "broken";
  // Points far past the box's last vertex, and also leaves the index count no longer a multiple of
  // three.
  broken->indices.push_back(9999);
  GameObject* go = world_.CreateGameObject("broken");
  AddMesh(*go, broken, {Material::Create("m", {1, 0, 0, 1})});
  Box("fine", {1, 0, 0}, {0, 1, 0, 1});
  // Three frames give the refusal a chance to repeat: a log line per frame would make the count 3.
  for (int i = 0; i < 3; ++i) Frame();
  int refusals = 0;
  for (const LogLine& l : log.lines()) refusals += l.text.find("mesh 'broken' is not drawn") != std::string::npos;
  EXPECT_EQ(refusals, 1);
  EXPECT_EQ(Count(Whole(), IsRed), 0);
  // The refusal must cost only the broken mesh; its neighbour is still drawn.
  EXPECT_TRUE(IsGreen(At(ScreenX(1), kHeight / 2)));
}

TEST_F(SceneRendererTest, ScreenCanvasesDrawImagesFillsButtonsAndLabels) {
  UiBuilder ui(world_);
  Canvas* canvas = ui.AddCanvas("HUD");
  // 800 x 100 units are about 267 x 33 pixels. Filled to a half, the share of red pixels must be
  // 0.5, with 0.03 allowed for the edges. The two probes below show that the fill starts at the
  // left.
  Image* bar = ui.AddFillBar(canvas, "fuel", UiRect::At(anchor::Bottom, {0, 100}, {800, 100}), {1, 0, 0, 1});
  bar->fillAmount = 0.5f;
  Button* button = ui.AddButton(canvas, "play", UiRect::At(anchor::Center, {0, 0}, {400, 200}), "", nullptr,
                                {0, 1, 0, 1});
  button->interactable = false;  // disabled tint: 0.78 grey at half alpha over black
  Text* label = ui.AddLabel(canvas, "title", UiRect::At(anchor::Top, {0, -100}, {900, 200}),
                            "<color=#0000FF>Deliver</color> now", 80, {1, 0, 0, 1});
  Frame();

  const Rect barRect = bar->rectTransform()->ScreenRect();
  const int lit = Count(barRect, IsRed);
  EXPECT_NEAR(float(lit) / (barRect.width * barRect.height), 0.5f, 0.03f);
  EXPECT_TRUE(IsRed(At(int(barRect.x + 5), int(barRect.center().y))));
  EXPECT_TRUE(IsDark(At(int(barRect.x + barRect.width - 5), int(barRect.center().y))));

  const Rgba tinted = At(button->GetComponent<RectTransform>()->ScreenRect().center());
  // Green 1 * 0.78 * 0.5 alpha * 255 is about 99. Red staying near 0 shows that the grey tint
  // multiplies the button's own colour instead of replacing it.
  EXPECT_NEAR(tinted.g, 0.78 * 0.5 * 255, 6);
  EXPECT_LT(tinted.r, 10);

  const Rect titleRect = label->rectTransform()->ScreenRect();
  EXPECT_GT(Count(titleRect, IsBlue), 40);   // "Deliver"
  EXPECT_GT(Count(titleRect, IsRed), 40);    // " now"
  // No blue outside the title means that the tag's colour ends with the tag and reaches no other
  // element.
  EXPECT_EQ(Count(Whole(), IsBlue), Count(titleRect, IsBlue));
  EXPECT_EQ(scene_.stats().labels, 2);  // the title and the button's (empty) caption
}

TEST_F(SceneRendererTest, LabelsFollowChangesToTheirTextAndFade) {
  UiBuilder ui(world_);
  Canvas* canvas = ui.AddCanvas("HUD");
  CanvasGroup* group = ui.AddEmpty(canvas, "group", UiRect::Fill())->gameObject().AddComponent<CanvasGroup>();
  Text* label = ui.AddLabel(group, "score", UiRect::At(anchor::Center, {0, 0}, {1000, 300}), "WWWW", 120, {0, 1, 0, 1});
  // Counts almost fully covered pixels and leaves out the soft edges of the letters. At half alpha
  // green reaches about 128, so a faded label has none.
  const auto bright = [](Rgba c) { return c.g > 200; };
  Frame();
  // Taken once and reused: the label's rect does not depend on its text or font size, so all
  // counts cover the same area.
  const Rect r = label->rectTransform()->ScreenRect();
  const int four = Count(r, bright);
  EXPECT_GT(four, 200);
  label->text = "W";
  Frame();
  const int one = Count(r, bright);
  // One W of four should leave about a quarter of the pixels. The bounds of a half and an eighth
  // leave room for differences in rasterising.
  EXPECT_LT(one, four / 2);
  EXPECT_GT(one, four / 8);
  label->fontSize = 60;
  Frame();
  // Half the font size means about a quarter of the area, so less than half is a loose bound.
  EXPECT_LT(Count(r, bright), one / 2);
  group->alpha = 0.5f;
  Frame();
  EXPECT_EQ(Count(r, bright), 0);
  // Full green at alpha 0.5 over black is about 128, in the middle of this range.
  EXPECT_GT(Count(r, [](Rgba c) { return c.g > 110 && c.g < 140; }), 10);
}

TEST_F(SceneRendererTest, SpritesShapesAndCanvasGroups) {
  UiBuilder ui(world_);
  Canvas* canvas = ui.AddCanvas("HUD");
  // Rows top first: red, green / blue, white.
  SpritePtr picture = Sprite::FromPixels("quadrants", 2, 2,
                                         {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
  Image* pic = ui.AddImage(canvas, "picture", UiRect::At(anchor::BottomLeft, {0, 0}, {400, 400}), picture);
  Image* dot = ui.AddImage(canvas, "dot", UiRect::At(anchor::BottomRight, {0, 0}, {400, 400}),
                           Sprite::FromShape("dot", SpriteShape::Circle, {100, 100}), {0, 1, 0, 1});
  CanvasGroup* faded = ui.AddEmpty(canvas, "faded", UiRect::Fill())->gameObject().AddComponent<CanvasGroup>();
  faded->alpha = 0;
  // Its alpha comes from the group alone: the image itself is opaque blue and would fill the top
  // 133 pixels.
  ui.AddImage(faded, "invisible", UiRect::At(anchor::Top, {0, 0}, {400, 400}), nullptr, {0, 0, 1, 1});
  Frame();
  const Rect p = pic->rectTransform()->ScreenRect();
  // The quarter points are the centres of the four texels, where blending with neighbours cannot
  // change the colour. Height 0.75 is the upper row because y runs upwards.
  EXPECT_TRUE(IsRed(At(int(p.x + p.width * 0.25f), int(p.y + p.height * 0.75f))));
  EXPECT_TRUE(IsGreen(At(int(p.x + p.width * 0.75f), int(p.y + p.height * 0.75f))));
  EXPECT_TRUE(IsBlue(At(int(p.x + p.width * 0.25f), int(p.y + p.height * 0.25f))));
  const Rect d = dot->rectTransform()->ScreenRect();
  EXPECT_TRUE(IsGreen(At(d.center())));
  EXPECT_TRUE(IsDark(At(int(d.x + 2), int(d.y + 2))));  // the circle's corner is cut away
  // Only the upper half is searched, since the picture at the bottom left has a blue quadrant of
  // its own.
  EXPECT_EQ(Count({0, float(kHeight) / 2, float(kWidth), float(kHeight) / 2}, IsBlue), 0);
}

TEST_F(SceneRendererTest, UiFollowsTheScreenSizeTheLayoutUsed) {
  // The platform laid the UI out for a screen twice the picture's size: it is scaled into the picture.
  Screen::SetSize(kWidth * 2, kHeight * 2);
  UiBuilder ui(world_);
  Canvas* canvas = ui.AddCanvas("HUD");
  ui.AddImage(canvas, "corner", UiRect::At(anchor::TopRight, {0, 0}, {108, 192}), nullptr, {0, 1, 0, 1});
  Frame();
  // 10% of the reference width and height at the top right, whatever the screen size.
  EXPECT_TRUE(IsGreen(At(kWidth - 5, kHeight - 5)));
  // The image covers 36 x 64 pixels of the picture, columns 324 to 359 and rows 576 to 639. The
  // probe at (330, 585) is just inside its inner corner; those at column 315 and row 565 are just
  // outside.
  EXPECT_TRUE(IsGreen(At(kWidth - 30, kHeight - 55)));
  EXPECT_TRUE(IsDark(At(kWidth - 45, kHeight - 5)));
  EXPECT_TRUE(IsDark(At(kWidth - 5, kHeight - 75)));
}

TEST_F(SceneRendererTest, WorldCanvasesStandInTheSceneFacingTheCamera) {
  UiBuilder ui(world_);
  Canvas* bubble = ui.AddWorldCanvas("bubble", {100, 100});
  bubble->transform().localPosition = {0, 0, 0};
  bubble->transform().localScale = Vector3(0.01f);  // 1 m
  bubble->transform().SetLocalEulerAngles({0, 90, 0});  // edge-on to the camera as placed
  ui.AddPanel(bubble, "panel", {0, 1, 0, 1});
  Frame();
  EXPECT_TRUE(IsGreen(At(kWidth / 2, kHeight / 2)));
  // Half of the 1 m panel is 0.5 / 2.887 * 320, about 55 pixels. The height gives the scale for
  // columns too because pixels are square. Probes 3 pixels either side of the edge check the size.
  const int halfPx = int(0.5f / (std::tan(30 * math::kDeg2Rad) * 5) * kHeight / 2);
  EXPECT_TRUE(IsGreen(At(kWidth / 2 + halfPx - 3, kHeight / 2)));
  EXPECT_TRUE(IsDark(At(kWidth / 2 + halfPx + 3, kHeight / 2)));
  // Nearer geometry hides it.
  Box("wall", {0, 0, -1}, {1, 0, 0, 1}, Vector3(0.3f));
  Frame();
  // The wall's near face is 3.85 units from the camera, so it reaches about 22 pixels from the
  // centre. It hides the middle of the panel and leaves the probe at 52 pixels green.
  EXPECT_TRUE(IsRed(At(kWidth / 2, kHeight / 2)));
  EXPECT_TRUE(IsGreen(At(kWidth / 2 + halfPx - 3, kHeight / 2)));
  // Placed by its own rotation instead, it is seen edge-on: a sliver at most.
  scene_.worldCanvasesFaceCamera = false;
  Frame();
  // Three full columns are 1920 pixels, against roughly 12,000 for the panel seen face on.
  EXPECT_LT(Count(Whole(), IsGreen), 3 * kHeight);
}

TEST_F(SceneRendererTest, ParticlesAreBornAtTheEmitterAndStayWhereTheyWereBorn) {
  GameObject* emitter = world_.CreateGameObject("sparks");
  ParticleSystem* ps = emitter->AddComponent<ParticleSystem>();
  ps->color = {0, 1, 0, 1};
  ps->burstCount = 20;
  ps->startSpeed = 0;  // they stay on the spot
  ps->startSize = 0.5f;
  ps->startLifetime = 2;
  // Without looping there is one burst per Play, which keeps the count at exactly 20 and lets the
  // system end for good. These fields are set before the first frame because that is when the
  // burst happens.
  ps->loop = false;
  ps->duration = 1;
  Frame();
  EXPECT_EQ(scene_.stats().particles, 20);
  EXPECT_TRUE(IsGreen(At(kWidth / 2, kHeight / 2)));
  // The emitter moves on; its particles do not follow it.
  emitter->transform().localPosition = {1, 0, 0};
  Frame();
  EXPECT_TRUE(IsGreen(At(kWidth / 2, kHeight / 2)));
  // The particles reach about 28 pixels from the origin and this column is 111 pixels away, so
  // green here would mean they had moved with the emitter.
  EXPECT_FALSE(IsGreen(At(ScreenX(1), kHeight / 2)));
  // Clear removes them; a new Play bursts at the new place.
  ps->Clear();
  Frame();
  EXPECT_EQ(scene_.stats().particles, 0);
  ps->Play();
  Frame();
  EXPECT_TRUE(IsGreen(At(ScreenX(1), kHeight / 2)));
  // Past their lifetime nothing is left.
  for (int i = 0; i < 100; ++i) world_.RunFrame(1.0 / 30);
  Frame();
  EXPECT_FALSE(ps->IsAlive());
  EXPECT_EQ(scene_.stats().particles, 0);
}

TEST_F(SceneRendererTest, TrailsFollowTheirPathAndBlurComesFromTheEffect) {
  GameObject* car = world_.CreateGameObject("car");
  car->transform().localPosition = {-1, -1, 0};
  TrailRenderer* trail = car->AddComponent<TrailRenderer>();
  trail->color = {0, 1, 0, 1};
  trail->startWidth = trail->endWidth = 0.3f;
  // Far longer than the 0.7 seconds the drive takes, so no part of the trail fades before it is
  // checked.
  trail->time = 10;
  for (int i = 0; i <= 20; ++i) {
    car->transform().localPosition = {-1 + 0.1f * i, -1, 0};
    // A frame per step lets the trail record the path from x = -1 to 1; a single jump would give
    // it no points between.
    Frame();
  }
  EXPECT_EQ(scene_.stats().trails, 1);
  // One unit below the centre is row 209. The trail is 0.3 wide, about 17 pixels to each side of
  // that row, so the probe 40 rows higher is clear of it.
  const int y = int(kHeight / 2 - 1 / (std::tan(30 * math::kDeg2Rad) * 5) * kHeight / 2);
  EXPECT_TRUE(IsGreen(At(ScreenX(-0.5f), y)));
  EXPECT_TRUE(IsGreen(At(ScreenX(0.5f), y)));
  EXPECT_FALSE(IsGreen(At(ScreenX(0), y + 40)));

  EXPECT_EQ(scene_.stats().blur, 0);
  BlurEffect* blur = cameraObject_->AddComponent<BlurEffect>();
  blur->intensity = 0.5f;
  Frame();
  EXPECT_EQ(scene_.stats().blur, 0.5f);
  // The scene's stats hold the strength asked for, the renderer's say whether a blur was really
  // done, so both ends are checked.
  EXPECT_TRUE(scene_.renderer().stats().blurred);
  blur->SetEnabled(false);
  Frame();
  EXPECT_FALSE(scene_.renderer().stats().blurred);
}

TEST_F(SceneRendererTest, AFocusedInputFieldShowsACaret) {
  UiBuilder ui(world_);
  Canvas* canvas = ui.AddCanvas("HUD");
  InputField* field = ui.AddInputField(canvas, "name", UiRect::At(anchor::Center, {0, 0}, {800, 160}), "", 0, 60);
  // A black background and green text leave the letters and the caret as the only green in the
  // field.
  field->GetComponent<Image>()->color = {0, 0, 0, 1};
  field->textComponent->color = {0, 1, 0, 1};
  field->SetText("Sam");
  Frame();
  const Rect r = field->GetComponent<RectTransform>()->ScreenRect();
  const int unfocused = Count(r, IsGreen);
  EXPECT_GT(unfocused, 20);  // the text itself
  field->ActivateInputField();
  Time::Reset();  // the caret is on in the first half of each blink
  Frame();
  // The text is the same in both frames, so the extra green pixels can only be the caret.
  EXPECT_GT(Count(r, IsGreen), unfocused + 10);
}

}  // namespace
}  // namespace dt
