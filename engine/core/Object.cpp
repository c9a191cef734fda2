#include "engine/core/Object.h"

#include <vector>

namespace dt {
namespace {
struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};
struct Registry {
  std::vector<Slot> slots{Slot{}};  // slot 0 is the null id
  std::vector<uint32_t> free;
  size_t live = 0;
};
Registry& Reg() {
  static Registry r;
  return r;
}
}  // namespace

Object::Object() {
  Registry& r = Reg();
  uint32_t index;
  if (!r.free.empty()) {
    index = r.free.back();
    r.free.pop_back();
  } else {
    index = uint32_t(r.slots.size());
    r.slots.push_back(Slot{});
  }
  r.slots[index].object = this;
  id_ = ObjectId{index, r.slots[index].generation};
  ++r.live;
}

Object::~Object() { ReleaseId(); }

void Object::ReleaseId() {
  Registry& r = Reg();
  Slot& s = r.slots[id_.index];
  if (s.object != this) return;  // released already; the slot may hold a newer object
  s.object = nullptr;
  ++s.generation;  // every handle to this slot now reads as empty
  r.free.push_back(id_.index);
  --r.live;
}

Object* Object::Resolve(ObjectId id) {
  if (id.index == 0) return nullptr;
  Registry& r = Reg();
  if (id.index >= r.slots.size()) return nullptr;
  const Slot& s = r.slots[id.index];
  return s.generation == id.generation ? s.object : nullptr;
}

size_t Object::LiveCount() { return Reg().live; }
}  // namespace dt
