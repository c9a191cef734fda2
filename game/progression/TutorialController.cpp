/*
 * Runs the first-level guidance and cuts the hole into the fade. GuidController and AtLevelWin
 * hand a TutorialHighlight the fade object and enable it; the highlight then takes the focus of
 * the TutorialFade there, which lays its bands around HoleRect anew at every LateUpdate until the
 * highlight is disabled or hidden. Flags in PlayerPrefs, read afresh at each call, decide which
 * steps still run.
 */
#include "game/progression/TutorialController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/economy/CoinSystem.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
#include "game/orders/OrderButton.h"
#include "game/orders/OrderMassageHandler.h"

TutorialFade* TutorialFade::Of(dt::GameObject* fade) {
  if (!fade) return nullptr;
  if (auto* f = fade->GetComponent<TutorialFade>()) return f;
  return fade->AddComponent<TutorialFade>();
}

void TutorialFade::Focus(TutorialHighlight* h) {
  focus_ = h;
  Layout();
}

// Only the holder of the focus can clear it, so an old highlight that is disabled late does not
// close the hole of a newer one.
void TutorialFade::Release(TutorialHighlight* h) {
  if (focus_.Get() == h) focus_ = nullptr;
  Layout();
}

void TutorialFade::MakeParts() {
  // The fade's own colour must be saved before Layout makes it transparent; a second pass would
  // save the transparent one and lose the dimmer for good.
  if (partsMade_) return;
  partsMade_ = true;
  own_ = gameObject().GetComponent<dt::Image>();
  if (own_) {
    ownColor_ = own_->color;
    ownRaycast_ = own_->raycastTarget;
  }
  dt::Color dim = own_ ? ownColor_ : dt::Color{0, 0, 0, 0.6f};
  dt::World& world = gameObject().world();
  auto part = [&](const char* name, dt::Color color, bool catches) {
    dt::GameObject* go = world.CreateGameObject(name, &transform());
    auto* rt = go->AddComponent<dt::RectTransform>();
    // Anchors and pivot in the lower left corner make anchoredPosition an offset from the fade's
    // own corner, which is why Layout subtracts screen.x and screen.y.
    rt->anchorMin = rt->anchorMax = rt->pivot = dt::Vector2(0, 0);
    auto* img = go->AddComponent<dt::Image>();
    img->color = color;
    img->raycastTarget = catches;
    go->SetActive(false);
    return dt::Handle<dt::Image>(img);
  };
  for (const char* n : {"DimBelow", "DimAbove", "DimLeft", "DimRight"}) bands_.push_back(part(n, dim, true));
  // The frame lies inside the hole, over the control's surroundings, so it must let taps through.
  for (const char* n : {"FrameBottom", "FrameTop", "FrameLeft", "FrameRight"})
    frame_.push_back(part(n, dt::Color::Hex("#F5B942"), false));
}

void TutorialFade::Layout() {
  // A focus set while the fade is inactive is only remembered; OnEnable lays it out once the fade
  // is shown.
  if (!gameObject().activeInHierarchy()) return;
  TutorialHighlight* h = focus_.Get();
  bool on = h && h->isActiveAndEnabled() && h->gameObject().activeInHierarchy();
  auto* self = gameObject().GetComponent<dt::RectTransform>();
  if (!on || !self) {
    hole_ = {};
    // Without parts the fade's picture was never changed, and ownColor_ holds nothing to restore
    // yet.
    if (!partsMade_) return;
    for (auto& b : bands_) b->gameObject().SetActive(false);
    for (auto& f : frame_) f->gameObject().SetActive(false);
    if (own_) {
      own_->color = ownColor_;
      own_->raycastTarget = ownRaycast_;
    }
    return;
  }
  MakeParts();
  dt::Rect screen = self->CanvasRect();
  dt::Rect r = h->HoleRect();
  // Kept inside the fade, so a control half off screen still leaves a sensible hole.
  float x0 = std::max(r.x, screen.x) - screen.x, y0 = std::max(r.y, screen.y) - screen.y;
  float x1 = std::min(r.x + r.width, screen.x + screen.width) - screen.x;
  float y1 = std::min(r.y + r.height, screen.y + screen.height) - screen.y;
  // A control wholly off screen would give a negative size: on a screen 1080 wide, one from 1200
  // to 1300 has x0 1200 and x1 1080. Raising x1 to 1200 leaves an empty hole, and place cuts the
  // right band's width of -120 to 0.
  x1 = std::max(x1, x0);
  y1 = std::max(y1, y0);
  hole_ = {x0 + screen.x, y0 + screen.y, x1 - x0, y1 - y0};
  float w = screen.width, H = screen.height, k = kFrame;
  auto place = [](dt::Handle<dt::Image>& img, float x, float y, float width, float height) {
    auto* rt = img->gameObject().GetComponent<dt::RectTransform>();
    rt->anchoredPosition = dt::Vector2(x, y);
    rt->sizeDelta = dt::Vector2(std::max(width, 0.0f), std::max(height, 0.0f));
    img->gameObject().SetActive(true);
  };
  // The lower and upper bands span the full width, the side bands just the height of the hole, so
  // none overlap. On a 1080 by 1920 screen with a hole from (400, 200) to (700, 300), they are 200
  // high below, 1620 high above, 400 wide on the left and 380 wide on the right.
  place(bands_[0], 0, 0, w, y0);
  place(bands_[1], 0, y1, w, H - y1);
  place(bands_[2], 0, y0, x0, y1 - y0);
  place(bands_[3], x1, y0, w - x1, y1 - y0);
  place(frame_[0], x0, y0, x1 - x0, k);
  place(frame_[1], x0, y1 - k, x1 - x0, k);
  place(frame_[2], x0, y0, k, y1 - y0);
  place(frame_[3], x1 - k, y0, k, y1 - y0);
  // Left as it was, the fade's own picture would dim the hole as well and take the taps meant for
  // the control.
  if (own_) {
    own_->color = dt::Color{0, 0, 0, 0};
    own_->raycastTarget = false;
  }
}

// The former fade is released first, or it would keep a hole for this control. An enabled
// highlight gets no new OnEnable from the engine, so it is called by hand to take the focus of the
// new fade.
void TutorialHighlight::SetFade(dt::GameObject* fade) {
  if (fade != fadeImage.Get() && fadeImage)
    if (auto* f = fadeImage->GetComponent<TutorialFade>()) f->Release(this);
  fadeImage = fade;
  if (isActiveAndEnabled()) OnEnable();
}

dt::Rect TutorialHighlight::HoleRect() const {
  auto* rt = gameObject().GetComponent<dt::RectTransform>();
  if (!rt) return {};
  dt::Rect r = rt->CanvasRect();
  // The position moves by one padding and the size grows by two: with 44, a 200 by 80 control at
  // (100, 100) gives a 288 by 168 hole at (56, 56).
  return {r.x - padding, r.y - padding, r.width + 2 * padding, r.height + 2 * padding};
}

void TutorialHighlight::OnEnable() {
  if (TutorialFade* f = TutorialFade::Of(fadeImage.Get())) f->Focus(this);
}

void TutorialHighlight::OnDisable() {
  if (dt::GameObject* fade = fadeImage.Get())
    if (auto* f = fade->GetComponent<TutorialFade>()) f->Release(this);
}

dt::Routine TutorialController::GuidController(int CaseNo, float _time, bool flag) {
  // A level flag of 1 with a shop flag of 0 gets past this test, so cases 0 and 4 check the level
  // flag again for themselves.
  if (CheckGuidStatus() && CheckShopStatus()) co_return;
  switch (CaseNo) {
    case 0:
      if (CheckGuidStatus()) co_return;
      All_hand_Off();
      co_await dt::WaitForSecondsRealtime(_time);
      SetShown(HandAt(0), flag);
      DisplayObject(Instruction(0), flag);
      ButtonHideController(false);
      break;
    case 4: {
      if (CheckGuidStatus()) co_return;
      // A call that comes meanwhile (the card taken, the board made again) has the last word.
      const int call = ++takeOrderCalls_;
      All_hand_Off();
      SetShown(HandAt(1), false);
      DisplayObject(Instruction(1), false);
      co_await dt::WaitForSecondsRealtime(_time);
      // The fade and "Tap ACCEPT" wait for the popups of the first start (the privacy question, the
      // name, the welcome): shown under the privacy popup, the hint read as if it meant that popup's
      // own ACCEPT.
      auto popupsGone = [] { return !GameManger::instance || GameManger::instance->popups.Empty(); };
      // Only a call that shows the hint waits for the popups; one that takes it down goes on at
      // once. Without a game controller the popups count as gone, so the wait cannot hang.
      if (flag && !popupsGone()) co_await dt::WaitUntil(popupsGone);
      // Checked after both waits: if call 1 wakes to find the counter at 2, it stops before it
      // touches the fade or the card.
      if (call != takeOrderCalls_) co_return;
      GameManger* gm = GameManger::instance;
      dt::GameObject* fade = gm ? gm->tutorialFadeImage.Get() : nullptr;
      SetShown(fade, flag);
      if (OrderButton* card = FirstCard()) {
        SetShown(card->hand.Get(), flag);
        if (TutorialHighlight* highlight = card->tutorialHighlight.Get()) {
          // The fade is set before the highlight is enabled, since OnEnable takes the focus of
          // whatever fade it finds.
          highlight->SetFade(fade);
          highlight->SetEnabled(flag);
        }
      }
      SetShown(fade, flag);
      SetShown(ATD_message.Get(), flag);
      // Once the order is taken, the driving hint replaces the accept hint.
      if (!flag) {
        SetShown(HandAt(1), true);
        DisplayObject(Instruction(1), true);
      }
      dt::Debug::Log("Take Order case 4");
      break;
    }
    case 2:
      co_await dt::WaitForSecondsRealtime(_time);
      break;
    case 3:
      dt::Debug::Log("Shop case 3");
      break;
    default:
      break;
  }
}

void TutorialController::AtLevelWin() {
  int a = dt::PlayerPrefs::GetInt(SavedKeys::GuidStatusShop);
  if (a != 1) {
    // Paid once: the shop guidance's own flag stays as the guidance needs it.
    if (dt::PlayerPrefs::GetInt(SavedKeys::ShopGiftPaid) == 1) {
    } else if (CoinSystem::instance) {
      CoinSystem::instance->AddCoin(1000, "tutorial");
      dt::PlayerPrefs::SetInt(SavedKeys::ShopGiftPaid, 1);
      dt::PlayerPrefs::Save();  // the coins and the flag, in one save
    } else {
      // The paid flag stays unset here, so the coins are still due at the next win.
      dt::Debug::LogWarning("Tutorial: no coin system for the level-win coins");
    }
    // SaveProgress must have run by now: winning level 1 stores 2, and only that number lets
    // unfinished shop guidance go on. With the shop flag at 1 this block is skipped, and the code
    // below switches fade, hand and highlight off.
    if (dt::PlayerPrefs::GetInt(SavedKeys::LevelProgress) != 2) return;
  }
  GameManger* gm = GameManger::instance;
  if (!gm) return;
  SetShown(gm->tutorialFadeImage.Get(), a != 1);
  SetShown(gm->shopButtonHand.Get(), a != 1);
  if (gm->shopButtonHighlight) {
    if (auto* highlight = gm->shopButtonHighlight->GetComponent<TutorialHighlight>()) {
      highlight->SetFade(gm->tutorialFadeImage.Get());
      highlight->SetEnabled(a != 1);
    }
  }
}

bool TutorialController::CheckGuidStatus() {
  bool won = dt::PlayerPrefs::GetInt(SavedKeys::GuidStatusLevel) != 0;
  if (won) ButtonHideController(true);
  return won;
}

// True when the shop steps have nothing to do; only a level flag of 1 together with a shop flag of
// 0 gives false.
bool TutorialController::CheckShopStatus() const {
  return dt::PlayerPrefs::GetInt(SavedKeys::GuidStatusShop) != 0 ||
         dt::PlayerPrefs::GetInt(SavedKeys::GuidStatusLevel) != 1;
}

void TutorialController::ButtonHideController(bool flag) {
  if (GameManger* gm = GameManger::instance)
    for (auto& go : gm->hideAtTutotial) SetShown(go.Get(), flag);
}

void TutorialController::All_hand_Off() {
  for (auto& h : hand) SetShown(h.Get(), false);
}

void TutorialController::DisplayObject(const std::string& ins, bool flag) {
  if (objectiveText) objectiveText->text = ins;
  SetShown(objectiveBox.Get(), flag);
}

// A missing text is logged and comes back empty, so the guidance step goes on with a blank
// objective.
std::string TutorialController::Instruction(size_t i) const {
  if (i < instruction.size()) return instruction[i];
  dt::Debug::LogWarning("Tutorial: no objective text " + std::to_string(i));
  return {};
}

// Null when there is no board, no card on it, or a first card that is gone or has no OrderButton;
// case 4 then shows the fade without a hole of its own.
OrderButton* TutorialController::FirstCard() {
  OrderMassageHandler* board = OrderMassageHandler::instance;
  if (!board || board->instantiatedOrder.empty()) return nullptr;
  dt::GameObject* card = board->instantiatedOrder.front().Get();
  return card ? card->GetComponent<OrderButton>() : nullptr;
}

// Accepts null, so callers can pass scene handles and HandAt results unchecked.
void TutorialController::SetShown(dt::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}
