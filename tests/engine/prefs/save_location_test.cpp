// Which folder the preferences file goes to, and what is refused on the way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/core/Log.h"
#include "engine/prefs/SaveLocation.h"
#include "TempFolder.h"

namespace dt {
namespace {
namespace fs = std::filesystem;

// Sets or clears the three variables for one test and puts the old ones back.
struct Env {
  // nullopt marks a variable that was unset, so the destructor can unset it again instead of
  // leaving it set to an empty string.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  explicit Env(std::vector<std::pair<std::string, std::optional<std::string>>> values) {
    for (auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      // The old value is copied into a string before the setenv below, because that call may
      // overwrite the storage getenv's pointer refers to.
      saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }
  ~Env() {
    for (auto& [name, value] : saved)
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
  }
};

TEST(SaveLocation, TheFirstSourceThatIsSetWins) {
  test::TempFolder tmp;
  const std::string flag = tmp / "flag", env = tmp / "env", xdg = tmp / "xdg", home = tmp / "home";
  struct Case {
    const char* name;
    std::string flag;
    std::optional<std::string> dtSaveDir, xdgDataHome, home;
    std::string folder, source;
  };
  // The rows share one temp folder, so a folder made by one row is already there for later rows
  // that expect the same place. An empty flag counts as no flag. A variable that is empty or holds
  // a newline, or an XDG path that is relative, is passed over for the next source.
  const Case cases[] = {
      {"flag beats all", flag, env, xdg, home, flag, "--save-dir"},
      {"variable next", "", env, xdg, home, env, "DT_SAVE_DIR"},
      {"XDG data folder", "", std::nullopt, xdg, home, xdg + "/delivery-town", "XDG_DATA_HOME"},
      {"home last", "", std::nullopt, std::nullopt, home, home + "/.local/share/delivery-town", "HOME"},
      {"empty values are not set", "", "", "", home, home + "/.local/share/delivery-town", "HOME"},
      {"relative XDG is ignored", "", std::nullopt, "rel/xdg", home, home + "/.local/share/delivery-town", "HOME"},
      {"control characters skip a source", "", env + "\n/etc", xdg, home, xdg + "/delivery-town",
       "XDG_DATA_HOME"},
      {"trailing slash", flag + "/", env, xdg, home, flag, "--save-dir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Env e({{"DT_SAVE_DIR", c.dtSaveDir}, {"XDG_DATA_HOME", c.xdgDataHome}, {"HOME", c.home}});
    LogCapture log;
    auto where = SaveLocation::Resolve(c.flag);
    ASSERT_TRUE(where.has_value());
    EXPECT_EQ(where->folder, c.folder);
    EXPECT_EQ(where->file, c.folder + "/prefs.sqlite");
    EXPECT_EQ(where->source, c.source);
    EXPECT_TRUE(fs::is_directory(c.folder));
  }
}

TEST(SaveLocation, AFlagOrVariableIsOnlyEverAFolder) {
  test::TempFolder tmp;
  Env e({{"DT_SAVE_DIR", std::nullopt}});
  // A value that looks like a file, or that a shell would expand, is taken as a plain folder name.
  for (std::string odd : {tmp / "my.sqlite", tmp / "$(touch pwned)", tmp / "a b;c"}) {
    auto where = SaveLocation::Resolve(odd);
    ASSERT_TRUE(where.has_value()) << odd;
    EXPECT_EQ(where->file, odd + "/prefs.sqlite");
    EXPECT_TRUE(fs::is_directory(odd));
  }
  // A shell running the text would have made the file in the working folder, so that is checked as
  // well as the temp folder.
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(tmp / "pwned"));
}

TEST(SaveLocation, ARelativeFlagIsTakenFromTheWorkingFolder) {
  test::TempFolder tmp;
  auto previous = fs::current_path();
  fs::current_path(tmp.path);
  auto where = SaveLocation::Resolve("saves/run1");
  // The working folder belongs to the whole process. It goes back before the first ASSERT, which
  // returns early on failure and would leave later tests inside this test's folder.
  fs::current_path(previous);
  ASSERT_TRUE(where.has_value());
  // The working folder is reported with symbolic links resolved, so the temp path needs canonical
  // before the two can match.
  EXPECT_EQ(where->folder, (fs::canonical(tmp.path) / "saves/run1").string());
}

TEST(SaveLocation, AFolderThatCannotBeMadeIsRefusedWithOneLine) {
  test::TempFolder tmp;
  test::WriteAll(tmp / "taken", "a file where the folder should be");
  LogCapture log;
  EXPECT_FALSE(SaveLocation::Resolve(tmp / "taken").has_value());
  // The parent here is a regular file, so no folder can be made below it.
  EXPECT_FALSE(SaveLocation::Resolve(tmp / "taken/below").has_value());
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_NE(log.lines()[0].text.find(tmp / "taken"), std::string::npos);

  // The program then still runs, keeping progress in memory only.
  log.Clear();
  auto backend = SaveLocation::MakeBackend(tmp / "taken");
  ASSERT_NE(backend, nullptr);
  EXPECT_EQ(backend->Describe(), "in-memory preferences");
  // Clear ran just before, so both lines come from MakeBackend, one more than a lone Resolve logs
  // for the same path.
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST(SaveLocation, FlagFromArgs) {
  struct Case {
    std::vector<const char*> argv;
    std::string expected;
  };
  // The last flag wins, in either spelling: /tmp/a then /tmp/c gives /tmp/c. A longer name such as
  // --save-dirx is no match, and a flag at the end without a value gives an empty string, the same
  // as no flag.
  const Case cases[] = {
      {{"game"}, ""},
      {{"game", "--save-dir", "/tmp/a"}, "/tmp/a"},
      {{"game", "--save-dir=/tmp/b", "--other"}, "/tmp/b"},
      {{"game", "--save-dir", "/tmp/a", "--save-dir=/tmp/c"}, "/tmp/c"},
      {{"game", "--save-dirx=/tmp/d"}, ""},
      {{"game", "--save-dir"}, ""},
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_EQ(SaveLocation::FlagFromArgs(int(c.argv.size()), c.argv.data()), c.expected);
  }
}

}  // namespace
}  // namespace dt
