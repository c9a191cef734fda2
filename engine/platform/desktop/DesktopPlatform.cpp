/*
 * Opens addresses by starting a separate opener program, and guesses the network state from the
 * interface list. OpenURL keeps the process id of each opener it starts; the next OpenURL or the
 * destructor collects those that have ended and logs a failed exit. Reachability stores its last
 * answer and the time of the next look, so frequent callers mostly get the stored value.
 */
#include "engine/platform/desktop/DesktopPlatform.h"

#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"

extern char** environ;

namespace dt {
namespace {
// Link-local addresses (169.254/16, fe80::/10) come up without any network behind them.
bool IsRoutable(const sockaddr* addr) {
  if (!addr) return false;
  if (addr->sa_family == AF_INET) {
    uint32_t a = ntohl(reinterpret_cast<const sockaddr_in*>(addr)->sin_addr.s_addr);
    return (a >> 16) != 0xA9FE && (a >> 24) != 127 && a != 0;
  }
  if (addr->sa_family == AF_INET6) {
    const uint8_t* b = reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr.s6_addr;
    // The /10 prefix covers only the top two bits of the second byte, so 0x80 to 0xBF all match.
    if (b[0] == 0xFE && (b[1] & 0xC0) == 0x80) return false;
    static const uint8_t kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static const uint8_t kAny[16] = {};
    return std::memcmp(b, kLoopback, 16) != 0 && std::memcmp(b, kAny, 16) != 0;
  }
  return false;
}
}  // namespace

DesktopPlatform::DesktopPlatform() : DesktopPlatform(Options{}) {}
DesktopPlatform::DesktopPlatform(Options options) : options_(std::move(options)) {}

// Does not wait: openers still running are left to finish by themselves.
DesktopPlatform::~DesktopPlatform() { ReapFinished(); }

void DesktopPlatform::ReapFinished() {
  for (auto it = openers_.begin(); it != openers_.end();) {
    int status = 0;
    pid_t r = ::waitpid(*it, &status, WNOHANG);
    // Zero means still running. Any other result drops the entry, including -1, since an id that
    // cannot be waited for would otherwise stay in the list for good.
    if (r == 0) {
      ++it;
    } else {
      if (r == *it && WIFEXITED(status) && WEXITSTATUS(status) != 0)
        Debug::LogWarning(options_.opener + " could not open an address (exit status " +
                          std::to_string(WEXITSTATUS(status)) + ")");
      it = openers_.erase(it);
    }
  }
}

bool DesktopPlatform::OpenURL(const std::string& url) {
  ReapFinished();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The opener has no business reading the game's input.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // argv takes non-const char pointers, hence the local copies, which outlive the spawn call.
  std::string opener = options_.opener, address = url;
  char* argv[] = {opener.data(), address.data(), nullptr};
  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, opener.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so the message uses rc and not errno.
  if (rc != 0) {
    Debug::LogWarning("cannot open " + url + ": starting " + opener + " failed (" + std::strerror(rc) + ")");
    return false;
  }
  openers_.push_back(pid);
  return true;
}

void DesktopPlatform::Vibrate() {
  if (warnedVibrate_) return;
  warnedVibrate_ = true;
  Debug::LogWarning("this desktop build cannot vibrate; vibration requests are ignored");
}

NetworkReachability DesktopPlatform::GuessFromInterfaces(const ifaddrs* list) {
  // getifaddrs lists an interface once per address, so one may appear several times; the first
  // routable entry settles the answer.
  for (const ifaddrs* i = list; i; i = i->ifa_next) {
    bool up = (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING);
    if (up && !(i->ifa_flags & IFF_LOOPBACK) && IsRoutable(i->ifa_addr))
      return NetworkReachability::ReachableViaLocalAreaNetwork;
  }
  return NetworkReachability::NotReachable;
}

NetworkReachability DesktopPlatform::Reachability() {
  if (!options_.guessReachability) return NetworkReachability::ReachableViaLocalAreaNetwork;
  auto now = std::chrono::steady_clock::now();
  if (now < nextCheck_) return lastReachability_;
  // Moved forward before the query, so a failed one is also not repeated for a second.
  nextCheck_ = now + std::chrono::seconds(1);
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) {
    if (!warnedInterfaces_)
      Debug::LogWarning(std::string("cannot list the network interfaces (") + std::strerror(errno) +
                        "); reporting the network as reachable");
    warnedInterfaces_ = true;
    lastReachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
    return lastReachability_;
  }
  lastReachability_ = GuessFromInterfaces(list);
  ::freeifaddrs(list);
  return lastReachability_;
}

}  // namespace dt
