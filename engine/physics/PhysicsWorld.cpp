#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace dt {
namespace {
uint64_t g_phase = 0;  // shared by every physics world, so phase stamps never repeat

constexpr int kMaxSubSteps = 1024;
constexpr float kMinSubStep = 0.002f;   // thinner shapes still sweep in finite time
constexpr float kBodyStep = 1.0f / 120;  // dynamic bodies integrate in steps no longer than this
constexpr int kContactIterations = 8;

uint64_t PairKey(ObjectId a, ObjectId b) {
  uint32_t lo = std::min(a.index, b.index), hi = std::max(a.index, b.index);
  return (uint64_t(lo) << 32) | hi;
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool LiveNow(const Collider& c) {
  return c.isActiveAndEnabled() && !c.IsPendingDestroy() && !c.gameObject().IsPendingDestroy();
}

physics::Aabb SweptBounds(const physics::Sweep& s) {
  const physics::Shape &a = s.from, &b = s.to;
  physics::Aabb box = a.Bounds();
  if (!s.arc && a.rotation == b.rotation && a.half == b.half && a.radius == b.radius) {
    box.Grow(b.Bounds());
    return box;
  }
  // Turning: every in-between pose lies within the larger bounding sphere around the moving centre,
  // and an arc strays from its chord by at most its sagitta.
  float r = std::max(a.BoundRadius(), b.BoundRadius());
  if (s.arc) r += glm::length(s.offset) * (1 - std::cos(s.angle * 0.5f));
  box = physics::Aabb{a.center - Vector3(r), a.center + Vector3(r)};
  box.Grow(physics::Aabb{b.center - Vector3(r), b.center + Vector3(r)});
  return box;
}
}  // namespace

struct PhysicsWorld::Entry {
  Collider* collider = nullptr;
  Rigidbody* body = nullptr;
  physics::Shape now;
  uint32_t sweep = 0;    // a mover's slot in sweeps_: from the previous phase's pose to now
  physics::Aabb box;     // swept bounds for movers
  Vector3 velocity{0, 0, 0};
  float motion = 0;
  bool mover = false;
  bool usable = true;  // a non-finite pose keeps a collider out of the phase
};

struct PhysicsWorld::Event {
  enum class Kind { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit };
  Kind kind = Kind::TriggerEnter;
  Handle<Collider> a, b;
  uint32_t epochA = 0, epochB = 0;
  Vector3 velocityA{0, 0, 0}, velocityB{0, 0, 0};
  Vector3 point{0, 0, 0};
};

struct PhysicsWorld::Found {
  size_t i = 0, j = 0;
  bool atEnd = false;
  float t = 1;  // first touching moment in the frame, 0..1
  Vector3 point{0, 0, 0};
};

PhysicsWorld::PhysicsWorld(World& world) : world_(world) { world_.AddSystem(this); }

PhysicsWorld::~PhysicsWorld() {
  world_.RemoveSystem(this);
}

PhysicsWorld* PhysicsWorld::Current() { return LatestInstance<PhysicsWorld>::Current(); }

void PhysicsWorld::OnSceneTeardown() { pairs_.clear(); }

void PhysicsWorld::OnPhysicsPhase() {
  shapeTests_ = 0;
  const uint64_t phase = ++g_phase;
  const float dt = Time::deltaTime();

  std::vector<Entry> entries = GatherEntries();
  StepBodies(entries, dt);
  PoseEntries(entries, phase, dt);
  DropStalePairs(phase);
  std::vector<Found> found = FindContacts(entries, phase);
  std::vector<Event> events = PairEvents(entries, found, phase);
  KeepHistory(entries);
  // Last: callbacks may change anything, the pair table included.
  for (const Event& ev : events) Dispatch(ev);
}

// The colliders of this world that take part in the phase, in enable order.
std::vector<PhysicsWorld::Entry> PhysicsWorld::GatherEntries() const {
  std::vector<Entry> entries;
  entries.reserve(physics::LiveColliders().size());
  for (Collider* c : physics::LiveColliders()) {
    GameObject& go = c->gameObject();
    if (&go.world() != &world_ || c->IsPendingDestroy() || go.IsPendingDestroy()) continue;
    Entry& e = entries.emplace_back();
    e.collider = c;
    e.body = c->attachedRigidbody();
  }
  return entries;
}

// Each entry's shape now; a mover also gets its sweep from the previous phase's pose, its swept
// bounds and its velocity. A non-finite pose leaves the entry out (logged once).
void PhysicsWorld::PoseEntries(std::vector<Entry>& entries, uint64_t phase, float dt) {
  sweeps_.clear();
  for (size_t i = 0; i < entries.size(); ++i) {
    Entry& e = entries[i];
    Collider& c = *e.collider;
    const physics::Shape* now = c.FiniteWorldShape(&e.box);
    e.now = now ? *now : c.WorldShape();
    if (!now) {
      if (!c.badPoseLogged_)
        Debug::LogError("Physics: collider on '" + c.gameObject().name +
                        "' has a non-finite position, rotation or size; it is left out until that is fixed");
      c.badPoseLogged_ = true;
      e.usable = false;
      c.hasHistory_ = false;
      continue;
    }
    c.badPoseLogged_ = false;
    c.phaseStamp_ = phase;
    c.entry_ = i;
    e.mover = e.body != nullptr;
    if (e.mover) {
      physics::Shape before = e.now;
      if (c.hasHistory_ && !e.body->teleported_) {
        before = c.previous_;
        float jump = glm::length(e.now.center - before.center);
        if (jump > maxSweepDistance) {
          Debug::LogWarning(Format("Physics: '{0}' moved {1} units in one frame; taken as a teleport (call "
                                   "Rigidbody::Teleport when placing it)",
                                   c.gameObject().name, jump));
          before = e.now;
        }
      }
      // Dynamic bodies fly straight while they spin; kinematic ones are steered along their turn.
      e.sweep = uint32_t(sweeps_.size());
      const physics::Sweep& sweep = sweeps_.emplace_back(
          e.body->isKinematic ? physics::Sweep::Turning(before, e.now) : physics::Sweep::Linear(before, e.now));
      e.motion = sweep.Length();
      e.box = SweptBounds(sweep);
      if (!e.body->isKinematic)
        e.velocity = e.body->velocity;
      else if (dt > 0)
        e.velocity = (e.now.center - before.center) / dt;
    }
  }
}

// Pairs whose collider went away, was re-enabled or is out of this phase are dropped silently.
void PhysicsWorld::DropStalePairs(uint64_t phase) {
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    Collider* a = it->second.a.Get();
    Collider* b = it->second.b.Get();
    bool valid = a && b && a->phaseStamp_ == phase && b->phaseStamp_ == phase && a->epoch_ == it->second.epochA &&
                 b->epoch_ == it->second.epochB;
    it = valid ? std::next(it) : pairs_.erase(it);
  }
}

// Every mover against every collider whose bounds its sweep reaches, in the order the movers reached
// things along their way. Two movers are tested once, both moving through the same sub-steps.
std::vector<PhysicsWorld::Found> PhysicsWorld::FindContacts(const std::vector<Entry>& entries, uint64_t phase) {
  std::vector<Found> found;
  // Broad phase: a mover looks at the other movers (few) and at the scenery the ray grid keeps in
  // the cells its swept bounds cover, so it does not meet every collider of three towns. Candidates
  // are taken in entry order, so events come out exactly as a test of every pair would give them.
  std::vector<uint32_t> movers, scenery;
  for (size_t j = 0; j < entries.size(); ++j)
    if (entries[j].usable) (entries[j].mover ? movers : scenery).push_back(uint32_t(j));
  std::vector<uint32_t> candidates;
  std::vector<Collider*> near;
  for (uint32_t i : movers) {
    const Entry& a = entries[i];
    candidates.clear();
    for (uint32_t j : movers)
      if (j != i && a.box.Overlaps(entries[j].box)) candidates.push_back(j);
    if (physics::CollidersNear(a.box, near)) {
      for (Collider* c : near) {
        // Only this phase's usable scenery: the grid holds every world's colliders.
        if (c->phaseStamp_ != phase) continue;
        const Entry& b = entries[c->entry_];
        if (!b.mover && a.box.Overlaps(b.box)) candidates.push_back(uint32_t(c->entry_));
      }
    } else {
      for (uint32_t j : scenery)
        if (a.box.Overlaps(entries[j].box)) candidates.push_back(j);
    }
    std::sort(candidates.begin(), candidates.end());
    for (uint32_t jj : candidates) {
      const size_t j = jj;
      const Entry& b = entries[j];
      if ((b.mover && j < i) || a.body == b.body) continue;
      Found f;
      if (TestPair(a, b, f)) {
        f.i = i;
        f.j = j;
        found.push_back(f);
      }
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const Found& x, const Found& y) { return x.t < y.t; });
  return found;
}

// The narrow phase of one pair whose bounds meet: touching at the end of the frame, or at some
// sub-step on the way (the earliest one, for the entry point and for a crossing that ends outside).
bool PhysicsWorld::TestPair(const Entry& a, const Entry& b, Found& out) {
  bool existing = pairs_.count(PairKey(a.collider->objectId(), b.collider->objectId())) > 0;
  float step = std::max(0.5f * std::max(a.now.MinExtent(), b.now.MinExtent()), kMinSubStep);
  int n = int(std::min(std::ceil((a.motion + b.motion) / step), float(kMaxSubSteps)));
  n = std::max(n, 1);
  ++shapeTests_;
  out.atEnd = physics::Overlap(a.now, b.now);
  out.t = 1;
  out.point = Vector3(0);
  bool touched = out.atEnd;
  if (out.atEnd) out.point = physics::ContactPoint(a.now, b.now);
  if (!out.atEnd || !existing) {
    for (int k = 0; k < n; ++k) {
      float t = float(k) / float(n);
      physics::Shape sa = sweeps_[a.sweep].At(t);
      physics::Shape sb = b.mover ? sweeps_[b.sweep].At(t) : b.now;
      ++shapeTests_;
      if (physics::Overlap(sa, sb)) {
        touched = true;
        out.t = t;
        out.point = physics::ContactPoint(sa, sb);
        break;
      }
    }
  }
  return touched;
}

// What the contacts found mean against the pair table: enters, exits (a crossing within the frame
// gives both) and the exits of pairs no longer touching. The table is brought up to date.
std::vector<PhysicsWorld::Event> PhysicsWorld::PairEvents(const std::vector<Entry>& entries,
                                                         const std::vector<Found>& found, uint64_t phase) {
  std::vector<Event> events;
  auto makeEvent = [&](Event::Kind kind, Collider* a, Collider* b, const Vector3& point) {
    Event ev;
    ev.kind = kind;
    ev.a = a;
    ev.b = b;
    ev.epochA = a->epoch_;
    ev.epochB = b->epoch_;
    ev.velocityA = entries[a->entry_].velocity;
    ev.velocityB = entries[b->entry_].velocity;
    ev.point = point;
    events.push_back(ev);
  };
  auto enterKind = [](bool trigger) { return trigger ? Event::Kind::TriggerEnter : Event::Kind::CollisionEnter; };
  auto exitKind = [](bool trigger) { return trigger ? Event::Kind::TriggerExit : Event::Kind::CollisionExit; };

  for (const Found& f : found) {
    Collider* a = entries[f.i].collider;
    Collider* b = entries[f.j].collider;
    bool trigger = a->isTrigger || b->isTrigger;
    uint64_t key = PairKey(a->objectId(), b->objectId());
    auto it = pairs_.find(key);
    if (it != pairs_.end() && it->second.trigger != trigger) {
      // Became (or stopped being) a trigger while touching: leave as the old kind, enter as the new.
      makeEvent(exitKind(it->second.trigger), a, b, f.point);
      pairs_.erase(it);
      it = pairs_.end();
    }
    if (it == pairs_.end()) {
      makeEvent(enterKind(trigger), a, b, f.point);
      if (f.atEnd) {
        pairs_[key] = Pair{a, b, a->epoch_, b->epoch_, trigger, phase};
      } else {
        makeEvent(exitKind(trigger), a, b, f.point);
      }
    } else if (f.atEnd) {
      it->second.seen = phase;
    } else {
      makeEvent(exitKind(trigger), a, b, f.point);
      pairs_.erase(it);
    }
  }
  std::vector<uint64_t> gone;
  for (auto& [key, p] : pairs_)
    if (p.seen != phase) gone.push_back(key);
  std::sort(gone.begin(), gone.end());  // a stable order, whatever the map does
  for (uint64_t key : gone) {
    Pair& p = pairs_[key];
    Collider* a = p.a.Get();
    Collider* b = p.b.Get();
    makeEvent(exitKind(p.trigger), a, b, physics::ContactPoint(entries[a->entry_].now, entries[b->entry_].now));
    pairs_.erase(key);
  }
  return events;
}

// The poses the next phase sweeps from; teleports are used up.
void PhysicsWorld::KeepHistory(std::vector<Entry>& entries) const {
  for (Entry& e : entries) {
    if (!e.usable) continue;
    e.collider->hasHistory_ = e.mover;
    if (e.mover) e.collider->previous_ = e.now;
  }
  for (Rigidbody* rb : physics::LiveBodies())
    if (&rb->gameObject().world() == &world_) rb->teleported_ = false;
}

void PhysicsWorld::Dispatch(const Event& ev) {
  Collider* a = ev.a.Get();
  Collider* b = ev.b.Get();
  // An earlier callback may have switched either side off: its remaining events this phase lapse.
  if (!a || !b || !LiveNow(*a) || !LiveNow(*b) || a->epoch_ != ev.epochA || b->epoch_ != ev.epochB) return;

  auto deliver = [&](const Handle<Collider>& self, const Handle<Collider>& other, const Vector3& relVel) {
    Collider* s = self.Get();
    if (!s) return;
    Handle<GameObject> targets[2] = {&s->gameObject(), nullptr};
    if (Rigidbody* rb = s->attachedRigidbody(); rb && &rb->gameObject() != &s->gameObject())
      targets[1] = &rb->gameObject();
    for (const Handle<GameObject>& target : targets) {
      GameObject* go = target.Get();
      if (!go) continue;
      World::ForEachActiveComponent(*go, [&](Component& comp) {
        Collider* o = other.Get();
        if (!o) return;
        switch (ev.kind) {
          case Event::Kind::TriggerEnter: comp.OnTriggerEnter(*o); break;
          case Event::Kind::TriggerExit: comp.OnTriggerExit(*o); break;
          case Event::Kind::CollisionEnter:
          case Event::Kind::CollisionExit: {
            Collision col;
            col.collider = o;
            col.gameObject = &o->gameObject();
            col.rigidbody = o->attachedRigidbody();
            col.transform = &o->transform();
            col.relativeVelocity = relVel;
            col.contactPoint = ev.point;
            if (ev.kind == Event::Kind::CollisionEnter)
              comp.OnCollisionEnter(col);
            else
              comp.OnCollisionExit(col);
            break;
          }
        }
      });
    }
  };
  // Once an event has started, both sides hear it, whatever the first side's callbacks did.
  deliver(ev.a, ev.b, ev.velocityA - ev.velocityB);
  deliver(ev.b, ev.a, ev.velocityB - ev.velocityA);
}

// ---- dynamic bodies ----------------------------------------------------------------------------

void PhysicsWorld::StepBodies(std::vector<Entry>& entries, float dt) {
  if (!(dt > 0)) return;
  // Each body's colliders, in entry order, gathered in one pass.
  std::unordered_map<const Rigidbody*, std::vector<Collider*>> byBody;
  for (const Entry& e : entries)
    if (e.body && !e.body->isKinematic) byBody[e.body].push_back(e.collider);
  static const std::vector<Collider*> kNone;
  for (Rigidbody* rbp : physics::LiveBodies()) {
    Rigidbody& rb = *rbp;
    GameObject& go = rb.gameObject();
    if (&go.world() != &world_ || rb.isKinematic || rb.IsPendingDestroy() || go.IsPendingDestroy()) continue;
    auto it = byBody.find(&rb);
    StepBody(rb, it != byBody.end() ? it->second : kNone, dt);
  }
}

namespace {
// A dynamic body's geometry in its own frame (rotation removed, world units): box corners and balls,
// and the solid box over their extent that carries its mass.
struct BodyShape {
  struct Ball {
    Vector3 c;
    float r;
  };
  std::vector<Vector3> corners;
  std::vector<Ball> balls;
  Vector3 com{0}, dim{0};
};

BodyShape ShapeOfBody(const std::vector<Collider*>& cols, const physics::Pose& pose, const Quaternion& qInv) {
  BodyShape body;
  for (Collider* c : cols) {
    physics::Shape s = c->WorldShape();
    if (!s.IsFinite()) continue;
    if (s.kind == physics::Shape::Kind::Sphere) {
      body.balls.push_back({qInv * (s.center - pose.position), s.radius});
      continue;
    }
    glm::mat3 m = glm::mat3_cast(s.rotation);
    for (int k = 0; k < 8; ++k) {
      Vector3 off = m[0] * (k & 1 ? s.half.x : -s.half.x) + m[1] * (k & 2 ? s.half.y : -s.half.y) +
                    m[2] * (k & 4 ? s.half.z : -s.half.z);
      body.corners.push_back(qInv * (s.center + off - pose.position));
    }
  }
  if (body.corners.empty() && body.balls.empty()) body.balls.push_back({Vector3(0), 0});
  Vector3 lo(INFINITY), hi(-INFINITY);
  for (const Vector3& p : body.corners) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  for (const BodyShape::Ball& b : body.balls) {
    lo = glm::min(lo, b.c - Vector3(b.r));
    hi = glm::max(hi, b.c + Vector3(b.r));
  }
  // Mass spread as a solid box over the colliders' extent, centred in it.
  body.com = (lo + hi) * 0.5f;
  body.dim = glm::max(hi - lo, Vector3(0.05f));
  return body;
}

// The lowest point of the body with its mass centre at `cx`, turned by `rot`.
float LowestPoint(const BodyShape& body, const Vector3& cx, const Quaternion& rot) {
  float y = INFINITY;
  for (const Vector3& p : body.corners) y = std::min(y, (cx + rot * (p - body.com)).y);
  for (const BodyShape::Ball& b : body.balls) y = std::min(y, (cx + rot * (b.c - body.com)).y - b.r);
  return y;
}

// Mass and the inverse inertia of the solid box about its centre.
struct BodyMass {
  float invM = 1;
  Vector3 invI{1};
  BodyMass(float m, const Vector3& dim) : invM(1.0f / m) {
    const Vector3 inertia = m / 12.0f * Vector3(dim.y * dim.y + dim.z * dim.z, dim.x * dim.x + dim.z * dim.z,
                                                dim.x * dim.x + dim.y * dim.y);
    invI = 1.0f / inertia;
  }
  glm::mat3 InvInertiaWorld(const Quaternion& rot) const {
    glm::mat3 r = glm::mat3_cast(rot);
    return r * glm::mat3(invI.x, 0, 0, 0, invI.y, 0, 0, 0, invI.z) * glm::transpose(r);
  }
};

// Where the body stands and how it moves: its mass centre, turn, velocity and spin.
struct BodyMotion {
  Vector3 x, v, w;
  Quaternion q;
};

// What the game asked of the body since its last step: forces, accelerations, torques, a spin kick.
struct Loads {
  Vector3 force, acceleration, torque, angularAcceleration, angularImpulse;
};

struct GroundContact {
  Vector3 r;
  float target, kn, kx, kz;
  float jn = 0, jx = 0, jz = 0;
};

// The ground plane's answer to the corners and balls below it: sequential impulses, the ground
// pushing (never pulling) and friction inside its cone, then the body lifted out of it.
bool PushFromGround(const PhysicsWorld& world, const BodyShape& body, const BodyMass& mass, BodyMotion& s, float h,
                    std::vector<GroundContact>& contacts) {
  const glm::mat3 iw = mass.InvInertiaWorld(s.q);
  contacts.clear();
  float deepest = 0;
  auto addContact = [&](const Vector3& p) {
    float depth = world.groundHeight - p.y;
    if (depth <= 0) return;
    deepest = std::max(deepest, depth);
    GroundContact c;
    c.r = p - s.x;
    auto effMass = [&](const Vector3& dir) {
      return mass.invM + glm::dot(dir, glm::cross(iw * glm::cross(c.r, dir), c.r));
    };
    c.kn = effMass(Vector3(0, 1, 0));
    c.kx = effMass(Vector3(1, 0, 0));
    c.kz = effMass(Vector3(0, 0, 1));
    float vn = (s.v + glm::cross(s.w, c.r)).y;
    c.target = vn < -world.bounceThreshold ? -world.bounciness * vn : 0.0f;
    contacts.push_back(c);
  };
  for (const Vector3& p : body.corners) addContact(s.x + s.q * (p - body.com));
  for (const BodyShape::Ball& b : body.balls) addContact(s.x + s.q * (b.c - body.com) - Vector3(0, b.r, 0));
  if (contacts.empty()) return false;

  auto apply = [&](const Vector3& r, const Vector3& impulse) {
    s.v += impulse * mass.invM;
    s.w += iw * glm::cross(r, impulse);
  };
  for (int it = 0; it < kContactIterations; ++it) {
    for (GroundContact& c : contacts) {
      Vector3 vp = s.v + glm::cross(s.w, c.r);
      float jn = std::max(c.jn + (c.target - vp.y) / c.kn, 0.0f);
      apply(c.r, Vector3(0, jn - c.jn, 0));
      c.jn = jn;
      float limit = world.friction * c.jn;
      vp = s.v + glm::cross(s.w, c.r);
      float jx = math::Clamp(c.jx - vp.x / c.kx, -limit, limit);
      apply(c.r, Vector3(jx - c.jx, 0, 0));
      c.jx = jx;
      vp = s.v + glm::cross(s.w, c.r);
      float jz = math::Clamp(c.jz - vp.z / c.kz, -limit, limit);
      apply(c.r, Vector3(0, 0, jz - c.jz));
      c.jz = jz;
    }
  }
  s.x.y += deepest;
  s.w *= 1.0f / (1.0f + 2.0f * h);  // rolling resistance, so a rolling body stops too
  return true;
}

// The frame in sub-steps no longer than kBodyStep: forces, drag, motion, then the ground's push.
// True when the body touched the ground in any of them.
bool Integrate(const PhysicsWorld& world, const Rigidbody& rb, const Loads& loads, const BodyShape& body,
               const BodyMass& mass, BodyMotion& s, float dt) {
  const int n = std::max(1, int(std::ceil(dt / kBodyStep)));
  const float h = dt / float(n);
  const Vector3 linAcc = (rb.useGravity ? world.gravity : Vector3(0)) + loads.force * mass.invM + loads.acceleration;
  s.w += mass.InvInertiaWorld(s.q) * loads.angularImpulse;
  bool grounded = false;
  std::vector<GroundContact> contacts;
  for (int step = 0; step < n; ++step) {
    glm::mat3 iw = mass.InvInertiaWorld(s.q);
    s.v += linAcc * h;
    s.w += (iw * loads.torque + loads.angularAcceleration) * h;
    s.v *= 1.0f / (1.0f + std::max(rb.drag, 0.0f) * h);
    s.w *= 1.0f / (1.0f + std::max(rb.angularDrag, 0.0f) * h);
    s.x += s.v * h;
    s.q = glm::normalize(s.q + Quaternion(0, s.w.x * h * 0.5f, s.w.y * h * 0.5f, s.w.z * h * 0.5f) * s.q);
    if (!world.groundEnabled) continue;
    grounded |= PushFromGround(world, body, mass, s, h, contacts);
  }
  return grounded;
}
}  // namespace

float PhysicsWorld::UsableMass(Rigidbody& rb) {
  float m = rb.mass;
  if (!(m > 0) || !std::isfinite(m)) {
    if (!rb.badMassLogged_)
      Debug::LogWarning(Format("Rigidbody on '{0}' has mass {1}; using 1", rb.gameObject().name, m));
    rb.badMassLogged_ = true;
    m = 1;
  }
  return m;
}

void PhysicsWorld::StepBody(Rigidbody& rb, const std::vector<Collider*>& cols, float dt) {
  Transform& tf = rb.transform();
  physics::Pose pose = physics::WorldPose(tf);
  if (!Finite(pose.position) || !std::isfinite(pose.rotation.w)) return;  // reported by the collider pass
  Quaternion q = glm::normalize(pose.rotation);
  const Quaternion qInv = glm::inverse(q);
  const BodyShape body = ShapeOfBody(cols, pose, qInv);
  const BodyMass mass(UsableMass(rb), body.dim);

  BodyMotion s{pose.position + q * body.com, rb.velocity, rb.angularVelocity, q};
  if (!Finite(s.v) || !Finite(s.w)) {
    Debug::LogWarning("Rigidbody on '" + rb.gameObject().name + "' had a non-finite velocity; it is reset to 0");
    s.v = s.w = Vector3(0);
  }

  const Vector3 zero(0);
  const bool pushed = rb.force_ != zero || rb.acceleration_ != zero || rb.torque_ != zero ||
                      rb.angularAcceleration_ != zero || rb.angularImpulse_ != zero || s.v != zero || s.w != zero;
  if (rb.sleeping_) {
    bool supported = groundEnabled && LowestPoint(body, s.x, s.q) <= groundHeight + 0.05f;
    if (!pushed && supported) return;
    rb.WakeUp();
  }

  const Loads loads{rb.force_, rb.acceleration_, rb.torque_, rb.angularAcceleration_, rb.angularImpulse_};
  const bool grounded = Integrate(*this, rb, loads, body, mass, s, dt);

  tf.SetRotation(s.q);
  tf.SetPosition(s.x - s.q * body.com);
  rb.velocity = s.v;
  rb.angularVelocity = s.w;
  rb.force_ = rb.acceleration_ = rb.torque_ = rb.angularAcceleration_ = rb.angularImpulse_ = Vector3(0);
  Settle(rb, grounded, dt);
}

// A body resting on the ground for half a second falls asleep.
void PhysicsWorld::Settle(Rigidbody& rb, bool grounded, float dt) {
  if (grounded && glm::length(rb.velocity) < 0.1f && glm::length(rb.angularVelocity) < 0.15f) {
    rb.restTime_ += dt;
    if (rb.restTime_ >= 0.5f) {
      rb.sleeping_ = true;
      rb.velocity = rb.angularVelocity = Vector3(0);
    }
  } else {
    rb.restTime_ = 0;
  }
}
}  // namespace dt
