// The platform facade over the headless backend: what reaches the backend and what is refused.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/scene/World.h"

namespace dt {
namespace {

// Application and Platform are reached through static calls, so their state outlives a test.
// Resetting and reinstalling on both sides of each test keeps a quit request, a frame rate or a
// recorded URL from leaking into the next one.
struct ApplicationTest : ::testing::Test {
  // Borrowed: ownership goes to Platform in SetUp, so do not rely on this pointer once a test has
  // installed another backend.
  HeadlessPlatform* device = nullptr;
  void SetUp() override {
    Application::Reset();
    device = Platform::Install(std::make_unique<HeadlessPlatform>());
  }
  void TearDown() override {
    Application::Reset();
    // The template argument has to be spelled out because a bare nullptr gives nothing to deduce
    // the backend type from.
    Platform::Install<PlatformBackend>(nullptr);
  }
};

// Accepted addresses must arrive at the backend unchanged and in order, without a log line.
// Refused ones must return false, log one warning and leave the backend's list alone.
TEST_F(ApplicationTest, OpenURLPassesOnlyAbsoluteWebAddressesWithAHost) {
  const char* accepted[] = {
      "https://example.com",
      "http://example.com/",
      "HTTPS://Example.COM/Privacy",
      "https://store.example.com/app/details?id=com.studio.game&hl=en#top",
      "https://example.com:8443/a/b",
      "https://[2001:db8::1]/policy",
      "http://192.168.0.1:80",
      "https://example.com/p%20q",
      "https://example.com/$(touch)x;y'z",  // odd but legal characters: harmless without a shell
  };
  // The url is a std::string so that a row can hold an embedded NUL; why is a fragment searched
  // for in the warning, so rewording a message means updating its rows.
  struct Refused {
    std::string url, why;
  };
  // Rows also pin which complaint wins: the address with a leading space must be reported for the
  // space, not for lacking an absolute scheme. In the NUL row the length 21 is the 20 characters
  // up to the slash plus the NUL; without it the string would end at the slash and be acceptable.
  const Refused refused[] = {
      {"", "empty"},
      {"example.com", "only absolute http"},
      {"//example.com", "only absolute http"},
      {"ftp://example.com/file", "only absolute http"},
      {"file:///etc/passwd", "only absolute http"},
      {"javascript:alert(1)", "only absolute http"},
      {"https:/example.com", "only absolute http"},
      {"https://", "no host"},
      {"https:///path", "no host"},
      {"https://:443/", "no host"},
      {"https://user:pw@example.com/", "user name"},
      {"https://exa mple.com", "space"},
      {" https://example.com", "space"},
      {"https://example.com/\n", "control"},
      {std::string("https://example.com/\0x", 21), "control"},
      {"https://example.com/\x7f", "control"},
      {"https://example.com/\"quoted\"", "'\"'"},
      {"https://example.com/<script>", "'<'"},
      {"https://exämple.com", "ASCII"},
      {"https://example.com/%zz", "two hex digits"},
      {"https://example.com/%4", "two hex digits"},
      {"https://example.com:0/", "port"},
      {"https://example.com:65536/", "port"},
      {"https://example.com:http/", "port"},
      {"https://example.com:/", "port"},
      {"https://[::1/", "not closed"},
      {"https://[zz]/", "IPv6"},
      {"https://example.com/[x]", "IPv6"},
      {"https://exa$mple.com/", "host contains"},
      {"https://example.com/" + std::string(9000, 'a'), "longer"},
  };
  LogCapture log;
  for (const char* url : accepted) EXPECT_TRUE(Application::OpenURL(url)) << url;
  EXPECT_TRUE(log.lines().empty());
  // An exact comparison, so the mixed-case address also shows that nothing is normalised on the
  // way.
  EXPECT_EQ(device->openedUrls, std::vector<std::string>(std::begin(accepted), std::end(accepted)));

  for (const Refused& r : refused) {
    // Cleared for each row, so the single line expected below belongs to this address.
    log.Clear();
    EXPECT_FALSE(Application::OpenURL(r.url)) << r.url;
    // ASSERT rather than EXPECT, because the checks below index the first line.
    ASSERT_EQ(log.lines().size(), 1u) << r.url;
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.lines()[0].text.find(r.why), std::string::npos) << r.url << " -> " << log.lines()[0].text;
    EXPECT_EQ(log.lines()[0].text.find('\n'), std::string::npos);  // one line, even for a newline
  }
  EXPECT_EQ(device->openedUrls.size(), std::size(accepted));
}

// Reset clears the held flag, while the backend hears of the request once, when Quit is called.
TEST_F(ApplicationTest, QuitIsHeldForTheProgramLoopUntilReset) {
  EXPECT_FALSE(Application::quitRequested());
  Application::Quit();
  EXPECT_TRUE(Application::quitRequested());
  EXPECT_EQ(device->quitRequests, 1);
  Application::Reset();
  EXPECT_FALSE(Application::quitRequested());
}

// The argument of TargetFrameInterval is the rate used when no target is set: with -1, 60 gives
// 1/60 s; with a target of 30 the same call gives 1/30 s. Setting 0 returns to -1.
TEST_F(ApplicationTest, TargetFrameRate) {
  EXPECT_EQ(Application::targetFrameRate(), -1);
  EXPECT_DOUBLE_EQ(Application::TargetFrameInterval(60), 1.0 / 60);
  Application::SetTargetFrameRate(30);
  EXPECT_EQ(Application::targetFrameRate(), 30);
  EXPECT_DOUBLE_EQ(Application::TargetFrameInterval(60), 1.0 / 30);
  Application::SetTargetFrameRate(0);
  EXPECT_EQ(Application::targetFrameRate(), -1);
  EXPECT_DOUBLE_EQ(Application::TargetFrameInterval(0), 1.0 / 60);  // never a division by zero
}

// Reachability is asked of the backend at each call, so a changed field shows in the next read.
TEST_F(ApplicationTest, ReachabilityAndVibrationGoToTheBackend) {
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  device->reachability = NetworkReachability::NotReachable;
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
  device->reachability = NetworkReachability::ReachableViaCarrierDataNetwork;
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
  Handheld::Vibrate();
  Handheld::Vibrate();
  EXPECT_EQ(device->vibrations, 2);
}

// The fallback has to be one lasting instance: the calls made before the cast must be found
// recorded on the object that Backend() returns afterwards.
TEST_F(ApplicationTest, WithoutAnInstalledBackendTheHeadlessOneServes) {
  Platform::Install<PlatformBackend>(nullptr);
  EXPECT_STREQ(Platform::Backend().Name(), "headless");
  Handheld::Vibrate();
  EXPECT_TRUE(Application::OpenURL("https://example.com"));
  auto& fallback = dynamic_cast<HeadlessPlatform&>(Platform::Backend());
  EXPECT_EQ(fallback.vibrations, 1);
  EXPECT_EQ(fallback.openedUrls.size(), 1u);
}

// Set calls before any pause change can arrive, since the handler dereferences it unchecked.
struct PauseListener : Component {
  std::vector<bool>* calls = nullptr;
  void OnApplicationPause(bool paused) override { calls->push_back(paused); }
};

// Three listeners differ only in state: enabled, disabled, and on an inactive object. Only the
// first may be told.
TEST_F(ApplicationTest, SetPausedReachesComponentsOnceForEachChange) {
  Time::Reset();
  World world;
  std::vector<bool> enabledCalls, disabledCalls, inactiveCalls;
  auto* a = world.CreateGameObject("a")->AddComponent<PauseListener>();
  a->calls = &enabledCalls;
  auto* off = world.CreateGameObject("off")->AddComponent<PauseListener>();
  off->calls = &disabledCalls;
  off->SetEnabled(false);
  auto* hiddenObject = world.CreateGameObject("hidden");
  hiddenObject->AddComponent<PauseListener>()->calls = &inactiveCalls;
  hiddenObject->SetActive(false);
  world.RunFrame(1.0 / 30);

  Application::SetPaused(true);
  EXPECT_TRUE(Application::isPaused());
  EXPECT_TRUE(world.applicationPaused());
  Application::SetPaused(true);  // no change: no second call
  Application::SetPaused(false);
  EXPECT_FALSE(world.applicationPaused());
  // Three SetPaused calls give two entries, as the repeated true is dropped.
  EXPECT_EQ(enabledCalls, (std::vector<bool>{true, false}));
  EXPECT_TRUE(disabledCalls.empty());
  EXPECT_TRUE(inactiveCalls.empty());
}

TEST_F(ApplicationTest, SetPausedWithoutAWorldOnlyKeepsTheState) {
  // A precondition: a world left current by an earlier test would make this one check the wrong
  // case.
  ASSERT_EQ(World::Current(), nullptr);
  Application::SetPaused(true);
  EXPECT_TRUE(Application::isPaused());
}

}  // namespace
}  // namespace dt
