// The town through the real renderer: the shown level stays well inside the draw-call budget at
// home and while driving. DT_TOWN_SHOTS=<folder> also keeps the pictures (home.png, town.png without
// the UI, driving.png in the first corner) to look at.
#include <gtest/gtest.h>

#include "../game_scene_render_fixture.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/harness/Harness.h"
#include "engine/render/EglOffscreenContext.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/GameObject.h"
#include "engine/spline/SplineAnimate.h"
#include "engine/spline/SplineContainer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/flow/GameManger.h"
#include "game/scene/GameScene.h"

using namespace dt;

namespace {
// Well under the 300 a level may cost in all; the town is most of what is drawn.
constexpr int kDrawCallBudget = 300;

class TownRenderTest : public GameSceneRenderTest {
 protected:
  void SetUp() override {
    GameSceneRenderTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    BootPicture();
    ASSERT_TRUE(GameManger::instance);
    // Past the loading screen to the home screen.
    h_->StepSeconds(GameManger::instance->loadingTime + 1);
  }

  const gfx::FrameStats& Render(const char* shot = nullptr, bool withUi = true) {
    std::vector<GameObject*> hidden;
    if (!withUi)
      for (Canvas* c : Canvas::RootCanvases(h_->world()))
        if (c->gameObject().activeSelf()) hidden.push_back(&c->gameObject());
    for (GameObject* go : hidden) go->SetActive(false);
    scene_.Render(h_->world(), kWidth, kHeight);
    for (GameObject* go : hidden) go->SetActive(true);
    if (const char* dir = std::getenv("DT_TOWN_SHOTS"); dir && shot) gfx::SaveScreenshotPng(std::string(dir) + "/" + shot);
    return scene_.renderer().stats();
  }

  // As the player starts a level: the first order card's accept button, or Play when the board
  // offers no card.
  void StartFirstOrder() {
    for (Canvas* c : Canvas::RootCanvases(h_->world()))
      for (Button* b : c->gameObject().GetComponentsInChildren<Button>())
        if (Harness::TextOf(b->gameObject()) == "ACCEPT" && b->interactable) {
          h_->Tap(b->gameObject());
          return;
        }
    GameManger::instance->Play();
  }
  // Moves the vehicle along its route the way its animator would, frame by frame.
  void DriveTo(float distance, float speed = 20) {
    SplineAnimate* anim = GameManger::instance->splineAnimate.Get();
    ASSERT_TRUE(anim && anim->Container());
    while (anim->distance < distance) {
      anim->distance = std::min(distance, anim->distance + speed * float(h_->step()));
      anim->ApplyPose();
      h_->Step();
    }
  }
  // Arc distance where the route first turns by more than 45 degrees, a little before its middle.
  static float FirstCorner(const SplineContainer& route) {
    const Vector3 start = route.TangentAtDistance(0);
    for (float d = 0; d < route.Length(); d += 1)
      if (glm::dot(glm::normalize(route.TangentAtDistance(d)), glm::normalize(start)) < 0.7f) return d;
    return route.Length() * 0.5f;
  }

};

TEST_F(TownRenderTest, TheShownLevelStaysWithinTheDrawCallBudgetAtHomeAndWhileDriving) {
  const gfx::FrameStats home = Render("home.png");
  EXPECT_LT(home.meshBatches, kDrawCallBudget);
  // The town is drawn at all: its blocks, roads and props are well over thirty meshes in view.
  EXPECT_GT(home.meshDraws - home.meshesCulled, 30);
  Render("town.png", /*withUi=*/false);
  GameManger& gm = *GameManger::instance;
  gm.CameraController();
  h_->Step();
  Render("top.png", false);
  gm.CameraController();
  h_->Step();
  Render("low.png", false);
  gm.CameraController();
  h_->Step();

  StartFirstOrder();
  h_->StepSeconds(1.1);
  SplineAnimate* anim = GameManger::instance->splineAnimate.Get();
  ASSERT_TRUE(anim && anim->Container());
  const float corner = FirstCorner(*anim->Container());
  DriveTo(std::max(0.0f, corner - 25));
  const gfx::FrameStats approach = Render("approach.png");
  EXPECT_LT(approach.meshBatches, kDrawCallBudget);
  for (int i = 0; i < 6; ++i) {
    DriveTo(corner - 10 + 5 * float(i));
    Render(("corner_" + std::to_string(i) + ".png").c_str());
  }
  DriveTo(corner + 22);
  const gfx::FrameStats turning = Render("driving.png");
  EXPECT_LT(turning.meshBatches, kDrawCallBudget);
  EXPECT_GT(turning.meshDraws - turning.meshesCulled, 30);
}
}  // namespace
