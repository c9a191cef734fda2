#pragma once
// Memory for game objects and components. A scene load frees thousands of them and at once makes
// about as many of the same few sizes; the general allocator spends more on that churn than the
// build itself. Freed blocks wait in a list per size and are handed out again, so a reload reuses
// the memory of the scene it replaces. The world runs on one thread; so does this.
#include <cstddef>
#include <new>

namespace dt::object_pool {
void* Allocate(std::size_t size);
void Free(void* p, std::size_t size) noexcept;
}  // namespace dt::object_pool

namespace dt {
// The small lists every scene object owns (its components, its children) come and go with it by
// the thousand on a scene load: their blocks come from the same pool.
template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(object_pool::Allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { object_pool::Free(p, n * sizeof(T)); }
  friend bool operator==(const PoolAllocator&, const PoolAllocator&) { return true; }
};
}  // namespace dt

// Declared in a class (with a virtual destructor, so that delete passes the size of the object's
// own class), routes its heap copies through the pool.
#define DT_POOLED_ALLOCATION                                                                    \
  static void* operator new(std::size_t size) { return ::dt::object_pool::Allocate(size); }     \
  static void operator delete(void* p, std::size_t size) noexcept { ::dt::object_pool::Free(p, size); } \
  static void* operator new(std::size_t size, std::align_val_t a) { return ::operator new(size, a); } \
  static void operator delete(void* p, std::size_t, std::align_val_t a) noexcept { ::operator delete(p, a); }
