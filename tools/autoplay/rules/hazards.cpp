// Crossing traffic for the bot: during play it lets go of the pad while a car, a train or a walker is
// about to cross the road ahead, as a careful player watching the road would, and drives on once the
// way is clear. It only looks: the hurdles' bodies and headings, the vehicle's place on its route.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/spline/SplineAnimate.h"
#include "engine/spline/SplineContainer.h"
#include "game/driving/PlayerController.h"
#include "game/flow/GameManger.h"
#include "game/world/Hurdle.h"
#include "tools/autoplay/BotRules.h"

using namespace dt;

namespace {
constexpr float kHorizon = 3.0f;   // seconds of the future the bot looks at
constexpr float kTick = 0.05f;     // its steps through them
constexpr float kCoast = 0.15f;    // a released vehicle rolls on this long before it stands
constexpr float kSideRoom = 0.9f;  // metres kept clear beside the vehicle, and ahead and behind it
constexpr float kEndRoom = 2.0f;
constexpr float kNever = std::numeric_limits<float>::infinity();

// A box seen from above: centre, unit heading, half width across and half length along it.
struct Footprint {
  Vector2 center, forward;
  float halfWidth = 0, halfLength = 0;
};

Vector2 Flat(const Vector3& v) { return Vector2(v.x, v.z); }

Vector2 Heading(const Vector3& v) {
  Vector2 f = Flat(v);
  float len = glm::length(f);
  return len > 1e-4f ? f / len : Vector2(0, 1);
}

// Separating axes of two rectangles: they overlap unless one of the four axes keeps them apart.
bool Overlap(const Footprint& a, const Footprint& b) {
  const Vector2 axes[4] = {a.forward, Vector2(-a.forward.y, a.forward.x), b.forward, Vector2(-b.forward.y, b.forward.x)};
  auto radius = [](const Footprint& f, const Vector2& axis) {
    const Vector2 side(-f.forward.y, f.forward.x);
    return f.halfLength * std::abs(glm::dot(f.forward, axis)) + f.halfWidth * std::abs(glm::dot(side, axis));
  };
  const Vector2 gap = b.center - a.center;
  for (const Vector2& axis : axes)
    if (std::abs(glm::dot(gap, axis)) > radius(a, axis) + radius(b, axis)) return false;
  return true;
}

// A hurdle as the bot sees it: its body's footprint now and where it heads at what speed.
struct Mover {
  Footprint now;
  Vector2 velocity{0, 0};
};

bool Watch(const Hurdle& hurdle, Mover& out) {
  if (!hurdle.gameObject().activeInHierarchy()) return false;
  auto* box = dynamic_cast<const BoxCollider*>(hurdle.BodyCollider());
  // No body, or one switched off for the grace time after a revive: nothing to fear.
  if (!box || !box->isActiveAndEnabled()) return false;
  const Transform& body = box->transform();
  const Vector3 scale = body.lossyScale();
  out.now.center = Flat(body.TransformPoint(box->center));
  out.now.forward = Heading(body.forward());
  out.now.halfWidth = box->size.x * std::abs(scale.x) * 0.5f;
  out.now.halfLength = box->size.z * std::abs(scale.z) * 0.5f;
  const SplineAnimate* spline = hurdle.spline.Get();
  // The spline animator faces its object along the way it travels.
  if (spline && spline->isActiveAndEnabled() && spline->IsPlaying())
    out.velocity = Heading(hurdle.transform().forward()) * spline->MaxSpeed;
  return true;
}

// Half the diagonal of a footprint: no part of it is farther from its centre.
float Circumradius(const Footprint& f) { return std::sqrt(f.halfWidth * f.halfWidth + f.halfLength * f.halfLength); }

// The times of the ticks through the horizon, summed in float steps as they always were.
const std::vector<float> kTicks = [] {
  std::vector<float> t;
  for (float at = 0; at <= kHorizon; at += kTick) t.push_back(at);
  return t;
}();

constexpr float kMargin = 0.1f;  // metres added to every reach bound, far above any float error

// The vehicle's footprints along the horizon, one per tick: it either keeps going at `speed` or rolls
// on for the coast and stands. A footprint is placed on the route only when a hurdle could touch it
// there; placing one is most of the rule's work. Kept from frame to frame while the vehicle stands
// (the same route, place and speed give the same footprints).
class VehiclePath {
 public:
  // Whether this path was made for these inputs; if not, it forgets its footprints.
  void Use(ObjectId route, const Spline& world, float distance, float speed, bool keepGoing, const Footprint& vehicle) {
    const bool same = route == route_ && &world == world_ && world.revision() == revision_ && distance == distance_ &&
                      speed == speed_ && keepGoing == keepGoing_ && vehicle.halfWidth == vehicle_.halfWidth &&
                      vehicle.halfLength == vehicle_.halfLength;
    world_ = &world;
    if (same) return;
    route_ = route;
    revision_ = world.revision();
    distance_ = distance;
    speed_ = speed;
    keepGoing_ = keepGoing;
    vehicle_ = vehicle;
    placed_.assign(kTicks.size(), false);
    lastPlaced_ = false;
    footprints_.resize(kTicks.size());
  }
  size_t size() const { return placed_.size(); }
  // How far along the route the vehicle has come at tick i: its centre is no farther than this from
  // where it is now (the route is never shorter than the straight line).
  float Travelled(size_t i) const {
    const float t = kTicks[i];
    return speed_ * (keepGoing_ ? t : std::min(t, kCoast));
  }
  const Footprint& At(size_t i) {
    if (!placed_[i]) {
      const float at = std::min(distance_ + Travelled(i), world_->Length());
      // Standing, or at the end of the route: the same place as the tick placed last.
      if (!lastPlaced_ || at != lastAt_) {
        Vector3 position, tangent;
        world_->PoseAtDistance(at, position, tangent);
        last_ = vehicle_;
        last_.center = Flat(position);
        last_.forward = Heading(tangent);
        lastAt_ = at;
        lastPlaced_ = true;
      }
      footprints_[i] = last_;
      placed_[i] = true;
    }
    return footprints_[i];
  }

 private:
  ObjectId route_;
  const Spline* world_ = nullptr;
  uint64_t revision_ = 0;
  float distance_ = 0, speed_ = 0;
  bool keepGoing_ = false;
  Footprint vehicle_;
  std::vector<bool> placed_;
  std::vector<Footprint> footprints_;
  bool lastPlaced_ = false;
  float lastAt_ = 0;
  Footprint last_;
};

// The first moment within the horizon (or up to `until`) at which the vehicle on its path and a
// hurdle would touch. A tick where the hurdle is farther from the vehicle's place now than the vehicle can have come,
// plus both footprints' circumradii, cannot touch: its footprint is not placed.
float FirstTouch(VehiclePath& path, const Vector2& vehicleNow, float vehicleRadius, const Mover& hurdle,
                 float until = kNever) {
  const float room = vehicleRadius + Circumradius(hurdle.now) + kMargin;
  float t = 0;
  for (size_t i = 0; i < path.size() && t <= until; ++i) {
    Footprint h = hurdle.now;
    h.center += hurdle.velocity * t;
    const Vector2 gap = h.center - vehicleNow;
    const float reach = std::abs(path.Travelled(i)) + room;
    if (glm::dot(gap, gap) <= reach * reach && Overlap(path.At(i), h)) return t;
    t += kTick;
  }
  return kNever;
}

// Whether a hurdle is too far away to touch the vehicle within the horizon, whatever either does:
// the vehicle's centre stays within its speed times the horizon of its place on the route now, the
// hurdle's within its own. Such a hurdle gives no touch on either path.
bool OutOfReach(const Vector2& vehicleNow, float vehicleSpeed, const Footprint& vehicle, const Mover& hurdle) {
  constexpr float kLongest = kHorizon + kTick;  // the last tick of a path, with room for float steps
  const float reach = (std::abs(vehicleSpeed) + glm::length(hurdle.velocity)) * kLongest + Circumradius(vehicle) +
                      Circumradius(hurdle.now) + kMargin;
  return glm::length(hurdle.now.center - vehicleNow) > reach;
}

// Priority above driving (40): while it lets go nothing below may hold the pad.
bot::RegisterRule watchTheRoad(45, "hazards", [](bot::BotActions&) {
  GameManger* gm = GameManger::instance;
  if (!gm || gm->gameStatus != GameStaus::Gameplay || !gm->splineAnimate) return false;
  const SplineAnimate& drive = *gm->splineAnimate;
  const SplineContainer* route = drive.Container();
  PlayerController* player = PlayerController::instance;
  if (!route || !player || !player->collisionDetector) return false;
  auto* detector = player->collisionDetector->GetComponent<BoxCollider>();
  if (!detector) return false;
  Footprint vehicle;
  vehicle.halfWidth = detector->size.x * 0.5f + kSideRoom;
  vehicle.halfLength = detector->size.z * 0.5f + kEndRoom;

  float go = kNever;
  const Hurdle* danger = nullptr;
  std::vector<Mover> inReach;
  static VehiclePath going, standing;
  const Spline* world = nullptr;  // the route in world space, made at the first hurdle watched
  Vector2 vehicleNow(0, 0);
  for (const auto& handle : gm->trafficHurdle) {
    Mover hurdle;
    if (!handle || !Watch(*handle, hurdle)) continue;
    if (!world) {
      world = &route->WorldSpline();
      Vector3 position, tangent;
      world->PoseAtDistance(std::min(drive.distance, world->Length()), position, tangent);
      vehicleNow = Flat(position);
      going.Use(route->objectId(), *world, drive.distance, drive.MaxSpeed, true, vehicle);
      standing.Use(route->objectId(), *world, drive.distance, drive.MaxSpeed, false, vehicle);
    }
    if (OutOfReach(vehicleNow, drive.MaxSpeed, vehicle, hurdle)) continue;
    const float touch = FirstTouch(going, vehicleNow, Circumradius(vehicle), hurdle);
    if (touch < go) go = touch, danger = handle.Get();
    inReach.push_back(hurdle);
  }
  // Holding would end in a touch, and standing puts it off longer: wait. When standing cannot
  // escape either (it is already too late to stop short), driving on is the better bet. Standing
  // is looked at only up to the moment going touches, and only when it does.
  bool wait = go != kNever;
  for (size_t k = 0; wait && k < inReach.size(); ++k)
    if (FirstTouch(standing, vehicleNow, Circumradius(vehicle), inReach[k], go) <= go) wait = false;
  static bool waiting = false;
  if (wait != waiting) {
    waiting = wait;
    const std::string step = wait ? "hazards: waiting for " + danger->gameObject().name + " to cross" : "hazards: the road is clear";
    Debug::Log("bot: " + step);
    Trace::Event("bot", {{"step", step}});
  }
  return wait;
});
}  // namespace
