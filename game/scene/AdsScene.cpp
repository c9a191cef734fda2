// The ad service's part of the scene: the facade and its ad network, the wrapper on its hidden
// set-up object, and the screens the ads need (sponsor ad, banner, medium rectangle, privacy popup,
// no-internet panel). They hang on a canvas of their own under the facade, so they outlive scene
// loads with it: an interstitial asked for just before a reload stays on screen across it.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/World.h"
#include "engine/ui/Ui.h"
#include "game/ads/AdsHandler.h"
#include "game/ads/ApplovinMaxConfigs.h"
#include "game/ads/HouseAdNetwork.h"
#include "game/content/ContentTypes.h"
#include "game/economy/CarShop.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
#include "game/scene/FeatureScenes.h"
#include "game/scene/SceneStyle.h"

using namespace dt;
using namespace scene_style;

namespace ads_scene {
namespace {

enum class Emblem { Boat, Cupcake, Plane };

// A sponsor's picture: a white emblem on a disc shaded in the sponsor's colour.
SpritePtr SponsorArt(const std::string& name, Color color, Emblem emblem) {
  return Sprite::Draw(name, 128, 128, [color, emblem](float u, float v) {
    float dx = u - 0.5f, dy = v - 0.5f;
    if (dx * dx + dy * dy > 0.48f * 0.48f) return Color{0, 0, 0, 0};
    float shade = 0.7f + 0.3f * v;
    bool mark = false;
    switch (emblem) {
      case Emblem::Boat:  // hull and sail
        mark = (v > 0.28f && v < 0.4f && std::abs(u - 0.5f) < 0.26f - (0.4f - v) * 0.8f) ||
               (v >= 0.42f && v < 0.78f && u > 0.48f && u < 0.5f + (0.78f - v) * 0.6f);
        break;
      case Emblem::Cupcake:  // cup and a round top
        mark = (v > 0.25f && v < 0.48f && std::abs(u - 0.5f) < 0.14f + (v - 0.25f) * 0.4f) ||
               ((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f) < 0.2f * 0.2f && v >= 0.48f);
        break;
      case Emblem::Plane:  // a paper plane
        mark = v > 0.35f && v < 0.65f && u > 0.25f && u < 0.78f && std::abs(v - 0.5f) < (0.78f - u) * 0.55f;
        break;
    }
    return mark ? Color{1, 1, 1, 1} : Color{color.r * shade, color.g * shade, color.b * shade, 1};
  });
}

// The studio's other games that the house ads promote.
const std::vector<house_ads::Sponsor>& Sponsors() {
  static const std::vector<house_ads::Sponsor> sponsors = [] {
    std::vector<house_ads::Sponsor> list{
        {"HARBOUR HOP", "Jump the boats, beat the tide!", Color::Hex("#2E86C1"), nullptr},
        {"POCKET BAKERY", "Bake, decorate, sell. Repeat.", Color::Hex("#E67E22"), nullptr},
        {"SKY COURIER", "Fly parcels over the rooftops.", Color::Hex("#8E44AD"), nullptr},
    };
    const Emblem emblems[] = {Emblem::Boat, Emblem::Cupcake, Emblem::Plane};
    for (size_t i = 0; i < list.size(); ++i)
      list[i].art = SponsorArt("sponsor_" + std::to_string(i), list[i].color, emblems[i]);
    return list;
  }();
  return sponsors;
}

// A dimmer over the whole screen with a card in the middle; returns the dimmer (the panel to show).
GameObject* Popup(UiBuilder& ui, UiParent parent, const std::string& name, Vector2 cardSize, Image** card) {
  GameObject* dimmer = &ui.AddPanel(parent, name, kDim)->gameObject();
  *card = ui.AddImage(dimmer, "Card", UiRect::Centered({0, 0}, cardSize), nullptr, WithAlpha(kInk, 0xF5));
  return dimmer;
}

void BuildAdScreens(World& world, AdsHandler& facade, house_ads::AdNetwork& net) {
  UiBuilder ui(world);
  Canvas* canvas = ui.AddCanvas("AdsCanvas", 100, RenderMode::ScreenSpaceOverlay, &facade.gameObject());
  house_ads::AdViews& v = net.views;
  Handle<house_ads::AdNetwork> network(&net);

  // Bottom banner and medium rectangle: small sponsor cards, hidden until the network shows them.
  Image* banner = ui.AddImage(canvas, "Banner", UiRect::BottomBand(150), nullptr, kPanelSolid);
  v.banner = Hidden(&banner->gameObject());
  v.bannerBackground = banner;
  ui.AddImage(banner, "Art", UiRect::At(anchor::Left, {20, 0}, {120, 120}), Sponsors()[0].art);
  Label(ui, banner, "Title", UiRect::Fill(170, 70, 200, 10), Sponsors()[0].title, {font::kControl});
  Label(ui, banner, "Tagline", UiRect::Fill(170, 10, 200, 75), Sponsors()[0].tagline, {font::kTiny, kPale});
  Label(ui, banner, "AdTag", UiRect::At(anchor::TopLeft, {4, -4}, {60, 34}), "Ad", {font::kAdMark, kButton});
  Bind(Btn(ui, banner, "Install", UiRect::At(anchor::Right, {-20, 0}, {170, 100}), "PLAY",
           Sized(kSmallButton, font::kNote)),
       &net, [network] {
         if (network) network->ClickBanner(house_ads::AdFormat::Banner);
       });

  Image* mrec = ui.AddImage(canvas, "MediumRectangle", UiRect::At(anchor::Top, {0, -60}, {600, 500}), nullptr,
                            WithAlpha(kNight, 0xF2));
  v.mrec = Hidden(&mrec->gameObject());
  ui.AddImage(mrec, "Art", UiRect::At(anchor::Top, {0, -40}, {260, 260}), Sponsors()[1].art);
  Label(ui, mrec, "Title", UiRect::At(anchor::Top, {0, -310}, {560, 70}), Sponsors()[1].title, {font::kBodyLarge});
  Label(ui, mrec, "AdTag", UiRect::At(anchor::TopLeft, {8, -8}, {60, 34}), "Ad", {font::kAdMark, kButton});
  Bind(Btn(ui, mrec, "Install", UiRect::At(anchor::Bottom, {0, 30}, {300, 90}), "PLAY FREE",
           Sized(kSmallButton, font::kNote)),
       &net, [network] {
         if (network) network->ClickBanner(house_ads::AdFormat::MRec);
       });

  // No-internet panel: the game stands still behind it until the connection is back.
  Image* card = nullptr;
  GameObject* offline = Popup(ui, canvas, "NoInternetPanel", {900, 700}, &card);
  facade.noInternet = Hidden(offline);
  Label(ui, card, "Title", UiRect::At(anchor::Top, {0, -60}, {820, 100}), "NO INTERNET", {font::kHeadline});
  Label(ui, card, "Body", UiRect::At(anchor::Center, {0, 40}, {800, 200}),
        "Check your connection.\nThe game goes on as soon as it is back.", {font::kCaption});
  Handle<AdsHandler> facadeHandle(&facade);
  Bind(Btn(ui, card, "CloseButton", UiRect::At(anchor::Bottom, {0, 60}, {420, 140}), "CLOSE"), &facade,
       [facadeHandle] {
         if (facadeHandle) facadeHandle->CloseNoInternet();
       });

  // Privacy popup, once on a first start where the country has no consent form of its own.
  GameObject* privacy = Popup(ui, canvas, "PrivacyPolicyPopup", {940, 960}, &card);
  facade.privacyPolicy = Hidden(privacy);
  Label(ui, card, "Title", UiRect::At(anchor::Top, {0, -60}, {860, 100}), "YOUR PRIVACY", {font::kHeadline});
  Label(ui, card, "Body", UiRect::At(anchor::Center, {0, 80}, {840, 360}),
        "Delivery Town is free because it shows ads.\nOur ad partner uses your device's ad id\nto choose them. "
        "Read how we handle\nyour data in our privacy policy.",
        {font::kSmall});
  Bind(Btn(ui, card, "PolicyButton", UiRect::At(anchor::Bottom, {0, 230}, {560, 140}), "PRIVACY POLICY",
           Sized(kPrimaryButton, font::kCaption)),
       &facade, [facadeHandle] {
         if (facadeHandle) facadeHandle->Openprivacypolicy();
       });
  Bind(Btn(ui, card, "AcceptButton", UiRect::At(anchor::Bottom, {0, 60}, {560, 140}), "ACCEPT",
           Sized(kPrimaryButton, font::kEmphasis)),
       &facade, [facadeHandle] {
         if (facadeHandle) facadeHandle->BtnEvent_AcceptPrivacyPolicy();
       });

  // Test mode: one control that asks for an interstitial.
  Button* testButton = Btn(ui, canvas, "TestAdsButton", UiRect::At(anchor::Left, {20, 300}, {200, 100}), "TEST AD",
                           Reachable(Sized(kPrimaryButton, font::kTag)));
  facade.testBtnToggle = Hidden(&testButton->gameObject());
  Bind(testButton, &facade, [facadeHandle] {
    if (facadeHandle) facadeHandle->ForceInter();
  });

  // The full-screen ad, on top of everything: a sponsor card, a countdown and a late close button.
  GameObject* screen = &ui.AddPanel(canvas, "FullscreenAd", kNight)->gameObject();
  v.fullScreen = Hidden(screen);
  Label(ui, screen, "AdTag", UiRect::At(anchor::TopLeft, {30, -40}, {200, 70}), "Sponsored", {font::kNote, kButton});
  v.countdown = Label(ui, screen, "Countdown", UiRect::At(anchor::Top, {0, -170}, {900, 80}), "", {font::kControl});
  v.art = ui.AddImage(screen, "Art", UiRect::Centered({0, 300}, {620, 620}), Sponsors()[0].art);
  v.title = Label(ui, screen, "Title", UiRect::Centered({0, -80}, {1000, 120}), Sponsors()[0].title, {font::kHero});
  v.tagline = Label(ui, screen, "Tagline", UiRect::Centered({0, -190}, {1000, 80}), Sponsors()[0].tagline,
                    {font::kBody, kPale});
  Label(ui, screen, "From", UiRect::Centered({0, -270}, {1000, 60}), "from the makers of Delivery Town",
        {font::kTag, kGray});
  Bind(Btn(ui, screen, "PlayButton", UiRect::At(anchor::Bottom, {0, 300}, {620, 170}), "PLAY FREE",
           Sized(kPrimaryButton, font::kNumber)),
       &net, [network] {
         if (network) network->ClickFullscreen();
       });
  Button* close = Btn(ui, screen, "CloseButton", UiRect::At(anchor::TopRight, {-30, -30}, {300, 140}), "CLOSE",
                      Sized(kPrimaryButton, font::kCaption));
  v.closeButton = Hidden(&close->gameObject());
  v.closeLabel = UiBuilder::LabelOf(*close);
  Bind(close, &net, [network] {
    if (network) network->CloseFullscreen();
  });
}

}  // namespace

void BuildAds(const SceneContext& ctx) {
  World& world = ctx.world;
  const auto& s = ctx.content.settings;

  // Panels of this scene that carry the medium rectangle while they show.
  for (GameObject* panel : {ctx.gm.exitPanel.Get(), ctx.gm.rateUsPanel.Get()})
    if (panel) panel->AddComponent<ShowHIdeMrex>();

  // After a reload the first scene's facade goes on; the copy made for this scene removes itself.
  if (AdsHandler::Instance) return;
  AdsHandler* facade = world.FindObjectOfType<AdsHandler>();
  if (!facade) {
    Debug::LogError("Ads: the scene has no ad facade; ads stay off");
    return;
  }
  facade->hasSetConsent = s.ads.hasSetConsent;
  facade->isConsetFormAvailableForCountry = s.ads.isConsetFormAvailableForCountry;
  facade->test = s.ads.test;
  facade->hasMrec = s.ads.hasMrec;
  facade->privacyPolicyUrl = s.privacyPolicyUrl;
  facade->pacing.rules = AdPacingRules{s.ads.firstInterstitialAfterWins, s.ads.interstitialGapSeconds,
                                       s.ads.quietAfterRewardedSeconds, s.ads.bannerAfterFirstLevelStart};
  // The facade outlives this scene: the questions go to whichever scene is loaded when asked.
  facade->levelStarted = [] {
    GameManger* gm = GameManger::instance;
    return PlayerPrefs::GetInt(SavedKeys::LevelProgress, 0) > 1 || (gm && gm->gameStatus == GameStaus::Gameplay);
  };
  facade->giftOnShow = [] {
    CarShop* shop = CarShop::instance;
    return shop && shop->carClaimPanel && shop->carClaimPanel->activeInHierarchy();
  };

  auto* net = facade->gameObject().AddComponent<house_ads::AdNetwork>();
  net->sponsors = Sponsors();

  GameObject* configs = world.CreateGameObject("AdsConfigs", &facade->transform());
  auto* wrapper = configs->AddComponent<ApplovinMaxConfigs>();
  wrapper->sdkKeySetting = s.ads.MaxSdkKey;
  wrapper->interstitialAdUnitIdA = s.ads.interstitialAdUnitIdA;
  wrapper->rewardedAdUnitIdA = s.ads.rewardedAdUnitIdA;
  wrapper->BannerAdUnitIdA = s.ads.BannerAdUnitIdA;
  wrapper->BannerAdUnitIdA2 = s.ads.BannerAdUnitIdA2;
  wrapper->AppOpenAdUnitIdA = s.ads.AppOpenAdUnitIdA;
  wrapper->mrecAdUnitIdA = s.ads.mrecAdUnitIdA;
  wrapper->color = s.ads.color;
  configs->SetActive(false);
  facade->adsConfigs = {Handle<GameObject>(configs)};

  BuildAdScreens(world, *facade, *net);
}

}  // namespace ads_scene
