#pragma once
// The first-level guidance: pointing hands, an objective text and a screen fade with a hole around
// the one control to press. One per scene, reached through `instance`; other controllers start its
// guidance routine with a case number (see TutorialHighlight below for the fade's hole).
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneInstance.h"
#include "engine/tasks/Routine.h"
#include "engine/ui/RectTransform.h"

namespace dt {
class GameObject;
class Image;
class Text;
}  // namespace dt
class OrderButton;
class TutorialHighlight;

// Sits on the tutorial fade (a full-screen dimmer). While a highlight has the focus, the fade's own
// picture steps aside and four dim bands leave a hole around the focused control, framed in yellow;
// the bands catch taps, so only the control in the hole can be pressed. Without a focus the fade is
// a plain dimmer again.
class TutorialFade : public dt::Component {
 public:
  static constexpr float kFrame = 8;  // width of the yellow frame, reference units

  // The fade object's TutorialFade, made on first use; null for a null object.
  static TutorialFade* Of(dt::GameObject* fade);
  void Focus(TutorialHighlight* h);
  void Release(TutorialHighlight* h);
  TutorialHighlight* focus() const { return focus_.Get(); }
  // The hole in canvas units; empty while the fade has no focus on show.
  dt::Rect hole() const { return hole_; }

  void OnEnable() override { Layout(); }
  void LateUpdate() override { Layout(); }
  void Layout();

 private:
  void MakeParts();
  dt::Handle<TutorialHighlight> focus_;
  dt::Handle<dt::Image> own_;
  dt::Color ownColor_;
  bool ownRaycast_ = true;
  bool partsMade_ = false;
  std::vector<dt::Handle<dt::Image>> bands_, frame_;
  dt::Rect hole_;
};

// The tutorial's dimmed screen around one control (a card, the shop button): switched on and off
// with SetEnabled, and told which fade image to cut into.
class TutorialHighlight : public dt::Component {
 public:
  dt::Handle<dt::GameObject> fadeImage;
  float padding = 44;  // around the control's rect, so its hand fits in the hole too

  void SetFade(dt::GameObject* fade);
  // The control's rect grown by the padding, in canvas units.
  dt::Rect HoleRect() const;
  void OnEnable() override;
  // Only an existing fade is told: this also runs while the scene is torn down.
  void OnDisable() override;
};

class TutorialController : public dt::Component {
 public:
  static inline dt::SceneInstance<TutorialController> instance;

  std::vector<dt::Handle<dt::GameObject>> hand;  // 0: at home, 1: the driving hint
  dt::Handle<dt::GameObject> objectiveBox;
  dt::Handle<dt::Text> objectiveText;
  std::vector<std::string> instruction;  // 0: take an order, 1: drive
  dt::Handle<dt::GameObject> ATD_message;  // shown while the player is to accept an order

  void Awake() override { instance.Claim(this); }

  // The guidance step `CaseNo` after `_time` seconds of real time: 0 the home screen, 4 the order
  // board (flag: cards laid out, else an order taken), 2 and 3 the shop (nothing to show). Ends at
  // once for a player who has won a level.
  dt::Routine GuidController(int CaseNo, float _time, bool flag);

  // Bound to the win screen: 1000 coins once while the shop guidance is not done, and after the first
  // win (level 2) the fade and a hand at the shop button.
  void AtLevelWin();

 private:
  // A player who has won a level gets the hidden home buttons back; true for them.
  bool CheckGuidStatus();
  bool CheckShopStatus() const;
  void ButtonHideController(bool flag);
  void All_hand_Off();
  void DisplayObject(const std::string& ins, bool flag);
  dt::GameObject* HandAt(size_t i) const { return i < hand.size() ? hand[i].Get() : nullptr; }
  std::string Instruction(size_t i) const;
  static OrderButton* FirstCard();
  static void SetShown(dt::GameObject* go, bool on);
  // Counts the take-order guidance's calls, so a call still waiting for the popups gives way to a later one.
  int takeOrderCalls_ = 0;
};
