/*
 * Tests how a new player gives a name and what follows from it. The name panel appears when no
 * name is saved. An empty entry is refused with a message, while an accepted one is stored, shown
 * in the labels and followed by the welcome panel. The welcome panel has its own saved flag, which
 * keeps it from opening a second time.
 */
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/progression/UserManager.h"
#include "game/progression/WelcomeScreenHandler.h"
#include "onboarding_fixture.h"

using namespace dt;

namespace {
// Found by its name under the user panel, so the scene must be booted first and renaming the
// button breaks these tests.
Button& ConfirmButton() {
  auto* b = GameManger::instance->userPanel->transform().Find("ConfirmButton");
  return *b->gameObject().GetComponent<Button>();
}
// Looked up afresh on the object that holds GameManger, so it follows a rebuilt scene.
WelcomeScreenHandler& Welcome() { return *GameManger::instance->GetComponent<WelcomeScreenHandler>(); }
}  // namespace

TEST_F(OnboardingTest, FirstRunAsksForANameAndRefusesAnEmptyOne) {
  // FirstTime is set but no name is saved, and that is enough to bring up the panel.
  Boot([] { PlayerPrefs::SetInt(SavedKeys::FirstTime, 1); });
  ASSERT_TRUE(Shown(gm().userPanel));
  GameObject* hit = TopmostAt(*gm().carShopButton);
  ASSERT_TRUE(hit);
  EXPECT_TRUE(hit->transform().IsChildOf(gm().userPanel->transform())) << "the panel covers the home screen";
  LogCapture log;
  h().Tap(ConfirmButton().gameObject());
  EXPECT_TRUE(log.Contains("Please Enter Your Name"));
  EXPECT_TRUE(Shown(&gm().validationText->gameObject()));
  EXPECT_EQ(gm().validationText->text, "Please Enter Your Name");
  EXPECT_TRUE(Shown(gm().userPanel));
  // A refusal must not leave even an empty name behind.
  EXPECT_FALSE(PlayerPrefs::HasKey(SavedKeys::UserName));
  h().StepSeconds(1.8);
  EXPECT_TRUE(Shown(&gm().validationText->gameObject())) << "the result shows for two seconds";
  // 1.8 + 0.3 = 2.1 seconds, so the two checks sit on either side of the two-second limit.
  h().StepSeconds(0.3);
  EXPECT_FALSE(Shown(&gm().validationText->gameObject()));
}

// What the player types is stored as typed and shown as typed, markup and all.
struct NameCase {
  const char* name;
  std::string typed;
};
class NameEntry : public OnboardingTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameEntry, TypedNameIsStoredAsTypedAndShownLiterally) {
  Boot([] { PlayerPrefs::SetInt(SavedKeys::FirstTime, 1); });
  // The tap gives the field the focus, without which the typed text would have nowhere to go.
  h().Tap(gm().userNameFeild->gameObject());
  Type(GetParam().typed);
  int saves = h().SaveCount();
  h().Tap(ConfirmButton().gameObject());
  EXPECT_EQ(PlayerPrefs::GetString(SavedKeys::UserName), GetParam().typed);
  EXPECT_EQ(gm().validationText->text, "User Registered!");
  EXPECT_FALSE(Shown(gm().userPanel));
  // Without this the loop below could pass with no labels at all.
  ASSERT_FALSE(gm().userNameDisplay.empty());
  for (auto& label : gm().userNameDisplay) EXPECT_EQ(label->visibleText(), GetParam().typed) << label->name;
  // The new name opens the welcome panel once, and that is saved at once.
  EXPECT_TRUE(Shown(Welcome().welcomePanel));
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::WelcomeScreen), 1);
  EXPECT_GT(h().SaveCount(), saves);
}

// Three spaces count as a name, since only an empty entry is refused. The markup case ends in an
// unclosed "<i", which must also appear as plain characters.
INSTANTIATE_TEST_SUITE_P(Name, NameEntry,
                         ::testing::Values(NameCase{"Plain", "Ada"}, NameCase{"Markup", "<b>Bo</b> & <i"},
                                           NameCase{"Spaces", "   "}, NameCase{"Accents", "Zoë Łukasz"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnboardingTest, ReturningPlayerSeesTheStoredNameAndNoPanel) {
  Boot([] {
    PlayerPrefs::SetInt(SavedKeys::FirstTime, 1);
    PlayerPrefs::SetString(SavedKeys::UserName, "Kim <i>");
  });
  EXPECT_FALSE(Shown(gm().userPanel));
  for (auto& label : gm().userNameDisplay) EXPECT_EQ(label->visibleText(), "Kim <i>");
}

TEST_F(OnboardingTest, WelcomePanelShowsOnlyWhileNeverShownAndClearsTheObjective) {
  // This player has a name but no saved WelcomeScreen flag, so the panel may still open.
  Boot(NamedReturningPlayer);
  GameObject& panel = *Welcome().welcomePanel;
  GameObject& box = *tutorial().objectiveBox;
  // Switched on by hand, so that its going off later can be seen.
  box.SetActive(true);
  Welcome().DisplayWelcomePanel();
  EXPECT_TRUE(panel.activeSelf());
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::WelcomeScreen), 1);
  h().StepSeconds(0.8);
  EXPECT_TRUE(box.activeSelf());
  h().StepSeconds(0.4);
  EXPECT_FALSE(box.activeSelf()) << "the objective goes a second later";

  // Capturing starts after the first call, so the message can only come from the second.
  LogCapture log;
  Welcome().DisplayWelcomePanel();
  EXPECT_TRUE(log.Contains("WelcomeScreen Is Already Displayed!"));
  EXPECT_TRUE(panel.activeSelf()) << "a second call does not toggle the panel";
}
