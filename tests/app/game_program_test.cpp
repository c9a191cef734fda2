// The `game` executable from the outside, the way CI and `make play` run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/render/EglOffscreenContext.h"
#include "engine/render/RenderTypes.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {
namespace fs = std::filesystem;

struct Result {
  // Stays -1 when the pipe could not be opened, so a command that never started cannot pass for
  // one that exited with 0.
  int status = -1;
  std::string output;  // stdout and stderr
  double seconds = 0;
};

// Runs a shell command line (paths quoted by the caller); the environment is the test's.
Result Shell(const std::string& command) {
  Result r;
  auto start = std::chrono::steady_clock::now();
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  char buf[4096];
  // Reads to end of file before pclose: a child that fills the pipe blocks until somebody empties
  // it.
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.output.append(buf, n);
  // pclose returns a wait status, not an exit code, so it must be unpacked: on Linux exit code 2
  // arrives as 512. A shell that was itself ended by a signal has no exit code and gives -1.
  int raw = pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return r;
}

// Single quotes keep spaces and $ in a path literal for the shell. The path itself must hold no
// single quote.
std::string Quote(const fs::path& p) {
  std::string quoted(1, '\'');
  quoted += p.string();
  quoted += '\'';
  return quoted;
}

const std::string kGame = Quote(DT_GAME_EXE);

// Gives each test an empty directory of its own for traces, pictures and saved games. The process
// id in its name keeps test processes running side by side out of each other's saves.
class GameProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("dt_game_program_" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left; an old save would turn a
    // first run into a continued one.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Starts with a space so that it can be appended straight to a command line.
    saveDir_ = " --save-dir " + Quote(dir_ / "save");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A PNG of the expected size that shows a picture: many colours, not one flat fill.
  static void ExpectPicture(const fs::path& png, int width, int height) {
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the PNG stores, which is why the pixel steps below are 4
    // bytes.
    unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &channels, 4);
    // In a helper, a failed ASSERT returns from the helper only; the calling test goes on.
    ASSERT_NE(pixels, nullptr) << png << " is not a readable PNG";
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    std::set<uint32_t> colours;
    // Every seventh pixel is enough to tell a picture from a fill: 360x640 still gives 32915
    // samples.
    for (int i = 0; i < w * h; i += 7) {
      const unsigned char* p = pixels + size_t(i) * 4;
      colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
    stbi_image_free(pixels);
    EXPECT_GT(colours.size(), 20u) << png << " looks blank";
  }

  fs::path dir_;
  std::string saveDir_;
};

TEST_F(GameProgram, HeadlessRunWritesATraceAndExitsZero) {
  fs::path trace = dir_ / "trace.jsonl";
  Result r = Shell(kGame + " --headless --frames 60 --seed 7 --trace " + Quote(trace) + saveDir_);
  ASSERT_EQ(r.status, 0) << r.output;
  std::ifstream in(trace);
  ASSERT_TRUE(in) << "no trace at " << trace;
  std::string line;
  int lines = 0;
  int64_t lastFrame = 0;
  while (std::getline(in, line)) {
    // With exceptions turned off, a malformed line comes back as a discarded value, so the test
    // can report the line itself.
    auto event = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(event.is_discarded()) << "not JSON: " << line;
    ASSERT_TRUE(event.contains("event")) << line;
    // Not every event need carry a frame number; the last one that does must lie within the 60
    // frames asked for.
    if (event.contains("frame")) lastFrame = event["frame"].get<int64_t>();
    ++lines;
  }
  EXPECT_GT(lines, 0);
  EXPECT_LE(lastFrame, 60);
}

// A first start tells the developer a lot (what loads, the first-run set-up); the player sees none
// of it unless asked for, and the trace keeps it either way.
TEST_F(GameProgram, TheConsoleIsQuietUnlessVerbose) {
  fs::path trace = dir_ / "trace.jsonl";
  Result quiet = Shell(kGame + " --headless --frames 120 --seed 7 --trace " + Quote(trace) + saveDir_);
  ASSERT_EQ(quiet.status, 0) << quiet.output;
  // The output includes stderr, so a single warning there fails this too.
  EXPECT_EQ(quiet.output, "");
  std::ifstream in(trace);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("First run: saved state initialised"), std::string::npos) << "the trace keeps the log";

  // Without the old save the next start is a first run again; otherwise the message looked for
  // below would not be due.
  fs::remove_all(dir_ / "save");
  Result verbose = Shell(kGame + " --headless --frames 120 --seed 7 --verbose" + saveDir_);
  ASSERT_EQ(verbose.status, 0) << verbose.output;
  EXPECT_NE(verbose.output.find("First run: saved state initialised"), std::string::npos) << verbose.output;
  EXPECT_EQ(verbose.output.find("error"), std::string::npos) << "nothing in a clean start is an error:\n" << verbose.output;
}

TEST_F(GameProgram, ResetStartsOverAsANewPlayer) {
  // Plays a short game and tells from its trace whether it began as a new player. All starts share
  // one trace path, so the second check can hold only if a start replaces the old trace instead of
  // adding to it.
  auto firstRun = [&](const std::string& flags) {
    fs::path trace = dir_ / "trace.jsonl";
    Result r = Shell(kGame + " --headless --frames 30 --trace " + Quote(trace) + flags + saveDir_);
    // EXPECT, because ASSERT returns void and cannot stand in a lambda that returns a value.
    EXPECT_EQ(r.status, 0) << r.output;
    std::ifstream in(trace);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all.find("First run: saved state initialised") != std::string::npos;
  };
  EXPECT_TRUE(firstRun(""));
  EXPECT_FALSE(firstRun("")) << "the second start goes on with the saved game";
  EXPECT_TRUE(firstRun(" --reset"));
  EXPECT_TRUE(fs::exists(dir_ / "save" / "prefs.sqlite")) << "the new game is saved again";
}

TEST_F(GameProgram, BadFlagsExitTwoWithTheReason) {
  Result r = Shell(kGame + " --frames lots");
  // Status 2 sets a usage error apart from the 1 with which --can-open-window answers no.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("--frames expects a whole number of frames, got 'lots'"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("usage: game"), std::string::npos);
}

TEST_F(GameProgram, HeadlessScreenshotIsRenderedOffscreen) {
  std::string why;
  // Tries a tiny context in the test's own process first, so a machine without EGL skips the test
  // instead of failing it.
  if (!dt::gfx::EglOffscreenContext::Create(8, 8, &why)) GTEST_SKIP() << "no EGL here: " << why;
  fs::path png = dir_ / "headless.png";
  // Both display variables are removed, so the picture cannot come from a desktop that happens to
  // be running.
  Result r = Shell("env -u DISPLAY -u WAYLAND_DISPLAY " + kGame + " --headless --frames 20 --size 360x640 --screenshot " +
                 Quote(png) + saveDir_);
  ASSERT_EQ(r.status, 0) << r.output;
  ExpectPicture(png, 360, 640);
}

TEST_F(GameProgram, WithoutADisplayNoWindowCanOpen) {
  Result r = Shell("env -u DISPLAY -u WAYLAND_DISPLAY " + kGame + " --can-open-window");
  // Here 1 is the answer "no", not a crash.
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_LT(r.seconds, 60) << "it answers without waiting for a display";
  // Asked for a window anyway, it says so and plays headless.
  r = Shell("env -u DISPLAY -u WAYLAND_DISPLAY " + kGame + " --frames 3" + saveDir_);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("running headless"), std::string::npos) << r.output;
}

class GameWindow : public GameProgram {
 protected:
  void SetUp() override {
    // Skipping returns from SetUp at once and keeps the test body from running, so no directory is
    // made for it.
    if (Shell("command -v xvfb-run").status != 0) GTEST_SKIP() << "xvfb-run is not installed";
    GameProgram::SetUp();
  }
  // A private X server big enough for a portrait window, 24-bit so that GL has visuals.
  static std::string Xvfb() { return "xvfb-run -a -s '-screen 0 1400x1400x24' "; }
};

TEST_F(GameWindow, CanOpenWindowUnderXvfb) {
  // xvfb-run passes on the exit status of the command it runs, so this 0 is the game's own answer.
  Result r = Shell(Xvfb() + kGame + " --can-open-window");
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(GameWindow, RunsPacedFramesAndSavesTheLastOne) {
  fs::path png = dir_ / "window.png";
  Result r = Shell(Xvfb() + kGame + " --frames 45 --progress --size 450x800 --screenshot " + Quote(png) + saveDir_);
  ASSERT_EQ(r.status, 0) << r.output;
  ExpectPicture(png, 450, 800);
  // Paced at the game's frame rate: 45 frames at 30 (or 60 without a request) cannot be rushed.
  int frames = 0, fps = 0;
  size_t at = r.output.find("ran ");
  ASSERT_NE(at, std::string::npos) << r.output;
  // The %*f field is read but neither stored nor counted, hence 2 conversions for three numbers.
  ASSERT_EQ(std::sscanf(r.output.c_str() + at, "ran %d frames (%*f s of game time) at %d fps", &frames, &fps), 2)
      << r.output;
  EXPECT_EQ(frames, 45);
  // 45 frames have 44 gaps: at 30 fps that is 1.47 s, and with the 10% allowance at least 1.32 s
  // must pass. Starting the X server and the game adds to the measured time, so only a lower bound
  // makes sense.
  EXPECT_GE(r.seconds, 0.9 * 44 / fps) << "frames came faster than " << fps << " per second";
}

TEST_F(GameWindow, AWideWindowKeepsThePortraitPicture) {
  fs::path png = dir_ / "wide.png";
  Result r = Shell(Xvfb() + kGame + " --frames 5 --size 1280x720 --screenshot " + Quote(png) + saveDir_);
  ASSERT_EQ(r.status, 0) << r.output;
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &channels, 4);
  ASSERT_NE(pixels, nullptr);
  ASSERT_EQ(w, 1280);
  ASSERT_EQ(h, 720);
  // Plain bars left and right of a centred 9:16 column that holds the picture.
  dt::gfx::Viewport v = dt::gfx::LetterboxViewport(w, h, 9.0f / 16.0f);
  // Packs red, green and blue into one integer so that a set can count distinct colours; alpha is
  // left out.
  auto colour = [&](int x, int y) {
    const unsigned char* p = pixels + (size_t(y) * w + x) * 4;
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  };
  std::set<uint32_t> bars, picture;
  // At 1280x720 the column is about 405 pixels wide. The pixels next to its edges go into neither
  // set, since a single blended one would break the demand for exactly one bar colour.
  for (int y = 0; y < h; y += 5) {
    for (int x = 0; x < v.x - 1; x += 9) bars.insert(colour(x, y));
    for (int x = v.x + v.width + 1; x < w; x += 9) bars.insert(colour(x, y));
    for (int x = v.x + 1; x < v.x + v.width - 1; x += 3) picture.insert(colour(x, y));
  }
  stbi_image_free(pixels);
  EXPECT_EQ(bars.size(), 1u) << "the bars are one plain colour";
  EXPECT_GT(picture.size(), 20u) << "the column shows the picture";
}

// The window as a player sees it: the home screen with the order board, then the bot driving. Both
// are real pictures, and where the board stood the driving picture shows the road instead.
TEST_F(GameWindow, HomeShowsTheBoardAndDrivingShowsTheRoad) {
  fs::path home = dir_ / "home.png", drive = dir_ / "drive.png";
  // The suffix follows the closing quote and the shell joins the two, giving save-home here and
  // save-drive below. Separate saves keep the first run from affecting the second.
  Result r = Shell(Xvfb() + kGame + " --frames 60 --size 450x800 --screenshot " + Quote(home) + saveDir_ + "-home");
  ASSERT_EQ(r.status, 0) << r.output;
  r = Shell(Xvfb() + kGame + " --autoplay 1 --progress --frames 200 --size 450x800 --screenshot " + Quote(drive) + saveDir_ +
            "-drive");
  ASSERT_EQ(r.status, 0) << r.output;
  // Checked before the pictures, so that a bot that never started is reported as such and not as a
  // board that stayed up.
  ASSERT_NE(r.output.find("holding the touch pad"), std::string::npos) << "the bot never drove:\n" << r.output;
  ExpectPicture(home, 450, 800);
  ExpectPicture(drive, 450, 800);

  int w = 0, h = 0, c = 0, w2 = 0, h2 = 0;
  unsigned char* a = stbi_load(home.c_str(), &w, &h, &c, 4);
  unsigned char* b = stbi_load(drive.c_str(), &w2, &h2, &c, 4);
  ASSERT_TRUE(a && b && w == w2 && h == h2);
  // The board's dark panel colour; rows are top to bottom in the PNG.
  auto isPanel = [](const unsigned char* p) {
    // Sums the channel distances from (27, 40, 56): a pixel (30, 45, 60) is 12 away and counts,
    // black is 123 away and does not.
    return std::abs(p[0] - 0x1B) + std::abs(p[1] - 0x28) + std::abs(p[2] - 0x38) < 40;
  };
  int samples = 0, panelHome = 0, panelDrive = 0, changed = 0;
  // Compares the same points of both pictures in the middle of the screen. At 450x800 that is rows
  // 240 to 623 and columns 22 to 426, every fourth of each, or 96 x 102 = 9792 samples.
  for (int y = h * 30 / 100; y < h * 78 / 100; y += 4) {
    for (int x = w * 5 / 100; x < w * 95 / 100; x += 4) {
      const unsigned char* p = a + (size_t(y) * w + x) * 4;
      const unsigned char* q = b + (size_t(y) * w + x) * 4;
      ++samples;
      panelHome += isPanel(p);
      panelDrive += isPanel(q);
      // A pixel counts as changed when its channels differ by more than 60 in total, so slight
      // shading differences do not count.
      changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
    }
  }
  stbi_image_free(a);
  stbi_image_free(b);
  // With 9792 samples, more than 979 must show the panel colour at home and more than 4896 must
  // change. The driving limit is relative to the home count, so a small prompt in the same colour
  // may remain.
  EXPECT_GT(panelHome, samples / 10) << "no order board on the home screen";
  EXPECT_LT(panelDrive, panelHome / 4) << "the board is still up while driving (a prompt panel is much smaller)";
  EXPECT_GT(changed, samples / 2) << "the middle of the screen hardly changed between home and driving";
}

}  // namespace
