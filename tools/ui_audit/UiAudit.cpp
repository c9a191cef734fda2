/*
 * Wraps an autoplay bot and, while it plays, grades the screens it meets for control size and
 * label contrast, then writes a Markdown report. After a frame the Auditor takes a Look at the
 * world: the reachable controls, the uncovered labels and a key that identifies the screen. A key
 * not met before holds the bot back until the picture settles; then ScreenMeter paints the world
 * offscreen with and without its text and compares the two. Two file-level flags publish this
 * progress to the bot's rules, which wait for a measurement before leaving a screen. Misses end up
 * in the exit code.
 */
#include "tools/ui_audit/UiAudit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "app/Program.h"
#include "app/WorldPainter.h"
#include "engine/core/Log.h"
#include "engine/core/Input.h"
#include "engine/render/EglOffscreenContext.h"
#include "engine/render/Screenshot.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "game/flow/GameManger.h"

namespace dt::audit {
namespace {
bool g_running = false;
// Refers to the screen the last Observe saw, so it drops back to false as soon as an unmeasured
// screen appears.
bool g_measured = false;

// The full screen width maps to this many CSS px: at 1080 pixels one pixel is 0.361 CSS px, so a
// button needs about 133 pixels to reach 48.
constexpr float kPhoneCssWidth = 390;
constexpr int kStableFrames = 12;    // a screen that stays this long (0.4 s) has settled
constexpr int kSettleAnyway = 60;    // one that keeps animating is measured after 2 s all the same
constexpr int kInkThreshold = 6;     // of 255 in a channel: the label changed this pixel
constexpr float kInkPercentile = 0.8f;

// Undoes the sRGB curve, because the luminance weights hold for linear light only.
float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float Luminance(Color c) { return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b); }
Color Pixel(const std::vector<uint8_t>& px, size_t i) {
  return Color{px[i * 4] / 255.0f, px[i * 4 + 1] / 255.0f, px[i * 4 + 2] / 255.0f, 1};
}

// Names are gathered from the object up to its root, then joined in reverse. Siblings that share a
// name get the same path.
std::string PathOf(const GameObject& go) {
  std::vector<std::string> names;
  for (const Transform* t = &go.transform(); t; t = t->parent()) names.push_back(t->gameObject().name);
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
  return path;
}

// The object directly below the root canvas: the panel a control or label belongs to.
std::string PanelOf(const GameObject& go, const Canvas* root) {
  // Without a root canvas the loop never starts, and the object's own name stands in for the
  // panel.
  const Transform* t = &go.transform();
  while (t->parent() && root && &t->parent()->gameObject() != &root->gameObject()) t = t->parent();
  return t->gameObject().name;
}

std::string Short(std::string text) {
  // Report entries are single lines with the text in quotes, so a newline or quote inside it would
  // break them up.
  for (char& c : text)
    if (c == '\n' || c == '"') c = ' ';
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

// Starts at the object itself and climbs, so a hit on a button's icon or caption counts for the
// button. Disabled selectables are passed over in favour of one further up.
Selectable* NearestSelectable(GameObject* go) {
  for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
    for (Selectable* s : t->gameObject().GetComponents<Selectable>())
      if (s->enabled()) return s;
  return nullptr;
}

bool OnScreen(const Rect& r) {
  return r.width > 0 && r.height > 0 && r.x < Screen::width() && r.y < Screen::height() && r.x + r.width > 0 &&
         r.y + r.height > 0;
}

// What is on screen now, before any measuring.
struct Look {
  // The key is the name plus the sorted control paths. Label text is not part of it, so a running
  // counter does not turn one screen into many.
  std::string name, key;
  struct Control {
    GameObject* object;
    Rect hit;  // screen pixels
  };
  std::vector<Control> controls;
  struct Label {
    Text* text;
    Rect rect;
    float scale;  // pixels per reference unit
  };
  std::vector<Label> labels;
  // Total opacity of everything drawn; a change between frames shows that something is still
  // fading.
  float alphaSum = 0;
};

Look LookAt(World& world) {
  Look look;
  auto items = ui::ScreenSpaceDrawOrder(world);
  // The touchpad counts as a control even with no Selectable on it or above it.
  GameObject* pad = GameManger::instance && GameManger::instance->touchpad
                        ? &GameManger::instance->touchpad->gameObject()
                        : nullptr;
  std::map<GameObject*, Rect> hits;
  // The map is sorted by address, which may differ between runs; this list keeps the controls in
  // draw order.
  std::vector<GameObject*> order;
  std::set<std::string> panels;
  for (const UiDrawItem& item : items) {
    look.alphaSum += item.alpha * item.graphic->color.a;
    if (!item.graphic->raycastTarget || !item.blocksRaycasts) continue;
    Selectable* s = NearestSelectable(item.gameObject);
    GameObject* control = s ? &s->gameObject() : (item.gameObject == pad ? pad : nullptr);
    if (!control || (s && !s->IsInteractable())) continue;
    Rect r = item.screenRect();
    auto [it, fresh] = hits.emplace(control, r);
    // A control's hit area is the box around all its raycast graphics: parts spanning x 10 to 50
    // and 40 to 90 give 10 to 90.
    if (fresh) order.push_back(control);
    else it->second = Rect::MinMax(Vector2(std::min(it->second.x, r.x), std::min(it->second.y, r.y)),
                                   Vector2(std::max(it->second.max().x, r.max().x), std::max(it->second.max().y, r.max().y)));
  }
  EventSystem* events = EventSystem::Current();
  std::vector<std::string> keyParts;
  for (GameObject* control : order) {
    Rect hit = hits[control];
    if (!OnScreen(hit) || !events) continue;
    // Reachable: a tap on its middle lands on it, not on a popup or a dimmer above it.
    auto top = events->RaycastAll(hit.center());
    if (top.empty()) continue;
    // The topmost hit is resolved to its control the same way as above, so a button's own caption
    // lying over its middle does not make it unreachable.
    Selectable* s = NearestSelectable(top.front().gameObject);
    GameObject* reached = s ? &s->gameObject() : top.front().gameObject;
    if (reached != control) continue;
    look.controls.push_back({control, hit});
    keyParts.push_back(PathOf(*control));
    // Stays null when the control has no graphic of its own, only children that catch the pointer;
    // PanelOf then returns the control's name.
    Canvas* root = nullptr;
    for (const UiDrawItem& item : items)
      if (item.gameObject == control) root = item.rootCanvas;
    panels.insert(PanelOf(*control, root));
  }
  for (size_t i = 0; i < items.size(); ++i) {
    auto* text = dynamic_cast<Text*>(items[i].graphic);
    if (!text) continue;
    std::string visible = text->visibleText();
    if (visible.find_first_not_of(" \n\t") == std::string::npos) continue;
    if (items[i].alpha * text->color.a < 0.05f) continue;
    Rect r = items[i].screenRect();
    if (!OnScreen(r)) continue;
    // Covered: a popup, dimmer or button drawn later lies over its middle (one that catches the
    // pointer, or a picture dark enough to hide it, as the tutorial's dimmer).
    bool covered = false;
    // Items come in draw order, so only later ones can lie above the label. An Image at alpha 0.5
    // with colour alpha 0.8 gives 0.4 and hides it; 0.5 with 0.5 gives 0.25 and does not, unless
    // it blocks the pointer.
    for (size_t j = i + 1; j < items.size() && !covered; ++j) {
      const UiDrawItem& above = items[j];
      if (!above.screenRect().Contains(r.center())) continue;
      bool blocks = above.graphic->raycastTarget && above.blocksRaycasts;
      bool hides = dynamic_cast<Image*>(above.graphic) && above.alpha * above.graphic->color.a >= 0.3f;
      covered = blocks || hides;
    }
    if (covered) continue;
    look.labels.push_back({text, r, items[i].rootCanvas ? items[i].rootCanvas->scaleFactor() : 1});
    panels.insert(PanelOf(items[i].gameObject->transform().gameObject(), items[i].rootCanvas));
  }
  for (const std::string& p : panels) look.name += (look.name.empty() ? "" : " + ") + p;
  // Sorted so that a mere change in draw order does not look like a new screen.
  std::sort(keyParts.begin(), keyParts.end());
  look.key = look.name;
  for (auto& k : keyParts) look.key += "|" + k;
  return look;
}

}  // namespace

struct ScreenMeter::Impl {
  // Declared before the painter, so it is destroyed after it and the painter's cleanup still has
  // its context.
  std::unique_ptr<gfx::EglOffscreenContext> context_;
  std::unique_ptr<app::WorldPainter> painter_;
  bool EnsureRenderer(bool& renderOk);
  std::vector<uint8_t> Paint(World& world);
};

ScreenMeter::ScreenMeter() : impl_(std::make_unique<Impl>()) {}
ScreenMeter::~ScreenMeter() = default;

// Creates the renderer on first use, at the screen size of that moment. The painter is set even
// when the context fails, so later calls neither retry nor log again. renderOk is only ever
// cleared here.
bool ScreenMeter::Impl::EnsureRenderer(bool& renderOk) {
    if (painter_) return painter_->ready();
    std::string why;
    context_ = gfx::EglOffscreenContext::Create(Screen::width(), Screen::height(), &why);
    painter_ = std::make_unique<app::WorldPainter>();
    if (!context_) {
      Debug::LogError("ui audit: no offscreen rendering here (" + why + "); labels are not measured");
      renderOk = false;
      return false;
    }
    if (!painter_->Initialize(app::ContentDir())) renderOk = false;
    return painter_->ready();
  }

// Needs a successful EnsureRenderer first, since both pointers are used unchecked. Returns four
// bytes per pixel.
std::vector<uint8_t> ScreenMeter::Impl::Paint(World& world) {
    context_->MakeCurrent();
    painter_->Paint(world, context_->width(), context_->height());
    return gfx::ReadPixelsRgba(0, 0, context_->width(), context_->height());
  }

// Controls are graded from layout alone and so are reported even without a renderer; labels need
// the two paintings.
ScreenEntry ScreenMeter::Measure(World& world, const std::string& picturePath) {
    Look look = LookAt(world);
    const float css = kPhoneCssWidth / float(std::max(1, Screen::width()));
    ScreenEntry screen;
    screen.name = look.name;
    for (const auto& c : look.controls) {
      ControlEntry e;
      e.path = PathOf(*c.object);
      if (auto* b = c.object->GetComponent<Button>())
        if (Text* t = UiBuilder::LabelOf(*b)) e.label = Short(t->visibleText());
      e.width = c.hit.width * css;
      e.height = c.hit.height * css;
      // Half a CSS px of slack absorbs scaling remainders: against a minimum of 48, 47.6 passes
      // and 47.4 misses.
      e.ok = e.width >= kMinControlCss - 0.5f && e.height >= kMinControlCss - 0.5f;
      screen.controls.push_back(e);
    }
    if (impl_->EnsureRenderer(renderOk_)) {
      screen.labelsMeasured = true;
      std::vector<uint8_t> with = impl_->Paint(world);
      if (!picturePath.empty()) gfx::WritePngRgba(picturePath, impl_->context_->width(), impl_->context_->height(), with);
      std::vector<Text*> hidden;
      // Every enabled text is hidden, not just the labels being graded, so no other text remains
      // in the background picture. Texts that were already off stay out of the list and are not
      // switched on afterwards.
      for (Text* t : world.FindObjectsOfType<Text>())
        if (t->enabled()) {
          t->SetEnabled(false);
          hidden.push_back(t);
        }
      std::vector<uint8_t> without = impl_->Paint(world);
      for (Text* t : hidden) t->SetEnabled(true);
      const int w = impl_->context_->width(), h = impl_->context_->height();
      for (const auto& l : look.labels) {
        LabelEntry e;
        e.path = PathOf(l.text->gameObject());
        e.text = Short(l.text->visibleText());
        // A best-fit label is judged at the smallest size it may shrink to, not the size it has
        // now.
        int size = l.text->resizeTextForBestFit ? std::min(l.text->resizeTextMinSize, l.text->resizeTextMaxSize)
                                                : l.text->fontSize;
        // Font size 40 at scale 1.5 on a 1080-pixel screen gives 40 * 1.5 * 0.361, about 21.7 CSS
        // px: below 24, so the stricter contrast applies.
        e.sizeCss = float(size) * l.scale * css;
        std::vector<float> ratios;
        int x0 = std::max(0, int(std::floor(l.rect.x))), x1 = std::min(w, int(std::ceil(l.rect.max().x)));
        int y0 = std::max(0, int(std::floor(l.rect.y))), y1 = std::min(h, int(std::ceil(l.rect.max().y)));
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x) {
            size_t i = size_t(y) * size_t(w) + size_t(x);
            int d = 0;
            for (int ch = 0; ch < 3; ++ch) d = std::max(d, std::abs(int(with[i * 4 + ch]) - int(without[i * 4 + ch])));
            // Each changed pixel is compared with what lies behind that very pixel, so gradients
            // and pictures under a label are judged locally.
            if (d >= kInkThreshold) ratios.push_back(ContrastRatio(Pixel(with, i), Pixel(without, i)));
          }
        // The ink: the label's fully covered pixels, not the soft edges of its glyphs.
        if (ratios.size() < 3) {
          // Hardly any pixel changed, so the label cannot be told from its background; 1:1 is the
          // lowest ratio and counts as a miss.
          e.contrast = 1;
        } else {
          std::sort(ratios.begin(), ratios.end());
          // With 200 sorted ratios this takes index 160, so faint edge pixels do not drag the
          // result down.
          e.contrast = ratios[std::min(ratios.size() - 1, size_t(float(ratios.size()) * kInkPercentile))];
        }
        float need = e.sizeCss >= kLargeTextCss ? kMinContrastLarge : kMinContrast;
        e.ok = e.contrast >= need;
        screen.labels.push_back(e);
      }
    }
    return screen;
  }


namespace {
class Auditor final : public app::Autoplay {
 public:
  Auditor(std::unique_ptr<app::Autoplay> bot, std::string path, std::string pictures)
      : bot_(std::move(bot)), path_(std::move(path)), pictures_(std::move(pictures)) {
    g_running = true;
  }
  ~Auditor() override {
    // Covers a run that ends before the bot reports it is done; the flag keeps the report from
    // being written twice.
    if (!written_) Write();
    g_running = false;
  }
  // While a new screen settles and is measured the bot's finger is off the glass: the bot would
  // otherwise tap on before an animated screen ever held still.
  void BeforeFrame(Engine& engine) override {
    // The limit lies just past the forced measurement at 60 frames. If the key keeps changing,
    // stable_ never gets there, and after 62 held frames the bot plays on rather than hang.
    if (waiting_ && waitedFrames_++ < kSettleAnyway + 2) {
      Input::SetMouse(Input::mousePosition(), false);
      return;
    }
    if (bot_) bot_->BeforeFrame(engine);
  }
  bool AfterFrame(Engine& engine) override {
    ++frame_;
    bool more = bot_ ? bot_->AfterFrame(engine) : true;
    Observe(engine.world());
    if (!more) Write();
    return more;
  }
  // The bot's own failure code takes precedence over the audit's result.
  int exitCode() const override {
    if (bot_ && bot_->exitCode() != 0) return bot_->exitCode();
    return misses_ > 0 || !renderOk_ ? 1 : 0;
  }

 private:
  // stable_ counts frames with an unchanged key, settled_ those whose opacity also held still. A
  // fade resets only settled_, so an endlessly pulsing screen still gets measured through stable_.
  void Observe(World& world) {
    Look look = LookAt(world);
    if (look.key == lastKey_) {
      ++stable_;
      if (std::fabs(look.alphaSum - lastAlpha_) > 0.01f) settled_ = 0;
      else ++settled_;
    } else {
      stable_ = settled_ = 0;
    }
    lastKey_ = look.key;
    lastAlpha_ = look.alphaSum;
    g_measured = measured_.count(look.key) > 0;
    // A screen with no reachable control, such as a transition, is neither measured nor allowed to
    // hold up the bot.
    bool fresh = !g_measured && !look.controls.empty();
    if (!fresh) waitedFrames_ = 0;
    waiting_ = fresh;
    if (!fresh) return;
    if (settled_ < kStableFrames && stable_ < kSettleAnyway) return;
    Measure(world, look);
    measured_.insert(look.key);
    g_measured = true;
    waiting_ = false;
    waitedFrames_ = 0;
  }

  void Measure(World& world, const Look& look) {
    std::string picture;
    if (!pictures_.empty()) {
      // The name becomes part of a file name: "Menu + Shop" turns into "Menu---Shop". The number
      // in front keeps the pictures in visiting order.
      std::string file = look.name;
      for (char& c : file)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
      char number[8];
      std::snprintf(number, sizeof number, "%02zu-", screens_.size() + 1);
      std::filesystem::create_directories(pictures_);
      picture = pictures_ + "/" + number + file + ".png";
    }
    ScreenEntry screen = meter_.Measure(world, picture);
    screen.frame = frame_;
    for (const auto& c : screen.controls) misses_ += !c.ok;
    for (const auto& l : screen.labels) misses_ += !l.ok;
    if (!meter_.renderOk()) renderOk_ = false;
    screens_.push_back(std::move(screen));
  }

  void Write() {
    written_ = true;
    std::ostringstream out;
    char line[512];
    out << "# UI audit\n\n";
    out << "Every screen the autoplay bot stopped on, measured at the phone reference of 390 CSS px wide\n"
           "(the game drawn at " << Screen::width() << "x" << Screen::height() << " pixels). Controls need a hit area of "
           "at least 48x48 CSS px; labels a contrast of 4.5:1 against what is drawn behind them (3:1 from 24 CSS px).\n\n";
    for (const ScreenEntry& s : screens_) {
      out << "## " << s.name << " (frame " << s.frame << ")\n\n";
      for (const auto& c : s.controls) {
        std::snprintf(line, sizeof line, "- %s control %3.0fx%-3.0f %s%s%s%s\n", c.ok ? "ok  " : "MISS", c.width, c.height,
                      c.path.c_str(), c.label.empty() ? "" : " \"", c.label.c_str(), c.label.empty() ? "" : "\"");
        out << line;
      }
      for (const auto& l : s.labels) {
        std::snprintf(line, sizeof line, "- %s label %5.2f:1 %3.0f px %s \"%s\"\n", l.ok ? "ok  " : "MISS", l.contrast,
                      l.sizeCss, l.path.c_str(), l.text.c_str());
        out << line;
      }
      out << "\n";
    }
    std::snprintf(line, sizeof line, "%zu screens, %d misses%s\n", screens_.size(), misses_,
                  renderOk_ ? "" : " (labels not measured: no offscreen rendering)");
    out << line;
    std::ofstream file(path_);
    file << out.str();
    if (!file) Debug::LogError("ui audit: cannot write " + path_);
    std::printf("ui audit: %s", line);
    std::printf("ui audit: report written to %s\n", path_.c_str());
  }

  std::unique_ptr<app::Autoplay> bot_;
  std::string path_, pictures_;
  ScreenMeter meter_;
  bool renderOk_ = true;
  bool written_ = false;
  int frame_ = 0, misses_ = 0;
  std::string lastKey_;
  float lastAlpha_ = 0;
  int stable_ = 0, settled_ = 0;
  bool waiting_ = false;
  int waitedFrames_ = 0;
  std::set<std::string> measured_;
  std::vector<ScreenEntry> screens_;
};
}  // namespace

// The WCAG ratio. Swapping puts the lighter colour on top, so argument order does not matter and
// the result runs from 1 to 21: white on black is 1.05 / 0.05. The 0.05 also prevents division by
// zero.
float ContrastRatio(Color a, Color b) {
  float la = Luminance(a), lb = Luminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05f) / (lb + 0.05f);
}

// Takes ownership of the bot. A null bot is accepted: the auditor then only watches, and never
// ends the run itself.
std::unique_ptr<app::Autoplay> MakeUiAudit(std::unique_ptr<app::Autoplay> bot, std::string reportPath,
                                           std::string picturesDir) {
  return std::make_unique<Auditor>(std::move(bot), std::move(reportPath), std::move(picturesDir));
}

bool Running() { return g_running; }
bool CurrentScreenMeasured() { return g_measured; }
}  // namespace dt::audit
