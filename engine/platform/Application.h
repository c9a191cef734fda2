#pragma once
// What the game asks of the device: stop, open an address, frame pacing, network state, pause,
// vibration and today's date. Platform-neutral; the work is done by the installed PlatformBackend.
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/PlatformBackend.h"

namespace dt {

class Application {
 public:
  // Asks the program to stop: the program loop ends after the current frame when it sees
  // quitRequested(). Nothing is torn down here.
  static void Quit();
  static bool quitRequested();

  // Opens an address in the system browser. Only absolute http:// and https:// addresses with a
  // host, made of URI characters (no spaces, controls or non-ASCII), are passed on; anything else is
  // refused with one logged line. True when the backend took it.
  static bool OpenURL(std::string_view url);
  // Why an address would be refused, or nullopt when it is acceptable.
  static std::optional<std::string> CheckURL(std::string_view url);

  // Frames per second the program loop aims for. -1 (the default) means no request: the loop keeps
  // its own pace. Values of 0 and below read as -1.
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  // Seconds per frame for the loop: 1 / targetFrameRate, or 1 / fallbackFps without a request.
  static double TargetFrameInterval(int fallbackFps = 60);

  static NetworkReachability internetReachability();

  // The app went to the background (true) or came back (false). A change is passed to the current
  // World, whose components get OnApplicationPause; setting the state it already has does nothing.
  static bool isPaused();
  static void SetPaused(bool paused);

  // Back to a fresh start (no quit, no frame rate request, not paused): tests and a new program.
  static void Reset();
};

class Handheld {
 public:
  static void Vibrate();
};

// Today's calendar date in local time, as "yyyy-MM-dd". Tests can fix the date or the clock.
class LocalDate {
 public:
  static std::string Today();
  // Formats a broken-down date; out-of-range fields are printed as they are.
  static std::string Format(int year, int month, int day);

  // Fixes Today() to this date; an impossible date (2023-02-29) is refused with a logged line.
  static bool SetForTesting(int year, int month, int day);
  // Replaces the system clock; Today() converts its answer to local time like the real one.
  static void SetClockForTesting(std::function<std::time_t()> clock);
  static void UseSystemClock();
};

}  // namespace dt
