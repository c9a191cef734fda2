#pragma once
// The one seam between the game and the device it runs on. The game calls the facade
// (Application, Handheld, LocalDate in Application.h); the facade checks its arguments and asks the
// installed backend. Backends: HeadlessPlatform (tests, bots; records everything), DesktopPlatform
// (xdg-open, network interfaces); the window and browser backends build on the same interface.
// A backend that lacks a capability logs a warning and carries on; it never fails the game.
#include <memory>
#include <string>

namespace dt {

enum class NetworkReachability {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2,
};

class PlatformBackend {
 public:
  virtual ~PlatformBackend() = default;
  virtual const char* Name() const = 0;
  // The game asked to stop. The facade already holds the request for the program loop; a backend
  // may also close its window or page.
  virtual void RequestQuit() {}
  // Opens an address that the facade has already checked (absolute http or https with a host).
  // False when the backend could not hand it on; it logs why.
  virtual bool OpenURL(const std::string& url) = 0;
  // One short vibration.
  virtual void Vibrate() = 0;
  // Asked often (a routine polls it every frame), so it must be cheap.
  virtual NetworkReachability Reachability() = 0;
};

// Which backend the facade talks to. Before any Install it is a HeadlessPlatform, so tests and tools
// work without setting one up.
class Platform {
 public:
  // Installs a backend and returns it (typed) for the caller to keep; a null one puts back the
  // default headless backend.
  template <class T>
  static T* Install(std::unique_ptr<T> backend) {
    T* raw = backend.get();
    InstallBackend(std::move(backend));
    return raw;
  }
  static PlatformBackend& Backend();

 private:
  static void InstallBackend(std::unique_ptr<PlatformBackend> backend);
};

}  // namespace dt
