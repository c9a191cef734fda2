/*
 * Builds levels on demand through the builder given to Reset and caches each root by index, so
 * asking again returns the same object until DropAllBut or Reset lets it go.
 */
#include "game/flow/LevelList.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/World.h"

using namespace dt;

void LevelList::Reset(size_t count, Builder build, Preparer prepare) {
  DropAllBut(nullptr);
  levels_.assign(count, {});
  build_ = std::move(build);
  prepare_ = std::move(prepare);
}

void LevelList::Prepare(size_t i) const {
  if (i < levels_.size() && prepare_) prepare_(i);
}

GameObject* LevelList::Build(size_t i) {
  if (i >= levels_.size()) {
    Debug::LogError("Level " + std::to_string(i) + " is outside the " + std::to_string(levels_.size()) +
                    " levels of its list: nothing is built");
    return nullptr;
  }
  if (levels_[i]) return levels_[i].Get();
  GameObject* level = build_ ? build_(i) : nullptr;
  if (!level) Debug::LogError("Level " + std::to_string(i) + " could not be built");
  levels_[i] = level;
  return level;
}

void LevelList::DropAllBut(const GameObject* keep) {
  for (auto& level : levels_) {
    if (!level || level.Get() == keep) continue;
    level->SetActive(false);
    level->world().Destroy(level.Get());
    // Cleared last, because the two calls above reach the object through this handle; the empty
    // entry makes a later Build construct the level afresh.
    level = {};
  }
}
