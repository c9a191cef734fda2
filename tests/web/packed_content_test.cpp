// The phone page's content is content/ written compact (app/web/pack_content.py): no spaces, and
// "36.0" as 36. Every value must stay what it was, and the game must load the packed files as it
// loads the source.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "game/content/ContentLoader.h"

namespace fs = std::filesystem;

TEST(PackedContent, EveryJsonFileHoldsTheSameValues) {
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(DT_SOURCE_CONTENT_DIR)) {
    if (entry.path().extension() != ".json") continue;
    ++files;
    const fs::path packed = fs::path(DT_PACKED_CONTENT_DIR) / fs::relative(entry.path(), DT_SOURCE_CONTENT_DIR);
    SCOPED_TRACE(packed.string());
    std::ifstream a(entry.path()), b(packed);
    ASSERT_TRUE(b) << "missing from the packed content";
    const auto source = nlohmann::json::parse(a, nullptr, false), compact = nlohmann::json::parse(b, nullptr, false);
    ASSERT_FALSE(compact.is_discarded());
    // Whole and decimal numbers compare by value.
    EXPECT_EQ(source, compact);
    EXPECT_LT(fs::file_size(packed), fs::file_size(entry.path()));
  }
  EXPECT_GT(files, 20);
}

TEST(PackedContent, TheGameLoadsItAsTheSource) {
  auto source = dt::content::LoadAllContent(DT_SOURCE_CONTENT_DIR);
  auto packed = dt::content::LoadAllContent(DT_PACKED_CONTENT_DIR);
  ASSERT_TRUE(source) << source.error;
  ASSERT_TRUE(packed) << packed.error;
  ASSERT_EQ(source->levels.size(), packed->levels.size());
  ASSERT_EQ(source->fuelLevels.size(), packed->fuelLevels.size());
  EXPECT_EQ(source->vehicles.cars.size(), packed->vehicles.cars.size());
  EXPECT_EQ(source->characters.size(), packed->characters.size());
}
