/*
 * Holds preferences in a Storage that backends can share, so one loads what another saved.
 */
#include "engine/core/Log.h"
#include "engine/prefs/PrefsBackend.h"

namespace dt {

// A null argument gets a fresh Storage, so later dereferences need no check.
MemoryPrefsBackend::MemoryPrefsBackend(std::shared_ptr<Storage> storage)
    : storage_(storage ? std::move(storage) : std::make_shared<Storage>()) {}

PrefMap MemoryPrefsBackend::Load() { return storage_->saved; }

bool MemoryPrefsBackend::Save(const PrefMap& entries) {
  // Fails before the copy, leaving the previous snapshot and count intact.
  if (storage_->failSaves) {
    Debug::LogError("could not save the in-memory preferences (failure injected by a test)");
    return false;
  }
  storage_->saved = entries;
  ++storage_->saves;
  return true;
}

}  // namespace dt
