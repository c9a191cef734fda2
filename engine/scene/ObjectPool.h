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

// Declared in a class (with a virtual destructor, so that delete passes the size of the object's
// own class), routes its heap copies through the pool.
#define DT_POOLED_ALLOCATION                                                                    \
  static void* operator new(std::size_t size) { return ::dt::object_pool::Allocate(size); }     \
  static void operator delete(void* p, std::size_t size) noexcept { ::dt::object_pool::Free(p, size); } \
  static void* operator new(std::size_t size, std::align_val_t a) { return ::operator new(size, a); } \
  static void operator delete(void* p, std::size_t, std::align_val_t a) noexcept { ::operator delete(p, a); }
