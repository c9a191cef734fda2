// The popups take turns: the day summary before the gift, the privacy question before the name
// panel, and only the popup up can be reached.
#include "engine/scene/World.h"
#include "engine/ui/EventSystem.h"
#include "flow_fixture.h"
#include "game/ads/AdsHandler.h"
#include "game/economy/CarShop.h"
#include "game/flow/PopupQueue.h"

using namespace dt;

namespace {
// Checks popup turns at two levels: a bare PopupQueue driven by hand over plain inactive objects,
// then the booted game, where the day summary, gift, win screen, privacy question and name panel
// compete for the screen. The game tests act through taps at a widget's centre and step the
// harness afterwards, so the result is read once the frames have run. TopmostAt asks the event
// system what a tap at that point would reach first, and Child finds the widget by its path below
// the panel.
GameObject* TopmostAt(const GameObject& widget) {
  auto hits = EventSystem::Current()->RaycastAll(Harness::CenterOf(widget));
  return hits.empty() ? nullptr : hits.front().gameObject;
}
const GameObject& Child(const Handle<GameObject>& panel, const char* path) {
  Transform* t = panel->transform().Find(path);
  EXPECT_TRUE(t) << path;
  return t->gameObject();
}
}  // namespace

// Rate and name are opened without a rank and share the default one, so they keep the order of
// asking. Gift goes ahead of that rank and DaySummary ahead of Gift.
TEST(PopupQueueTurns, OneUpAtATimeByRankThenByAsking) {
  World world;
  auto panel = [&](const char* name) {
    GameObject* go = world.CreateGameObject(name);
    go->SetActive(false);
    return go;
  };
  GameObject *rate = panel("rate"), *name = panel("name"), *gift = panel("gift"), *summary = panel("summary");
  PopupQueue q;
  q.Open(rate);
  q.Open(name);
  EXPECT_TRUE(rate->activeSelf());
  EXPECT_FALSE(name->activeSelf()) << "same rank: waits for its turn";
  q.Open(gift, PopupQueue::Rank::Gift);
  EXPECT_TRUE(gift->activeSelf()) << "a more urgent popup comes first";
  EXPECT_FALSE(rate->activeSelf());
  q.Open(summary, PopupQueue::Rank::DaySummary);
  q.Open(summary, PopupQueue::Rank::DaySummary);  // asked twice: one turn
  EXPECT_EQ(q.Front(), summary);
  EXPECT_TRUE(q.Waiting(gift));
  EXPECT_FALSE(gift->activeSelf());

  q.Close(summary);
  EXPECT_EQ(q.Front(), gift);
  EXPECT_TRUE(gift->activeSelf());
  // Hiding the object directly bypasses Close, so the turn passes on at the next Tick. Rate
  // follows, as it was asked for before name.
  gift->SetActive(false);  // closed by its own control
  q.Tick();
  EXPECT_EQ(q.Front(), rate) << "the popup put back comes back whole";
  EXPECT_TRUE(rate->activeSelf());
  name->SetActive(true);  // shown behind the queue's back while waiting
  q.Tick();
  EXPECT_FALSE(name->activeSelf());
  // The popup being destroyed is the front one. Tick has to drop the dead entry and hand the turn
  // to name.
  world.Destroy(rate);
  world.RunFrame(1.0 / 30);
  q.Tick();
  EXPECT_EQ(q.Front(), name);
  EXPECT_TRUE(name->activeSelf());
  q.Close(name);
  EXPECT_TRUE(q.Empty());
}

TEST_F(FlowTest, DaySummaryComesBeforeTheGiftAndNextDayLeadsToIt) {
  Boot([] {
    ReturningPlayer();
    PastFirstRunScreens();
  });
  CarShop& shop = *CarShop::instance;
  ASSERT_TRUE(shop.carClaimPanel);
  gm().levelWinPanel->SetActive(true);  // the win screen the summary replaces
  gm().DayCompletePanel(true);
  shop.StartCoroutine(shop.FillGiftProgress(1, true));
  h().StepSeconds(2);
  EXPECT_TRUE(Shown(gm().dayCompletePanel));
  EXPECT_FALSE(Shown(shop.carClaimPanel)) << "the gift waits for the summary";
  EXPECT_FALSE(Shown(gm().levelWinPanel));
  const GameObject& next = Child(gm().dayCompletePanel, "NextDayButton");
  // The hit may be a label inside the button, so the check asks for a descendant of the panel
  // rather than the button itself.
  EXPECT_TRUE(TopmostAt(next)->transform().IsChildOf(gm().dayCompletePanel->transform()));

  // The handle turns empty once its object is destroyed, which makes it a probe for a scene
  // reload: it stays set here and is empty after the tap in the next test.
  Handle<GameManger> before(&gm());
  h().Tap(next);
  h().Step(2);
  EXPECT_TRUE(before) << "no reload while the gift waits";
  EXPECT_FALSE(Shown(gm().dayCompletePanel));
  EXPECT_TRUE(Shown(shop.carClaimPanel));
}

TEST_F(FlowTest, NextDayWithNothingWaitingStartsTheNextDay) {
  Boot([] {
    ReturningPlayer();
    PastFirstRunScreens();
  });
  gm().DayCompletePanel(true);
  h().Step();
  Handle<GameManger> before(&gm());
  h().Tap(Child(gm().dayCompletePanel, "NextDayButton"));
  h().Step(3);
  EXPECT_FALSE(before) << "the scene reloads for the next day";
}

TEST_F(FlowTest, AGiftBarThatDoesNotFillLeavesTheSummaryAlone) {
  Boot([] {
    ReturningPlayer();
    PastFirstRunScreens();
  });
  CarShop& shop = *CarShop::instance;
  gm().DayCompletePanel(true);
  // Half a bar asks for no gift, so this covers the path where the fill animation ends with
  // nothing to open.
  shop.StartCoroutine(shop.FillGiftProgress(0.5f, false));
  h().StepSeconds(2);
  EXPECT_TRUE(Shown(gm().dayCompletePanel));
  EXPECT_FALSE(Shown(gm().levelWinPanel)) << "the win screen does not come back over the summary";
}

TEST_F(FlowTest, PrivacyQuestionComesBeforeTheNamePanel) {
  Boot([] { SetPref(SavedKeys::FirstTime, 1); });  // a new player: no answer, no name
  ASSERT_TRUE(h().StepUntil([] { return AdsHandler::Instance->privacyPolicy->activeInHierarchy(); }, 3));
  EXPECT_FALSE(Shown(gm().userPanel)) << "one popup at a time";
  const GameObject& accept = Child(AdsHandler::Instance->privacyPolicy, "Card/AcceptButton");
  EXPECT_TRUE(TopmostAt(accept)->transform().IsChildOf(AdsHandler::Instance->privacyPolicy->transform()));
  h().Tap(accept);
  h().Step(2);
  EXPECT_FALSE(AdsHandler::Instance->privacyPolicy->activeInHierarchy());
  EXPECT_TRUE(Shown(gm().userPanel)) << "the name panel takes its turn";
}
