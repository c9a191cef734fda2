// The garage through the real renderer: the vehicle on the turntable and the gift vehicle show in
// the windows the screens leave for them. DT_SHOP_SHOTS=<folder> keeps the pictures to look at
// (garage.png, garage_cab.png, win.png, tap.png, claim.png).
#include <gtest/gtest.h>

#include "../game_scene_render_fixture.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Input.h"
#include "engine/harness/Harness.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/EglOffscreenContext.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screenshot.h"
#include "game/economy/CarShop.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
#include "game/scene/GameScene.h"

using namespace dt;

namespace {

class ShopRenderTest : public GameSceneRenderTest {
 protected:
  void SetUp() override {
    GameSceneRenderTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    BootPicture([] {
      PlayerPrefs::SetInt(SavedKeys::FirstTime, 1);
      PlayerPrefs::SetInt(SavedKeys::LevelProgress, 4);
      PlayerPrefs::SetInt(SavedKeys::WelcomeScreen, 1);
      PlayerPrefs::SetString(SavedKeys::UserName, "Sam");
      AcceptPrivacy();
    });
    h_->StepSeconds(1.2);
  }
  void Render(const char* shot) {
    scene_.Render(h_->world(), kWidth, kHeight);
    if (const char* dir = std::getenv("DT_SHOP_SHOTS")) gfx::SaveScreenshotPng(std::string(dir) + "/" + shot);
  }
  // Pixels that change when `change` runs, within the band of screen rows [fromTop, toTop).
  int Changed(int fromTop, int toTop, const std::function<void()>& change) {
    auto read = [&] { return gfx::ReadPixelsRgba(0, kHeight - toTop, kWidth, toTop - fromTop); };
    scene_.Render(h_->world(), kWidth, kHeight);
    std::vector<uint8_t> before = read();
    change();
    scene_.Render(h_->world(), kWidth, kHeight);
    std::vector<uint8_t> after = read();
    int changed = 0;
    for (size_t i = 0; i + 3 < before.size() && i + 3 < after.size(); i += 4)
      changed += std::abs(before[i] - after[i]) + std::abs(before[i + 1] - after[i + 1]) + std::abs(before[i + 2] - after[i + 2]) > 60;
    return changed;
  }
};

TEST_F(ShopRenderTest, Garage) {
  CarShop& shop = *CarShop::instance;
  shop.GarageController(true);
  shop.ShopEnter();
  h_->Step(3);
  Render("garage.png");
  shop.ButtonOf(2)->UnlockSelect();
  shop.OnButtonClicked(shop.buttonPanelPairs[1].button);
  h_->Step(30);
  Render("garage_cab.png");
  // The window between the top bar (170 of 1920) and the info panel (1140 from the bottom).
  int window = kHeight * 170 / 1920, below = kHeight - kHeight * 1140 / 1920;
  int shown = Changed(window, below, [&] { shop.DisplayCarController(-1); });
  EXPECT_GT(shown, kWidth * (below - window) / 20) << "the cab fills a good part of the garage's window";
}
TEST_F(ShopRenderTest, Gift) {
  PlayerPrefs::SetInt(SavedKeys::FirstTimeClaim, 1);
  PlayerPrefs::SetInt(SavedKeys::DisplayingCar, 3);
  PlayerPrefs::SetFloat(SavedKeys::DisplayCarProgress, 0.0f);
  CarShop& shop = *CarShop::instance;
  shop._carToDisplay = 3;
  GameManger& gm = *GameManger::instance;
  gm.All_Panel_Off();
  gm.levelWinPanel->SetActive(true);
  shop.StartCoroutine(shop.MystryCarDelay());
  h_->StepSeconds(5);
  Render("win.png");
  PlayerPrefs::SetFloat(SavedKeys::DisplayCarProgress, 0.5f);
  shop.StartCoroutine(shop.MystryCarDelay());
  h_->StepSeconds(5);
  Render("tap.png");
  for (int i = 0; i < 7; ++i) h_->Tap(*gm.tapToOpenRewardPanel);
  h_->StepSeconds(2);
  Render("claim.png");
  if (gm.giftCar3DParent->activeSelf()) {
    // A vehicle offer: the vehicle stands in the middle of the claim panel.
    int top = kHeight * 580 / 1920, bottom = kHeight - kHeight * 720 / 1920;
    int shown = Changed(top, bottom, [&] { gm.giftCarPalacement->SetActive(false); });
    EXPECT_GT(shown, kWidth * (bottom - top) / 40);
  } else {
    EXPECT_EQ(gm.claimGiftImage->sprite, gm.coinGiftSprite) << "a coin offer shows the coins instead";
  }
}
}  // namespace
