// What the screens offer and say: pause and settings with their switches, a bonus only when there
// is something to multiply, every control that plays an ad marked as such, and job names players read.
#include "engine/audio/AudioSource.h"
#include "engine/ui/Ui.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "flow_fixture.h"
#include "game/ads/HouseAdNetwork.h"
#include "game/economy/CarShop.h"
#include "game/economy/CoinSystem.h"
#include "game/flow/SoundManager.h"
#include "game/orders/OrderButton.h"
#include "game/orders/OrderMassageHandler.h"

using namespace dt;

namespace {
// Opens the game's screens as a returning player, presses their controls and reads back what the
// player would notice: labels, shown panels, sound, opened pages and colours. At finds a widget by
// its path below a panel and names the path when it is missing, and LabelText reads the words on a
// button. Tests that cover several situations walk a small case table and name the case in the
// trace. A press is followed by a step where the effect shows up in a later frame.
GameObject& At(const Handle<GameObject>& root, const char* path) {
  Transform* t = root ? root->transform().Find(path) : nullptr;
  EXPECT_TRUE(t) << path;
  return t->gameObject();
}
// The object must carry a Button with a label, since both are dereferenced without a check.
std::string LabelText(GameObject& button) { return UiBuilder::LabelOf(*button.GetComponent<Button>())->text; }
}  // namespace

TEST_F(FlowTest, PauseOffersTheSwitchesAndHomeLeavesTheLevelWithoutAnAd) {
  Boot([] { ReturningPlayer(); });
  StartLevel();
  Press(At(gm().gameplayPanel, "PauseButton"));
  ASSERT_TRUE(Shown(gm().levelPausePanel));
  GameObject& sound = At(gm().levelPausePanel, "SoundSwitch");
  GameObject& vibration = At(gm().levelPausePanel, "VibrationSwitch");
  // A frame has to run before the labels are read, both here and after the presses below.
  h().Step();
  EXPECT_EQ(LabelText(sound), "SOUND: ON");
  EXPECT_EQ(LabelText(vibration), "VIBRATION: ON");
  Press(sound);
  Press(vibration);
  h().Step();
  EXPECT_EQ(AudioListener::volume(), 0.0f);
  EXPECT_EQ(SoundManager::instance->vibrateState, SoundState::VibrateOff);
  EXPECT_EQ(LabelText(sound), "SOUND: OFF");
  EXPECT_EQ(LabelText(vibration), "VIBRATION: OFF");
  // The switch is a toggle, so a second press brings the volume back from 0 to 1. Vibration is
  // left off.
  Press(sound);
  EXPECT_EQ(AudioListener::volume(), 1.0f);

  // The count is taken before the press, so the check below means exactly one load caused by
  // HomeButton, whatever came earlier.
  int loads = h().world().sceneLoadCount();
  Press(At(gm().levelPausePanel, "HomeButton"));
  h().Step(3);
  EXPECT_EQ(h().world().sceneLoadCount(), loads + 1);
  EXPECT_EQ(Time::timeScale(), 1.0f) << "the home screen is not frozen";
  EXPECT_NE(gm().gameStatus, GameStaus::Gameplay);
  EXPECT_FALSE(PlayerPrefs::HasKey(SavedKeys::ResumeOrder)) << "the level was left: the order is not started again";
  // The network may not exist in this run. Then there is no advert that could be showing and the
  // check is skipped.
  if (house_ads::AdNetwork* net = house_ads::AdNetwork::instance) {
    EXPECT_FALSE(net->IsShowingFullscreen());
  }
}

TEST_F(FlowTest, TheSettingsPanelHoldsTheSwitchesAndThePrivacyPolicy) {
  Boot([] { ReturningPlayer(); });
  h().Step();
  Press(At(gm().menuPanel, "PrivacyButton"));
  // The settings panel is a sibling of the menu panel, not a child of it, so it is looked up
  // through their shared parent.
  Transform* canvas = gm().menuPanel->transform().parent();
  Handle<GameObject> settings(&canvas->Find("SettingsPanel")->gameObject());
  ASSERT_TRUE(Shown(settings));
  for (const char* control : {"SoundSwitch", "VibrationSwitch", "PrivacyPolicyButton", "CloseButton"})
    EXPECT_TRUE(Shown(Handle<GameObject>(&At(settings, control)))) << control;
  Press(At(settings, "PrivacyPolicyButton"));
  // The headless platform keeps a list of requested pages, which shows that a single press opened
  // one page and which one.
  ASSERT_EQ(h().platform().openedUrls.size(), 1u);
  EXPECT_EQ(h().platform().openedUrls[0], gm().privacyPolicyUrl);
  Press(At(settings, "CloseButton"));
  EXPECT_FALSE(Shown(settings));
}

TEST_F(FlowTest, TheTripleCoinsOfferNeedsEarnings) {
  Boot([] { ReturningPlayer(); });
  GameObject& triple = At(gm().levelWinPanel, "TripleEarningsButton");
  // The test does not close the panel between the two passes, so at 250 the button has to appear
  // on a panel that was already told to show, not just when it first opens.
  for (int earned : {0, 250}) {
    SCOPED_TRACE(earned);
    CoinSystem::instance->totalEarningLevel = earned;
    gm().levelWinPanel->SetActive(true);
    h().Step();
    EXPECT_EQ(triple.activeSelf(), earned > 0);
  }
}

TEST_F(FlowTest, EveryControlThatPlaysAnAdCarriesTheBadge) {
  Boot([] { ReturningPlayer(); });
  h().StepSeconds(1.5);  // the garage makes its buttons a second after the start
  Transform* canvas = gm().menuPanel->transform().parent();
  struct Case {
    const char* what;
    GameObject* control;
  } cases[] = {
      {"free coins", &At(gm().menuPanel, "FreeCoinsButton")},
      {"triple earnings", &At(gm().levelWinPanel, "TripleEarningsButton")},
      {"tomorrow's daily reward", &canvas->Find("DailyRewardPanel/Frame/Tomorrow/ClaimButton")->gameObject()},
      {"a vehicle for an ad", CarShop::instance->rewardAdBuyButton.Get()},
      {"the revive", &At(gm().rivivePanel, "ReviveButton")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.control);
    // The mark goes by one of two object names depending on the control. Under either name it must
    // hold a Text child reading AD.
    Transform* badge = c.control->transform().Find("AdBadge");
    if (!badge) badge = c.control->transform().Find("AdTag");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->Find("Text")->gameObject().GetComponent<Text>()->text, "AD");
  }
  // The order cards: their ad controls too.
  auto cards = h().world().FindObjectsOfType<OrderButton>();
  // Without this the loop below would pass with no cards to look at.
  EXPECT_FALSE(cards.empty()) << "the home screen's board";
  for (OrderButton* c : cards)
    for (GameObject* ad : {c->rewardedAcceptBtn.Get(), c->rewardedChangeCarBtn.Get()})
      EXPECT_TRUE(ad->transform().Find("AdBadge")) << ad->name;
}

// UBER is the one job whose shown word differs from its identifier. EXPECT_STREQ compares the
// characters, where EXPECT_EQ on two const char pointers would compare addresses.
TEST(JobNames, PlayersReadTheJobNotABrand) {
  struct Case {
    PickUpTypes job;
    const char* shown;
  } cases[] = {{PickUpTypes::FOOD, "FOOD"}, {PickUpTypes::UBER, "RIDE"}, {PickUpTypes::CARGO, "CARGO"},
               {PickUpTypes::FURNITURE, "FURNITURE"}};
  for (const Case& c : cases) EXPECT_STREQ(PickUpName(c.job), c.shown);
}

TEST_F(FlowTest, TheHomeScreenShowsTheVehiclesHealthUntilItBreaks) {
  struct Case {
    int left;
    const char* shown;  // "" when no chip shows
  } cases[] = {{3, "3/3"}, {1, "1/3"}, {0, ""}};
  // Each case boots afresh, because the health has to be in the save before the scene loads. The
  // health key is built from index 0, matching the vehicle chosen just before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    Boot([&] {
      ReturningPlayer();
      SetPref(SavedKeys::PlayerCar, 0);
      SetPref(SavedKeys::VehicleHealth(0), c.left);
    });
    h().Step(2);
    // The texts of the visible chips are joined, so one comparison covers both value and number of
    // chips. Two chips at full health would give "3/33/3" and fail, and no chip leaves the string
    // empty, as the case with 0 left expects.
    std::string shown;
    for (Text* t : h().world().FindObjectsOfType<Text>())
      if (t->gameObject().name == "Count" && t->gameObject().activeInHierarchy() &&
          t->transform().parent()->gameObject().name == "HealthChip")
        shown += t->text;
    EXPECT_EQ(shown, c.shown) << "one chip at a time: on the board, or above the play button";
    EXPECT_EQ(Shown(gm().maintenanceVehicleShopButton), c.left == 0) << "a broken vehicle gets the repair button";
  }
}

TEST_F(FlowTest, TheTouchPadShowsAndLightsUpUnderAHoldingFinger) {
  Boot([] { ReturningPlayer(); });
  StartLevel();
  Image& pad = *gm().touchpad;
  ASSERT_TRUE(pad.gameObject().activeInHierarchy());
  // This is a copy, while pad is a reference to the live image. The later comparisons need the
  // colour from before the touch.
  const Color idle = pad.color;
  EXPECT_GT(idle.a, 0.2f) << "the pad is drawn, not an invisible strip";
  EXPECT_TRUE(pad.transform().Find("Hint")) << "with the words HOLD TO DRIVE";
  // The finger stays down until Release, so the two frames that follow see a hold and not a tap.
  h().PressAt(Harness::CenterOf(pad.gameObject()));
  h().Step(2);
  EXPECT_NE(pad.color, idle) << "held";
  h().Release();
  h().Step(2);
  EXPECT_EQ(pad.color, idle) << "let go";
}
