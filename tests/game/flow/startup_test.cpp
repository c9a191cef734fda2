// Start-up and the home sequence: first-run initialisation, which level the home screen loads and
// what it offers, the diagnostic lines and the logging switch.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "engine/platform/Application.h"
#include "engine/spline/SplineContainer.h"
#include "flow_fixture.h"
#include "game/content/ContentLoader.h"
#include "game/driving/PlayerController.h"
#include "game/orders/OrderMassageHandler.h"

using namespace dt;

// Prepares a save, boots the game on it and reads what start-up made of it: the first-run gift,
// the level built and shown, the controls offered, the log lines and the repaired save. The scene
// load picks the level list and index from the save, so preferences are written before the load. A
// log capture is created before the boot when start-up lines matter. The content tests also point
// DT_CONTENT_DIR at a folder of their own before booting, and put the variable back once the
// harness is gone.
TEST_F(FlowTest, FirstRunInitialisesOnceAndFlushesOnce) {
  Boot();
  int catalogue = int(gm().vehicleModels.size());
  // The gift index is drawn from 1 up to the end of the catalogue, a range that is empty with
  // fewer than two vehicles.
  ASSERT_GE(catalogue, 2);
  EXPECT_EQ(Pref(SavedKeys::FirstTime), 1);
  // The default of -1 lies outside the valid range, so a key that was not written fails the next
  // check.
  int gift = Pref(SavedKeys::CarToDisplay, -1);
  EXPECT_GE(gift, 1);
  EXPECT_LT(gift, catalogue);
  EXPECT_EQ(h().SaveCount(), 1);
  EXPECT_TRUE(h().storage()->saved.count(std::string(SavedKeys::FirstTime)));  // reached the disk

  // The restart begins a second run on the same storage. A save count of 0 then means that this
  // run flushed nothing, and the unchanged gift means it was not drawn again.
  h().Restart();
  h().LoadScene("Game");
  h().Step(5);
  EXPECT_EQ(h().SaveCount(), 0);
  EXPECT_EQ(Pref(SavedKeys::CarToDisplay, -1), gift);
}

TEST_F(FlowTest, FirstRunGiftVehicleIsDrawnFromOneToCatalogueEnd) {
  std::set<int> seen;
  int catalogue = 0;
  // Fixed seeds make the draws repeatable. Each boot must land in the range, and the twelve
  // together must give at least three different vehicles.
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    HarnessOptions o;
    o.seed = seed;
    Boot({}, o);
    catalogue = int(gm().vehicleModels.size());
    int gift = Pref(SavedKeys::CarToDisplay, -1);
    EXPECT_GE(gift, 1) << "seed " << seed;
    EXPECT_LT(gift, catalogue) << "seed " << seed;
    seen.insert(gift);
  }
  EXPECT_GE(seen.size(), 3u) << "the gift vehicle is drawn, not fixed";
}

// The board is offered only for a normal level without a new purchase. Either a fuel level or a
// new vehicle is enough to bring up the plain play button instead.
struct HomeCase {
  const char* name;
  int fuelLevel;
  bool newPurchase;
  bool boardOffered;  // else the plain play button
};

// FlowTest already brings in the test base class, so the parameter is added through
// WithParamInterface. TestWithParam would bring in that base a second time.
class HomeTest : public FlowTest, public ::testing::WithParamInterface<HomeCase> {};

TEST_P(HomeTest, LoadsTheLevelAndOffersBoardOrPlayButton) {
  const HomeCase& c = GetParam();
  LogCapture log;
  Boot([&] {
    ReturningPlayer();
    // Both indices are saved in each case and they differ, 3 for the normal list and 2 for the
    // fuel list. Reading the wrong one would show up as the wrong level.
    SetPref(SavedKeys::CompleteLevel, 3);
    SetPref(SavedKeys::FuelLevel, c.fuelLevel);
    SetPref(SavedKeys::FuelLevelCounter, 2);
    // This is a static member rather than a saved preference, so it is set on the class.
    GameManger::isNewPurchase = c.newPurchase;
  });
  bool fuel = c.fuelLevel != 0;
  EXPECT_EQ(gm().levelState, fuel ? LevelState::Fuelling : LevelState::Normal);
  GameObject* shown = fuel ? gm().fuelLevels[2].Get() : gm().levels[3].Get();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->activeSelf());
  ASSERT_TRUE(gm().splineAnimate->Container());
  // The vehicle's path and the dots must belong to the level on screen. Objects taken from another
  // level would pass the plain null checks.
  EXPECT_TRUE(gm().splineAnimate->Container()->transform().IsChildOf(shown->transform()));
  ASSERT_TRUE(gm().DotsParent);
  EXPECT_TRUE(gm().DotsParent->transform().IsChildOf(shown->transform()));
  EXPECT_FALSE(gm().DotsParent->activeSelf());

  h().Step();  // the board opens after a real-time wait of zero seconds, which lasts one frame
  EXPECT_EQ(Shown(OrderMassageHandler::instance->om_Parent), c.boardOffered);
  // The negation makes the two offers exclusive: exactly one of the board and the play button is
  // up.
  EXPECT_EQ(Shown(gm().fullPlayButton), !c.boardOffered);
  EXPECT_TRUE(Shown(gm().menuPanel));
  EXPECT_FALSE(Shown(gm().loadingPanel));
  EXPECT_FALSE(Shown(gm().gameplayPanel));
  EXPECT_EQ(gm().gameStatus, GameStaus::None);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_EQ(Application::targetFrameRate(), 30);
  EXPECT_EQ(Shown(PlayerController::instance->fuelVehicleCanvas), fuel);

  EXPECT_TRUE(log.Contains("smnasojndsa 3"));
  EXPECT_TRUE(log.Contains(fuel ? "Fuel Level Pref1" : "Fuel Level Pref0"));
  EXPECT_TRUE(log.Contains(fuel ? "Fuel Level index is: 2" : "Level index is: 3"));
  EXPECT_TRUE(log.Contains("Current Day: 0"));
}

// The last argument turns the case name into the test's suffix. GoogleTest accepts only letters,
// digits and underscores there, so the names have no spaces.
INSTANTIATE_TEST_SUITE_P(Home, HomeTest,
                         ::testing::Values(HomeCase{"Normal", 0, false, true}, HomeCase{"Fuel", 1, false, false},
                                           HomeCase{"NewVehicle", 0, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A scene load builds the one level it shows, from the list and index the save names; every other
// level stays content.
struct BuiltLevelCase {
  const char* name;
  // The index of the list not in use is set as well and must have no effect: the fuel cases save a
  // normal index of 3 and still expect a fuel level.
  int fuelLevel, completeLevel, fuelLevelCounter;
  bool fuel;  // the list the level comes from
  int index;  // and its index there; -1: the last one
};

class BuiltLevelTest : public FlowTest, public ::testing::WithParamInterface<BuiltLevelCase> {};

TEST_P(BuiltLevelTest, ASceneLoadBuildsOnlyTheLevelItShows) {
  const BuiltLevelCase& c = GetParam();
  auto content = content::LoadAllContent();
  ASSERT_TRUE(content) << content.error;
  Boot([] { ReturningPlayer(); });
  // Saved before the load, as a win or a day's end leaves them.
  SetPref(SavedKeys::FuelLevel, c.fuelLevel);
  SetPref(SavedKeys::CompleteLevel, c.completeLevel);
  SetPref(SavedKeys::FuelLevelCounter, c.fuelLevelCounter);
  // The first boot ran on the default save. This second load is the one that sees the values
  // written above, so they have to come before it.
  h().world().LoadSceneNow("Game");

  const LevelList& list = c.fuel ? gm().fuelLevels : gm().levels;
  const auto& data = c.fuel ? content->fuelLevels : content->levels;
  ASSERT_EQ(gm().levels.size(), content->levels.size()) << "one entry per level, index = saved key";
  ASSERT_EQ(gm().fuelLevels.size(), content->fuelLevels.size());
  // Taking the last entry from the list's own size keeps the expectation right when levels are
  // added to the content.
  const size_t index = c.index < 0 ? list.size() - 1 : size_t(c.index);
  GameObject* root = h().world().Find("Levels");
  ASSERT_TRUE(root);
  // Once by the scene build, and again once the home sequence has shown it.
  for (const char* when : {"built", "shown"}) {
    SCOPED_TRACE(when);
    GameObject* level = list[index].Get();
    ASSERT_TRUE(level);
    EXPECT_EQ(level->name, data[index].name);
    // An entry may be set only if it is the level shown. For an unbuilt entry both sides are
    // false, for the shown one both are true, and a second built level gives false against true.
    // Both lists are walked, so a leftover in the other list is caught too.
    for (const LevelList* l : {&gm().levels, &gm().fuelLevels})
      for (size_t i = 0; i < l->size(); ++i) EXPECT_EQ((*l)[i].Get() == level, bool((*l)[i])) << i;
    ASSERT_EQ(root->transform().childCount(), 1) << "no other level's objects in the world";
    EXPECT_EQ(&root->transform().GetChild(0)->gameObject(), level);
    // This frame lets the home sequence run between the two passes, so the second pass repeats the
    // checks on the level after it has been shown.
    h().Step();
  }
  EXPECT_TRUE(list[index]->activeInHierarchy());
  // The save must hold the index really used: -4 becomes 0 in the normal list, and 99 becomes the
  // last index of the fuel list.
  EXPECT_EQ(Pref(c.fuel ? SavedKeys::FuelLevelCounter : SavedKeys::CompleteLevel), int(index)) << "the save repaired";
}

INSTANTIATE_TEST_SUITE_P(Load, BuiltLevelTest,
                         ::testing::Values(BuiltLevelCase{"Normal", 0, 3, 1, false, 3},
                                           BuiltLevelCase{"Fuel", 1, 3, 2, true, 2},
                                           BuiltLevelCase{"NormalIndexBelowTheList", 0, -4, 1, false, 0},
                                           BuiltLevelCase{"FuelIndexAboveTheList", 1, 3, 99, true, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A level loaded without a reload (the win screen's keep-driving) takes the old one's place: nothing
// of the level left behind stays in the world, inside the levels' root or beside it.
TEST_F(FlowTest, LoadingAnotherLevelLeavesNothingOfTheOldOne) {
  Boot([] {
    ReturningPlayer();
    SetPref(SavedKeys::CompleteLevel, 3);
  });
  h().Step(10);  // the home screen settles
  GameObject* root = h().world().Find("Levels");
  ASSERT_TRUE(root);
  // Counts the object itself and everything below it. It is a std::function because the lambda
  // calls itself by name.
  std::function<size_t(const Transform&)> size = [&](const Transform& t) {
    size_t n = 1;
    for (const Transform* c : t.children()) n += size(*c);
    return n;
  };
  // Subtracting the whole subtree cancels the different sizes of the levels. With 500 objects and
  // 120 under the root, 380 lie outside, and that number must stay the same after each change.
  const size_t outside = h().world().ObjectCount() - size(root->transform());
  // The home screen has already built level 3, so this goes away to 12 and then back, covering a
  // level that is built again after being dropped.
  for (int index : {12, 3}) {
    SetPref(SavedKeys::CompleteLevel, index);
    gm().LevelControllerGameplay();
    h().Step();
    ASSERT_TRUE(gm().levels[size_t(index)]);
    EXPECT_TRUE(gm().levels[size_t(index)]->activeInHierarchy());
    // Picks the level just left: 3 while 12 is loaded, and 12 once 3 is back.
    EXPECT_FALSE(gm().levels[index == 3 ? 12 : 3]);
    ASSERT_EQ(root->transform().childCount(), 1);
    EXPECT_EQ(h().world().ObjectCount() - size(root->transform()), outside);
  }
}

TEST_F(FlowTest, NormalLevelCountsOnlyItsOwnPassengersAndShowsTheFirst) {
  Boot([] {
    ReturningPlayer();
    SetPref(SavedKeys::CompleteLevel, 5);
  });
  GameObject* level = gm().levels[5];
  int own = 0;
  for (Transform* child : level->transform().children()) own += child->gameObject().CompareTag("Passenger");
  // With no passengers in the level the count comparisons below would hold at zero and prove
  // nothing.
  ASSERT_GT(own, 0);
  ASSERT_EQ(int(gm().passengers.size()), own);
  EXPECT_EQ(gm().tempPassagerNumber, own);
  EXPECT_EQ(gm().totalPassenger, own);
  for (size_t i = 0; i < gm().passengers.size(); ++i) {
    EXPECT_TRUE(gm().passengers[i]->transform().IsChildOf(level->transform()));
    EXPECT_EQ(gm().passengers[i]->activeSelf(), i == 0) << "only the first passenger waits at load";
  }
  EXPECT_EQ(gm().remainingPassengerText[0]->text, std::to_string(own));
}

// A normal index past the end falls back to level 0, unlike a fuel index past the end, which lands
// on the last fuel level.
TEST_F(FlowTest, StoredLevelIndexOutsideTheListLoadsLevelZeroAndRepairsTheSave) {
  LogCapture log;
  Boot([] {
    ReturningPlayer();
    SetPref(SavedKeys::CompleteLevel, 99);
  });
  EXPECT_TRUE(gm().levels[0]->activeSelf());
  EXPECT_TRUE(log.Contains("Level index is: 0"));
  EXPECT_EQ(Pref(SavedKeys::CompleteLevel), 0);
  EXPECT_TRUE(log.ContainsSubstring("outside"));
}

TEST_F(FlowTest, DebugConsoleOffSilencesTheDiagnosticsAfterStartUp) {
  for (bool console : {true, false}) {
    SCOPED_TRACE(console ? "console on" : "console off");
    // The statics are reset so that the second pass does not start from state left by the first.
    ResetStatics();
    Boot([&] {
      ReturningPlayer();
      // Set during the boot's set-up, so the value is in place when start-up applies it to the
      // log.
      gm().isDebugConsole = console;
    });
    EXPECT_EQ(Debug::logEnabled(), console);
    // Created after the boot, so it holds just the lines of the two calls below.
    LogCapture log;
    // The order matters: this call moves the saved index to 1, and the next one loads the level of
    // that index.
    gm().ChooseNextLevel();
    gm().LevelControllerGameplay();
    EXPECT_EQ(log.Contains("Sequential Next Level: 1"), console);
    EXPECT_EQ(log.Contains("Level index is: 1"), console);
    EXPECT_EQ(Pref(SavedKeys::CompleteLevel), 1) << "silenced, not skipped";
  }
}

TEST_F(FlowTest, NewVehicleNoticeHoldsTheBoardBackForTwoSeconds) {
  Boot([] {
    ReturningPlayer();
    GameManger::isNewPurchase = true;
  });
  EXPECT_FALSE(Shown(OrderMassageHandler::instance->om_Parent));
  EXPECT_TRUE(Shown(gm().fullPlayButton));
  // The two waits straddle the limit: after 1.8 seconds the notice must still be pending, and at
  // 2.1 it must be gone.
  h().StepSeconds(1.8);
  EXPECT_TRUE(GameManger::isNewPurchase);
  h().StepSeconds(0.3);
  EXPECT_FALSE(GameManger::isNewPurchase) << "announced once, then cleared";
}

TEST_F(FlowTest, SceneWithoutContentLogsAndStillRuns) {
  std::string dir = ::testing::TempDir() + "/no_content";
  std::filesystem::create_directories(dir);
  const char* previous = std::getenv("DT_CONTENT_DIR");
  // The value is copied before setenv, which may invalidate the pointer from getenv. Afterwards
  // the pointer is tested for null and not read.
  std::string restore = previous ? previous : "";
  setenv("DT_CONTENT_DIR", dir.c_str(), 1);
  {
    LogCapture log;
    Boot();
    EXPECT_TRUE(log.ContainsSubstring("built without levels or vehicles"));
    EXPECT_TRUE(log.ContainsSubstring("No levels in the scene"));
    // With no vehicles there is no range to draw from, so the gift index is 0, a value the normal
    // draw does not give.
    EXPECT_EQ(Pref(SavedKeys::CarToDisplay, -1), 0);
    gm().Play();
    h().StepSeconds(1.1);
    EXPECT_EQ(gm().gameStatus, GameStaus::Gameplay);
    // Winning and losing run as coroutines that wait before they show their panel, so each check
    // comes after several seconds of stepping.
    gm().StartCoroutine(gm().LevelWin(true, 1));
    h().StepSeconds(4.5);
    EXPECT_TRUE(Shown(gm().levelWinPanel));
    gm().StartCoroutine(gm().GameOver(true));
    h().StepSeconds(3.5);
    EXPECT_TRUE(Shown(gm().levelFailPanel));
  }
  // The harness is torn down before the variable is put back, so the game sees the same content
  // folder for its whole life.
  h_.reset();
  // A variable that was not set is removed again. Setting it to an empty string would leave a
  // different environment for later tests.
  if (previous)
    setenv("DT_CONTENT_DIR", restore.c_str(), 1);
  else
    unsetenv("DT_CONTENT_DIR");
}

// A level file that does not load is named in the log and passed over for the next level that does;
// the rest of the save is kept.
struct BrokenLevelCase {
  const char* name;
  // Gets the file to damage and a sound fuel level, which a case may use as the replacement.
  std::function<void(const std::filesystem::path& file, const std::filesystem::path& fuel)> breakIt;
  const char* error;  // what the log says after the file's name
};

class BrokenLevelTest : public FlowTest, public ::testing::WithParamInterface<BrokenLevelCase> {};

TEST_P(BrokenLevelTest, TheNextLevelIsPlayedAndTheFileNamed) {
  const BrokenLevelCase& c = GetParam();
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("broken_level_" + std::string(c.name));
  // Clears what an interrupted run may have left behind. The recursive copy has no overwrite
  // option and would fail on files that already exist.
  std::filesystem::remove_all(dir);
  std::filesystem::copy(content::ContentDir(), dir, std::filesystem::copy_options::recursive);
  // The start content gives the file names in list order, so it is read from the copy while the
  // copy is still whole.
  auto start = content::LoadStartContent(dir);
  ASSERT_TRUE(start) << start.error;
  const std::string broken = start->levelFiles.levels[1];
  c.breakIt(dir / "levels" / broken, dir / "levels" / start->levelFiles.fuelLevels[0]);

  const char* previous = std::getenv("DT_CONTENT_DIR");
  std::string restore = previous ? previous : "";
  setenv("DT_CONTENT_DIR", dir.c_str(), 1);
  {
    LogCapture log;
    Boot([] {
      ReturningPlayer();
      // FuelLevel 0 selects the normal list and CompleteLevel 1 its second entry, which is the
      // file damaged above. The coins are there to show that moving to another level leaves the
      // rest of the save alone.
      SetPref(SavedKeys::FuelLevel, 0);
      SetPref(SavedKeys::CompleteLevel, 1);
      SetPref(SavedKeys::Coin, 1234);
    });
    h().Step(3);
    EXPECT_TRUE(log.ContainsSubstring("levels/" + broken + ": " + c.error)) << "the file and its fault";
    EXPECT_TRUE(log.ContainsSubstring("level 1 did not load; level 2 is played instead"));
    // The failed level's entry stays empty and keeps its place, so level 2 is still found at index
    // 2 and the saved index moves from 1 to 2.
    EXPECT_FALSE(gm().levels[1]);
    ASSERT_TRUE(gm().levels[2]);
    EXPECT_TRUE(gm().levels[2]->activeInHierarchy());
    EXPECT_EQ(Pref(SavedKeys::CompleteLevel), 2);
    EXPECT_EQ(Pref(SavedKeys::Coin), 1234);
    gm().Play();
    h().StepSeconds(1.1);
    EXPECT_EQ(gm().gameStatus, GameStaus::Gameplay);
    EXPECT_GT(gm().totalPassenger, 0) << "the level played is a whole one";
  }
  h_.reset();
  if (previous)
    setenv("DT_CONTENT_DIR", restore.c_str(), 1);
  else
    unsetenv("DT_CONTENT_DIR");
  std::filesystem::remove_all(dir);
}

// The three faults stop the load at different stages: text that breaks off inside an object, a
// file that is not there, and a well-formed level of the wrong kind. For the broken text the
// expected message ends before the column number, which leaves the exact position open.
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenLevelTest,
    ::testing::Values(
        BrokenLevelCase{"NotJson", [](auto& file, auto&) { std::ofstream(file) << "{ \"format\": 1,"; },
                        "line 1, column "},
        BrokenLevelCase{"Missing", [](auto& file, auto&) { std::filesystem::remove(file); },
                        "expected a readable file"},
        BrokenLevelCase{"FuelLevelListedAsNormal",
                        [](auto& file, auto& fuel) {
                          // The target already exists in the copied folder, and copy_file reports
                          // an error in that case unless overwriting is asked for.
                          std::filesystem::copy_file(fuel, file, std::filesystem::copy_options::overwrite_existing);
                        },
                        "kind: expected normal"}),
    [](const auto& info) { return std::string(info.param.name); });
