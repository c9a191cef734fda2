/*
 * Fills the order screens' components with their widgets, pictures and settings: the order board,
 * the level progress displays, the rating popup and the guide line. BuildOrderScene is the way in
 * and expects the scene's objects and the GameManger's panels to stand already; a missing piece is
 * logged or skipped and the rest is still built. The board receives a card template rather than
 * cards: each card made from it wires its own widgets into its OrderButton, and CardStack places
 * the cards under one container. This has to run before BuildTutorial, which wraps that template
 * and needs the hand each card carries.
 */
#include "game/scene/OrderScene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/fx/Animator.h"
#include "engine/scene/World.h"
#include "engine/ui/Ui.h"
#include "game/content/ContentTypes.h"
#include "game/driving/PlayerController.h"
#include "game/flow/GameManger.h"
#include "game/orders/CustomerRating.h"
#include "game/orders/NavmeshPathDraw.h"
#include "game/orders/OrderButton.h"
#include "game/orders/OrderMassageHandler.h"
#include "game/progression/LevelProgress.h"
#include "game/scene/SceneAssets.h"
#include "game/scene/SceneStyle.h"
#include "game/world/CustomerFigure.h"

using namespace dt;
using namespace scene_style;

namespace order_scene {
namespace {

// CardTemplate gives the width and height to each card's root. CardStack reads the height back
// from the card itself, so only the gap is shared by both.
constexpr float kCardWidth = 960, kCardHeight = 300, kCardGap = 16;

// Lays its children out top to bottom in sibling order, the way the board's sort orders them.
// Cards waiting for their end-of-frame destruction are left out, so a new board takes their place.
class CardStack : public Component {
 public:
  // Arranging anew every frame means that adding, hiding, destroying or reordering a card needs no
  // call to this class.
  void LateUpdate() override { Arrange(); }
  // On screens shorter than a phone's (a 9:16 window) the stack shrinks to fit rather than run
  // under the NEW ORDERS button.
  void Arrange() {
    // Two passes are needed: the scale depends on the full height of the stack, so no card can be
    // placed before all are measured.
    std::vector<RectTransform*> cards;
    float total = 0;
    for (Transform* child : transform().children()) {
      GameObject& card = child->gameObject();
      if (card.IsPendingDestroy() || !card.activeSelf()) continue;
      auto* rt = card.GetComponent<RectTransform>();
      if (!rt) continue;
      cards.push_back(rt);
      // The card is already in the list here, so the first one adds no gap. Three cards of 300
      // come to 300 + 316 + 316 = 932.
      total += rt->sizeDelta.y + (cards.size() > 1 ? kCardGap : 0);
    }
    // Without a RectTransform of its own the room equals the total, which leaves the cards at full
    // size.
    auto* own = GetComponent<RectTransform>();
    float room = own ? own->rect().height : total;
    // A stack of 932 in a room of 699 gets k = 0.75. Below half size the cards stop shrinking and
    // the stack may overrun its room. The test for a positive total avoids a division by zero when
    // there are no cards and the insets leave a negative height.
    float k = total > room && total > 0 ? std::max(0.5f, room / total) : 1.0f;
    float y = 0;
    for (RectTransform* rt : cards) {
      // The pivot at the top centre makes a scaled card shrink towards its top edge, which is what
      // the running y counts on.
      rt->anchorMin = rt->anchorMax = rt->pivot = Vector2(0.5f, 1);
      rt->anchoredPosition = Vector2(0, -y);
      // The scale goes on the card's root while the reveal animates the cover below it, so the two
      // don't overwrite each other.
      rt->transform().localScale = Vector3(k, k, 1);
      // Height and gap shrink together: at k = 0.75 a step is 316 * 0.75 = 237, so cards of 300
      // stand at 0, -237 and -474.
      y += (rt->sizeDelta.y + kCardGap) * k;
    }
  }
};

// A card background: a rounded rectangle with a top-to-bottom gradient.
SpritePtr CardSprite(const std::string& name, Color top, Color bottom) {
  // The colours are captured by value because the painter must not depend on this call's
  // arguments. v runs from the bottom (0) to the top (1).
  return Sprite::Draw(name, 96, 32, [top, bottom](float u, float v) {
    // The picture is three times as wide as it is high, so u is multiplied by 3 to measure both
    // directions in heights and keep the corners round. dx and dy tell how far a point reaches
    // into the corner zone, and are 0 outside it. At the very corner both are 0.18, and 0.0648
    // exceeds r * r = 0.0324, so the point is transparent; halfway up the left edge dy is 0 and
    // the point is painted.
    float r = 0.18f, dx = std::max({0.0f, r - u * 3, u * 3 - (3 - r)}), dy = std::max({0.0f, r - v, v - (1 - r)});
    float inside = dx * dx + dy * dy <= r * r ? 1.0f : 0.0f;
    return Color{math::Lerp(bottom.r, top.r, v), math::Lerp(bottom.g, top.g, v), math::Lerp(bottom.b, top.b, v), inside};
  });
}

// Look() fills these by position, and all have the same type: reordering the fields without
// reordering the initialisers would swap pictures with no compile error.
struct CardLook {
  SpritePtr normalCover, premiumCover, rareCover, customOrderCover;
  SpritePtr normalPriceCover, premiumPriceCover, rarePriceCover;
  SpritePtr vipBanner, rareBanner;
};

// The pictures are painted at the first call and shared by the cards built afterwards.
const CardLook& Look() {
  static const CardLook look{
      CardSprite("card_simple", Color::Hex("#FDFEFE"), Color::Hex("#D6E4F0")),
      CardSprite("card_vip", Color::Hex("#8E44AD"), Color::Hex("#5B2C6F")),
      CardSprite("card_rare", Color::Hex("#F5B041"), Color::Hex("#B9770E")),
      CardSprite("card_need_vehicle", Color::Hex("#BFC9CA"), Color::Hex("#7F8C8D")),
      CardSprite("price_simple", Color::Hex("#1E8449"), Color::Hex("#145A32")),
      CardSprite("price_vip", Color::Hex("#2C3E50"), Color::Hex("#17202A")),
      CardSprite("price_rare", Color::Hex("#7B241C"), Color::Hex("#4A1410")),
      CardSprite("banner_vip", Color::Hex("#D7BDE2"), Color::Hex("#A569BD")),
      CardSprite("banner_rare", Color::Hex("#F9E79F"), Color::Hex("#F4D03F"))};
  return look;
}

// Returns the GameObject instead of the Button, because OrderButton keeps its choices as objects
// to switch on and off. The dark default label suits the yellow button; the green and blue ones
// pass white.
template <class Fn>
GameObject* CardButton(UiBuilder& ui, UiParent parent, const char* name, UiRect rect, const char* text, Color color,
                       const OrderButton* owner, Fn fn, Color labelColor = kInk) {
  return &Bind(Btn(ui, parent, name, rect, text, ButtonStyle{color, {font::kCaption, labelColor}}), owner, fn)
              ->gameObject();
}

// One order card. Everything but the root sits under the cover, so the reveal shows the card whole.
Prefab CardTemplate() {
  // This body runs for each card, not once for the template. It captures nothing and takes the
  // world from the root it is given.
  return Prefab("OrderMessage", [](GameObject& root) {
    World& world = root.world();
    UiBuilder ui(world);
    ui.MakeElement(&root, UiRect::At(anchor::Top, {0, 0}, {kCardWidth, kCardHeight}));
    // Comes before the buttons, whose callbacks capture this pointer. They live under the same
    // root as the component they call.
    auto* card = root.AddComponent<OrderButton>();
    const CardLook& look = Look();
    card->normalCover = look.normalCover;
    card->premiumCover = look.premiumCover;
    card->rareCover = look.rareCover;
    card->customOrderCover = look.customOrderCover;
    card->normalPriceCover = look.normalPriceCover;
    card->premiumPriceCover = look.premiumPriceCover;
    card->rarePriceCover = look.rarePriceCover;
    card->vipSpriteBanner = look.vipBanner;
    card->rareSpriteBanner = look.rareBanner;

    Image* cover = ui.AddPanel(&root, "Cover", kWhite, look.normalCover);
    card->orderCover = cover;
    auto* reveal = cover->gameObject().AddComponent<Animator>();
    reveal->updateMode = Animator::UpdateMode::UnscaledTime;  // the board also opens over a frozen game
    // Grows the cover from 0.6 to full size, passing 0.8 halfway. The root keeps its size, so
    // neighbouring cards don't move during a reveal.
    reveal->AddState("Reveal", 0.3f, false, [](GameObject& go, float t) {
      float k = 0.6f + 0.4f * t;
      go.transform().localScale = Vector3(k, k, 1);
    });
    // A looping state that holds the cover at exactly full size once the reveal has ended.
    reveal->AddState("Shown", 1, true, [](GameObject& go, float) { go.transform().localScale = Vector3(1); });
    reveal->AddExitTransition("Reveal", "Shown");
    cover->gameObject().SetActive(false);  // revealed by the board, one card after another

    // Name and job sit on a light plate and the order kind on a dark chip, so they read on the
    // white, purple and gold cards alike.
    card->passengerImage = ui.AddImage(cover, "Portrait", UiRect::At(anchor::Left, {24, 0}, {170, 170}));
    Image* plate =
        ui.AddImage(cover, "InfoPlate", UiRect::At(anchor::TopLeft, {206, -22}, {290, 160}), nullptr, kPlate);
    plate->raycastTarget = false;
    card->nameDisplay = Label(ui, plate, "Name", UiRect::At(anchor::TopLeft, {14, -8}, {270, 74}), "",
                              {font::kLead, kInk, TextAnchor::MiddleLeft});
    card->displayOrderInfo = Label(ui, plate, "Job", UiRect::At(anchor::TopLeft, {14, -84}, {270, 64}), "",
                                   {font::kCaption, kInk, TextAnchor::MiddleLeft});
    Image* chip = ui.AddImage(cover, "OrderTypeChip", UiRect::At(anchor::BottomLeft, {206, 24}, {220, 74}), nullptr, kChip);
    chip->raycastTarget = false;
    card->orderTypeDisplay = Label(ui, chip, "OrderType", UiRect::Fill(), "", {font::kSmall});
    card->pickUpImage = ui.AddImage(cover, "JobPicture", UiRect::At(anchor::Center, {70, 20}, {100, 100}));
    Image* price = ui.AddImage(cover, "PriceCover", UiRect::At(anchor::TopRight, {-150, -20}, {210, 80}), look.normalPriceCover);
    card->priceCover = price;
    card->displayPrice = Label(ui, price, "Price", UiRect::Fill(), "0", {font::kLead});
    // Starts hidden with the VIP picture as a placeholder; the card also holds the rare one to put
    // in its place.
    Image* banner = ui.AddImage(cover, "Banner", UiRect::At(anchor::TopLeft, {8, 8}, {150, 44}), look.vipBanner);
    card->banner = banner;
    banner->gameObject().SetActive(false);

    // The three accept buttons share this one place, so at most one of them should be active at a
    // time. A new card starts with the free one.
    UiRect accept = UiRect::At(anchor::BottomRight, {-24, 24}, {320, 140});
    card->normalAcceptBtn = CardButton(ui, cover, "AcceptButton", accept, "ACCEPT", kGo, card,
                                       [card] { card->ActionFree(); }, kWhite);
    card->rewardedAcceptBtn = CardButton(ui, cover, "AdAcceptButton", accept, "WATCH AD", kButton, card,
                                         [card] { card->Action(); });
    card->rewardedAcceptBtn->SetActive(false);
    card->rewardedChangeCarBtn = CardButton(
        ui, cover, "ChangeVehicleButton", accept, "SWITCH VEHICLE", kSwitchBlue, card,
        [card] { card->RewardedChangeVehicleAction(); }, kWhite);
    card->rewardedChangeCarBtn->SetActive(false);
    // Both of these choices are paid for with a rewarded ad, and the badge says so on the button.
    for (GameObject* ad : {card->rewardedAcceptBtn.Get(), card->rewardedChangeCarBtn.Get()})
      AddAdBadge(ui, *ad->GetComponent<Button>());
    Button* decline =
        Btn(ui, cover, "DeclineButton", UiRect::At(anchor::TopRight, {-18, -18}, {84, 84}), "X", kDeclineButton);
    Bind(decline, card, [card] { card->Decline(); });

    Image* need = ui.AddImage(cover, "NeedVehicle", UiRect::At(anchor::Center, {40, -100}, {300, 60}), nullptr,
                              WithAlpha(kStop, 0xF2));
    card->needVehicle = &need->gameObject();
    card->requiredVehicleText = Label(ui, need, "Vehicle", UiRect::Fill(), "", {font::kTiny});
    need->gameObject().SetActive(false);

    // Added last so that it is drawn over the buttons. It ignores touches, otherwise it would
    // swallow taps meant for ACCEPT beneath it.
    Image* hand = ui.AddImage(cover, "Hand", UiRect::At(anchor::BottomRight, {-60, -40}, {110, 110}),
                              scene_assets::Picture("hand", SpriteShape::Circle));
    hand->raycastTarget = false;
    // The tutorial's wrapper around this template picks the hand up from here and makes it bob.
    card->hand = &hand->gameObject();
    hand->gameObject().SetActive(false);
  });
}

// Appends to the board's order data, so a second call on the same board would list each kind
// twice.
void BuildBoard(World& world, GameManger& gm, OrderMassageHandler& board, const content::Settings& settings) {
  const auto& s = settings.orderBoard;
  board.messageCanDisplayed = s.messageCanDisplayed;
  board.scooterRestrictedLevelUpto = s.scooterRestrictedLevelUpto;
  board.truckRestrictedLevelUpto = s.truckRestrictedLevelUpto;
  board.rareOrderChance = s.rareOrderChance;
  board.rareOrderProbability = s.rareOrderProbability;
  for (const auto& kind : s.orderData) {
    OrderMassageHandler::OrderData d;
    // The cast goes by number: the content enum and the game enum must give the same value to the
    // same kind. The same holds for the order type below.
    d.pickUp = static_cast<PickUpTypes>(static_cast<int>(kind.pickUp));
    d.pickUpImage = scene_assets::Picture(kind.pickUpImage);
    d.orderType = static_cast<OrderType>(static_cast<int>(kind.orderType));
    board.orderData.push_back(std::move(d));
  }
  // Set before the panel check, so a board without a panel still has its settings and template,
  // though no container or refresh button.
  board.orderMessageTemplate = CardTemplate();
  board.touchPad = gm.touchpad;

  GameObject* panel = board.om_Parent;
  if (!panel) {
    Debug::LogError("The order board has no panel: its cards have nowhere to go");
    return;
  }
  UiBuilder ui(world);
  // The height left after these insets is the room CardStack fits the cards into.
  GameObject* container = &ui.AddEmpty(panel, "Orders", UiRect::Fill(30, 180, 30, 150))->gameObject();
  container->AddComponent<CardStack>();
  board.om_Container = container;
  OrderMassageHandler* handler = &board;
  Button* refresh = Btn(ui, panel, "RefreshButton", UiRect::At(anchor::Bottom, {0, 20}, {460, 140}), "NEW ORDERS",
                        ButtonStyle{kButton, {font::kControl, kInk}});
  Bind(refresh, handler, [handler] { handler->RefreshButton(); });

  // The corner buttons of the home screen go while the player chooses an order.
  if (GameObject* menu = gm.menuPanel)
    for (const char* name : {"CameraButton", "PrivacyButton"})
      if (Transform* t = menu->transform().Find(name)) board.offAtDisplay.emplace_back(&t->gameObject());
}

// Each display depends on its own panel, so a scene that lacks one still gets the others. The
// numbers written here are placeholders.
void BuildLevelProgress(World& world, GameManger& gm, LevelProgress& progress) {
  UiBuilder ui(world);
  if (GameObject* gameplay = gm.gameplayPanel) {
    GameObject* bar = &ui.AddImage(gameplay, "LevelProgress", UiRect::At(anchor::Top, {0, -250}, {620, 70}), nullptr,
                                   WithAlpha(kInk, 0xD9))
                           ->gameObject();
    // The side insets keep the fill clear of the two level numbers: of 620 x 70 it takes 440 x 38.
    progress.fillBar.emplace_back(ui.AddFillBar(bar, "Fill", UiRect::Fill(90, 16, 90, 16), kButton));
    progress.fromLevelText.emplace_back(
        Label(ui, bar, "From", UiRect::At(anchor::Left, {10, 0}, {70, 60}), "1", {font::kControl}));
    progress.toLevelText.emplace_back(
        Label(ui, bar, "To", UiRect::At(anchor::Right, {-10, 0}, {70, 60}), "2", {font::kControl}));
  }
  // The win screen's existing title is reused, found by its name; if that child is renamed,
  // winLevel stays unset with no message. The fail screen below gets a new label instead.
  if (GameObject* win = gm.levelWinPanel)
    if (Transform* title = win->transform().Find("Title")) progress.winLevel = title->gameObject().GetComponent<Text>();
  if (GameObject* fail = gm.levelFailPanel)
    progress.failLevel = Label(ui, fail, "LevelTitle", UiRect::TopBand(90, 190), "Level 1", {font::kStrong});
  if (GameObject* menu = gm.menuPanel)
    progress.otherMenuLevelText.emplace_back(
        Label(ui, menu, "LevelNumber", UiRect::At(anchor::Top, {0, -190}, {500, 90}), "Level 1", {font::kNumber}));
}

// The customer's stars: a popup at the top of the screen, over the HUD and the win screen that may
// already stand when the last customer rates the ride.
void BuildRating(World& world, GameManger& gm) {
  // The canvas isn't passed in, so it is taken as the menu panel's parent. This requires the menu
  // to sit directly under the canvas.
  Transform* canvas = gm.menuPanel ? gm.menuPanel->transform().parent() : nullptr;
  if (!canvas) {
    Debug::LogError("No canvas for the rating popup");
    return;
  }
  UiBuilder ui(world);
  // Sits on an object of its own rather than on the popup, so switching the popup off doesn't
  // switch off the component that has to show it again.
  auto* rating = world.CreateGameObject("CustomerRating")->AddComponent<CustomerRating>();
  Image* popup = ui.AddImage(canvas, "RatingPopup", UiRect::At(anchor::Top, {0, -330}, {620, 150}), nullptr, kPanel);
  auto* anim = popup->gameObject().AddComponent<Animator>();
  // Unscaled time lets the popup open and close even when game time is stopped.
  anim->updateMode = Animator::UpdateMode::UnscaledTime;
  anim->AddState("Open", 0.2f, false, [](GameObject& go, float t) { go.transform().localScale = Vector3(0.8f + 0.2f * t); });
  anim->AddState("Close", 0.2f, false, [](GameObject& go, float t) { go.transform().localScale = Vector3(1 - 0.2f * t); });
  // One flag drives both ways: PanelOff set leads to Close, and cleared it leads from Close back
  // to Open. Close merely shrinks the popup to 0.8; hiding it is not part of the animation.
  anim->AddTransition("", "Close", "PanelOff", true);
  anim->AddTransition("Close", "Open", "PanelOff", false);
  SpritePtr star = Sprite::FromShape("star", SpriteShape::Star, Vector2(128, 128));
  for (int i = 0; i < 5; ++i) {
    // The stars start at 30, 145, 260, 375 and 490. The last ends at 590, which leaves the same
    // margin of 30 on the right of the 620 wide popup.
    UiRect at = UiRect::At(anchor::Left, {30 + 115.0f * float(i), 0}, {100, 100});
    // The faint star stays in place as the empty mark. The bright one added next covers it
    // exactly, and only the bright ones are handed to the rating, from left to right.
    ui.AddImage(popup, "Star" + std::to_string(i), at, star, WithAlpha(kWhite, 0x40));
    rating->starsFill.emplace_back(
        &ui.AddImage(popup, "StarFill" + std::to_string(i), at, star, kButton)->gameObject());
  }
  rating->dataHolder = &popup->gameObject();
}

// The guide line rides with the vehicle, as a child of the player object.
void BuildGuideLine(World& world, GameManger& gm) {
  GameObject* player = gm.playerModel;
  // A missing player and a player without a controller end in the same error below.
  PlayerController* controller = player ? player->GetComponent<PlayerController>() : nullptr;
  if (!controller) {
    Debug::LogError("No player vehicle for the guide line");
    return;
  }
  // A controller that already has a line keeps it, so building again doesn't add a second one.
  if (controller->navmeshPathDraw) return;
  GameObject* line = world.CreateGameObject("GuideLine", &player->transform());
  auto* draw = line->AddComponent<NavmeshPathDraw>();
  // Both components sit on the player's object, so the line follows the same spline movement as
  // the vehicle; without a SplineAnimate there this stays null.
  draw->follow = player->GetComponent<SplineAnimate>();
  controller->navmeshPathDraw = draw;
}

}  // namespace

// The figures are paired by index up to the end of the shorter list; passengers beyond the
// content's characters keep the model they had.
void BuildOrderScene(World& world, GameManger& gm, const content::GameContent& content) {
  // Customers are the walking figures: the stops animate their "walk".
  for (size_t i = 0; i < gm.passengersCharacters.size() && i < content.characters.size(); ++i)
    gm.passengersCharacters[i].characterModel = town::CustomerFigurePrefab(content.characters[i]);
  if (auto* board = world.FindObjectOfType<OrderMassageHandler>())
    BuildBoard(world, gm, *board, content.settings);
  else
    Debug::LogError("The scene has no order board");
  if (auto* progress = world.FindObjectOfType<LevelProgress>())
    BuildLevelProgress(world, gm, *progress);
  else
    Debug::LogError("The scene has no level progress");
  BuildGuideLine(world, gm);
  BuildRating(world, gm);
}

}  // namespace order_scene
