// Roadside comments in their three styles, only during play, and the star popup's clamp.
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/ui/Image.h"
#include "game/orders/CommentPasser.h"
#include "game/orders/CustomerRating.h"
#include "tests/game/feel/feel_fixture.h"

using namespace dt;

namespace {

// Calls the comment trigger's OnTriggerEnter by hand with a chosen collider, steps the scene, and
// checks which of three popups is visible and for how long. The trigger comes from the level on
// show, while the emoji and text popups belong to the game manager. Visibility depends on the
// trigger's two style flags, on the game being in play and on the collider being the player's. The
// last two tests check the bubble's direction and the star popup's limits.
class CommentTest : public FeelTest {
 protected:
  CommentPasser& Passer() { return FirstInShownLevel<CommentPasser>("the first level has a comment trigger"); }
  // The Image only carries the sprite; its parent object is what is checked for visibility.
  GameObject* EmojiPopup() { return &gm().emojiComment->transform().parent()->gameObject(); }
};

TEST_F(CommentTest, EachStyleShowsItsOwnPopupForTwoSecondsWithSoundAndVibration) {
  struct Case {
    const char* name;
    bool realWorld, emoji;
    int shown;  // 0 the roadside bubble, 1 the HUD emoji, 2 the HUD text
  } cases[] = {{"roadside bubble first", true, true, 0},
               {"emoji by default", false, true, 1},
               {"HUD text", false, false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from a fresh scene, so no popup or running timer carries over from the row
    // before.
    Boot();
    PlayUntilGameplay();
    CommentPasser& passer = Passer();
    passer.isRealWorldCanvas = c.realWorld;
    passer.isEmoji = c.emoji;
    // With a single comment the pick can only be index 0, which lets the text and the sprite be
    // compared exactly.
    passer.comments = {"Only this one"};
    // Both counters may already be above zero, so the test compares the difference across the
    // trigger.
    const int vibrations = h().platform().vibrations;
    const int sounds = heard().Count(passer.audioSource->clip);
    passer.OnTriggerEnter(PlayerCollider());
    h().Step();
    GameObject* popups[] = {passer.Canvas.Get(), EmojiPopup(), gm().commentTextParent.Get()};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Shown(popups[i]), i == c.shown) << "popup " << i;
    if (c.shown == 0) {
      EXPECT_EQ(passer.commentDisplayText->text, "Only this one");
    }
    if (c.shown == 1) {
      EXPECT_EQ(gm().emojiComment->sprite, gm().emoji[0]);
    }
    if (c.shown == 2) {
      EXPECT_EQ(gm().commentTextDisplay->text, "Only this one");
    }
    EXPECT_EQ(h().platform().vibrations - vibrations, 1);
    EXPECT_EQ(heard().Count(passer.audioSource->clip) - sounds, 1);
    // 1.8 s is just inside the two seconds, and the further 0.3 s brings the total to 2.1 s, just
    // past them.
    h().StepSeconds(1.8);
    EXPECT_TRUE(Shown(popups[c.shown]));
    h().StepSeconds(0.3);
    for (GameObject* popup : popups) EXPECT_FALSE(Shown(popup));
  }
}

TEST_F(CommentTest, NothingShowsOutsidePlayOrForOtherColliders) {
  Boot();
  CommentPasser& passer = Passer();
  passer.isRealWorldCanvas = false;
  passer.isEmoji = false;
  auto anyShown = [&] { return Shown(passer.Canvas) || Shown(EmojiPopup()) || Shown(gm().commentTextParent); };
  passer.OnTriggerEnter(PlayerCollider());
  h().Step();
  EXPECT_FALSE(anyShown()) << "home screen";

  PlayUntilGameplay();
  gm().PausePanelController(true);
  h().Step();
  passer.OnTriggerEnter(PlayerCollider());
  h().Step();
  EXPECT_FALSE(anyShown()) << "paused";
  gm().PausePanelController(false);
  h().Step();

  // Play has resumed by now, so the collider is the only thing left that can keep the popups
  // hidden.
  GameObject* stranger = h().world().CreateGameObject("Stranger");
  passer.OnTriggerEnter(*stranger->AddComponent<BoxCollider>());
  h().Step();
  EXPECT_FALSE(anyShown()) << "not the vehicle";

  // An emoji set smaller than the comments: logged, nothing shown, no crash.
  passer.isEmoji = true;
  passer.emoji.clear();
  LogCapture log;
  passer.OnTriggerEnter(PlayerCollider());
  h().Step();
  EXPECT_FALSE(Shown(EmojiPopup()));
  EXPECT_TRUE(log.ContainsSubstring("no emoji"));
}

TEST_F(CommentTest, TheRoadsideBubbleFacesTheActiveCamera) {
  Boot();
  PlayUntilGameplay();
  CommentPasser& passer = Passer();
  gm().CameraController();
  h().Step(30);
  // The camera is looked up after the 30 frames, so the eye is that of whichever camera is active
  // by then.
  const Vector3 eye = gm().multiCamera[size_t(gm().cameraIndex)]->transform().position();
  const Transform& bubble = passer.Canvas->transform();
  // A dot product of unit vectors above 0.99 allows about 8 degrees between the bubble's forward
  // and the direction to the camera.
  EXPECT_GT(glm::dot(bubble.forward(), glm::normalize(eye - bubble.position())), 0.99f);
}

TEST_F(CommentTest, AnyRatingLightsThreeToFiveStars) {
  Boot();
  ASSERT_FALSE(gm().customerRating.empty());
  CustomerRating& rating = *gm().customerRating[0];
  struct Case {
    // Ratings are clamped to 3..5: 7 lights five and -4 lights three. The same popup serves all
    // rows, so going from five lit to three in the last one also proves that stars left over from
    // the row before are switched off.
    int given, lit;
  } cases[] = {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 4}, {5, 5}, {7, 5}, {-4, 3}};
  for (const Case& c : cases) {
    rating.ActivateStars(c.given);
    // 0.9 s is still inside the popup's one second; the 0.2 s after the count takes it to 1.1 s,
    // when it must be closed.
    h().StepSeconds(0.9);
    int lit = 0;
    for (const auto& star : rating.starsFill) lit += star->activeSelf();
    EXPECT_EQ(lit, c.lit) << "rating " << c.given;
    h().StepSeconds(0.2);
    EXPECT_FALSE(rating.dataHolder->activeSelf()) << "closed a second after it opened";
  }
}

}  // namespace
