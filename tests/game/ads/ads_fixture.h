#pragma once
// The ad facade, its network and the wrapper in a scene of their own, headless: a fixed real step,
// the in-memory saved state and the headless platform's network switch. Failures are injected per
// unit through the network's loadFailure.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/harness/Harness.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/World.h"
#include "engine/ui/Ui.h"
#include "game/ads/AdAnalytics.h"
#include "game/ads/AdsHandler.h"
#include "game/ads/ApplovinMaxConfigs.h"
#include "game/ads/HouseAdNetwork.h"

inline const std::string kTestKey(86, 'k');

struct AdsSetup {
  std::string key = kTestKey;
  std::vector<std::string> rewarded{"rw-a", "rw-b"};
  std::vector<std::string> interstitial{"in-a"};
  bool policyAccepted = true;
  bool consentForm = false;
  bool hasSetConsent = true;
  bool hasMrec = true;
};

class AdsTest : public ::testing::Test {
 protected:
  void TearDown() override { h_.reset(); }

  void Boot(const AdsSetup& setup = {}) {
    h_.reset();  // one engine at a time
    h_ = std::make_unique<dt::Harness>();
    h_->RegisterScene("Ads", [this, setup](dt::World& world) {
      dt::GameObject* go = world.CreateGameObject("AdsHandler");
      facade_ = go->AddComponent<AdsHandler>();
      facade_->hasSetConsent = setup.hasSetConsent;
      facade_->isConsetFormAvailableForCountry = setup.consentForm;
      facade_->hasMrec = setup.hasMrec;
      net_ = go->AddComponent<house_ads::AdNetwork>();
      net_->loadFailure = [this](house_ads::AdFormat, const std::string& unit) -> std::optional<house_ads::ErrorCode> {
        auto it = failures_.find(unit);
        if (it == failures_.end() || it->second == 0) return std::nullopt;
        if (it->second > 0) --it->second;
        return house_ads::ErrorCode::NoFill;
      };
      dt::UiBuilder ui(world);
      dt::Canvas* canvas = ui.AddCanvas("AdsCanvas", 100, dt::RenderMode::ScreenSpaceOverlay, go);
      net_->views.fullScreen = &ui.AddPanel(canvas, "FullscreenAd")->gameObject();
      net_->views.fullScreen->SetActive(false);
      net_->views.banner = &ui.AddImage(canvas, "Banner", dt::UiRect::BottomBand(150))->gameObject();
      net_->views.mrec = &ui.AddImage(canvas, "Mrec", dt::UiRect::At(dt::anchor::Top, {0, 0}, {600, 500}))->gameObject();
      facade_->privacyPolicy = &ui.AddPanel(canvas, "Privacy")->gameObject();
      facade_->privacyPolicy->SetActive(false);
      facade_->noInternet = &ui.AddPanel(canvas, "NoInternet")->gameObject();
      facade_->noInternet->SetActive(false);
      dt::GameObject* configs = world.CreateGameObject("AdsConfigs", &go->transform());
      wrapper_ = configs->AddComponent<ApplovinMaxConfigs>();
      wrapper_->sdkKeySetting = setup.key;
      wrapper_->rewardedAdUnitIdA = setup.rewarded;
      wrapper_->interstitialAdUnitIdA = setup.interstitial;
      wrapper_->BannerAdUnitIdA = "banner";
      wrapper_->BannerAdUnitIdA2 = "banner-2";
      wrapper_->AppOpenAdUnitIdA = "app-open";
      wrapper_->mrecAdUnitIdA = "mrec";
      configs->SetActive(false);
      facade_->adsConfigs = {dt::Handle<dt::GameObject>(configs)};
    });
    h_->LoadScene("Ads");
    if (setup.policyAccepted) dt::PlayerPrefs::SetString("PolicyPopupApear", "true");
    h_->Step();
  }

  // Boots and runs until the network reported itself initialised and the first loads are in.
  void BootReady(const AdsSetup& setup = {}) {
    Boot(setup);
    ASSERT_TRUE(h().StepUntil([] { return ApplovinMaxConfigs::SdkInitialized; }, 5));
    h().StepSeconds(net().loadSeconds + 0.1);
  }

  // -1 fails every load of the unit, n > 0 the next n loads.
  void FailLoads(const std::string& unit, int times = -1) { failures_[unit] = times; }

  // Waits until the close button may be used, then closes the ad.
  void WatchAndClose(double seconds) {
    h().StepSeconds(seconds);
    ASSERT_TRUE(net().CanClose());
    net().CloseFullscreen();
  }

  dt::Harness& h() { return *h_; }
  AdsHandler& facade() { return *facade_; }
  house_ads::AdNetwork& net() { return *net_; }
  ApplovinMaxConfigs& wrapper() { return *wrapper_; }

  std::unique_ptr<dt::Harness> h_;
  AdsHandler* facade_ = nullptr;
  house_ads::AdNetwork* net_ = nullptr;
  ApplovinMaxConfigs* wrapper_ = nullptr;
  std::map<std::string, int> failures_;
};
