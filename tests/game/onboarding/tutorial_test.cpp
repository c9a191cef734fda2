/*
 * Tests the guidance for new players: the dimmed board with a hole around one card, the home
 * screen hand, the coins and shop hint after a win, and the prompt that waits for popups. Saved
 * keys choose the stage: GuidStatusLevel is 0 until the first win, and LevelProgress decides about
 * the shop hint. Several tests start GuidController directly with step 4, the board's step, whose
 * last argument turns the prompt on or off. The fade is judged both by whether it is shown and by
 * where its hole lies.
 */
#include "engine/platform/Application.h"
#include "engine/ui/Text.h"
#include "game/economy/CoinSystem.h"
#include "onboarding_fixture.h"

using namespace dt;

namespace {
bool Inside(const Rect& r, Vector2 p) { return r.Contains(p); }
// Gives the centre in canvas coordinates, the same space in which the fade's hole is compared. The
// object needs a RectTransform.
Vector2 CanvasCentre(const GameObject& go) { return go.GetComponent<RectTransform>()->CanvasRect().center(); }
}  // namespace

TEST_F(OnboardingTest, FirstLevelBoardDimsAllButTheFirstCardAndOnlyItCanBeTaken) {
  Boot(NamedReturningPlayer);
  Reveal();
  GameObject* fade = gm().tutorialFadeImage;
  ASSERT_TRUE(Shown(fade));
  EXPECT_TRUE(Shown(tutorial().ATD_message));
  for (auto& go : gm().hideAtTutotial) EXPECT_FALSE(go->activeSelf()) << go->name << " hidden in the first level";

  OrderButton* first = Card(0);
  OrderButton* second = Card(1);
  // Both cards are used through pointers from here on, and Card gives null for a missing one.
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(Shown(first->hand));
  ASSERT_TRUE(first->tutorialHighlight);
  EXPECT_TRUE(first->tutorialHighlight->isActiveAndEnabled());
  Rect hole = TutorialFade::Of(fade)->hole();
  EXPECT_TRUE(Inside(hole, CanvasCentre(*first->normalAcceptBtn))) << "the hole is around the first card";
  EXPECT_FALSE(Inside(hole, CanvasCentre(*second->normalAcceptBtn)));

  // The fade catches a press outside the hole; inside it the card's own button is on top.
  EXPECT_NE(TopmostAt(*second->normalAcceptBtn), second->normalAcceptBtn.Get());
  h().Tap(*second->normalAcceptBtn);
  // A taken order would change the board, so three cards left means the press never reached the
  // second card.
  EXPECT_EQ(board().instantiatedOrder.size(), 3u) << "a dimmed card cannot be accepted";
  EXPECT_EQ(TopmostAt(*first->normalAcceptBtn), first->normalAcceptBtn.Get());

  h().Tap(*first->normalAcceptBtn);
  // One more frame lets the board's guidance give way to the driving hint.
  h().Step();
  EXPECT_FALSE(Shown(fade));
  EXPECT_FALSE(Shown(tutorial().ATD_message));
  EXPECT_TRUE(Shown(tutorial().hand[1])) << "the driving hint follows the order";
  EXPECT_TRUE(Shown(tutorial().objectiveBox));
  EXPECT_EQ(tutorial().objectiveText->text, tutorial().instruction.at(1));
}

// The home hand and objective come only for a player who saw the welcome screen on an earlier visit.
struct HomeCase {
  // `welcomeSeen` is the saved flag as it stood before the scene started, and `guided` is expected
  // of the hand and the objective box alike.
  const char* name;
  int welcomeSeen;
  bool guided;
};
class HomeGuidance : public OnboardingTest, public ::testing::WithParamInterface<HomeCase> {};

TEST_P(HomeGuidance, HomeHandAndObjectiveFollowTheWelcomeScreen) {
  Boot([] {
    NamedReturningPlayer();
    PlayerPrefs::SetInt(SavedKeys::WelcomeScreen, GetParam().welcomeSeen);
  });
  EXPECT_EQ(Shown(tutorial().hand[0]), GetParam().guided);
  EXPECT_EQ(Shown(tutorial().objectiveBox), GetParam().guided);
  // The text is filled in for both cases; only the box's visibility depends on the flag.
  EXPECT_EQ(tutorial().objectiveText->text, tutorial().instruction.at(0));
  EXPECT_FALSE(Shown(tutorial().hand[1]));
}

INSTANTIATE_TEST_SUITE_P(Tutorial, HomeGuidance,
                         ::testing::Values(HomeCase{"FirstVisit", 0, false}, HomeCase{"SeenWelcome", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the first-level test: with GuidStatusLevel at 1 the same board must show no
// fade, prompt or hand, and the objects hidden in the first level must be back.
TEST_F(OnboardingTest, AfterTheFirstWinTheGuidanceIsOffAndTheShopIsBack) {
  Boot([] {
    NamedReturningPlayer();
    PlayerPrefs::SetInt(SavedKeys::WelcomeScreen, 1);
    PlayerPrefs::SetInt(SavedKeys::GuidStatusLevel, 1);
    PlayerPrefs::SetInt(SavedKeys::LevelProgress, 2);
  });
  Reveal();
  EXPECT_FALSE(Shown(gm().tutorialFadeImage));
  EXPECT_FALSE(Shown(tutorial().ATD_message));
  EXPECT_FALSE(Shown(tutorial().objectiveBox));
  for (auto& hand : tutorial().hand) EXPECT_FALSE(Shown(hand));
  for (auto& go : gm().hideAtTutotial) EXPECT_TRUE(Shown(go)) << go->name;
  ASSERT_TRUE(Card(0));
  EXPECT_FALSE(Shown(Card(0)->hand));
  EXPECT_FALSE(Card(0)->tutorialHighlight->isActiveAndEnabled());
}

TEST_F(OnboardingTest, ACrashInTheFirstLevelKeepsThePlayerGuided) {
  Boot(NamedReturningPlayer);
  Reveal();
  h().Tap(*Card(0)->normalAcceptBtn);
  h().StepSeconds(1.2);
  ASSERT_EQ(gm().gameStatus, GameStaus::Gameplay);
  // Starts the game-over sequence directly, so no real collision has to be arranged. The waits
  // around it let the game reach Gameplay first and Fail afterwards.
  gm().StartCoroutine(gm().GameOver(true));
  h().StepSeconds(3.5);
  ASSERT_EQ(gm().gameStatus, GameStaus::Fail);
  gm().Retry();
  // Gives the retry a few frames before gm() and the cards are looked up again; pointers taken
  // before it should not be used here.
  h().Step(3);
  Reveal();
  // Failing does not count as the first win, so the stage stays at 0 and the whole board guidance
  // returns.
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::GuidStatusLevel), 0);
  EXPECT_TRUE(Shown(gm().tutorialFadeImage));
  ASSERT_TRUE(Card(0));
  EXPECT_TRUE(Card(0)->tutorialHighlight->isActiveAndEnabled());
}

TEST_F(OnboardingTest, BoardStepWithoutCardsStillFadesAndPrompts) {
  Boot(NamedReturningPlayer);
  for (auto& go : board().instantiatedOrder) h().world().Destroy(go);
  // The list is emptied along with the objects, so that the guidance finds no card instead of
  // destroyed ones.
  board().instantiatedOrder.clear();
  // Switched off first, so that a visible fade afterwards can only come from the call below.
  gm().tutorialFadeImage->SetActive(false);
  h().Step();
  tutorial().StartCoroutine(tutorial().GuidController(4, 0, true));
  h().Step();
  EXPECT_TRUE(Shown(gm().tutorialFadeImage));
  EXPECT_TRUE(Shown(tutorial().ATD_message));
  EXPECT_EQ(TutorialFade::Of(gm().tutorialFadeImage)->hole().width, 0) << "a plain dimmer without a card";
}

// AtLevelWin: coins while the shop guidance is not done, the shop hint only at level 2.
struct WinCase {
  // `progress` is the saved level and `shopHint` what is expected of the fade, the hand and the
  // highlight together.
  const char* name;
  int progress;
  bool shopHint;
};
class LevelWinTutorial : public OnboardingTest, public ::testing::WithParamInterface<WinCase> {};

TEST_P(LevelWinTutorial, GivesCoinsAndPointsAtTheShopOnlyAtLevelTwo) {
  Boot([] {
    NamedReturningPlayer();
    PlayerPrefs::SetInt(SavedKeys::GuidStatusLevel, 1);
    PlayerPrefs::SetInt(SavedKeys::LevelProgress, GetParam().progress);
    PlayerPrefs::SetInt(SavedKeys::Coin, 40);
  });
  tutorial().AtLevelWin();
  h().Step();
  // The saved 40 plus 1000 coins, at both levels; only the hint depends on the level.
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::Coin), 1040);
  EXPECT_EQ(Shown(gm().tutorialFadeImage), GetParam().shopHint);
  EXPECT_EQ(gm().shopButtonHand->activeSelf(), GetParam().shopHint);
  EXPECT_EQ(gm().shopButtonHighlight->GetComponent<TutorialHighlight>()->enabled(), GetParam().shopHint);
  // Without the hint the fade is hidden, so its hole is checked only for level 2.
  if (GetParam().shopHint) {
    Rect hole = TutorialFade::Of(gm().tutorialFadeImage)->hole();
    EXPECT_TRUE(Inside(hole, CanvasCentre(*gm().carShopButton)));
  }
}

INSTANTIATE_TEST_SUITE_P(Tutorial, LevelWinTutorial,
                         ::testing::Values(WinCase{"LevelFive", 5, false}, WinCase{"LevelTwo", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnboardingTest, LevelTwoHomePointsAtTheShopUntilItIsOpened) {
  // Level 2 must come last, because the tap after the loop uses the scene that the last boot left
  // running.
  for (int level : {3, 2}) {
    Boot([level] {
      NamedReturningPlayer();
      PlayerPrefs::SetInt(SavedKeys::GuidStatusLevel, 1);
      PlayerPrefs::SetInt(SavedKeys::LevelProgress, level);
      PlayerPrefs::SetString(SavedKeys::LastClaimedDate, LocalDate::Today());  // no daily pop-up
    });
    EXPECT_EQ(Shown(gm().shopButtonHand), level == 2) << "level " << level;
  }
  h().Tap(*gm().carShopButton);
  // Opening the shop is what ends the hint; the saved level has not changed.
  EXPECT_FALSE(gm().shopButtonHand->activeSelf());
}

// The board's "Tap ACCEPT" waits for the popups of a first start: under the privacy question it read
// as if it meant that popup's own ACCEPT. A later call (the card taken meanwhile) has the last word.
TEST_F(OnboardingTest, TakeOrderPromptWaitsForThePopupsAndGivesWayToALaterCall) {
  for (bool takenMeanwhile : {false, true}) {
    SCOPED_TRACE(takenMeanwhile ? "card taken while the popup was up" : "popup closed");
    Boot(NamedReturningPlayer);
    // Turns off the prompt the board raised by itself, so that a prompt seen later comes from the
    // call made under the popup.
    tutorial().StartCoroutine(tutorial().GuidController(4, 0, false));  // the board's own prompt, taken
    h().Step(3);
    ASSERT_FALSE(Shown(tutorial().ATD_message));
    GameObject* popup = gm().rateUsPanel;
    // Opened through the popups object, which the waiting prompt depends on, and closed the same
    // way below.
    gm().popups.Open(popup);
    tutorial().StartCoroutine(tutorial().GuidController(4, 0, true));
    h().Step(3);
    EXPECT_FALSE(Shown(tutorial().ATD_message)) << "not under a popup";
    EXPECT_FALSE(Shown(gm().tutorialFadeImage));
    // Starts while the earlier call is still waiting. Once the popup closes, that earlier call
    // must not bring the prompt back.
    if (takenMeanwhile) tutorial().StartCoroutine(tutorial().GuidController(4, 0, false));
    gm().popups.Close(popup);
    h().Step(3);
    // With the card taken, both stay hidden; otherwise the delayed prompt and its fade appear
    // within three frames of closing.
    EXPECT_EQ(Shown(tutorial().ATD_message), !takenMeanwhile);
    EXPECT_EQ(Shown(gm().tutorialFadeImage), !takenMeanwhile);
  }
}
