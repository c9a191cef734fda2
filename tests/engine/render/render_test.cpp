// Offscreen frames read back and checked for tolerant facts: where things land, what colour they
// have, how much of a rect a shape or fill covers. No golden images.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <tuple>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include "engine/core/Log.h"
#include "render_fixture.h"

namespace dt::gfx {
namespace {

using test::Rgba;

Matrix4 Place(const Vector3& p, const Vector3& scale = {1, 1, 1}) {
  return glm::scale(glm::translate(Matrix4(1), p), scale);
}

bool IsRed(Rgba c) { return c.r > 150 && c.g < 70 && c.b < 70; }
bool IsGreen(Rgba c) { return c.g > 150 && c.r < 70 && c.b < 70; }
bool IsBlue(Rgba c) { return c.b > 150 && c.r < 70 && c.g < 70; }
bool IsBlack(Rgba c) { return c.r < 10 && c.g < 10 && c.b < 10; }

// A floor strip of quads 0.5 m long along +z, quad q starting at z0 + 0.5 q, in two colours in
// turn, so that a part drawn from the wrong place or skipped shows.
MeshData StripOfQuads(int first, int count, float z0, float height) {
  MeshData m;
  for (int q = first; q < first + count; ++q) {
    const float a = z0 + 0.5f * q, b = a + 0.5f;
    const Color c = q % 2 ? Color{0.9f, 0.3f, 0.2f, 1} : Color{0.2f, 0.3f, 0.9f, 1};
    const uint32_t base = uint32_t(m.positions.size());
    for (const Vector3& p : {Vector3(-2, height, a), Vector3(2, height, a), Vector3(2, height, b), Vector3(-2, height, b)}) {
      m.positions.push_back(p);
      m.normals.push_back({0, 1, 0});
      m.colors.push_back(c);
    }
    for (uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) m.indices.push_back(base + i);
  }
  return m;
}

class SceneTest : public test::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped()) return;
    box_ = renderer_.CreateMesh(MeshData::Box({1, 1, 1}));
    ASSERT_NE(box_, 0u);
  }
  // Looks along +z from z = -5 at the height of the origin.
  void LookAtOrigin() {
    CameraView cam;
    cam.position = {0, 0, -5};
    renderer_.SetCamera(cam);
  }
  // Screen column of a world x at `depth` metres in front of that camera (60 degree vertical view).
  static int ScreenX(float x, float depth = 5) {
    const float halfWidth = std::tan(30 * math::kDeg2Rad) * depth * float(kWidth) / kHeight;
    return int(kWidth / 2 + x / halfWidth * kWidth / 2);
  }
  // A blue sky fading to white at the horizon, a green ground, and fog between the two distances.
  void SkyAndGround(float fogStart, float fogEnd) {
    Lighting l;
    l.fogStart = fogStart;
    l.fogEnd = fogEnd;
    l.zenithColor = {0.1f, 0.3f, 0.9f, 1};
    l.horizonColor = {0.9f, 0.9f, 0.9f, 1};
    renderer_.SetLighting(l);
    GroundStyle ground;
    ground.color = {0.2f, 0.8f, 0.2f, 1};
    renderer_.SetGround(ground);
  }
  MeshId box_ = 0;
};

TEST_F(SceneTest, SkyAboveTheHorizonAndGroundBelow) {
  Begin();
  Lighting l;
  l.fogEnd = l.fogStart;
  l.zenithColor = {0.1f, 0.3f, 0.9f, 1};
  l.horizonColor = {0.9f, 0.9f, 0.9f, 1};
  renderer_.SetLighting(l);
  GroundStyle ground;
  ground.color = {0.2f, 0.8f, 0.2f, 1};
  ground.tileSize = 0;
  renderer_.SetGround(ground);
  CameraView cam;
  cam.position = {0, 2, 0};
  renderer_.SetCamera(cam);
  End();
  const Rgba top = At(kWidth / 2, kHeight - 2);
  EXPECT_GT(top.b, 200);
  EXPECT_LT(top.r, 130);  // well toward the zenith colour
  const Rgba nearHorizon = At(kWidth / 2, kHeight / 2 + 4);
  EXPECT_GT(nearHorizon.r, 170);  // pale toward the horizon
  const Rgba below = At(kWidth / 2, 10);
  EXPECT_GT(below.g, below.r + 60);
  EXPECT_GT(below.g, below.b + 60);
}

// The sky is drawn only above the rows the ground covers from edge to edge; wherever the ground
// ends, is cut by the far plane or tilts with the camera, the sky must still fill what is left.
TEST_F(SceneTest, TheSkyFillsEveryPixelTheGroundLeaves) {
  const Quaternion level{1, 0, 0, 0};
  const struct {
    const char* name;
    Quaternion rotation;
    float farPlane;
  } cases[] = {
      {"level", level, 1000},
      {"looking down", glm::angleAxis(25 * math::kDeg2Rad, Vector3(1, 0, 0)), 1000},
      {"rolled", glm::angleAxis(20 * math::kDeg2Rad, Vector3(0, 0, 1)), 1000},
      {"far plane before the ground's edge", glm::angleAxis(10 * math::kDeg2Rad, Vector3(1, 0, 0)), 40},
  };
  for (const auto& c : cases) {
    Begin();
    renderer_.letterboxColor = {1, 0, 0, 1};  // what a pixel left unpainted shows
    SkyAndGround(10, 20);  // the smallest ground: it ends well before the horizon
    CameraView cam;
    cam.position = {3, 20, -7};
    cam.rotation = c.rotation;
    cam.farPlane = c.farPlane;
    renderer_.SetCamera(cam);
    End();
    renderer_.letterboxColor = {0, 0, 0, 1};
    EXPECT_EQ(Count(0, 0, kWidth, kHeight, [](Rgba p) { return p.r == 255 && p.g == 0 && p.b == 0; }), 0) << c.name;
  }
}

TEST_F(SceneTest, MeshesLandWhereTheCameraSeesThem) {
  Begin();
  PlainSky({0, 0, 0, 1});
  LookAtOrigin();
  renderer_.DrawMesh(box_, 0, Place({0, 0, 0}), {1, 0, 0, 1});
  renderer_.DrawMesh(box_, 0, Place({1, 0, 0}, {0.5f, 0.5f, 0.5f}), {0, 1, 0, 1});  // +x is to the right
  renderer_.DrawMesh(box_, 0, Place({0, 2, 0}, {0.5f, 0.5f, 0.5f}), {0, 0, 1, 1});  // +y is up
  End();
  const int cx = kWidth / 2, cy = kHeight / 2;
  EXPECT_TRUE(IsRed(At(cx, cy)));
  EXPECT_TRUE(IsBlack(At(5, cy)));
  EXPECT_GT(Count(ScreenX(0.9f), cy - 20, ScreenX(1.1f), cy + 20, IsGreen), 100);
  EXPECT_EQ(Count(0, 0, cx, kHeight, IsGreen), 0);
  EXPECT_GT(Count(cx - 40, cy + 20, cx + 40, kHeight, IsBlue), 100);
  EXPECT_EQ(Count(0, 0, kWidth, cy, IsBlue), 0);
  EXPECT_EQ(renderer_.stats().meshDraws, 3);
  EXPECT_EQ(renderer_.stats().meshBatches, 1);  // one instanced draw for one mesh
}

TEST_F(SceneTest, InstancedRunsKeepEachDrawsMatrixAndTintAcrossMeshes) {
  Begin();
  PlainSky({0, 0, 0, 1});
  LookAtOrigin();
  const MeshId other = renderer_.CreateMesh(MeshData::Box({1, 1, 1}));
  // Interleaved submission: the renderer sorts into runs per mesh, each run must still pick up
  // its own instances.
  const Color colors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
  for (int i = 0; i < 4; ++i)
    renderer_.DrawMesh(i % 2 ? other : box_, 0, Place({-1.2f + 0.8f * i, 0, 0}, {0.4f, 0.4f, 0.4f}), colors[i]);
  End();
  EXPECT_EQ(renderer_.stats().meshBatches, 2);
  for (int i = 0; i < 4; ++i) {
    const Rgba c = At(ScreenX(-1.2f + 0.8f * i), kHeight / 2);
    EXPECT_GT(c.r, colors[i].r > 0 ? 150 : -1) << i;
    EXPECT_LT(c.r, colors[i].r > 0 ? 256 : 70) << i;
    EXPECT_GT(c.g, colors[i].g > 0 ? 150 : -1) << i;
    EXPECT_LT(c.g, colors[i].g > 0 ? 256 : 70) << i;
    EXPECT_GT(c.b, colors[i].b > 0 ? 150 : -1) << i;
    EXPECT_LT(c.b, colors[i].b > 0 ? 256 : 70) << i;
  }
}

TEST_F(SceneTest, TransparentMeshesBlendOverWhatIsBehind) {
  Begin();
  PlainSky({0, 0, 0, 1});
  LookAtOrigin();
  renderer_.DrawMesh(box_, 0, Place({0, 0, 3}, {3, 3, 0.2f}), {1, 0, 0, 1});
  renderer_.DrawMesh(box_, 0, Place({0, 0, 0}), {0, 0, 1, 0.5f});
  End();
  const Rgba mixed = At(kWidth / 2, kHeight / 2);
  const Rgba behindOnly = At(kWidth / 2 + 70, kHeight / 2);
  // Half of the red behind shows through one layer of glass (not a quarter through two).
  EXPECT_NEAR(mixed.r, behindOnly.r / 2, 12);
  EXPECT_GT(mixed.b, 60);
  EXPECT_TRUE(IsRed(behindOnly));
}

TEST_F(SceneTest, EmissionAddsLightAndUnlitSkipsIt) {
  Begin();
  PlainSky({0, 0, 0, 1});
  LookAtOrigin();
  const Color grey{0.5f, 0.5f, 0.5f, 1};
  renderer_.DrawMesh(box_, 0, Place({-0.8f, 0, 0}, {0.6f, 0.6f, 0.6f}), grey);
  renderer_.DrawMesh(box_, 0, Place({0, 0, 0}, {0.6f, 0.6f, 0.6f}), grey, {0.3f, 0, 0, 1});
  renderer_.DrawMesh(box_, 0, Place({0.8f, 0, 0}, {0.6f, 0.6f, 0.6f}), grey, {0, 0, 0, 1}, true);
  End();
  const Rgba lit = At(ScreenX(-0.8f), kHeight / 2), glowing = At(ScreenX(0), kHeight / 2),
             flat = At(ScreenX(0.8f), kHeight / 2);
  EXPECT_NEAR(glowing.r - lit.r, 77, 3);
  EXPECT_NEAR(glowing.g, lit.g, 2);
  EXPECT_NEAR(flat.r, 128, 2);
  EXPECT_NEAR(flat.g, 128, 2);
}

TEST_F(SceneTest, MeshesOutsideTheViewOrPastTheFogAreCulled) {
  Begin();
  Lighting l;
  l.zenithColor = l.horizonColor = {0, 0, 0, 1};
  l.fogStart = 50;
  l.fogEnd = 100;
  renderer_.SetLighting(l);
  LookAtOrigin();
  renderer_.DrawMesh(box_, 0, Place({0, 0, -10}), {1, 0, 0, 1});   // behind the camera
  renderer_.DrawMesh(box_, 0, Place({0, 0, 200}), {1, 0, 0, 1});   // all fog
  renderer_.DrawMesh(box_, 0, Place({-40, 0, 0}), {1, 0, 0, 1});   // far off to the left
  // Its centre is past the right edge but its corner is on screen.
  const float edge = std::tan(30 * math::kDeg2Rad) * 5 * float(kWidth) / kHeight;
  renderer_.DrawMesh(box_, 0, Place({edge + 0.3f, 0, 0}), {0, 1, 0, 1});
  End();
  EXPECT_EQ(renderer_.stats().meshDraws, 4);
  EXPECT_EQ(renderer_.stats().meshesCulled, 3);
  EXPECT_GT(Count(kWidth - 20, kHeight / 2 - 10, kWidth, kHeight / 2 + 10, IsGreen), 50);
}

// A level's merged meshes run from behind the camera into the fog. Drawn in pieces, they must give
// the same picture as the same triangles in small meshes drawn whole, in the same order.
TEST_F(SceneTest, LargeMeshesDrawnInPiecesLookTheSameAsSmallOnes) {
  // A floor strip of 600 quads along +z from behind the camera to past the fog's end.
  constexpr int kQuads = 600, kQuadsPerSmallMesh = 50;
  auto strip = [](int first, int count) { return StripOfQuads(first, count, -100, 0); };
  const MeshId whole = renderer_.CreateMesh(strip(0, kQuads));
  std::vector<MeshId> small;
  for (int q = 0; q < kQuads; q += kQuadsPerSmallMesh) small.push_back(renderer_.CreateMesh(strip(q, kQuadsPerSmallMesh)));
  auto frame = [&](const std::vector<MeshId>& meshes, bool fog) {
    Begin();
    Lighting l;
    l.zenithColor = {0, 0, 0, 1};
    l.horizonColor = {0.5f, 0.5f, 0.5f, 1};
    l.fogStart = 20;
    l.fogEnd = fog ? 120 : 20;
    renderer_.SetLighting(l);
    CameraView cam;
    cam.position = {0, 1.5f, 0};
    renderer_.SetCamera(cam);
    for (MeshId m : meshes) renderer_.DrawMesh(m, 0, Matrix4(1));
    End();
    return pixels_;
  };
  const std::vector<uint8_t> inPieces = frame({whole}, true);
  EXPECT_GT(renderer_.stats().meshPiecesCulled, 0);  // the pieces behind the camera
  const Rgba nearPixel = At(kWidth / 2, 30), farPixel = At(kWidth / 2, kHeight / 2 - 8);  // about 3 m and 100 m ahead
  EXPECT_TRUE(frame(small, true) == inPieces);
  // Fog shows far away and adds nothing near the camera.
  frame({whole}, false);
  const Rgba nearUnfogged = At(kWidth / 2, 30), farUnfogged = At(kWidth / 2, kHeight / 2 - 8);
  EXPECT_EQ(std::tie(nearPixel.r, nearPixel.g, nearPixel.b), std::tie(nearUnfogged.r, nearUnfogged.g, nearUnfogged.b));
  EXPECT_GT(std::abs(farPixel.r - farUnfogged.r) + std::abs(farPixel.b - farUnfogged.b), 60);
}

// Below the rows where the ground is nearer than the fog's start, meshes and the ground are drawn
// without fog; a mesh that crosses that row is drawn in two parts, and a run of instances splits
// where its instances need another program. The picture must be the one each draw gives with a
// single program, byte for byte: a part lost above the row, fog left out where it shows, or an
// instance drawn with another's matrix, changes it.
TEST_F(SceneTest, RowsNearerThanTheFogLookAsWithFogEverywhere) {
  // A road of 600 quads from behind the camera far into the fog (drawn in pieces), towers along
  // it that rise across the rows, and a box that tints each of its faces.
  const MeshId roadMesh = renderer_.CreateMesh(StripOfQuads(0, 600, -20, 0.05f));
  std::vector<MeshId> ownBoxes;  // the towers as meshes of their own: one draw each
  for (int k = 0; k < 13; ++k) ownBoxes.push_back(renderer_.CreateMesh(MeshData::Box({1, 1, 1})));
  const struct {
    const char* name;
    Vector3 position;
    Quaternion rotation;
    bool someRowsNear, allRowsNear;
  } cases[] = {
      {"looking ahead", {0, 3, -6}, glm::angleAxis(8 * math::kDeg2Rad, Vector3(1, 0, 0)), true, false},
      {"rolled", {1, 3, -6}, glm::angleAxis(20 * math::kDeg2Rad, Vector3(0.3f, 0, 1)), true, false},
      {"looking down", {0, 4, 0}, glm::angleAxis(70 * math::kDeg2Rad, Vector3(1, 0, 0)), true, true},
      {"high above", {0, 40, -6}, glm::angleAxis(30 * math::kDeg2Rad, Vector3(1, 0, 0)), false, false},
  };
  for (const auto& c : cases) {
    auto frame = [&](bool fogFreeRows, bool oneRun) {
      renderer_.fogFreeRows = fogFreeRows;
      Begin();
      SkyAndGround(25, 70);
      CameraView cam;
      cam.position = c.position;
      cam.rotation = c.rotation;
      renderer_.SetCamera(cam);
      renderer_.DrawMesh(roadMesh, 0, Matrix4(1));
      for (int k = 0; k < 12; ++k)
        renderer_.DrawMesh(oneRun ? box_ : ownBoxes[size_t(k)], 0, Place({k % 2 ? 4.5f : -4.5f, 3, 4.0f + 6 * k}, {2, 6, 2}),
                           Color{0.4f + 0.05f * k, 0.6f, 0.5f, 1});
      renderer_.DrawMesh(oneRun ? box_ : ownBoxes[12], 0, Place({-3, 1, 3}, {1, 2, 1}), Color{0.9f, 0.9f, 0.2f, 1});
      End();
      renderer_.fogFreeRows = true;
      return pixels_;
    };
    const std::vector<uint8_t> split = frame(true, true);
    const int rows = renderer_.stats().rowsWithoutFog;
    EXPECT_EQ(rows > 0, c.someRowsNear) << c.name;
    EXPECT_EQ(rows == kHeight, c.allRowsNear) << c.name;
    EXPECT_TRUE(frame(false, true) == split) << c.name;
    EXPECT_TRUE(frame(true, false) == split) << c.name;
  }
}

TEST_F(SceneTest, BackFacesAreCulledAlsoUnderMirroringMatrices) {
  // A square facing -z, toward the camera: (b - a) x (c - a) points at it.
  MeshData card;
  card.positions = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
  card.normals.assign(4, Vector3(0, 0, -1));
  card.indices = {0, 1, 2, 0, 2, 3};
  ASSERT_LT(glm::cross(card.positions[1] - card.positions[0], card.positions[2] - card.positions[0]).z, 0);
  const MeshId front = renderer_.CreateMesh(card);
  struct Case {
    const char* name;
    Matrix4 model;
    bool seen;
  };
  const Case cases[] = {
      {"facing the camera", Matrix4(1), true},
      {"turned away", glm::rotate(Matrix4(1), math::kPi, Vector3(0, 1, 0)), false},
      {"mirrored in x", glm::scale(Matrix4(1), Vector3(-1, 1, 1)), true},
      {"mirrored and turned away", glm::scale(glm::rotate(Matrix4(1), math::kPi, Vector3(0, 1, 0)), Vector3(-1, 1, 1)),
       false},
  };
  for (const Case& c : cases) {
    Begin();
    PlainSky({0, 0, 0, 1});
    LookAtOrigin();
    renderer_.DrawMesh(front, 0, c.model, {1, 0, 0, 1}, {0, 0, 0, 1}, true);
    End();
    EXPECT_EQ(IsRed(At(kWidth / 2, kHeight / 2)), c.seen) << c.name;
  }
}

TEST_F(SceneTest, SubmeshesAndComputedNormals) {
  Begin();
  PlainSky({0, 0, 0, 1});
  LookAtOrigin();
  MeshData two = MeshData::Box({1, 1, 1});
  two.submeshes = {{0, 18}, {18, 18}};  // three faces each
  const MeshId split = renderer_.CreateMesh(two);
  ASSERT_EQ(renderer_.SubmeshCount(split), 2);
  MeshData flat = MeshData::Box({1, 1, 1});
  flat.normals.clear();
  const MeshId computed = renderer_.CreateMesh(flat);
  ASSERT_NE(computed, 0u);
  renderer_.DrawMesh(box_, 0, Place({-0.8f, 0, 0}, {0.6f, 0.6f, 0.6f}), {0.8f, 0.8f, 0.8f, 1});
  renderer_.DrawMesh(computed, 0, Place({0.8f, 0, 0}, {0.6f, 0.6f, 0.6f}), {0.8f, 0.8f, 0.8f, 1});
  End();
  // The front face (facing -z, toward the camera) is lit the same with given or computed normals.
  const Rgba given = At(ScreenX(-0.8f), kHeight / 2), derived = At(ScreenX(0.8f), kHeight / 2);
  EXPECT_GT(given.r, 30);
  EXPECT_NEAR(given.r, derived.r, 3);
  EXPECT_NEAR(given.b, derived.b, 3);

  Begin();
  PlainSky({0, 0, 0, 1});
  LookAtOrigin();
  renderer_.DrawMesh(split, 0, Place({0, 0, 0}, {2, 2, 2}), {1, 0, 0, 1});
  renderer_.DrawMesh(split, 1, Place({0, 0, 0}, {2, 2, 2}), {0, 1, 0, 1});
  End();
  // Submesh 0 holds +x, -x, +y; submesh 1 holds -y, +z, -z: the front (-z) face is green.
  EXPECT_TRUE(IsGreen(At(kWidth / 2, kHeight / 2)));
}

TEST_F(SceneTest, ParticlesAndTrailsFaceTheCamera) {
  Begin();
  PlainSky({0, 0, 0, 1});
  LookAtOrigin();
  renderer_.DrawBillboard({0, 0, 0}, 1, {1, 1, 1, 1});
  const Vector3 points[] = {{-2, -1.5f, 0}, {0, -1.5f, 0}, {2, -1.5f, 0}};
  const Color colors[] = {{0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}};
  renderer_.DrawStrip(points, colors, 0.5f);
  End();
  const Rgba centre = At(kWidth / 2, kHeight / 2);
  EXPECT_GT(centre.r, 200);
  EXPECT_GT(centre.b, 200);
  // Round, not square: the corner of the billboard's square stays dark.
  const int halfPx = int(0.5f / (std::tan(30 * math::kDeg2Rad) * 5) * kHeight / 2);
  EXPECT_TRUE(IsBlack(At(kWidth / 2 + halfPx - 2, kHeight / 2 + halfPx - 2)));
  EXPECT_GT(Count(0, 0, kWidth, kHeight / 2 - 50, [](Rgba c) { return c.g > 120 && c.r < 60; }), 500);
  EXPECT_EQ(renderer_.stats().particles, 1);
}

TEST_F(SceneTest, WideTargetsAreLetterboxed) {
  Begin(1280, 720);
  PlainSky({0, 0, 1, 1});
  UiQuad corner;
  corner.rect = {0, 0, 10, 10};
  corner.color = {1, 0, 0, 1};
  renderer_.DrawQuad(corner);
  End();
  const Viewport vp = renderer_.viewport();
  EXPECT_EQ(vp.height, 720);
  EXPECT_EQ(vp.width, 405);
  EXPECT_EQ(vp.x, (1280 - 405) / 2);
  EXPECT_TRUE(IsBlack(At(10, 360)));
  EXPECT_TRUE(IsBlack(At(1270, 360)));
  EXPECT_TRUE(IsBlue(At(640, 360)));
  // UI coordinates start at the picture's corner, not the window's.
  EXPECT_TRUE(IsRed(At(vp.x + 3, 3)));
  EXPECT_TRUE(IsBlack(At(vp.x - 3, 3)));

  struct Case {
    int w, h;
    Viewport expect;
  };
  const Case cases[] = {{720, 1280, {0, 0, 720, 1280}}, {720, 1560, {0, 0, 720, 1560}}, {1000, 1000, {218, 0, 563, 1000}},
                        {0, 0, {0, 0, 1, 1}}};
  for (const Case& c : cases) EXPECT_EQ(LetterboxViewport(c.w, c.h), c.expect) << c.w << "x" << c.h;
  EXPECT_EQ(LetterboxViewport(1280, 720, 0), (Viewport{0, 0, 1280, 720}));
}

class UiTest : public test::RenderTest {
 protected:
  // One quad on a black picture; returns the share of its rect that came out coloured.
  float Coverage(const UiQuad& q) {
    Begin();
    PlainSky({0, 0, 0, 1});
    renderer_.DrawQuad(q);
    End();
    const int x0 = int(q.rect.x), y0 = int(q.rect.y), x1 = int(q.rect.xMax()), y1 = int(q.rect.yMax());
    const int lit = Count(x0, y0, x1, y1, [](Rgba c) { return c.r > 127; });
    EXPECT_EQ(Count(0, 0, kWidth, y0 - 1, [](Rgba c) { return c.r > 0; }), 0) << "drawn outside its rect";
    return float(lit) / float((x1 - x0) * (y1 - y0));
  }
  static UiQuad Square() {
    UiQuad q;
    q.rect = {100, 240, 160, 160};
    q.color = {1, 1, 1, 1};
    return q;
  }
};

TEST_F(UiTest, ShapesCoverTheirShareOfTheRect) {
  // `empty` and `lit`, where given, are a pixel inside the rect the shape leaves out (the ring's
  // middle, the rounded corner) and one it covers.
  struct Pixel {
    int x = -1, y = -1;
  };
  struct Case {
    const char* name;
    UiShape shape;
    float radius, outline;
    float expect;
    Pixel empty, lit;
  };
  const float pi = math::kPi;
  const Case cases[] = {
      {"rect", UiShape::Rect, 0, 0, 1.0f, {}, {}},
      {"circle", UiShape::Ellipse, 0, 0, pi / 4, {}, {}},
      {"rounded", UiShape::RoundedRect, 40, 0, 1 - (4 - pi) * 1600 / 25600, {102, 242}, {180, 320}},
      {"radius clamped to a circle", UiShape::RoundedRect, 500, 0, pi / 4, {}, {}},
      {"ring", UiShape::Ellipse, 0, 10, pi * (80 * 80 - 70 * 70) / 25600, {180, 320}, {105, 320}},
      {"frame", UiShape::Rect, 0, 10, 1 - 140.0f * 140 / 25600, {}, {}},
  };
  for (const Case& c : cases) {
    UiQuad q = Square();
    q.shape = c.shape;
    q.cornerRadius = c.radius;
    q.outline = c.outline;
    EXPECT_NEAR(Coverage(q), c.expect, 0.02f) << c.name;
    if (c.empty.x >= 0) { EXPECT_LT(At(c.empty.x, c.empty.y).r, 10) << c.name << " is hollow there"; }
    if (c.lit.x >= 0) { EXPECT_GT(At(c.lit.x, c.lit.y).r, 200) << c.name; }
  }
}

TEST_F(UiTest, ColoursRoundToTheNearestByteHalvesUp) {
  // A plain opaque quad over black shows its colour's bytes as they were packed.
  struct Case {
    float value;
    int expect;
  };
  const Case cases[] = {{0.5f, 128}, {0.25f, 64}, {0.75f, 191}, {2, 255}, {-1, 0}, {std::nanf(""), 0}};
  for (const Case& c : cases) {
    UiQuad q = Square();
    q.color = {c.value, 1 - std::min(std::max(c.value, 0.0f), 1.0f), 0, 1};
    Begin();
    PlainSky({0, 0, 0, 1});
    renderer_.DrawQuad(q);
    End();
    EXPECT_EQ(At(180, 320).r, c.expect) << c.value;
  }
}

TEST_F(UiTest, FillsShowTheirAmountFromTheirOrigin) {
  struct Case {
    const char* name;
    FillMethod method;
    float amount;
    int origin;
    bool clockwise;
    float expect;
    int litX, litY, darkX, darkY;  // a pixel inside the filled part and one outside it
  };
  // Square: x 100..260, y 240..400, centre (180, 320).
  const Case cases[] = {
      {"left half", FillMethod::Horizontal, 0.5f, 0, true, 0.5f, 120, 320, 240, 320},
      {"right half", FillMethod::Horizontal, 0.5f, 1, true, 0.5f, 240, 320, 120, 320},
      {"bottom quarter", FillMethod::Vertical, 0.25f, 0, true, 0.25f, 180, 250, 180, 300},
      {"top quarter", FillMethod::Vertical, 0.25f, 1, true, 0.25f, 180, 390, 180, 340},
      {"clockwise from the top", FillMethod::Radial360, 0.25f, 2, true, 0.25f, 230, 370, 130, 370},
      {"anticlockwise from the top", FillMethod::Radial360, 0.25f, 2, false, 0.25f, 130, 370, 230, 370},
      {"half from the bottom, anticlockwise", FillMethod::Radial360, 0.5f, 0, false, 0.5f, 230, 300, 130, 300},
      {"three quarters from the left", FillMethod::Radial360, 0.75f, 3, true, 0.75f, 130, 370, 130, 270},
      {"full", FillMethod::Radial360, 1, 0, true, 1, 130, 270, 0, 0},
      {"amount over one is full", FillMethod::Horizontal, 1.5f, 0, true, 1, 250, 320, 0, 0},
  };
  for (const Case& c : cases) {
    UiQuad q = Square();
    q.fill = {c.method, c.amount, c.origin, c.clockwise};
    EXPECT_NEAR(Coverage(q), c.expect, 0.02f) << c.name;
    EXPECT_GT(At(c.litX, c.litY).r, 200) << c.name;
    EXPECT_LT(At(c.darkX, c.darkY).r, 10) << c.name;
  }
  UiQuad empty = Square();
  empty.fill = {FillMethod::Horizontal, 0, 0, true};
  EXPECT_EQ(Coverage(empty), 0);
  // A fill clips the shape too: half a circle.
  UiQuad halfCircle = Square();
  halfCircle.shape = UiShape::Ellipse;
  halfCircle.fill = {FillMethod::Vertical, 0.5f, 0, true};
  EXPECT_NEAR(Coverage(halfCircle), math::kPi / 8, 0.02f);
}

TEST_F(UiTest, SpritesKeepTheirOrientationAndUvRect) {
  // Rows top first: red, green / blue, white.
  const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  const TextureId tex = renderer_.CreateTexture(2, 2, pixels, false);
  ASSERT_NE(tex, 0u);
  UiQuad q = Square();
  q.texture = tex;
  Begin();
  PlainSky({0, 0, 0, 1});
  renderer_.DrawQuad(q);
  End();
  EXPECT_TRUE(IsRed(At(120, 380)));     // top left
  EXPECT_TRUE(IsGreen(At(240, 380)));   // top right
  EXPECT_TRUE(IsBlue(At(120, 260)));    // bottom left
  const Rgba white = At(240, 260);
  EXPECT_GT(white.r + white.g + white.b, 700);

  q.uv = {0.5f, 0, 0.5f, 0.5f};  // the green texel alone
  q.color = {0.5f, 1, 1, 1};     // tints multiply
  Begin();
  PlainSky({0, 0, 0, 1});
  renderer_.DrawQuad(q);
  End();
  EXPECT_EQ(Count(100, 240, 260, 400, IsGreen), 160 * 160);

  // A destroyed texture draws nothing rather than a white box.
  renderer_.DestroyTexture(tex);
  Begin();
  PlainSky({0, 0, 0, 1});
  renderer_.DrawQuad(q);
  End();
  EXPECT_TRUE(IsBlack(At(180, 320)));
}

TEST_F(UiTest, SpritesDrawnOnlyWhereTheirTexelsShowLookAsDrawnWhole) {
  // An icon whose picture fills part of its square, with a faint rim round it; the picture reaches
  // the right edge, so sampling past it clamps onto ink.
  constexpr int kW = 16, kH = 12;
  std::vector<uint8_t> icon(kW * kH * 4, 0);
  for (int y = 3; y < 9; ++y)
    for (int x = 5; x < kW; ++x) {
      uint8_t* t = &icon[size_t(y * kW + x) * 4];
      const bool rim = y == 3 || y == 8 || x == 5;
      t[0] = uint8_t(40 + 13 * x), t[1] = uint8_t(200 - 11 * y), t[2] = 90, t[3] = rim ? 60 : uint8_t(120 + 9 * x);
    }
  const TextureId smooth = renderer_.CreateTexture(kW, kH, icon.data(), true);
  const TextureId sharp = renderer_.CreateTexture(kW, kH, icon.data(), false);
  ASSERT_NE(smooth, 0u);
  ASSERT_NE(sharp, 0u);
  const struct {
    const char* name;
    TextureId texture;
    Rect rect, uv;
    UiShape shape;
    int width;  // of the target: wider ones are letterboxed
  } cases[] = {
      {"magnified, smooth", smooth, {20.3f, 30.6f, 219.7f, 164.2f}, {0, 0, 1, 1}, UiShape::Rect, kWidth},
      {"magnified, nearest", sharp, {20.3f, 30.6f, 219.7f, 164.2f}, {0, 0, 1, 1}, UiShape::Rect, kWidth},
      {"minified", smooth, {100.4f, 300.2f, 9.3f, 7.1f}, {0, 0, 1, 1}, UiShape::Rect, kWidth},
      {"part of the texture", smooth, {50.5f, 200.5f, 150, 120}, {0.25f, 0.2f, 0.5f, 0.6f}, UiShape::Rect, kWidth},
      {"uv past the edge clamps onto ink", smooth, {10, 400.5f, 300, 100}, {0, 0, 1.8f, 1}, UiShape::Rect, kWidth},
      {"a rounded sprite", smooth, {60.25f, 80.75f, 200, 150}, {0, 0, 1, 1}, UiShape::RoundedRect, kWidth},
      {"letterboxed", smooth, {20.3f, 30.6f, 219.7f, 164.2f}, {0, 0, 1, 1}, UiShape::Rect, 800},
  };
  for (const auto& c : cases) {
    auto frame = [&](bool inkOnly) {
      renderer_.spritesInkOnly = inkOnly;
      Begin(c.width, kHeight);
      PlainSky({0.1f, 0.2f, 0.3f, 1});
      UiQuad band;  // something translucent under the sprite, so a blend where none belongs shows
      band.rect = {0, 0, kWidth, 500};
      band.color = {0.9f, 0.6f, 0.2f, 0.4f};
      renderer_.DrawQuad(band);
      UiQuad q;
      q.rect = c.rect;
      q.uv = c.uv;
      q.texture = c.texture;
      q.shape = c.shape;
      q.cornerRadius = 20;
      q.color = {1, 0.9f, 0.8f, 0.93f};
      renderer_.DrawQuad(q);
      End();
      return pixels_;
    };
    const std::vector<uint8_t> whole = frame(false), inkOnly = frame(true);
    renderer_.spritesInkOnly = true;
    EXPECT_TRUE(whole == inkOnly) << c.name;
  }
}

TEST_F(UiTest, TextDrawsInsideItsLabelRect) {
  const Rect label{40, 300, 280, 80};
  const auto red = [](Rgba c) { return c.r > 128 && c.b < 100; };
  for (HAlign align : {HAlign::Left, HAlign::Center, HAlign::Right}) {
    Begin();
    PlainSky({0, 0, 1, 1});
    const TextRun runs[] = {{"Coins ", {1, 0, 0, 1}, 28}, {"120", {1, 0, 0, 1}, 36, true}};
    TextOptions o;
    o.horizontal = align;
    o.vertical = VAlign::Middle;
    renderer_.DrawText(runs, label, o);
    End();
    const int inside = Count(int(label.x), int(label.y), int(label.xMax()), int(label.yMax()), red);
    EXPECT_GT(inside, 300);
    EXPECT_EQ(Count(0, 0, kWidth, kHeight, red), inside) << "text ink outside the label rect";
    // Ink columns: the text hugs the side it is aligned to.
    int first = kWidth, last = -1;
    for (int x = 0; x < kWidth; ++x)
      if (Count(x, int(label.y), x + 1, int(label.yMax()), red) > 0) first = std::min(first, x), last = x;
    const float inkCentre = 0.5f * float(first + last);
    if (align == HAlign::Left) {
      EXPECT_NEAR(first, label.x, 5);
    } else if (align == HAlign::Right) {
      EXPECT_NEAR(last, label.xMax(), 5);
    } else {
      EXPECT_NEAR(inkCentre, label.center().x, 5);
    }
  }
  EXPECT_GT(renderer_.stats().uiQuads, 5);
  EXPECT_EQ(renderer_.stats().uiBatches, 1);  // every glyph from the one atlas
}

TEST_F(UiTest, ScreenUiStaysSharpOverABlurredView) {
  MeshId box = renderer_.CreateMesh(MeshData::Box({1, 1, 1}));
  auto frame = [&](float blur) {
    Begin();
    PlainSky({0, 0, 0, 1});
    CameraView cam;
    cam.position = {0, 0, -5};
    renderer_.SetCamera(cam);
    renderer_.DrawMesh(box, 0, Place({-2, 0, 0}, {4, 20, 1}), {1, 1, 1, 1});  // right edge mid-screen
    UiQuad bar;
    bar.rect = {260, 40, 90, 40};  // well clear of the box edge
    bar.color = {1, 1, 1, 1};
    renderer_.DrawQuad(bar);
    renderer_.SetBlur(blur);
    End();
  };
  // Pixels between the black sky and the lit face (or the white bar) along a row.
  auto between = [&](int y, int x0, int x1, int face) {
    return Count(x0, y, x1, y + 1, [&](Rgba c) { return c.r > 12 && c.r < face - 12; });
  };
  frame(0);
  EXPECT_FALSE(renderer_.stats().blurred);
  const int face = At(60, kHeight / 2).r;
  ASSERT_GT(face, 100);
  EXPECT_LE(between(kHeight / 2, 100, 260, face), 2);
  frame(1);
  EXPECT_TRUE(renderer_.stats().blurred);
  EXPECT_GE(between(kHeight / 2, 100, 260, face), 8);
  EXPECT_LE(between(60, 230, kWidth, 255), 2) << "the screen UI went through the blur";
  EXPECT_GT(At(300, 60).r, 250);
}

TEST_F(UiTest, WorldSpaceUiSitsInTheSceneBehindNearerGeometry) {
  const MeshId box = renderer_.CreateMesh(MeshData::Box({1, 1, 1}));
  auto frame = [&](bool occluder) {
    Begin();
    PlainSky({0, 0, 0, 1});
    CameraView cam;
    renderer_.SetCamera(cam);  // at the origin looking along +z
    if (occluder) renderer_.DrawMesh(box, 0, Place({0, 0, 3}, {0.3f, 0.3f, 0.3f}), {1, 0, 0, 1});
    // A 1 m panel at z = 5: 100 canvas units per metre.
    renderer_.BeginWorldUi(Place({0, 0, 5}, {0.01f, 0.01f, 0.01f}));
    UiQuad panel;
    panel.rect = {-50, -50, 100, 100};
    panel.color = {0, 1, 0, 1};
    renderer_.DrawQuad(panel);
    renderer_.EndWorldUi();
    End();
  };
  frame(false);
  EXPECT_TRUE(IsGreen(At(kWidth / 2, kHeight / 2)));
  const int halfPx = int(0.5f / (std::tan(30 * math::kDeg2Rad) * 5) * kHeight / 2);
  EXPECT_TRUE(IsGreen(At(kWidth / 2 + halfPx - 3, kHeight / 2)));
  EXPECT_TRUE(IsBlack(At(kWidth / 2 + halfPx + 3, kHeight / 2)));
  frame(true);
  EXPECT_TRUE(IsRed(At(kWidth / 2, kHeight / 2)));
  EXPECT_TRUE(IsGreen(At(kWidth / 2 + halfPx - 3, kHeight / 2)));
}

TEST_F(UiTest, QuadsOfEveryKindKeepTheirSubmissionOrder) {
  // Batches join quads of one kind even when another kind came in between, but never past a quad
  // they overlap: each overlap shows the one submitted last.
  const uint8_t white[4] = {255, 255, 255, 255};
  const TextureId tex = renderer_.CreateTexture(1, 1, white, false);
  auto quad = [](Rect r, Color c) {
    UiQuad q;
    q.rect = r;
    q.color = c;
    return q;
  };
  Begin();
  PlainSky({0, 0, 0, 1});
  renderer_.DrawQuad(quad({20, 20, 100, 100}, {1, 0, 0, 1}));  // red square
  UiQuad circle = quad({70, 20, 100, 100}, {0, 1, 0, 1});     // green circle over its right half
  circle.shape = UiShape::Ellipse;
  renderer_.DrawQuad(circle);
  renderer_.DrawQuad(quad({20, 400, 60, 60}, {1, 1, 0, 1}));    // yellow, clear of everything
  renderer_.DrawQuad(quad({110, 20, 100, 100}, {0, 0, 1, 1}));  // blue square over the circle
  UiQuad sprite = quad({150, 60, 20, 20}, {1, 0, 0, 1});        // red sprite on the blue
  sprite.texture = tex;
  renderer_.DrawQuad(sprite);
  End();
  EXPECT_TRUE(IsRed(At(40, 70)));
  EXPECT_TRUE(IsGreen(At(95, 70)));
  EXPECT_TRUE(IsBlue(At(130, 70)));
  EXPECT_TRUE(IsRed(At(160, 70)));
  const Rgba yellow = At(50, 430);
  EXPECT_TRUE(yellow.r > 200 && yellow.g > 200 && yellow.b < 50);
  // The yellow square joins the red one's batch; the blue one cannot move back past the circle.
  EXPECT_EQ(renderer_.stats().uiBatches, 4);
}

// A translucent band whose side lies under an opaque panel drawn later is drawn without that side:
// the picture must be the one of drawing it whole. The reference draws the panel at alpha 254, so
// that nothing is trimmed, and is compared outside the panel; under it the panel's colour shows.
TEST_F(UiTest, TranslucentRectsUnderALaterOpaqueOneKeepTheirPicture) {
  const struct {
    const char* name;
    Rect panel;
  } cases[] = {
      {"over its bottom", {-10, -10, 400, 120.25f}},
      {"over its top", {-10, 300.75f, 400, 400}},
      {"over its right side", {200.25f, -10, 300, 700}},
      {"over its bottom and left", {-10, -10, 80.5f, 700}},
      {"within it: nothing to cut", {100, 150, 50, 50}},
  };
  for (const auto& c : cases) {
    auto frame = [&](float panelAlpha) {
      Begin();
      PlainSky({0.1f, 0.2f, 0.3f, 1});
      UiQuad band;
      band.rect = {0, 0, kWidth, 400};
      band.color = {0.96f, 0.72f, 0.26f, 0.35f};
      renderer_.DrawQuad(band);
      UiQuad panel;
      panel.rect = c.panel;
      panel.color = {0.1f, 0.15f, 0.2f, panelAlpha};
      renderer_.DrawQuad(panel);
      End();
      return pixels_;
    };
    const std::vector<uint8_t> reference = frame(254.0f / 255);
    const std::vector<uint8_t> trimmed = frame(1);
    int wrong = 0, underPanel = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const size_t at = (size_t(y) * kWidth + size_t(x)) * 4;
        const bool under = x + 0.5f > c.panel.x && x + 0.5f < c.panel.xMax() && y + 0.5f > c.panel.y &&
                           y + 0.5f < c.panel.yMax();
        if (under) {
          ++underPanel;
          wrong += trimmed[at] != 26 || trimmed[at + 1] != 38 || trimmed[at + 2] != 51;
        } else {
          wrong += !std::equal(&trimmed[at], &trimmed[at] + 4, &reference[at]);
        }
      }
    EXPECT_GT(underPanel, 0) << c.name;
    EXPECT_EQ(wrong, 0) << c.name;
  }
}

TEST_F(UiTest, QuadsThatShowNothingAreNotDrawn) {
  // A red square under different quads drawn after it: it is skipped only where nothing of it
  // could show, and the picture is the one of drawing both.
  std::vector<uint8_t> holed(4 * 4 * 4, 255);
  holed[3] = 0;  // the top-left texel is clear
  const std::vector<uint8_t> solid(4 * 4 * 4, 255);
  const TextureId clearCorner = renderer_.CreateTexture(4, 4, holed.data(), false);
  const TextureId opaque = renderer_.CreateTexture(4, 4, solid.data(), false);
  // A card with clear corners: its inside still hides what lies under it.
  std::vector<uint8_t> card(8 * 8 * 4, 255);
  for (int corner : {0, 7, 56, 63}) card[size_t(corner) * 4 + 3] = 0;
  const TextureId clearCorners = renderer_.CreateTexture(8, 8, card.data(), false);
  // A selection frame: opaque all round, clear inside.
  std::vector<uint8_t> frame(8 * 8 * 4, 255);
  for (int y = 1; y < 7; ++y)
    for (int x = 1; x < 7; ++x) frame[size_t(y * 8 + x) * 4 + 3] = 0;
  const TextureId clearInside = renderer_.CreateTexture(8, 8, frame.data(), false);
  struct Case {
    const char* name;
    float alpha;
    TextureId texture;
    UiShape shape;
    float topX;
    float topSize;
    float rotation;
    bool hidden;
    int probeX, probeY;  // where the red square shows unless it is hidden
  };
  const Case cases[] = {
      {"under an opaque rect", 1, 0, UiShape::Rect, 90, 80, 0, true, 130, 130},
      {"under an opaque sprite", 1, opaque, UiShape::Rect, 90, 80, 0, true, 130, 130},
      {"under the inside of a card with clear corners", 1, clearCorners, UiShape::Rect, 70, 120, 0, true, 130, 130},
      {"inside a frame with a clear inside", 1, clearInside, UiShape::Rect, 70, 120, 0, false, 130, 130},
      {"under a translucent rect", 0.5f, 0, UiShape::Rect, 90, 80, 0, false, 130, 130},
      {"under a sprite with a clear texel", 1, clearCorner, UiShape::Rect, 90, 80, 0, false, 105, 155},
      {"under a circle", 1, 0, UiShape::Ellipse, 90, 80, 0, false, 100, 100},
      {"partly under an opaque rect", 1, 0, UiShape::Rect, 120, 80, 0, false, 105, 130},
      {"within the bounds of a turned opaque rect", 1, 0, UiShape::Rect, 90, 80, 45, false, 101, 101},
  };
  for (const Case& c : cases) {
    Begin();
    PlainSky({0, 0, 0, 1});
    UiQuad red;
    red.rect = {100, 100, 60, 60};
    red.color = {1, 0, 0, 1};
    renderer_.DrawQuad(red);
    UiQuad top;
    top.rect = {c.topX, 90 - (c.topSize - 80) / 2, c.topSize, c.topSize};  // the bigger one centred on the same rows
    top.rotation = c.rotation;
    top.color = {0, 0, 1, c.alpha};
    top.texture = c.texture;
    top.shape = c.shape;
    renderer_.DrawQuad(top);
    End();
    EXPECT_EQ(renderer_.stats().uiQuadsHidden, c.hidden ? 1 : 0) << c.name;
    EXPECT_EQ(At(c.probeX, c.probeY).r > 60, !c.hidden) << c.name;
  }
  // Nothing to show: no alpha once rounded to the picture's 8 bits, or outside the picture.
  Begin();
  PlainSky({0, 0, 0, 1});
  UiQuad faint;
  faint.rect = {100, 100, 60, 60};
  faint.color = {1, 1, 1, 0.001f};
  renderer_.DrawQuad(faint);
  UiQuad away;
  away.rect = {-200, 100, 150, 50};
  renderer_.DrawQuad(away);
  End();
  EXPECT_EQ(renderer_.stats().uiQuads, 0);
  EXPECT_TRUE(IsBlack(At(130, 130)));
}

TEST_F(SceneTest, AnOpaquePanelHidesTheViewUnderIt) {
  const Rect leftHalf{0, 0, kWidth / 2.0f, float(kHeight)};
  auto frame = [&](const Matrix4& box, const Rect& panelRect, float blur) {
    Begin();
    PlainSky({0, 0, 0, 1});
    LookAtOrigin();
    renderer_.DrawMesh(box_, 0, box, {1, 1, 1, 1});
    renderer_.SetBlur(blur);
    UiQuad panel;
    panel.rect = panelRect;
    panel.color = {0, 0, 1, 1};
    renderer_.DrawQuad(panel);
    End();
  };
  const int mid = kHeight / 2;
  // A band across the middle shows beside the panel up to its edge.
  frame(Place({0, 0, 0}, {20, 0.6f, 1}), leftHalf, 0);
  EXPECT_TRUE(IsBlue(At(kWidth / 2 - 2, mid)));
  EXPECT_GT(At(kWidth / 2 + 2, mid).r, 100);
  EXPECT_FALSE(renderer_.stats().viewCovered);
  // A box wholly under the panel still lights the blurred view beside it: the blur sees it.
  const Matrix4 hidden = Place({-2.15f, 0, 0}, {4, 2, 1});  // right edge a dozen pixels left of the middle
  frame(hidden, leftHalf, 1);
  EXPECT_TRUE(IsBlue(At(kWidth / 2 - 2, mid)));
  EXPECT_GT(At(kWidth / 2 + 3, mid).r, 8);
  // Over the whole picture: nothing under it is drawn.
  frame(Place({0, 0, 0}, {20, 0.6f, 1}), {0, 0, float(kWidth), float(kHeight)}, 0);
  EXPECT_TRUE(renderer_.stats().viewCovered);
  EXPECT_EQ(renderer_.stats().meshBatches, 0);
  EXPECT_TRUE(IsBlue(At(kWidth / 2, mid)));
}

// Opaque quads across the whole picture at its bottom or top (an ad banner) keep the 3D view out
// of their rows: the picture must be the one of drawing the view there too. The reference draws the
// bands at alpha 254, which hides nothing, and is compared outside them; under them their colour shows.
TEST_F(SceneTest, OpaqueBandsAcrossThePictureKeepTheViewOutOfTheirRows) {
  struct Case {
    const char* name;
    std::vector<Rect> bands;
    float blur;
    int viewRows;
    int targetWidth = kWidth;  // wider: letterboxed, the picture kWidth wide in the middle
  };
  const float w = float(kWidth), h = float(kHeight);
  const Case cases[] = {
      {"a banner at the bottom", {{0, 0, w, 60.4f}}, 0, kHeight - 60},
      {"a bar at the top", {{-3, h - 50.6f, w + 6, 50.6f}}, 0, kHeight - 51},
      {"both", {{0, 0, w, 99.5f}, {0, h - 40, w, 40}}, 0, kHeight - 99 - 40},
      {"two stacked at the bottom", {{0, 40.25f, w, 30.5f}, {0, -5, w, 45.5f}}, 0, kHeight - 71},
      {"not quite across", {{0.7f, 0, w, 60}}, 0, kHeight},
      {"apart from the edge", {{0, 20, w, 60}}, 0, kHeight},
      {"over a blurred view", {{0, 0, w, 60.4f}}, 1, kHeight},
      {"in a letterboxed window", {{0, 0, w, 60.4f}, {0, h - 40, w, 40}}, 0, kHeight - 60 - 40, 800},
  };
  for (const Case& c : cases) {
    auto frame = [&](float alpha) {
      Begin(c.targetWidth, kHeight);
      PlainSky({0.3f, 0.5f, 0.9f, 1});
      GroundStyle ground;
      ground.height = -1;
      renderer_.SetGround(ground);
      LookAtOrigin();
      renderer_.DrawMesh(box_, 0, Place({0, 0.5f, 0}, {2, 4, 1}), {1, 0.4f, 0.2f, 1});
      renderer_.SetBlur(c.blur);
      for (const Rect& r : c.bands) {
        UiQuad band;
        band.rect = r;
        band.color = {0.1f, 0.15f, 0.2f, alpha};
        renderer_.DrawQuad(band);
      }
      End();
      return pixels_;
    };
    const std::vector<uint8_t> reference = frame(254.0f / 255);
    EXPECT_EQ(renderer_.stats().viewRows, kHeight) << c.name;
    const std::vector<uint8_t> cut = frame(1);
    EXPECT_EQ(renderer_.stats().viewRows, c.viewRows) << c.name;
    const int left = renderer_.viewport().x;
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < c.targetWidth; ++x) {
        const size_t at = (size_t(y) * size_t(c.targetWidth) + size_t(x)) * 4;
        const float px = float(x - left) + 0.5f, py = float(y) + 0.5f;  // in the picture
        const bool under = std::any_of(c.bands.begin(), c.bands.end(), [&](const Rect& r) {
          return px > r.x && px < r.xMax() && py > r.y && py < r.yMax();
        });
        if (under)
          wrong += cut[at] != 26 || cut[at + 1] != 38 || cut[at + 2] != 51;
        else
          wrong += !std::equal(&cut[at], &cut[at] + 4, &reference[at]);
      }
    EXPECT_EQ(wrong, 0) << c.name;
  }
}

TEST_F(UiTest, ScreenshotsAreWrittenTopRowFirst) {
  Begin();
  PlainSky({0, 0, 0, 1});
  UiQuad top;
  top.rect = {0, kHeight - 10, kWidth, 10};
  top.color = {1, 0, 0, 1};
  renderer_.DrawQuad(top);
  UiQuad bottom = top;
  bottom.rect.y = 0;
  bottom.color = {0, 1, 0, 1};
  renderer_.DrawQuad(bottom);
  End();
  const std::string path = ::testing::TempDir() + "render_test_shot.png";
  std::remove(path.c_str());
  ASSERT_TRUE(SaveScreenshotPng(path));
  int w = 0, h = 0, n = 0;
  unsigned char* png = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  auto px = [&](int x, int y) { return Rgba{png[(y * w + x) * 4], png[(y * w + x) * 4 + 1], png[(y * w + x) * 4 + 2], png[(y * w + x) * 4 + 3]}; };
  EXPECT_TRUE(IsRed(px(5, 2)));
  EXPECT_TRUE(IsGreen(px(5, h - 3)));
  EXPECT_EQ(px(w / 2, h / 2).a, 255);
  stbi_image_free(png);

  LogCapture log;
  EXPECT_FALSE(SaveScreenshotPng("/nonexistent-dir/shot.png"));
  EXPECT_TRUE(log.ContainsSubstring("cannot write /nonexistent-dir/shot.png"));
}

TEST_F(UiTest, BadInputIsRefusedWithALogAndDrawsNothing) {
  LogCapture log;
  MeshData outOfRange = MeshData::Box({1, 1, 1});
  outOfRange.indices.back() = 999;
  EXPECT_EQ(renderer_.CreateMesh(outOfRange), 0u);
  EXPECT_TRUE(log.ContainsSubstring("index 999 is out of range"));
  MeshData normals = MeshData::Box({1, 1, 1});
  normals.normals.pop_back();
  EXPECT_EQ(renderer_.CreateMesh(normals), 0u);
  MeshData colours = MeshData::Box({1, 1, 1});
  colours.colors.resize(3);
  EXPECT_EQ(renderer_.CreateMesh(colours), 0u);
  EXPECT_EQ(renderer_.CreateTexture(4, 4, nullptr), 0u);
  EXPECT_EQ(renderer_.CreateTexture(0, 4, std::vector<uint8_t>(64).data()), 0u);
  EXPECT_EQ(log.lines().size(), 5u);
  // A mesh with a dangling last triangle keeps its whole triangles.
  MeshData ragged = MeshData::Box({1, 1, 1});
  ragged.indices.pop_back();
  const MeshId kept = renderer_.CreateMesh(ragged);
  EXPECT_NE(kept, 0u);
  // Unknown ids and out-of-range submeshes are ignored.
  Begin();
  PlainSky({0, 0, 0, 1});
  CameraView cam;
  cam.position = {0, 0, -5};
  renderer_.SetCamera(cam);
  renderer_.DrawMesh(12345, 0, Matrix4(1), {1, 0, 0, 1});
  renderer_.DrawMesh(kept, 7, Matrix4(1), {1, 0, 0, 1});
  renderer_.DrawMesh(kept, -1, Matrix4(1), {1, 0, 0, 1});
  UiQuad ghost;
  ghost.rect = {0, 0, 100, 100};
  ghost.texture = 999;
  renderer_.DrawQuad(ghost);
  End();
  EXPECT_EQ(renderer_.stats().meshDraws, 0);
  EXPECT_EQ(Count(0, 0, kWidth, kHeight, [](Rgba c) { return !IsBlack(c); }), 0);
}

}  // namespace
}  // namespace dt::gfx
