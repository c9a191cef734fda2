// The off-screen marker of the current stop: where it stands for points off the screen, in front
// of and behind the camera, and that it follows the stop during play only.
#include "engine/fx/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/orders/PassengerController.h"
#include "game/world/OffScreenIndicator.h"
#include "tests/game/feel/feel_fixture.h"

using namespace dt;

namespace {

TEST(OffScreenIndicatorEdge, StandsAtTheEdgeTowardThePointWithTheMatchingArrow) {
  const Vector2 inset(0.1f, 0.08f);
  struct Case {
    const char* name;
    Vector3 viewport;
    bool off;
    Vector2 at;
    const char* arrow;
  } cases[] = {{"on screen", {0.5f, 0.7f, 10}, false, {}, ""},
               {"on the very edge", {1, 0, 10}, false, {}, ""},
               {"right", {1.5f, 0.5f, 10}, true, {0.9f, 0.5f}, "\u25B6"},
               {"above", {0.5f, 3, 10}, true, {0.5f, 0.92f}, "\u25B2"},
               {"up and left", {-1, 2, 10}, true, {0.1f, 0.9f}, "\u2196"},
               {"down and right", {3, -2, 10}, true, {0.9f, 0.1f}, "\u2198"},
               {"behind, mirrored to the left", {0.8f, 0.5f, -5}, true, {0.1f, 0.5f}, "\u25C0"},
               {"straight behind", {0.5f, 0.5f, -5}, true, {0.5f, 0.08f}, "\u25BC"},
               {"behind but projecting inside", {0.5f, 0.6f, -5}, true, {0.5f, 0.08f}, "\u25BC"}};
  for (const Case& c : cases) {
    Vector2 at(-1);
    std::string arrow;
    ASSERT_EQ(OffScreenIndicator::EdgePoint(c.viewport, inset, at, arrow), c.off) << c.name;
    if (!c.off) continue;
    EXPECT_NEAR(at.x, c.at.x, 0.02f) << c.name;
    EXPECT_NEAR(at.y, c.at.y, 0.02f) << c.name;
    EXPECT_EQ(arrow, c.arrow) << c.name;
  }
}

class IndicatorTest : public FeelTest {};

TEST_F(IndicatorTest, FollowsTheCurrentStopDuringPlayOnly) {
  Boot();
  OffScreenIndicator* indicator = gm().gameplayPanel->GetComponentInChildren<OffScreenIndicator>(true);
  ASSERT_NE(indicator, nullptr);
  PlayUntilGameplay();
  h().Step();
  auto* pc = gm().passengers.front()->GetComponentInChildren<PassengerController>();
  ASSERT_NE(pc, nullptr);
  EXPECT_EQ(indicator->target.Get(), pc->pickPosition.Get()) << "the pick-up point until the customer boards";

  // Aim it at a point behind the camera: the marker stands at the bottom edge.
  GameObject* behind = h().world().CreateGameObject("Behind");
  const Transform& eye = Camera::Active()->transform();
  behind->transform().SetPosition(eye.position() - eye.forward() * 30.0f - Vector3(0, 2.5f, 0));
  const auto chooser = indicator->chooseTarget;
  indicator->chooseTarget = [behind] { return behind; };
  h().Step();
  ASSERT_TRUE(Shown(indicator->edgeMarker));
  EXPECT_NEAR(indicator->edgeMarker->GetComponent<RectTransform>()->anchorMin.y, indicator->edgeInset.y, 0.02f);
  EXPECT_EQ(indicator->arrow->text, "\u25BC");
  EXPECT_FALSE(indicator->edgeMarker->GetComponent<Image>()->raycastTarget) << "the pad under it still takes touches";

  // In view: no marker.
  behind->transform().SetPosition(eye.position() + eye.forward() * 30.0f);
  h().Step();
  EXPECT_FALSE(Shown(indicator->edgeMarker));

  // The scene's own choice: nothing once play is paused.
  indicator->chooseTarget = chooser;
  gm().PausePanelController(true);
  h().Step();
  EXPECT_EQ(chooser(), nullptr);
  EXPECT_FALSE(Shown(indicator->edgeMarker));
}

}  // namespace
