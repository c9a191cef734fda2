// Every shipped level driven end to end at 30 frames per second in the fastest vehicle the
// catalogue allows, fully upgraded, with the pad held from before play starts: every dot the game
// shows is eaten, none is shown behind the vehicle, and a forward group's first dot never shows.
// Passengers and traffic are sent away: the ride and the hazards are not under test here.
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "driving_fixture.h"
#include "engine/spline/SplineContainer.h"
#include "game/orders/DropPassenger.h"
#include "game/orders/PickPassenger.h"
#include "game/content/ContentLoader.h"
#include "game/orders/DotActivator.h"
#include "game/world/Hurdle.h"

using namespace dt;

namespace {

// Notes when its dot is revealed: shown by its group's running light, after the group started.
class DotWatch : public Component {
 public:
  DotActivator* group = nullptr;
  bool revealed = false;
  float vehicleAt = -1;  // the vehicle's route distance at the reveal
  void OnEnable() override {
    if (!group || !group->IsStarted()) return;
    revealed = true;
    vehicleAt = MovementContoller::instance->spline->distance;
  }
};

struct LevelCase {
  bool fuel;
  int index;
  std::string name;
};

std::vector<LevelCase> ShippedLevels() {
  std::vector<LevelCase> out;
  auto content = content::LoadAllContent();
  if (!content) return out;
  for (size_t i = 0; i < content->levels.size(); ++i) out.push_back({false, int(i), content->levels[i].name});
  for (size_t i = 0; i < content->fuelLevels.size(); ++i) out.push_back({true, int(i), content->fuelLevels[i].name});
  return out;
}

// The catalogue vehicle with the highest top speed after all its upgrades, and that speed.
std::pair<int, float> FastestVehicle(const GameManger& gm) {
  int best = 0;
  float top = -1;
  for (size_t i = 0; i < gm.vehicleModels.size(); ++i) {
    const auto& car = gm.vehicleModels[i];
    float speed = gm.vehicleData[size_t(car.VehicleType)].movementSpeed + float(car.totalUgrade * car.speedIncreaseAmount);
    if (speed > top) {
      top = speed;
      best = int(i);
    }
  }
  return {best, top};
}

class FullRouteTest : public DrivingTest, public ::testing::WithParamInterface<LevelCase> {};

}  // namespace

TEST_P(FullRouteTest, NoDotIsMissedAtTheTopSpeed) {
  const LevelCase& level = GetParam();
  int car = 0;
  float top = 0;
  Boot([&] {
    std::tie(car, top) = FastestVehicle(gm());
    PlayerPrefs::SetInt(SavedKeys::PlayerCar, car);
    PlayerPrefs::SetFloat(SavedKeys::VehicleSpeed(car), top);
    PlayerPrefs::SetInt(SavedKeys::LevelProgress, 1);
    PlayerPrefs::SetInt(level.fuel ? SavedKeys::FuelLevelCounter : SavedKeys::CompleteLevel, level.index);
    PlayerPrefs::SetInt(SavedKeys::FuelLevel, level.fuel ? 1 : 0);
  });
  GameObject* shown = level.fuel ? gm().fuelLevels[size_t(level.index)].Get() : gm().levels[size_t(level.index)].Get();
  ASSERT_TRUE(shown->activeSelf());
  ASSERT_EQ(shown->name, level.name);
  ASSERT_GT(top, 40.0f) << "the shipped catalogue's fastest vehicle";

  // No stops on this drive: the start-up message shows passenger 0 again, so its stop triggers go too.
  for (auto& p : gm().passengers)
    if (p) p->SetActive(false);
  for (PickPassenger* pick : shown->GetComponentsInChildren<PickPassenger>(true)) pick->SetEnabled(false);
  for (DropPassenger* drop : shown->GetComponentsInChildren<DropPassenger>(true)) drop->SetEnabled(false);
  for (Hurdle* hurdle : shown->GetComponentsInChildren<Hurdle>(true)) hurdle->SetEnabled(false);
  struct Watched {
    DotWatch* watch;
    int index;
    bool forward;
  };
  std::vector<Watched> dots;
  for (DotActivator* group : shown->GetComponentsInChildren<DotActivator>(true)) {
    int i = 0;
    for (Transform* t : group->transform().children()) {
      auto* watch = t->gameObject().AddComponent<DotWatch>();
      watch->group = group;
      dots.push_back({watch, i++, !group->isReverse});
    }
  }
  ASSERT_GT(dots.size(), 100u);

  // The worst case: the finger is already on the pad when play begins.
  h().PressAt(Pad());
  PlayUntilGameplay();
  ASSERT_FLOAT_EQ(animator().MaxSpeed, top);
  const float length = animator().Container()->Length();
  int frames = 0;
  const int limit = int(length / top * 30) + 120;
  while (animator().distance < length - 1e-3f && frames < limit && gm().gameStatus == GameStaus::Gameplay) {
    h().Step();
    ++frames;
  }
  h().Release();
  ASSERT_GE(animator().distance, length - 1e-3f)
      << "the vehicle drives the whole route; it stopped with the status " << int(gm().gameStatus) << ", waiting "
      << int(player().isPlayerWait) << ", aboard " << int(player().playerState) << ", pad shown "
      << gm().touchpad->gameObject().activeInHierarchy() << ", moving " << Moving();
  EXPECT_LE(frames, int(length / top * 30) + 3) << "at full speed all the way";
  h().StepSeconds(3);

  const SplineContainer& route = *animator().Container();
  int problems = 0;
  std::ostringstream report;
  for (const Watched& w : dots) {
    GameObject& dot = w.watch->gameObject();
    float at = route.NearestDistance(dot.transform().position());
    std::string where = dot.transform().parent()->gameObject().name + "[" + std::to_string(w.index) + "] at " +
                        std::to_string(int(at)) + " m";
    std::string problem;
    if (w.forward && w.index == 0) {
      if (w.watch->revealed) problem = "a forward group's first dot was shown";
    } else if (!w.watch->revealed) {
      problem = "never shown";
    } else if (dot.activeSelf()) {
      problem = "shown with the vehicle at " + std::to_string(int(w.watch->vehicleAt)) + " m, and left behind";
    }
    if (!problem.empty()) {
      ++problems;
      report << where << ": " << problem << "\n";
    }
  }
  EXPECT_EQ(problems, 0) << report.str();
}

INSTANTIATE_TEST_SUITE_P(Shipped, FullRouteTest, ::testing::ValuesIn(ShippedLevels()),
                         [](const auto& info) { return info.param.name; });
