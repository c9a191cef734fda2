#pragma once
// The backend for tests, bots and the headless program. It cannot reach the outside world at all:
// no browser opens, nothing vibrates, quitting stops nothing by itself, and the network is whatever
// the test says. Instead it records every request so that tests can read them back.
#include <string>
#include <vector>

#include "engine/platform/PlatformBackend.h"

namespace dt {

class HeadlessPlatform : public PlatformBackend {
 public:
  const char* Name() const override { return "headless"; }
  void RequestQuit() override { ++quitRequests; }
  bool OpenURL(const std::string& url) override {
    openedUrls.push_back(url);
    return true;
  }
  void Vibrate() override { ++vibrations; }
  NetworkReachability Reachability() override { return reachability; }

  int quitRequests = 0;
  std::vector<std::string> openedUrls;  // in the order asked, only addresses the facade let through
  int vibrations = 0;
  NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
};

}  // namespace dt
