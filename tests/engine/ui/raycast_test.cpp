#include "ui_fixture.h"

using namespace dt;
using namespace dt::test;

namespace {

std::vector<std::string> NamesAt(const EventSystem& es, Vector2 p) {
  std::vector<std::string> names;
  for (auto& hit : es.RaycastAll(p)) names.push_back(hit.gameObject->name);
  return names;
}

// The way the driving code asks whether the finger is on the touch pad: walk the hits topmost
// first; the pad decides yes, any button decides no, everything else is looked through.
bool TouchingPad(const EventSystem& es, Vector2 p, const GameObject* pad) {
  for (auto& hit : es.RaycastAll(p)) {
    if (hit.gameObject == pad) return true;
    if (hit.gameObject->GetComponent<Button>()) return false;
  }
  return false;
}

struct HudWithPad : UiFixture {
  Canvas* hud = ui.AddCanvas("HUD");
  Image* background = ui.AddPanel(hud, "background", Color{0, 0, 0, 0.2f});
  Image* pad = ui.AddImage(hud, "touchpad", UiRect::At(anchor::Bottom, {0, 0}, {1080, 900}));
  Text* speed = ui.AddLabel(pad, "speed", UiRect::At(anchor::Top, {0, 0}, {300, 100}), "12.5");
  Button* pause = ui.AddButton(hud, "pause", UiRect::At(anchor::Bottom, {0, 100}, {200, 200}), "II");
  HudWithPad() { speed->raycastTarget = true; }  // a label that does catch the pointer
  // Points in canvas units = pixels at the reference screen.
  Vector2 padOnly{100, 100}, underPause{540, 200}, underLabel{540, 850}, abovePad{540, 1500};
};

TEST_F(HudWithPad, HitsComeTopmostFirstAndAButtonOverThePadBlocksIt) {
  std::vector<std::string> expected = {"pause", "touchpad", "background"};
  EXPECT_EQ(NamesAt(events, underPause), expected) << "the later sibling is drawn on top and hit first";
  auto hits = events.RaycastAll(underPause);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].graphic, pause->GetComponent<Image>()) << "the result names the graphic too";
  EXPECT_EQ(hits[0].index, 0);
  EXPECT_EQ(hits[2].index, 2);

  EXPECT_TRUE(TouchingPad(events, padOnly, &pad->gameObject()));
  EXPECT_FALSE(TouchingPad(events, underPause, &pad->gameObject())) << "the button is over the pad";
  EXPECT_TRUE(TouchingPad(events, underLabel, &pad->gameObject())) << "a label on the pad is looked through";
  EXPECT_FALSE(TouchingPad(events, abovePad, &pad->gameObject()));

  // Drawn first, the same button is under the pad and no longer blocks it.
  pause->transform().SetAsFirstSibling();
  EXPECT_TRUE(TouchingPad(events, underPause, &pad->gameObject()));
}

TEST_F(HudWithPad, HiddenAndNonTargetGraphicsAreNotHit) {
  struct Case {
    const char* what;
    std::function<void()> change, undo;
  } cases[] = {
      {"inactive object", [&] { pause->gameObject().SetActive(false); },
       [&] { pause->gameObject().SetActive(true); }},
      {"raycastTarget off", [&] { pause->GetComponent<Image>()->raycastTarget = false; },
       [&] { pause->GetComponent<Image>()->raycastTarget = true; }},
      {"graphic disabled", [&] { pause->GetComponent<Image>()->SetEnabled(false); },
       [&] { pause->GetComponent<Image>()->SetEnabled(true); }},
      {"group not blocking", [&] { pause->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false; },
       [&] { world.DestroyImmediate(pause->GetComponent<CanvasGroup>()); }},
  };
  for (auto& c : cases) {
    c.change();
    std::vector<std::string> expected = {"touchpad", "background"};
    EXPECT_EQ(NamesAt(events, underPause), expected) << c.what;
    c.undo();
    EXPECT_EQ(NamesAt(events, underPause).front(), "pause") << c.what << " undone";
  }

  // A group that ignores its parents is hit although a group above turns raycasts off.
  auto* outer = hud->gameObject().AddComponent<CanvasGroup>();
  outer->blocksRaycasts = false;
  EXPECT_TRUE(NamesAt(events, underPause).empty());
  pause->gameObject().AddComponent<CanvasGroup>()->ignoreParentGroups = true;
  EXPECT_EQ(NamesAt(events, underPause), std::vector<std::string>{"pause"});
  world.DestroyImmediate(outer);

  // A parent made inactive hides its whole subtree; an invisible graphic still takes the pointer.
  pad->gameObject().SetActive(false);
  EXPECT_EQ(NamesAt(events, underLabel), std::vector<std::string>{"background"});
  pad->gameObject().SetActive(true);
  background->color.a = 0;
  EXPECT_EQ(NamesAt(events, abovePad), std::vector<std::string>{"background"});
  hud->SetEnabled(false);
  EXPECT_TRUE(NamesAt(events, underPause).empty()) << "a disabled canvas shows and takes nothing";
}

TEST_F(UiFixture, HigherSortingOrderIsHitFirstWhateverTheCreationOrder) {
  Canvas* popups = ui.AddCanvas("Popups", 10);
  ui.AddPanel(popups, "dimmer");
  Canvas* hud = ui.AddCanvas("HUD", 0);  // made later, sorted lower
  ui.AddPanel(hud, "hudPanel");
  Canvas* sameOrder = ui.AddCanvas("Toast", 0);  // equal order: the later canvas is on top
  ui.AddImage(sameOrder, "toast", UiRect::Centered({0, 0}, {100, 100}));

  std::vector<std::string> expected = {"dimmer", "toast", "hudPanel"};
  EXPECT_EQ(NamesAt(events, {540, 960}), expected);
  popups->sortingOrder = -1;
  expected = {"toast", "hudPanel", "dimmer"};
  EXPECT_EQ(NamesAt(events, {540, 960}), expected);
  EXPECT_EQ(events.RaycastAll({540, 960}).back().sortingOrder, -1);
}

TEST_F(UiFixture, NestedCanvasOverridingSortingLiftsItsSubtree) {
  Canvas* hud = ui.AddCanvas("HUD");
  Image* card = ui.AddImage(hud, "card", UiRect::Centered({0, 0}, {400, 400}));
  Canvas* highlight = ui.AddCanvas("highlight", 5, RenderMode::ScreenSpaceOverlay, card);
  ui.AddImage(highlight, "ring", UiRect::Fill());
  ui.AddPanel(hud, "cover");  // drawn after the card in the same canvas

  std::vector<std::string> expected = {"cover", "ring", "card"};
  EXPECT_EQ(NamesAt(events, {540, 960}), expected) << "without override the nested canvas sorts with its parent";
  highlight->overrideSorting = true;
  expected = {"ring", "cover", "card"};
  EXPECT_EQ(NamesAt(events, {540, 960}), expected);
}

TEST_F(UiFixture, HitsUseScreenPixelsOnASmallerScreen) {
  Screen::SetSize(540, 960);  // half the reference in each direction
  Canvas* hud = ui.AddCanvas("HUD");
  ui.AddImage(hud, "corner", UiRect::At(anchor::TopRight, {0, 0}, {200, 200}));
  EXPECT_EQ(NamesAt(events, {539, 959}), std::vector<std::string>{"corner"});
  EXPECT_EQ(NamesAt(events, {445, 865}), std::vector<std::string>{"corner"});
  EXPECT_TRUE(NamesAt(events, {435, 855}).empty()) << "100 px on this screen is the 200 reference units";
}

TEST_F(UiFixture, WorldSpaceCanvasesAndOtherWorldsAreNotHit) {
  Canvas* bubble = ui.AddWorldCanvas("bubble", {5000, 5000});
  bubble->transform().localPosition = {540, 960, 0};
  ui.AddPanel(bubble, "bubblePanel");
  World other;
  UiBuilder otherUi(other);
  otherUi.AddPanel(otherUi.AddCanvas("elsewhere"), "foreign");
  EXPECT_TRUE(NamesAt(events, {540, 960}).empty());
}
}  // namespace
