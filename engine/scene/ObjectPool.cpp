#include "engine/scene/ObjectPool.h"

#include <cstdint>

namespace dt::object_pool {
namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;  // the address checker sees every block come and go
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kStep = 16;         // sizes are rounded up to this (and blocks aligned to it)
constexpr std::size_t kLargest = 1024;    // bigger objects go to the general allocator
constexpr std::size_t kChunk = 64 * 1024;  // blocks are cut from chunks of this size
static_assert(alignof(std::max_align_t) <= kStep);

struct FreeBlock {
  FreeBlock* next;
};
// Zero-initialised before any constructor runs, so objects made during static start-up are fine.
FreeBlock* g_free[kLargest / kStep + 1];
unsigned char* g_chunkAt = nullptr;
std::size_t g_chunkLeft = 0;

std::size_t ClassOf(std::size_t size) { return (size + kStep - 1) / kStep; }
}  // namespace

void* Allocate(std::size_t size) {
  if (!kPooled || size > kLargest) return ::operator new(size);
  const std::size_t k = ClassOf(size == 0 ? 1 : size);
  if (FreeBlock* b = g_free[k]) {
    g_free[k] = b->next;
    return b;
  }
  const std::size_t bytes = k * kStep;
  if (g_chunkLeft < bytes) {
    // The rest of the old chunk is left unused: at most one largest block per chunk.
    g_chunkAt = static_cast<unsigned char*>(::operator new(kChunk));
    g_chunkLeft = kChunk;
  }
  void* p = g_chunkAt;
  g_chunkAt += bytes;
  g_chunkLeft -= bytes;
  return p;
}

void Free(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (!kPooled || size > kLargest) {
    ::operator delete(p);  // unsized: clang before 19 declares the sized form only with -fsized-deallocation
    return;
  }
  auto* b = static_cast<FreeBlock*>(p);
  const std::size_t k = ClassOf(size == 0 ? 1 : size);
  b->next = g_free[k];
  g_free[k] = b;
}
}  // namespace dt::object_pool
