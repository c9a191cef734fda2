// The garage through the real renderer. DT_SHOP_SHOTS=<folder> keeps the pictures to look at
// (garage.png, claim.png, tap.png, win.png).
#include <gtest/gtest.h>

#include <cstdlib>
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
constexpr int kWidth = 540, kHeight = 960;

class ShopRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManger::isDayComplete = false;
    GameManger::isNewPurchase = false;
    std::string why;
    context_ = gfx::EglOffscreenContext::Create(kWidth, kHeight, &why);
    if (!context_) GTEST_SKIP() << "no offscreen OpenGL ES 3 context on this machine: " << why;
    const char* content = std::getenv("DT_CONTENT_DIR");
    ASSERT_TRUE(content);
    ASSERT_TRUE(scene_.Initialize(content));
    HarnessOptions options;
    options.width = kWidth;
    options.height = kHeight;
    h_ = std::make_unique<Harness>(options);
    h_->RegisterScene("Game", BuildGameScene);
    h_->LoadScene("Game");
    PlayerPrefs::SetInt(SavedKeys::FirstTime, 1);
    PlayerPrefs::SetInt(SavedKeys::LevelProgress, 4);
    PlayerPrefs::SetInt(SavedKeys::WelcomeScreen, 1);
    PlayerPrefs::SetString(SavedKeys::UserName, "Sam");
    PlayerPrefs::SetString(SavedKeys::PolicyPopupApear, "true");
    h_->Step();
    h_->StepSeconds(1.2);
  }
  void TearDown() override {
    h_.reset();
    Screen::SetSize(720, 1280);
  }
  void Render(const char* shot) {
    scene_.Render(h_->world(), kWidth, kHeight);
    if (const char* dir = std::getenv("DT_SHOP_SHOTS")) gfx::SaveScreenshotPng(std::string(dir) + "/" + shot);
  }
  std::unique_ptr<gfx::EglOffscreenContext> context_;
  SceneRenderer scene_;
  std::unique_ptr<Harness> h_;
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
}
}  // namespace
