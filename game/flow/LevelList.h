#pragma once
// The levels of one list of the content (the normal ones or the fuel ones), indexed by their saved
// key. Only the level being played is built as objects: building all of them cost most of a scene
// load, and the world walks every live object each frame. An entry reads empty until its level is
// built, and again once a load has dropped it.
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/scene/GameObject.h"

class LevelList {
 public:
  // Makes level `index`'s objects, hidden; null when it cannot.
  using Builder = std::function<dt::GameObject*(size_t index)>;
  // Readies what level `index` will need when it is shown, without building it (see Prepare).
  using Preparer = std::function<void(size_t index)>;

  // `count` levels, none built yet.
  void Reset(size_t count, Builder build, Preparer prepare = {});

  size_t size() const { return levels_.size(); }
  bool empty() const { return levels_.empty(); }
  // Level i's root while it is built, else empty.
  const dt::Handle<dt::GameObject>& operator[](size_t i) const { return levels_[i]; }
  auto begin() const { return levels_.begin(); }
  auto end() const { return levels_.end(); }

  // Level i, built now (hidden) unless it already is; null for an index outside the list or when
  // the builder fails (logged).
  dt::GameObject* Build(size_t i);
  // Level i is the next to be played (the win screen is up): what its first frame would otherwise
  // make is made now. Nothing changes in the world; an index outside the list does nothing.
  void Prepare(size_t i) const;
  // Every built level but `keep` goes: hidden at once, so that the searches of this frame no longer
  // find its objects, and destroyed at the end of the frame.
  void DropAllBut(const dt::GameObject* keep);

 private:
  std::vector<dt::Handle<dt::GameObject>> levels_;
  Builder build_;
  Preparer prepare_;
};
