// The day bar on the home screen: the day's title and number pair, one indicator per level of the
// day marked won, current, to come or the fuel level, and the rides/refuel widgets.
#include <string>

#include "day_fixture.h"
#include "engine/ui/RectTransform.h"
#include "game/progression/DayBar.h"
#include "game/progression/Level_Indicator.h"

using namespace dt;

namespace {
DayBar& Bar() {
  DayBar* bar = World::Current()->FindObjectOfType<DayBar>();
  EXPECT_NE(bar, nullptr);
  return *bar;
}

// One mark per indicator: 'D' won, 'C' current, '.' to come, 'f' fuel level to come, 'F' fuel level
// to play now, '?' anything else.
std::string Marks(const DayBar& bar) {
  std::string marks;
  for (const auto& go : bar.indicators()) {
    const Level_Indicator* ind = go ? go->GetComponent<Level_Indicator>() : nullptr;
    if (!ind || !ind->fillImage || !ind->outline) {
      marks += '?';
      continue;
    }
    bool frame = ind->outline->gameObject().activeInHierarchy();
    bool picture = ind->fillImage->gameObject().activeInHierarchy();
    const SpritePtr& s = ind->fillImage->sprite;
    if (frame && !picture) marks += '.';
    else if (frame && s == ind->completeLevelSprite) marks += 'D';
    else if (frame && s == ind->currentLevelSprite) marks += 'C';
    else if (!frame && picture && s == ind->fuelLevelSprite) marks += 'f';
    else if (!frame && picture && s == ind->fuelLevelOnSprite) marks += 'F';
    else marks += '?';
  }
  return marks;
}

Rect ScreenRectOf(const GameObject& go) {
  auto* rt = go.GetComponent<RectTransform>();
  return rt ? rt->ScreenRect() : Rect{};
}

// The indicators stand in one row between the two day badges, none on top of another.
bool FitsBetweenTheBadges(const DayBar& bar) {
  float left = ScreenRectOf(bar.fromText->transform().parent()->gameObject()).max().x;
  float right = ScreenRectOf(bar.toText->transform().parent()->gameObject()).min().x;
  for (const auto& go : bar.indicators()) {
    Rect r = ScreenRectOf(*go);
    if (r.width <= 0 || r.min().x < left || r.max().x > right) return false;
    left = r.max().x;
  }
  return true;
}

bool AllShown(const std::vector<Handle<GameObject>>& objects, bool shown) {
  if (objects.empty()) return false;
  for (const auto& go : objects)
    if (!go || go->activeInHierarchy() != shown) return false;
  return true;
}
}  // namespace

// The shipped day table has 3, 4, 4, 5, 5 and 6 levels.
TEST_F(DayTest, BarShowsTheDayFromTheSavedState) {
  struct Case {
    const char* name;
    int day, won;  // day 0: a fresh install
    const char* title;
    const char* from;
    const char* to;
    const char* marks;
    bool refuel;
  } cases[] = {
      {"fresh install", 0, 0, "DAY 1", "1", "2", "C.f", false},
      {"one level won on day 2", 2, 1, "DAY 2", "2", "3", "DC.f", false},
      {"the fuel level is next", 2, 3, "DAY 2", "2", "3", "DDDF", true},
      {"day 7 repeats the sixth entry", 7, 0, "DAY 7", "7", "8", "C....f", false},
      {"a count past the day's length", 1, 3, "DAY 1", "1", "2", "DDf", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot([&] {
      if (c.day > 0) DayState(c.day, c.won);
    });
    DayBar& bar = Bar();
    h().Step();  // the row lays its indicators out after they are made
    EXPECT_EQ(Label(bar.dayDisplay), c.title);
    EXPECT_EQ(Label(bar.fromText), c.from);
    EXPECT_EQ(Label(bar.toText), c.to);
    EXPECT_EQ(Marks(bar), c.marks);
    EXPECT_TRUE(FitsBetweenTheBadges(bar));
    EXPECT_EQ(gm()._checkDay, int(std::string(c.marks).size())) << "the win sequence ends the day at this count";
    EXPECT_TRUE(AllShown(bar.refuelingStuff, c.refuel));
    EXPECT_TRUE(AllShown(bar.ridesStuff, !c.refuel));
    EXPECT_EQ(Pref(SavedKeys::DayCounter), c.day > 0 ? c.day : 1);
  }
}

TEST_F(DayTest, InnerLevelResetsOnlyAtTheDayLength) {
  for (auto [won, after] : {std::pair{4, 0}, std::pair{3, 3}}) {
    SCOPED_TRACE(won);
    Boot([&] { DayState(2, won); });
    int saves = h().SaveCount();
    Bar().LoadInerLvlPref();
    EXPECT_EQ(Pref(SavedKeys::DayInnerLevel), after);
    EXPECT_EQ(h().SaveCount(), saves + 1);
  }
}
