// The next-level choice (in order, then drawn) and the fuel-level advance.
#include <set>

#include "flow_fixture.h"

using namespace dt;

class LevelChoiceTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    Boot([] { ReturningPlayer(); });
    ASSERT_EQ(gm().levels.size(), 20u);
    ASSERT_EQ(gm().levelRandomParcentage, 75);
  }
  int Choose(int from) {
    SetPref(SavedKeys::CompleteLevel, from);
    gm().ChooseNextLevel();
    return Pref(SavedKeys::CompleteLevel);
  }
};

TEST_F(LevelChoiceTest, InOrderUpToLevelFourteenThenDrawn) {
  struct Case {
    int from, played;
    bool drawn;
  } cases[] = {{0, 1, false}, {12, 13, false}, {13, 14, false}, {14, 15, true}, {19, 20, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    LogCapture log;
    int next = Choose(c.from);
    EXPECT_TRUE(log.Contains(Format("Total Played: {0}, Allowed Random Limit: 14", c.played)));
    if (c.drawn) {
      EXPECT_NE(next, c.from);
      EXPECT_TRUE(log.Contains(Format("New Random Level Index: {0}", next)));
    } else {
      EXPECT_EQ(next, c.from + 1);
      EXPECT_TRUE(log.Contains(Format("Sequential Next Level: {0}", next)));
    }
  }
}

TEST_F(LevelChoiceTest, DrawCoversTheLevelsExceptTheCurrentOne) {
  std::set<int> drawn;
  for (int i = 0; i < 200; ++i) {
    int next = Choose(14);
    ASSERT_GE(next, 0);
    ASSERT_LT(next, 20);
    ASSERT_NE(next, 14);
    drawn.insert(next);
  }
  EXPECT_GE(drawn.size(), 15u);
  // A drawn level below the limit goes on in order.
  EXPECT_EQ(Choose(3), 4);
}

TEST_F(LevelChoiceTest, SceneSettingsChangeTheChoice) {
  gm().isRandomLevel = true;
  EXPECT_NE(Choose(0), 0) << "always drawn";
  gm().isRandomLevel = false;
  gm().levelRandomParcentage = 150;
  LogCapture log;
  EXPECT_EQ(Choose(19), 19) << "never drawn: the last level repeats";
  EXPECT_FALSE(log.ContainsSubstring("Sequential"));
}

TEST_F(LevelChoiceTest, DrawWithFewerThanTwoLevelsRepeatsTheLevel) {
  gm().levels.Reset(1, {});
  gm().isRandomLevel = true;
  LogCapture log;
  EXPECT_EQ(Choose(0), 0);
  EXPECT_TRUE(log.ContainsSubstring("needs two levels"));
  gm().levels.Reset(0, {});
  EXPECT_EQ(Choose(0), 0);
}

TEST_F(LevelChoiceTest, FuelLevelAdvance) {
  ASSERT_EQ(gm().fuelLevels.size(), 3u);
  SetPref(SavedKeys::FuelLevelCounter, 0);
  gm().AdvanceFuelLevel();
  EXPECT_EQ(Pref(SavedKeys::FuelLevelCounter), 1);
  gm().AdvanceFuelLevel();
  EXPECT_EQ(Pref(SavedKeys::FuelLevelCounter), 2);
  std::set<int> after;
  for (int i = 0; i < 60; ++i) {
    SetPref(SavedKeys::FuelLevelCounter, 2);
    gm().AdvanceFuelLevel();
    int c = Pref(SavedKeys::FuelLevelCounter);
    ASSERT_GE(c, 0);
    ASSERT_LT(c, 3);
    after.insert(c);
  }
  EXPECT_EQ(after.size(), 3u) << "past the last one it is drawn from all, the last included";
}
