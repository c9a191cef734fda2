#pragma once
// The interface's shared look: every screen builder draws its panels, buttons and labels in these,
// so the game reads as one thing, and every screen clears the bar a phone player needs: controls a
// thumb hits (48 CSS px on the 390 px wide phone reference) and labels that read against what is
// behind them (4.5:1, or 3:1 from 24 CSS px). `game --ui-audit` measures both on every screen.
//
// Builders take colours from the palette and sizes from the type scale below and nowhere else, and
// make their labels, buttons and bindings with Label, Btn and Bind. Pictures drawn in code (sprites,
// 3D materials) keep their own colours beside their drawing.
#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"

namespace scene_style {
// A palette colour at another opacity; `alpha` as the byte of "#RRGGBBAA".
inline dt::Color WithAlpha(dt::Color c, int alpha) {
  c.a = float(alpha) / 255.0f;
  return c;
}

// ---- palette
inline const dt::Color kWhite{1, 1, 1, 1};
inline const dt::Color kBlack{0, 0, 0, 1};                    // labels on the filled buttons
inline const dt::Color kInk = dt::Color::Hex("#1B2838");      // dark text on light plates and buttons
inline const dt::Color kButton = dt::Color::Hex("#F5B942");   // the yellow of buttons and highlights
inline const dt::Color kMuted = dt::Color::Hex("#4D5B69");    // secondary dark text on white
inline const dt::Color kSoft = dt::Color::Hex("#C5CCD3");     // secondary light text on the panel
inline const dt::Color kQuiet = dt::Color::Hex("#9FB0C3");    // captions and notes on a card
inline const dt::Color kPale = dt::Color::Hex("#D6E4F0");     // a subtitle or tagline on a dark panel
inline const dt::Color kGray = dt::Color::Hex("#95A5A6");     // a quiet control, a small print line
inline const dt::Color kGo = dt::Color::Hex("#196F3D");       // green of free actions
inline const dt::Color kStop = dt::Color::Hex("#A93226");     // red of closing and declining
inline const dt::Color kGreen = dt::Color::Hex("#2ECC71");    // progress, selection, the drive button
inline const dt::Color kBlue = dt::Color::Hex("#3498DB");     // ad-paid buying, driving on
inline const dt::Color kDeepBlue = dt::Color::Hex("#1F4E79"); // under white and yellow labels
inline const dt::Color kSwitchBlue = dt::Color::Hex("#2471A3");  // switching vehicle
inline const dt::Color kOrange = dt::Color::Hex("#E67E22");   // repairing
inline const dt::Color kFuel = dt::Color::Hex("#F39C12");     // everything about fuel
inline const dt::Color kRed = dt::Color::Hex("#E74C3C");      // warning badges
inline const dt::Color kHeart = dt::Color::Hex("#E8384F");    // health points
inline const dt::Color kGold = dt::Color::Hex("#F1C40F");     // cash flashes and confetti
inline const dt::Color kStarlight = dt::Color::Hex("#F9E79F"); // the glow of an opening gift
inline const dt::Color kClaimed = dt::Color::Hex("#58D68D");  // a reward already taken
// Panels and plates, darkest first.
inline const dt::Color kNight = dt::Color::Hex("#0E1621");    // loading, full-screen ads, bar tracks
inline const dt::Color kPanelSolid = kInk;                    // opaque panels
inline const dt::Color kPanel = WithAlpha(kInk, 0xE6);        // dark panels, slightly see-through
inline const dt::Color kChip = WithAlpha(kInk, 0xF2);         // a dark plate under a label over pictures
inline const dt::Color kCard = dt::Color::Hex("#243447");     // a card on a panel
inline const dt::Color kSlate = dt::Color::Hex("#2C3E50");    // tiles, badges, today's card
inline const dt::Color kSwitch = dt::Color::Hex("#2E4053");   // the sound and vibration switches
inline const dt::Color kTrack = dt::Color::Hex("#3A4B5E");    // a line things sit on
inline const dt::Color kDimBadge = dt::Color::Hex("#4A5A6B"); // a badge for what is still to come
inline const dt::Color kRim = dt::Color::Hex("#5C6F84");      // the frame of an empty slot
inline const dt::Color kEmptyStar = dt::Color::Hex("#5D6D7E");
inline const dt::Color kPlate = WithAlpha(kWhite, 0xEB);      // a light plate for dark text
inline const dt::Color kAlert = dt::Color::Hex("#C0392BE6");  // a notice that something is wrong
inline const dt::Color kDone = dt::Color::Hex("#1E8449FA");   // a notice that something went well
// See-through layers.
inline const dt::Color kClear{0, 0, 0, 0};
inline const dt::Color kDim{0, 0, 0, 0.6f};                   // a dimmer over the screen
inline const dt::Color kShade = dt::Color::Hex("#000000A0");  // over a card already used
inline const dt::Color kBarShade = dt::Color::Hex("#202020C0");  // a bar's track over the street
inline const dt::Color kVeil{1, 1, 1, 0.12f};                 // a light control on a dark panel
inline const dt::Color kLocked{0, 0, 0, 0.45f};               // over a vehicle not bought yet
inline const dt::Color kGhost{1, 1, 1, 0.5f};                 // the outline of a gift still filling
inline const dt::Color kConfetti{1, 0.9f, 0.3f, 0.35f};       // paper stars behind a title

// The text pairs of the palette: text colour, background, and whether only large text (3:1) uses
// it. A translucent background counts as laid over black and over white, whichever reads worse.
struct TextPair {
  const char* name;
  dt::Color text, background;
  bool largeOnly = false;
};
inline const TextPair kTextPairs[] = {
    {"black on the yellow button", kBlack, kButton},
    {"black on the green button", kBlack, kGreen},
    {"black on the blue button", kBlack, kBlue},
    {"black on the repair button", kBlack, kOrange},
    {"black on the quiet button", kBlack, kGray},
    {"ink on the yellow button", kInk, kButton},
    {"white on the panel", kWhite, kPanel},
    {"yellow on the panel", kButton, kPanel},
    {"soft on the panel", kSoft, kPanel},
    {"pale on the panel", kPale, kPanel},
    {"white on the chip", kWhite, kChip},
    {"ink on the plate", kInk, kPlate},
    {"muted on white", kMuted, kWhite},
    {"white on the free-action green", kWhite, kGo},
    {"white on the declining red", kWhite, kStop},
    {"white on the deep blue", kWhite, kDeepBlue},
    {"yellow on the deep blue", kButton, kDeepBlue},
    {"white on the card", kWhite, kCard},
    {"quiet on the card", kQuiet, kCard},
    {"fuel on the card", kFuel, kCard},
    {"yellow on the card", kButton, kCard},
    {"white on the slate", kWhite, kSlate},
    {"white on the switch", kWhite, kSwitch},
    {"white on the dim badge", kWhite, kDimBadge},
    {"yellow on the night", kButton, kNight},
};

// ---- type scale, in reference units: 40 is 14.4 CSS px on the phone; 67 and up is large text.
namespace font {
inline constexpr int kAdMark = 26;     // "Ad" on a sponsor card
inline constexpr int kTiny = 30;       // a sponsor's line on the banner, a small warning chip
inline constexpr int kMicro = 32;      // a caption over a number, the AD mark of the revive
inline constexpr int kTag = 34;        // price tags, the AD badge, small print
inline constexpr int kNote = 36;       // notes and hints
inline constexpr int kSmall = 38;      // secondary captions and quiet controls
inline constexpr int kCaption = 40;    // captions, small controls
inline constexpr int kName = 42;       // names and numbers on badges
inline constexpr int kControl = 44;    // button labels
inline constexpr int kLead = 46;       // a line that leads into a screen
inline constexpr int kBody = 48;       // body text
inline constexpr int kBodyLarge = 50;  // a sponsor's name
inline constexpr int kEmphasis = 52;   // counters, emphasised lines
inline constexpr int kStrong = 56;     // strong counters and primary controls
inline constexpr int kNumber = 60;     // numbers that matter, the level's name
inline constexpr int kSubtitle = 64;   // second-rank titles, the big controls
inline constexpr int kHeadline = 72;   // headlines and amounts
inline constexpr int kDisplay = 76;    // the daily reward's title
inline constexpr int kTitle = 80;      // a panel's title
inline constexpr int kBanner = 84;     // the day's end
inline constexpr int kCountdown = 90;  // the revive countdown, the game's name
inline constexpr int kHero = 96;       // a full-screen ad's name
inline constexpr int kGiant = 110;     // the day number
}  // namespace font

// ---- text
struct TextStyle {
  int size = font::kCaption;
  dt::Color color = kWhite;
  dt::TextAnchor alignment = dt::TextAnchor::MiddleCenter;
};
inline const TextStyle kTitleText{font::kTitle, kWhite};
inline const TextStyle kBodyText{font::kBody, kWhite};

// ---- touch. Reference units of the 1080 wide canvas: on the 390 CSS px phone one unit is 0.361 px,
// so 48 CSS px is 133 units; 140 leaves a margin.
inline constexpr float kMinTouch = 140;

// Gives a control a hit area of at least kMinTouch in both directions around its picture: an
// invisible graphic under its label (first child, so it is drawn before the label and the label's
// own look is untouched). A picture already that large gets nothing.
inline void EnsureTouchArea(dt::UiBuilder& ui, dt::Button& button, float minimum = kMinTouch) {
  auto* rt = button.gameObject().GetComponent<dt::RectTransform>();
  if (!rt) return;
  dt::Rect r = rt->rect();
  if (r.width >= minimum && r.height >= minimum) return;
  dt::Vector2 size(std::max(0.0f, minimum - r.width), std::max(0.0f, minimum - r.height));
  dt::Image* hit = ui.AddImage(&button, "TouchArea", dt::UiRect::Fill(-size.x / 2, -size.y / 2, -size.x / 2, -size.y / 2),
                               nullptr, WithAlpha(kWhite, 0));
  hit->transform().SetSiblingIndex(0);
}

// ---- buttons: the fill, the label, and the hit area the control gets at the least (0: its picture).
struct ButtonStyle {
  dt::Color fill = kButton;
  TextStyle text{font::kControl, kBlack};
  float minTouch = 0;
};
inline const ButtonStyle kPrimaryButton{};
// A control a player must be able to hit although it is drawn small (a close cross, a banner's
// install button): its hit area grows to kMinTouch.
inline const ButtonStyle kSmallButton{kButton, {font::kControl, kBlack}, kMinTouch};
inline const ButtonStyle kDeclineButton{kStop, {font::kCaption, kWhite}, kMinTouch};

inline ButtonStyle Sized(ButtonStyle style, int size) {
  style.text.size = size;
  return style;
}
inline ButtonStyle Filled(ButtonStyle style, dt::Color fill) {
  style.fill = fill;
  return style;
}
// Drawn as it is, hit like a thumb-sized control.
inline ButtonStyle Reachable(ButtonStyle style) {
  style.minTouch = kMinTouch;
  return style;
}

// ---- builder helpers

// Labels do not catch the pointer: a caption never steals a button's tap.
inline dt::Text* Label(dt::UiBuilder& ui, dt::UiParent parent, std::string name, const dt::UiRect& rect,
                       std::string text, const TextStyle& style = kBodyText) {
  return ui.AddLabel(parent, std::move(name), rect, std::move(text), style.size, style.color, style.alignment);
}

// A button with its label "Text" (UiBuilder::LabelOf finds it), in a style.
inline dt::Button* Btn(dt::UiBuilder& ui, dt::UiParent parent, std::string name, const dt::UiRect& rect,
                       std::string text, const ButtonStyle& style = kPrimaryButton, dt::SpritePtr sprite = nullptr) {
  dt::Button* b =
      ui.AddButton(parent, std::move(name), rect, std::move(text), std::move(sprite), style.fill, style.text.size, style.text.color);
  if (style.text.alignment != dt::TextAnchor::MiddleCenter)
    if (dt::Text* label = dt::UiBuilder::LabelOf(*b)) label->alignment = style.text.alignment;
  if (style.minTouch > 0) EnsureTouchArea(ui, *b, style.minTouch);
  return b;
}

// Binds a control to an operation of its owner; the binding dies with the owner.
template <class Fn>
dt::Button* Bind(dt::Button* button, const dt::Object* owner, Fn fn) {
  if (button) button->onClick.AddListener(owner, std::move(fn));
  return button;
}

inline dt::GameObject* Hidden(dt::GameObject* go) {
  go->SetActive(false);
  return go;
}

// Marks a control that plays an ad: a dark "AD" chip on its top-left corner. Every such control
// carries it, so a tap never starts an ad the player did not expect.
inline dt::Image* AddAdBadge(dt::UiBuilder& ui, dt::Button& button) {
  dt::Image* badge = ui.AddImage(&button, "AdBadge", dt::UiRect::At(dt::anchor::TopLeft, {-12, 16}, {86, 54}), nullptr, kChip);
  badge->raycastTarget = false;
  Label(ui, badge, "Text", dt::UiRect::Fill(), "AD", {font::kTag, kButton});
  return badge;
}
}  // namespace scene_style
