#include "engine/platform/web/WebPlatform.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include "engine/core/Log.h"

namespace {
struct PageState {
  bool online = true;
  bool cellular = false;
  std::function<void(dt::PageEvent)> listener;
  dt::WebPlatform* current = nullptr;
};
PageState& S() {
  static PageState state;
  return state;
}
}  // namespace

// Listens to the page once: network state, visibility, and the page being left or restored from
// the back-forward cache. Each listener calls back into the exported functions below.
EM_JS(void, dt_web_watch_page, (), {
  if (Module.dtWatchingPage) return;
  Module.dtWatchingPage = true;
  var report = function() {
    var c = navigator.connection || navigator.mozConnection || navigator.webkitConnection;
    var cellular = !!(c && c.type === 'cellular');
    Module['_dt_web_network'](navigator.onLine ? 1 : 0, cellular ? 1 : 0);
  };
  window.addEventListener('online', report);
  window.addEventListener('offline', report);
  var c = navigator.connection || navigator.mozConnection || navigator.webkitConnection;
  if (c && c.addEventListener) c.addEventListener('change', report);
  report();
  document.addEventListener('visibilitychange', function() {
    Module['_dt_web_page'](document.visibilityState === 'hidden' ? 0 : 1);
  });
  window.addEventListener('pagehide', function() { Module['_dt_web_page'](2); });
  window.addEventListener('pageshow', function(e) { if (e.persisted) Module['_dt_web_page'](3); });
});

EM_JS(int, dt_web_page_hidden, (), { return document.visibilityState === 'hidden' ? 1 : 0; });

// 1: vibrated, 0: the browser has the call but refused (no gesture yet, switched off), -1: no call.
EM_JS(int, dt_web_vibrate, (int ms), {
  if (typeof navigator.vibrate !== 'function') return -1;
  try {
    return navigator.vibrate(ms) ? 1 : 0;
  } catch (e) {
    return 0;
  }
});

// 1: opened, 2: held back until the next tap or click, 0: failed. The new tab gets neither a handle
// on this page (noopener) nor its address (noreferrer). window.open answers null for such a tab
// whether or not it opened, so a popup blocker is told apart beforehand: without a recent gesture
// (the browser's user activation) the address waits for the player's next tap or click.
EM_JS(int, dt_web_open_url, (const char* address), {
  var url = UTF8ToString(address);
  var open = function(u) {
    window.open(u, '_blank', 'noopener,noreferrer');
  };
  var activation = navigator.userActivation;
  if (!activation || activation.isActive) {
    try {
      open(url);
      return 1;
    } catch (e) {
      return 0;
    }
  }
  Module.dtPendingUrl = url;
  if (!Module.dtPendingUrlListener) {
    Module.dtPendingUrlListener = function() {
      var pending = Module.dtPendingUrl;
      Module.dtPendingUrl = null;
      if (!pending) return;
      try {
        open(pending);
      } catch (e) {}
    };
    document.addEventListener('pointerup', Module.dtPendingUrlListener, true);
  }
  return 2;
});

extern "C" {
EMSCRIPTEN_KEEPALIVE void dt_web_network(int online, int cellular) { dt::WebPlatform::OnNetworkChange(online, cellular); }
EMSCRIPTEN_KEEPALIVE void dt_web_page(int event) { dt::WebPlatform::OnPageEvent(event); }
}

namespace dt {

WebPlatform::WebPlatform() {
  S().current = this;
  dt_web_watch_page();
}

WebPlatform::~WebPlatform() {
  if (S().current == this) {
    S().current = nullptr;
    S().listener = nullptr;
  }
}

bool WebPlatform::OpenURL(const std::string& url) {
  int r = dt_web_open_url(url.c_str());
  if (r == 1) {
    ++urlsOpened_;
    return true;
  }
  if (r == 2) {
    ++urlsOpened_;
    Debug::LogWarning("the browser held back a new tab for " + url + "; it opens at the next tap or click");
    return true;
  }
  Debug::LogError("the browser could not open " + url);
  return false;
}

void WebPlatform::Vibrate() {
  ++vibrationsAsked_;
  int r = dt_web_vibrate(kVibrateMs);
  if (r > 0) {
    ++vibrationsMade_;
    return;
  }
  if (r < 0 && !warnedVibrate_) {
    warnedVibrate_ = true;
    Debug::LogWarning("this browser cannot vibrate; vibration requests are ignored");
  }
}

NetworkReachability WebPlatform::Reachability() {
  if (!S().online) return NetworkReachability::NotReachable;
  return S().cellular ? NetworkReachability::ReachableViaCarrierDataNetwork
                      : NetworkReachability::ReachableViaLocalAreaNetwork;
}

void WebPlatform::SetPageListener(std::function<void(PageEvent)> listener) { S().listener = std::move(listener); }

bool WebPlatform::PageHidden() { return dt_web_page_hidden() != 0; }

void WebPlatform::OnNetworkChange(bool online, bool cellular) {
  S().online = online;
  S().cellular = cellular;
}

void WebPlatform::OnPageEvent(int event) {
  if (!S().listener || event < 0 || event > 3) return;
  S().listener(static_cast<PageEvent>(event));
}

}  // namespace dt
