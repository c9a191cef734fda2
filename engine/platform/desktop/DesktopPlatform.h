#pragma once
// The backend for a desktop (POSIX) machine, without any window code: the window backend builds on
// it. What it cannot do:
//   - vibrate: a desktop has no motor; the first request logs a warning, later ones are ignored;
//   - tell carrier data from a local network: reachability is a guess from the network interfaces
//     (one that is up, not loopback, with a routable address means "reachable via local area
//     network"), which says nothing about whether the internet beyond it answers;
//   - open an address without xdg-open: when that cannot be started, OpenURL logs and returns false.
// Quitting only sets the facade's flag; the program loop (or a window backend) acts on it.
#include <ifaddrs.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/platform/PlatformBackend.h"

namespace dt {

class DesktopPlatform : public PlatformBackend {
 public:
  struct Options {
    std::string opener = "xdg-open";  // looked up on PATH unless it holds a '/'
    bool guessReachability = true;    // false: always report the local network as reachable
  };
  DesktopPlatform();
  explicit DesktopPlatform(Options options);
  ~DesktopPlatform() override;

  const char* Name() const override { return "desktop"; }
  // Starts the opener with the address as its only argument (posix_spawnp, an argv, no shell) and
  // does not wait for it; finished openers are reaped on later calls.
  bool OpenURL(const std::string& url) override;
  void Vibrate() override;
  // Looks at the interfaces at most once a second; the answer in between is the last one.
  NetworkReachability Reachability() override;

  // The guess from an interface list (as getifaddrs gives it).
  static NetworkReachability GuessFromInterfaces(const ifaddrs* list);

 private:
  void ReapFinished();

  Options options_;
  std::vector<pid_t> openers_;
  bool warnedVibrate_ = false;
  bool warnedInterfaces_ = false;
  NetworkReachability lastReachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
  std::chrono::steady_clock::time_point nextCheck_{};
};

}  // namespace dt
