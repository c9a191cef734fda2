/*
 * Turns the argument list into an Options in one left-to-right pass, then applies the defaults
 * that the audit implies. A repeated flag overwrites its earlier value, and the first bad one ends
 * the parse with nullopt and a message in the error string. Number checks share one strict helper,
 * and flags that take a value share one lambda, which may move the loop index past the argument it
 * consumes.
 */
#include "app/Options.h"

#include <charconv>

namespace dt::app {
namespace {
// Succeeds only when the whole text is one number in range for T: "12x" stops at the x and fails,
// as do an empty text and a leading space or plus sign. A minus sign is accepted only when T is
// signed.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}
}  // namespace

std::string UsageText() {
  return "usage: game [--headless] [--frames N] [--autoplay N] [--seed S] [--save-dir DIR]\n"
         "            [--trace FILE] [--screenshot FILE] [--size WxH] [--progress] [--verbose]\n"
         "            [--reset] [--ui-audit FILE] [--ui-audit-pictures DIR]\n"
         "            [--can-open-window]\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    std::string value;
    bool hasInline = false;
    // Splits at the first equals sign only, so "--trace=a=b" gives the value "a=b".
    if (size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = a.substr(eq + 1);
      a = a.substr(0, eq);
      hasInline = true;
    }
    auto need = [&](std::string& into) -> bool {
      if (hasInline) {
        into = value;
        return true;
      }
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      into = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--can-open-window") {
      o.canOpenWindow = true;
    } else if (a == "--progress") {
      o.progress = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--reset") {
      o.reset = true;
    } else if (a == "--frames") {
      if (!need(v)) return std::nullopt;
      // A typed -1 is refused although it is the field's own default for no limit; 0 is accepted.
      if (!ParseNumber(v, o.frames) || o.frames < 0) {
        error = "--frames expects a whole number of frames, got '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--autoplay") {
      if (!need(v)) return std::nullopt;
      if (!ParseNumber(v, o.autoplay) || o.autoplay < 0) {
        error = "--autoplay expects a number of levels, got '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--seed") {
      if (!need(v)) return std::nullopt;
      uint64_t s = 0;
      if (!ParseNumber(v, s)) {
        error = "--seed expects a whole number, got '" + v + "'";
        return std::nullopt;
      }
      o.seed = s;
    } else if (a == "--save-dir") {
      if (!need(o.saveDir)) return std::nullopt;
    } else if (a == "--trace") {
      if (!need(o.tracePath)) return std::nullopt;
    } else if (a == "--screenshot") {
      if (!need(o.screenshotPath)) return std::nullopt;
    } else if (a == "--ui-audit") {
      if (!need(o.uiAuditPath)) return std::nullopt;
    } else if (a == "--ui-audit-pictures") {
      if (!need(o.uiAuditPictures)) return std::nullopt;
    } else if (a == "--size") {
      if (!need(v)) return std::nullopt;
      size_t x = v.find('x');
      // For "720x1280" x is 3, leaving "720" and "1280"; "720x1280x2" fails because "1280x2" is
      // not wholly a number. Each side must be 16 to 8192.
      if (x == std::string::npos || !ParseNumber(v.substr(0, x), o.width) || !ParseNumber(v.substr(x + 1), o.height) ||
          o.width < 16 || o.height < 16 || o.width > 8192 || o.height > 8192) {
        error = "--size expects WIDTHxHEIGHT such as 720x1280, got '" + v + "'";
        return std::nullopt;
      }
      o.sizeGiven = true;
    } else if (a == "--help" || a == "-h") {
      // An empty error beside nullopt marks a request for help: main then prints the usage to
      // stdout and exits with 0 instead of 2.
      error = "";
      return std::nullopt;
    } else {
      // Quotes args[i] because a may have lost its "=value" part by now.
      error = "unknown option '" + args[i] + "'";
      return std::nullopt;
    }
  }
  // Runs after the loop so that the order of the flags does not matter.
  if (!o.uiAuditPath.empty()) {
    // The audit measures what it draws offscreen; the bot plays unless told how many levels.
    o.headless = true;
    if (o.autoplay == 0) o.autoplay = 4;  // the first day, its summary and the next day's start
    // The 390x844 phone page at a device pixel ratio of 2, so small text is drawn as a phone draws it.
    if (!o.sizeGiven) {
      o.width = 780;
      o.height = 1688;
    }
  }
  return o;
}
}  // namespace dt::app
