#pragma once
// The backend for the browser page (the phone build). What it cannot do:
//   - quit: a page cannot close its own tab; the request only ends the game's loop (the facade
//     holds it) and the page says so;
//   - vibrate where the browser has no vibration call (desktop browsers, some phone browsers):
//     the first request logs a warning, later ones are ignored;
//   - know whether the internet answers: reachability is the browser's online/offline state, and
//     "carrier data" only where the browser reports the connection type as cellular;
//   - open a new tab outside a user gesture: a blocked address is opened at the player's next tap
//     or click on the page instead.
// It also reports the page's own life (hidden, shown, closing, restored) to one listener, which the
// program turns into pause and resume and into a flush of the saved state.
#include <functional>
#include <string>

#include "engine/platform/PlatformBackend.h"

namespace dt {

enum class PageEvent { Hidden, Shown, Closing, Restored };

class WebPlatform final : public PlatformBackend {
 public:
  // Short buzz of one Vibrate, in milliseconds.
  static constexpr int kVibrateMs = 400;

  WebPlatform();
  ~WebPlatform() override;
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  const char* Name() const override { return "web"; }
  bool OpenURL(const std::string& url) override;
  void Vibrate() override;
  // The last state the browser announced (online/offline and connection change events): no call
  // into the page per frame.
  NetworkReachability Reachability() override;

  // The one listener for the page's life; events arrive between frames, on the main thread.
  void SetPageListener(std::function<void(PageEvent)> listener);
  // Whether the page is hidden now (a page can start hidden: opened in a background tab).
  static bool PageHidden();

  int vibrationsAsked() const { return vibrationsAsked_; }
  int vibrationsMade() const { return vibrationsMade_; }  // the browser took them
  int urlsOpened() const { return urlsOpened_; }

  // Called from the page's event listeners (exported to JavaScript).
  static void OnNetworkChange(bool online, bool cellular);
  static void OnPageEvent(int event);

 private:
  bool warnedVibrate_ = false;
  int vibrationsAsked_ = 0, vibrationsMade_ = 0, urlsOpened_ = 0;
};

}  // namespace dt
