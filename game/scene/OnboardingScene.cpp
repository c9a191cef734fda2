// The first-time player's screens: the tutorial's hands, objective and highlight, the name panel,
// the welcome panel, the win celebration and the daily reward.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/fx/Animator.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/World.h"
#include "engine/ui/Ui.h"
#include "game/content/ContentTypes.h"
#include "game/economy/CarShop.h"
#include "game/economy/CustomDailyReward.h"
#include "game/flow/GameManger.h"
#include "game/flow/WinAnimHandler.h"
#include "game/flow/WinEffectController.h"
#include "game/orders/OrderButton.h"
#include "game/orders/OrderMassageHandler.h"
#include "game/progression/TutorialController.h"
#include "game/progression/UserManager.h"
#include "game/progression/WelcomeScreenHandler.h"
#include "game/scene/FeatureScenes.h"
#include "game/scene/SceneAssets.h"
#include "game/scene/SceneStyle.h"

using namespace dt;
using namespace scene_style;

namespace onboarding_scene {
namespace {

SpritePtr HandPicture() { return scene_assets::Picture("hand", SpriteShape::Circle); }

// A pointing hand that bobs towards what it points at, in real time, so it also moves on a frozen
// screen. `direction` is the way it bobs (down: (0, -1)).
void Bob(GameObject& hand, Vector2 direction, float distance = 22) {
  auto* rt = hand.GetComponent<RectTransform>();
  if (!rt || hand.GetComponent<Animator>()) return;
  Handle<RectTransform> rect(rt);
  Vector2 base = rt->anchoredPosition;
  auto* anim = hand.AddComponent<Animator>();
  anim->updateMode = Animator::UpdateMode::UnscaledTime;
  anim->AddState("Bob", 0.9f, true, [rect, base, direction, distance](GameObject&, float t) {
    if (!rect) return;
    float k = 0.5f - 0.5f * std::cos(t * (2 * math::kPi));
    rect->anchoredPosition = base + direction * (distance * k);
  });
}

Image* Hand(UiBuilder& ui, UiParent parent, const char* name, UiRect rect, Vector2 bobDirection) {
  Image* hand = ui.AddImage(parent, name, rect, HandPicture());
  hand->raycastTarget = false;
  Bob(hand->gameObject(), bobDirection);
  hand->gameObject().SetActive(false);
  return hand;
}

// ---- tutorial

// Shows the shop button's hand on the home screen of level 2, while the shop guidance is not done.
// The hand is a child of the shop button: it is seen only with the home screen.
class ShopHint : public Component {
 public:
  Handle<GameObject> hand;
  void Start() override {
    if (!hand) return;
    bool show = PlayerPrefs::GetInt(SavedKeys::GuidStatusLevel) == 1 && PlayerPrefs::GetInt(SavedKeys::GuidStatusShop) != 1 &&
                PlayerPrefs::GetInt(SavedKeys::LevelProgress) == 2;
    hand->SetActive(show);
  }
};

void BuildTutorial(const SceneContext& ctx) {
  GameManger& gm = ctx.gm;
  TutorialController* tc = ctx.world.FindObjectOfType<TutorialController>();  // instances are published in Awake, after the build
  if (!tc) {
    Debug::LogError("The scene has no tutorial controller: the first level is not guided");
    return;
  }
  UiBuilder ui(ctx.world);
  tc->instruction = ctx.content.settings.tutorial.instruction;

  // The objective's hands.
  if (GameObject* box = tc->objectiveBox) {
    tc->hand = {
        // Home: over the objective, pointing up at the first card.
        &Hand(ui, box, "HomeHand", UiRect::At(anchor::Top, {0, 150}, {140, 140}), {0, 1})->gameObject(),
        // Driving: from the objective down towards the touch pad.
        &Hand(ui, box, "DriveHand", UiRect::At(anchor::Bottom, {0, -150}, {140, 140}), {0, -1})->gameObject()};
  } else {
    Debug::LogWarning("The tutorial has no objective box: its hands and texts are left out");
  }

  // "Accept" prompt above the highlighted card, drawn over the fade.
  Image* atd =
      ui.AddImage(&ctx.canvas, "AcceptOrderMessage", UiRect::At(anchor::Top, {0, -400}, {860, 120}), nullptr, kButton);
  atd->raycastTarget = false;
  Label(ui, atd, "Text", UiRect::Fill(20, 0, 20, 0), "Tap ACCEPT to take your first order", {font::kLead, kInk});
  tc->ATD_message = &atd->gameObject();
  atd->gameObject().SetActive(false);

  // Each order card carries its highlight and a bobbing hand; the board makes cards from this template.
  if (auto* board = ctx.world.FindObjectOfType<OrderMassageHandler>(); board && board->orderMessageTemplate) {
    Prefab base = board->orderMessageTemplate;
    board->orderMessageTemplate = Prefab(base.name(), [base](GameObject& root) {
      base.Build(root);
      auto* card = root.GetComponent<OrderButton>();
      if (!card) return;
      auto* highlight = root.AddComponent<TutorialHighlight>();
      highlight->SetEnabled(false);
      card->tutorialHighlight = highlight;
      if (GameObject* hand = card->hand) Bob(*hand, {0.7f, -0.7f}, 18);
    });
  }

  // The shop button's highlight and hand, for the hint after the first win.
  if (GameObject* shop = gm.carShopButton) {
    auto* highlight = shop->AddComponent<TutorialHighlight>();
    highlight->padding = 24;
    highlight->SetEnabled(false);
    gm.shopButtonHighlight = shop;
    // Beside the button, pointing at it: above it the order board would cover the hand.
    gm.shopButtonHand = &Hand(ui, shop, "TutorialHand", UiRect::At(anchor::Right, {150, 0}, {130, 130}), {-1, 0})->gameObject();
  }

  // The win screen reloads the scene at once, so the level-2 home points at the shop again, until
  // the player opens it.
  if (GameObject* hand = gm.shopButtonHand) {
    ctx.world.CreateGameObject("ShopHint")->AddComponent<ShopHint>()->hand = hand;
    Handle<GameObject> handHandle(hand);
    Bind(gm.carShopButton ? gm.carShopButton->GetComponent<Button>() : nullptr, tc, [handHandle] {
      if (handHandle) handHandle->SetActive(false);
    });
  }

  // The level-win coins and the shop hint come with the win screen's way on.
  for (auto& b : gm.noThanksButton)
    if (b) Bind(b->GetComponent<Button>(), tc, [tc] { tc->AtLevelWin(); });
}

// ---- player name and welcome

// A person's head and shoulders, the name badge's picture.
SpritePtr PersonPicture() {
  static SpritePtr pic = Sprite::Draw("person", 64, 64, [](float u, float v) {
    float hx = u - 0.5f, hy = v - 0.66f, bx = u - 0.5f, by = v - 0.05f;
    bool head = hx * hx + hy * hy < 0.04f;
    bool body = bx * bx / 0.13f + by * by / 0.2f < 1 && v < 0.42f;
    return head || body ? Color{1, 1, 1, 1} : Color{1, 1, 1, 0};
  });
  return pic;
}

void BuildName(const SceneContext& ctx) {
  GameManger& gm = ctx.gm;
  UiBuilder ui(ctx.world);
  auto* users = ctx.world.CreateGameObject("UserManager")->AddComponent<UserManager>();

  // The order board carries a badge with the player's name: the orders are theirs to choose.
  auto* board = ctx.world.FindObjectOfType<OrderMassageHandler>();
  if (GameObject* holder = board ? board->om_Parent.Get() : nullptr) {
    Image* badge = ui.AddImage(holder, "NameBadge", UiRect::At(anchor::Top, {0, -24}, {460, 80}), nullptr, kSlate);
    badge->raycastTarget = false;
    Image* icon = ui.AddImage(badge, "Icon", UiRect::At(anchor::Left, {16, 0}, {60, 60}), PersonPicture());
    icon->raycastTarget = false;
    Text* name =
        Label(ui, badge, "Name", UiRect::Fill(90, 0, 16, 0), "", {font::kName, kWhite, TextAnchor::MiddleLeft});
    name->richText = true;
    gm.userNameDisplay.emplace_back(name);
  }
  // The win screen congratulates the player by name.
  if (GameObject* win = gm.levelWinPanel) {
    Label(ui, win, "WellDone", UiRect::TopBand(70, 480), "Well done,", {font::kControl, kSoft});
    gm.userNameDisplay.emplace_back(
        Label(ui, win, "PlayerName", UiRect::TopBand(90, 550), "", {font::kSubtitle, kButton}));
  }

  // The name panel: the field, the result line, a title, the question and the confirm button. Opaque:
  // nothing of the home screen or the tutorial shows through while the name is asked for.
  GameObject* panel = Hidden(&ui.AddPanel(&ctx.canvas, "UserPanel", kPanelSolid)->gameObject());
  gm.userPanel = panel;
  gm.userNameFeild = ui.AddInputField(panel, "NameField", UiRect::At(anchor::Center, {0, 100}, {800, 140}), "Your name",
                                      SavedKeys::UserNameLimit);
  if (Graphic* hint = gm.userNameFeild->placeholder.Get()) hint->color = kMuted;  // a hint, still readable
  gm.validationText =
      Label(ui, panel, "Validation", UiRect::At(anchor::Center, {0, -60}, {800, 80}), "", {font::kNote, kButton});
  gm.validationText->gameObject().SetActive(false);
  Label(ui, panel, "Title", UiRect::At(anchor::Center, {0, 420}, {900, 120}), "WELCOME, DRIVER!",
        {font::kTitle, kButton});
  Label(ui, panel, "Question", UiRect::At(anchor::Center, {0, 280}, {900, 90}), "What should the customers call you?",
        {font::kName});
  WelcomeScreenHandler* welcome = gm.GetComponent<WelcomeScreenHandler>();
  Button* confirm = Btn(ui, panel, "ConfirmButton", UiRect::At(anchor::Center, {0, -220}, {520, 160}), "OK",
                        Sized(kPrimaryButton, font::kBody));
  Bind(confirm, users, [users, welcome] {
    users->RegisterName();
    // A name just taken opens the welcome panel, once.
    if (welcome && PlayerPrefs::HasKey(SavedKeys::UserName) && PlayerPrefs::GetInt(SavedKeys::WelcomeScreen) == 0)
      welcome->DisplayWelcomePanel();
  });

  // The welcome panel, over the name panel's place.
  Image* wp = ui.AddPanel(&ctx.canvas, "WelcomePanel", kPanelSolid);
  GameObject* welcomePanel = &wp->gameObject();
  Label(ui, wp, "Title", UiRect::At(anchor::Center, {0, 520}, {900, 120}), "WELCOME TO TOWN,", {font::kSubtitle});
  gm.userNameDisplay.emplace_back(
      Label(ui, wp, "PlayerName", UiRect::At(anchor::Center, {0, 410}, {900, 110}), "", {font::kTitle, kButton}));
  Label(ui, wp, "Body", UiRect::At(anchor::Center, {0, 130}, {880, 360}),
        "Take orders from the board,\nhold the pad to drive,\npick up your customer\nand drop them off.\n\n"
        "Mind the traffic!",
        {font::kLead});
  Handle<GameObject> wpHandle(welcomePanel);
  Bind(Btn(ui, wp, "StartButton", UiRect::At(anchor::Center, {0, -300}, {520, 160}), "LET'S GO",
           Sized(kPrimaryButton, font::kBody)),
       users, [wpHandle] {
         if (wpHandle) wpHandle->SetActive(false);
       });
  welcomePanel->SetActive(false);
  if (welcome) welcome->welcomePanel = welcomePanel;

  // The name and welcome panels cover the tutorial's fade and prompts.
  panel->transform().SetAsLastSibling();
  welcomePanel->transform().SetAsLastSibling();
}

// ---- win celebration

void BuildWinCelebration(const SceneContext& ctx) {
  GameManger& gm = ctx.gm;
  UiBuilder ui(ctx.world);
  // The win screen's quiet way back to driving, held back for two seconds of game time.
  if (GameObject* win = gm.levelWinPanel) {
    GameManger* g = &gm;
    Button* keep = Btn(ui, win, "KeepDrivingButton", UiRect::At(anchor::Bottom, {0, 90}, {420, 110}), "KEEP DRIVING",
                       Reachable(Sized(Filled(kPrimaryButton, kBlue), font::kSmall)));
    Bind(keep, g, [g] { g->ContinueMission(); });
    auto* hold = win->AddComponent<WinAnimHandler>();
    hold->onThanksBtn = &keep->gameObject();
  }
}

// ---- daily reward

// A wrapped present, the daily reward's picture.
SpritePtr GiftPicture() {
  static SpritePtr pic = Sprite::Draw("daily_gift", 96, 96, [](float u, float v) {
    bool box = u > 0.14f && u < 0.86f && v > 0.08f && v < 0.62f;
    bool lid = u > 0.08f && u < 0.92f && v >= 0.62f && v < 0.76f;
    float lx = (u - 0.36f) / 0.16f, ly = (v - 0.86f) / 0.1f, rx = (u - 0.64f) / 0.16f, ry = ly;
    bool bow = (lx * lx + ly * ly < 1 || rx * rx + ry * ry < 1) && v >= 0.76f;
    bool ribbon = std::abs(u - 0.5f) < 0.07f && v < 0.76f;
    if (ribbon || bow) return kButton;
    if (lid) return Color::Hex("#C0392B");
    if (box) return kRed;
    return Color{1, 1, 1, 0};
  });
  return pic;
}

// Opens the daily reward panel on the home screen on the first visit of a calendar day, after the
// first level and when nothing else asks for the player's attention.
class DailyRewardPopup : public Component {
 public:
  Handle<GameObject> panel;
  void Update() override {
    if (done_) return;
    GameManger* gm = GameManger::instance;
    if (!gm || !panel) return;
    if (PlayerPrefs::GetInt(SavedKeys::GuidStatusLevel) == 0) return;
    bool home = gm->menuPanel && gm->menuPanel->activeInHierarchy() && gm->gameStatus == GameStaus::None;
    if (!home || Covered(*gm)) return;
    if (++homeFrames_ < 15) return;  // let the home screen settle first
    done_ = true;
    // Once a calendar day: opening the panel stores today's date.
    if (CustomDailyReward::IsNewDay()) panel->SetActive(true);
  }

 private:
  static bool Covered(const GameManger& gm) {
    for (const auto* go : {gm.userPanel.Get(), gm.rateUsPanel.Get(), gm.claimGiftPanel.Get(), gm.tapToOpenRewardPanel.Get(),
                           gm.dayCompletePanel.Get()})
      if (go && go->activeInHierarchy()) return true;
    // A new vehicle's first-drive banner is up.
    if (CarShop* shop = CarShop::instance; shop && shop->newCarDriveNotification &&
                                           shop->newCarDriveNotification->activeInHierarchy())
      return true;
    return GameManger::isNewPurchase;
  }
  bool done_ = false;
  int homeFrames_ = 0;
};

// One offer of the panel: a card with the day, the picture, the amount, the claim button and the
// claimed mark.
struct OfferWidgets {
  Text* day;
  Image* logo;
  Text* amount;
  Button* claim;
  GameObject* claimed;
};

OfferWidgets Offer(UiBuilder& ui, UiParent parent, const char* name, float x, const char* caption, const char* claimText,
                   Color cardColor) {
  Image* card = ui.AddImage(parent, name, UiRect::At(anchor::Center, {x, -70}, {440, 660}), nullptr, cardColor);
  Label(ui, card, "Caption", UiRect::TopBand(60, 24), caption, {font::kSmall, kSoft});
  OfferWidgets w{};
  w.day = Label(ui, card, "Day", UiRect::TopBand(80, 84), "DAY 1", {font::kNumber});
  w.logo = ui.AddImage(card, "Logo", UiRect::At(anchor::Center, {0, 60}, {220, 220}));
  w.logo->preserveAspect = true;
  w.logo->raycastTarget = false;
  w.amount =
      Label(ui, card, "Amount", UiRect::At(anchor::Center, {0, -100}, {400, 90}), "0", {font::kSubtitle, kButton});
  w.claim = Btn(ui, card, "ClaimButton", UiRect::At(anchor::Bottom, {0, 30}, {360, 150}), claimText,
                Sized(kPrimaryButton, font::kControl));
  Image* mark = ui.AddImage(card, "Claimed", UiRect::Fill(), nullptr, kShade);
  Label(ui, mark, "Text", UiRect::Fill(), "CLAIMED", {font::kHeadline, kClaimed});
  w.claimed = &mark->gameObject();
  w.claimed->SetActive(false);
  return w;
}

void BuildDailyReward(const SceneContext& ctx) {
  GameManger& gm = ctx.gm;
  UiBuilder ui(ctx.world);
  Image* bg = ui.AddPanel(&ctx.canvas, "DailyRewardPanel", WithAlpha(kNight, 0xE6));
  GameObject* panel = &bg->gameObject();
  Image* frame = ui.AddImage(bg, "Frame", UiRect::At(anchor::Center, {0, 0}, {1000, 1000}), nullptr, kPanelSolid);
  Label(ui, frame, "Title", UiRect::TopBand(120, 40), "DAILY REWARD", {font::kDisplay, kButton});
  Label(ui, frame, "Subtitle", UiRect::TopBand(60, 150), "Come back every day for more!", {font::kCaption, kSoft});

  panel->SetActive(false);  // so that the reward's Start waits for the first showing
  auto* reward = panel->AddComponent<CustomDailyReward>();
  for (const auto& d : ctx.content.settings.dailyReward.data)
    reward->data.push_back({d.day, static_cast<RewardType>(static_cast<int>(d.reward)), d.coinAmount});
  reward->coinSprite = scene_assets::Picture("coin", SpriteShape::Circle);

  OfferWidgets today = Offer(ui, frame, "Today", -235, "TODAY", "CLAIM", kSlate);
  // Tomorrow's reward now is paid with a rewarded ad: the control says so.
  OfferWidgets next = Offer(ui, frame, "Tomorrow", 235, "TOMORROW", "WATCH AD", kCard);
  AddAdBadge(ui, *next.claim);
  reward->displayCurrentDay = {today.day};
  reward->displayNextDay = {next.day};
  reward->coinAmountCurrentDay = today.amount;
  reward->coinAmountNextDay = next.amount;
  reward->claim1Logo = today.logo;
  reward->claim2Logo = next.logo;
  reward->claim1Btn = today.claim;
  reward->claim2Btn = next.claim;
  reward->claimedb1 = today.claimed;
  reward->claimedb2 = next.claimed;
  Bind(today.claim, reward, [reward] { reward->ClaimCurrentReward(); });
  Bind(next.claim, reward, [reward] { reward->ClaimByRewardBtn2(); });

  Handle<GameObject> panelHandle(panel);
  Bind(Btn(ui, frame, "CloseButton", UiRect::At(anchor::TopRight, {-16, -16}, {140, 140}), "X",
           Sized(kPrimaryButton, font::kStrong)),
       reward, [panelHandle] {
         if (panelHandle) panelHandle->SetActive(false);
       });

  // The home screen's way in: a present in the corner opposite the garage.
  if (GameObject* menu = gm.menuPanel) {
    Button* open = Btn(ui, menu, "DailyRewardButton", UiRect::At(anchor::BottomRight, {-40, 220}, {200, 170}), "DAILY",
                       Sized(kPrimaryButton, font::kSmall));
    Image* icon = ui.AddImage(open, "Icon", UiRect::At(anchor::Top, {0, -10}, {100, 100}), GiftPicture());
    icon->raycastTarget = false;
    if (Text* label = UiBuilder::LabelOf(*open)) {
      UiRect::BottomBand(60, 8).ApplyTo(*label->GetComponent<RectTransform>());
    }
    Bind(open, reward, [panelHandle] {
      if (panelHandle) panelHandle->SetActive(true);
    });
    // Hidden during the first level, with the other extras of the home screen.
    gm.hideAtTutotial.emplace_back(&open->gameObject());
  }
  ctx.world.CreateGameObject("DailyRewardPopup")->AddComponent<DailyRewardPopup>()->panel = panel;
}
}  // namespace

// Fireworks at the level's last drop-off, kept off until something sets them off.
void BuildLevelWinEffect(const LevelContext& ctx) {
  const auto& data = ctx.data;
  if (data.passengers.empty()) return;
  GameObject* spot = ctx.world.CreateGameObject("WinEffect", &ctx.level.transform());
  spot->transform().SetPosition(data.passengers.back().dropStop);
  auto* trigger = spot->AddComponent<BoxCollider>();
  trigger->isTrigger = true;
  trigger->size = Vector3(6, 4, 6);
  auto* effects = spot->AddComponent<WinEffectController>();
  const char* colours[] = {"#F1C40F", "#E74C3C", "#3498DB"};
  for (int k = 0; k < 3; ++k) {
    GameObject* burst = ctx.world.CreateGameObject("Firework", &spot->transform());
    burst->transform().localPosition = Vector3(float(k - 1) * 2.5f, 5, 0);
    auto* fx = burst->AddComponent<ParticleSystem>();
    fx->color = Color::Hex(colours[k]);
    fx->useUnscaledTime = true;
    effects->effects.emplace_back(fx);
  }
}

void BuildOnboarding(const SceneContext& ctx) {
  BuildTutorial(ctx);
  BuildName(ctx);
  BuildWinCelebration(ctx);
  BuildDailyReward(ctx);
}
}  // namespace onboarding_scene
