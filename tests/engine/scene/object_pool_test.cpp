#include "engine/scene/ObjectPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace dt {
namespace {

struct Block {
  unsigned char* p;
  size_t size;
  unsigned char fill;
};

bool Intact(const Block& b) {
  for (size_t i = 0; i < b.size; ++i)
    if (b.p[i] != b.fill) return false;
  return true;
}

// Blocks of the sizes objects come in, freed and asked for again in a churn like a scene reload:
// every live block stays aligned, whole and apart from the others.
TEST(ObjectPool, LiveBlocksStayAlignedAndApartThroughFreesAndReuse) {
  const size_t sizes[] = {1, 15, 16, 17, 48, 200, 1023, 1024, 1025, 4000};
  std::vector<Block> live;
  unsigned char fill = 1;
  auto allocate = [&](size_t size) {
    auto* p = static_cast<unsigned char*>(object_pool::Allocate(size));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u) << "size " << size;
    std::memset(p, fill, size);
    live.push_back({p, size, fill});
    fill = static_cast<unsigned char>(fill % 250 + 1);
  };
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 300; ++i) allocate(sizes[i % std::size(sizes)]);
    // Free every other block, then fill the holes with the sizes shifted by one.
    std::vector<Block> kept;
    for (size_t i = 0; i < live.size(); ++i) {
      if (i % 2) {
        object_pool::Free(live[i].p, live[i].size);
      } else {
        kept.push_back(live[i]);
      }
    }
    live.swap(kept);
    for (int i = 0; i < 150; ++i) allocate(sizes[(i + 1) % std::size(sizes)]);
    for (const Block& b : live) ASSERT_TRUE(Intact(b)) << "a block of " << b.size << " bytes was overwritten";
  }
  for (const Block& b : live) object_pool::Free(b.p, b.size);
}

}  // namespace
}  // namespace dt
