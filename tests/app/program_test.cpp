// The program's frame loop run in-process, headless: frame limits, the bot seam, the game quitting,
// and the exit status.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Program.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/World.h"

namespace dt::app {
namespace {

// Stands in for the game: counts its frames and quits on the frame the test names.
struct FakeGame : Component {
  // The counters are static because the scene builder creates the component and the tests hold no
  // pointer to it. They outlive a test, so SetUp sets the count and the quit frame back.
  static inline int updates = 0;
  static inline int quitOnFrame = -1;
  static inline Vector2 lastPointer{-1, -1};
  void Update() override {
    ++updates;
    lastPointer = Input::mousePosition();
    // The count goes up before this comparison, so 12 means the twelfth Update, and -1 matches no
    // frame.
    if (updates == quitOnFrame) Application::Quit();
  }
};

void RegisterFakeGame(World& world) {
  world.RegisterScene("Game", [](World& w) { w.CreateGameObject("game")->AddComponent<FakeGame>(); });
}

// Plays the bot for a set number of frames and then reports a chosen status, counting the calls on
// either side of each frame.
struct ScriptedBot : Autoplay {
  int before = 0, after = 0, stopAfter, status;
  ScriptedBot(int stopAfterFrames, int exitStatus) : stopAfter(stopAfterFrames), status(exitStatus) {}
  void BeforeFrame(Engine&) override {
    ++before;
    // The pointer's x is the number of the frame about to run, so the game's last reading shows
    // which frame's input it saw.
    Input::SetMouse({float(before), 7}, true);
  }
  // True means carry on. With stopAfter at 9, the ninth call compares 9 < 9 and ends the run.
  bool AfterFrame(Engine&) override { return ++after < stopAfter; }
  int exitCode() const override { return status; }
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeGame::updates = 0;
    FakeGame::quitOnFrame = -1;
    Program::SetSceneRegistrar(&RegisterFakeGame);
    options_.headless = true;
    options_.saveDir = (std::filesystem::temp_directory_path() / "dt_program_test").string();
  }
  // Both hooks are global and would leak into the next test. One factory captures its test's
  // locals by reference, so it must not be called after that test returns.
  void TearDown() override {
    Program::SetSceneRegistrar(nullptr);
    SetAutoplayFactory(nullptr);
  }
  // Runs the program the way main() does; returns its exit status.
  int Run(Program& p) {
    std::string why;
    // EXPECT is used because ASSERT returns without a value, which does not compile in a function
    // returning int.
    EXPECT_TRUE(p.Start(&why)) << why;
    while (p.RunFrame()) p.WaitForNextFrame();
    return p.Finish();
  }
  Options options_;
};

TEST_F(ProgramTest, HeadlessRunsTheFramesAskedAtTheTargetStep) {
  options_.frames = 45;
  Program p(options_);
  EXPECT_EQ(Run(p), 0);
  EXPECT_EQ(p.framesRun(), 45);
  EXPECT_EQ(FakeGame::updates, 45);
  EXPECT_NEAR(Time::time(), 45 * Engine::TargetStep(), 1e-4) << "a fixed step, no real clock";
  // One extra call after Finish checks that the end of the run is permanent and does not start a
  // 46th frame.
  EXPECT_FALSE(p.RunFrame()) << "a finished run stays finished";
}

TEST_F(ProgramTest, WithoutAFrameCountHeadlessStopsAfterTwentySeconds) {
  Program p(options_);
  EXPECT_EQ(Run(p), 0);
  // 600 frames in twenty seconds is 30 frames a second, so a change of the target step also
  // changes this number.
  EXPECT_EQ(p.framesRun(), 600);
}

TEST_F(ProgramTest, TheGameQuittingEndsTheRunAfterThatFrame) {
  FakeGame::quitOnFrame = 12;
  options_.frames = 100;
  Program p(options_);
  EXPECT_EQ(Run(p), 0);
  EXPECT_EQ(p.framesRun(), 12);
}

TEST_F(ProgramTest, TheBotIsCalledAroundEveryFrameAndEndsTheRun) {
  ScriptedBot* bot = nullptr;
  SetAutoplayFactory([&](const AutoplayRequest& r) {
    EXPECT_EQ(r.levels, 2);
    EXPECT_TRUE(r.progress);
    auto b = std::make_unique<ScriptedBot>(9, 0);
    // The returned unique_ptr hands the bot over, and this plain pointer only observes it. It
    // stays null if the factory is not called, which the ASSERT below catches before the counters
    // are read.
    bot = b.get();
    return b;
  });
  options_.autoplay = 2;
  options_.progress = true;
  Program p(options_);
  // Capturing starts before the run because the summary line is printed during it.
  testing::internal::CaptureStdout();
  EXPECT_EQ(Run(p), 0);
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_NE(bot, nullptr);
  EXPECT_EQ(p.framesRun(), 9) << "no frame limit with a bot: it decides";
  EXPECT_EQ(bot->before, 9);
  EXPECT_EQ(bot->after, 9);
  EXPECT_EQ(FakeGame::lastPointer, Vector2(9, 7)) << "the bot's input reaches the same frame";
  EXPECT_NE(out.find("ran 9 frames"), std::string::npos) << out;
}

TEST_F(ProgramTest, AFailingBotFailsTheProgram) {
  // The bot stops after three frames with status 4, while the program is expected to return 1: a
  // bot's failure code is not passed through as it is.
  SetAutoplayFactory([](const AutoplayRequest&) { return std::make_unique<ScriptedBot>(3, 4); });
  options_.autoplay = 1;
  Program p(options_);
  EXPECT_EQ(Run(p), 1);
}

TEST_F(ProgramTest, AutoplayWithoutABotSaysSoAndRuns) {
  options_.autoplay = 1;
  options_.frames = 3;
  // The capture exists before the Program, so a message logged as early as its constructor is
  // caught as well.
  LogCapture log;
  Program p(options_);
  EXPECT_EQ(Run(p), 0);
  EXPECT_TRUE(log.Contains("this build has no autoplay bot; the game runs without one"));
  EXPECT_EQ(p.framesRun(), 3);
}

TEST_F(ProgramTest, AScreenshotThatCannotBeWrittenFailsTheProgram) {
  options_.frames = 2;
  // The folder does not exist, so the image cannot be saved. Start must still succeed, and the
  // failure shows up only in the exit status and the log.
  options_.screenshotPath = "/nonexistent-folder/shot.png";
  LogCapture log;
  Program p(options_);
  EXPECT_EQ(Run(p), 1);
  EXPECT_TRUE(log.ContainsSubstring("/nonexistent-folder/shot.png"));
}

}  // namespace
}  // namespace dt::app
