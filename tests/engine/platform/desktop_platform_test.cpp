// The desktop backend: the opener gets the address as one argument with no shell in between.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/desktop/DesktopPlatform.h"

namespace dt {
namespace {
namespace fs = std::filesystem;

// Gives each test a private directory for the fake opener and the file it leaves behind. The
// installed platform is process-wide, so TearDown takes it out before deleting the directory its
// options may point into.
struct DesktopTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer; `dir` copies
    // the result before `pattern` goes out of scope.
    std::string pattern = (fs::temp_directory_path() / "dt-platform-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
  }
  void TearDown() override {
    Platform::Install<PlatformBackend>(nullptr);
    // The error_code overload does not throw, so a failed cleanup cannot fail a test.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // A stand-in for xdg-open that writes how many arguments it got and the first one.
  std::string FakeOpener() {
    std::string script = (dir / "fake-open").string();
    // The script fills args.tmp and then renames it to args, so WaitForArgs finds either no file
    // or a complete one. The stream is a temporary that closes at the end of the statement: the
    // script is fully written before chmod and before anyone runs it.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > '" << (dir / "args.tmp").string()
                          << "'\nmv '" << (dir / "args.tmp").string() << "' '" << (dir / "args").string() << "'\n";
    ::chmod(script.c_str(), 0755);
    return script;
  }
  // The opener runs as a process of its own, so its output is polled for. On a timeout the stream
  // fails to open and the result is an empty string, which fails the caller's comparison instead
  // of hanging.
  std::string WaitForArgs() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(dir / "args") && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ifstream in(dir / "args");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(DesktopTest, TheOpenerGetsTheAddressAsOneLiteralArgument) {
  Platform::Install(std::make_unique<DesktopPlatform>(DesktopPlatform::Options{FakeOpener(), true}));
  // Everything a shell would act on: ; & $( ) ' and $IFS in place of spaces.
  const std::string marker = (dir / "pwned").string();
  // In a shell $IFS expands to white space, so both touch commands would work without a literal
  // space, and either one would create the marker file.
  const std::string url = "https://example.com/a;touch$IFS" + marker + "&b=$(touch$IFS" + marker + ")'x'";
  // The address must pass the check first; otherwise OpenURL could refuse it and the opener would
  // never be tried.
  ASSERT_FALSE(Application::CheckURL(url).has_value());
  ASSERT_TRUE(Application::OpenURL(url));
  // The leading 1 is the script's argument count; a split at & or ; would change the count or
  // shorten the text.
  EXPECT_EQ(WaitForArgs(), "1\n" + url);
  // Looked at only after WaitForArgs, when the opener has already run.
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(DesktopTest, AMissingOpenerIsALoggedFailure) {
  Platform::Install(std::make_unique<DesktopPlatform>(DesktopPlatform::Options{(dir / "no-such-opener").string(), true}));
  LogCapture log;
  EXPECT_FALSE(Application::OpenURL("https://example.com"));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].text.find("no-such-opener"), std::string::npos);
}

TEST_F(DesktopTest, VibrationSaysOnceThatItCannot) {
  Platform::Install(std::make_unique<DesktopPlatform>());
  LogCapture log;
  for (int i = 0; i < 3; ++i) Handheld::Vibrate();
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
}

// One interface record for the guess.
struct Iface {
  ifaddrs node{};
  // Large and aligned enough for either address family, so one member serves both casts in the
  // constructor.
  sockaddr_storage addr{};
  // The node points into this same object and at the caller's name, so the record must stay where
  // it was built. A null ip leaves ifa_addr null, which is how getifaddrs lists an interface
  // without an address.
  Iface(const char* name, unsigned flags, const char* ip) {
    node.ifa_name = const_cast<char*>(name);
    node.ifa_flags = flags;
    if (!ip) return;
    if (std::string(ip).find(':') != std::string::npos) {
      auto* a6 = reinterpret_cast<sockaddr_in6*>(&addr);
      a6->sin6_family = AF_INET6;
      inet_pton(AF_INET6, ip, &a6->sin6_addr);
    } else {
      auto* a4 = reinterpret_cast<sockaddr_in*>(&addr);
      a4->sin_family = AF_INET;
      inet_pton(AF_INET, ip, &a4->sin_addr);
    }
    node.ifa_addr = reinterpret_cast<sockaddr*>(&addr);
  }
};

TEST(DesktopReachability, GuessedFromUpNonLoopbackInterfacesWithARoutableAddress) {
  // IFF_UP says the interface is switched on, IFF_RUNNING that it is operational; the "cable out"
  // case has only the first.
  constexpr unsigned kUp = IFF_UP | IFF_RUNNING;
  struct Case {
    const char* name;
    unsigned flags;
    const char* ip;
    NetworkReachability expected;
  };
  using R = NetworkReachability;
  const Case cases[] = {
      {"loopback", kUp | IFF_LOOPBACK, "127.0.0.1", R::NotReachable},
      {"ethernet", kUp, "192.168.1.20", R::ReachableViaLocalAreaNetwork},
      {"cable out", IFF_UP, "192.168.1.20", R::NotReachable},
      {"switched off", 0, "10.0.0.2", R::NotReachable},
      {"link-local only", kUp, "169.254.3.4", R::NotReachable},
      {"IPv6 link-local", kUp, "fe80::1", R::NotReachable},
      {"IPv6 global", kUp, "2001:db8::5", R::ReachableViaLocalAreaNetwork},
      {"no address", kUp, nullptr, R::NotReachable},
  };
  for (const Case& c : cases) {
    // Every case sits behind a loopback record, so the guess has to walk past the first node to
    // find its answer. The second node's ifa_next stays null and ends the list.
    Iface lo("lo", kUp | IFF_LOOPBACK, "127.0.0.1");
    Iface i("eth0", c.flags, c.ip);
    lo.node.ifa_next = &i.node;
    EXPECT_EQ(DesktopPlatform::GuessFromInterfaces(&lo.node), c.expected) << c.name;
  }
  EXPECT_EQ(DesktopPlatform::GuessFromInterfaces(nullptr), R::NotReachable);
}

TEST(DesktopReachability, TheLiveAnswerMatchesTheGuessOrIsFixedWhenAsked) {
  ifaddrs* list = nullptr;
  ASSERT_EQ(::getifaddrs(&list), 0);
  // Worked out before freeifaddrs, since the guess reads the list's own memory.
  NetworkReachability expected = DesktopPlatform::GuessFromInterfaces(list);
  ::freeifaddrs(list);
  DesktopPlatform guessing;
  EXPECT_EQ(guessing.Reachability(), expected);
  // With false as the second option the answer is fixed, whatever interfaces the machine has.
  DesktopPlatform fixed(DesktopPlatform::Options{"xdg-open", false});
  EXPECT_EQ(fixed.Reachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
}

}  // namespace
}  // namespace dt
