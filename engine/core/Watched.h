#pragma once
// A value field whose owner hears of every write: it reads like the value (members, operators, glm
// functions), and assignment or a compound assignment that changes its bits calls
// `owner->OnWatchedWrite()`. Member writes such as `.x = 1` bypass the owner and must not be used:
// write the whole value. A copy is a plain value again: `auto v = t.localPosition;` then changing `v`
// tells no one.
#include <cstring>
#include <type_traits>

namespace dt {

template <class T, class Owner>
class Watched : public T {
 public:
  Watched(const T& value, Owner* owner) : T(value), owner_(owner) {}
  Watched(const Watched& other) : T(static_cast<const T&>(other)), owner_(nullptr) {}
  Watched& operator=(const Watched& other) { return *this = static_cast<const T&>(other); }
  Watched& operator=(const T& value) {
    // Bitwise, so that writing the same value tells no one and -0 / +0 counts as a change.
    if (std::memcmp(static_cast<const T*>(this), &value, sizeof(T)) == 0) return *this;
    T::operator=(value);
    if (owner_) owner_->OnWatchedWrite();
    return *this;
  }
  template <class U>
  Watched& operator+=(const U& u) { return *this = T(value() + u); }
  template <class U>
  Watched& operator-=(const U& u) { return *this = T(value() - u); }
  template <class U>
  Watched& operator*=(const U& u) { return *this = T(value() * u); }
  template <class U>
  Watched& operator/=(const U& u) { return *this = T(value() / u); }
  // Reading an element only; an element write would bypass the owner.
  auto operator[](int i) const { return T::operator[](i); }

  const T& value() const { return *this; }

 private:
  Owner* owner_;
};

// The same for a float field.
template <class Owner>
class WatchedFloat {
 public:
  WatchedFloat(float value, Owner* owner) : value_(value), owner_(owner) {}
  WatchedFloat(const WatchedFloat& other) : value_(other.value_), owner_(nullptr) {}
  WatchedFloat& operator=(const WatchedFloat& other) { return *this = float(other); }
  WatchedFloat& operator=(float value) {
    if (std::memcmp(&value_, &value, sizeof(float)) == 0) return *this;
    value_ = value;
    if (owner_) owner_->OnWatchedWrite();
    return *this;
  }
  WatchedFloat& operator+=(float u) { return *this = value_ + u; }
  WatchedFloat& operator-=(float u) { return *this = value_ - u; }
  WatchedFloat& operator*=(float u) { return *this = value_ * u; }
  WatchedFloat& operator/=(float u) { return *this = value_ / u; }
  operator float() const { return value_; }
  float value() const { return value_; }

 private:
  float value_;
  Owner* owner_;
};
}  // namespace dt
