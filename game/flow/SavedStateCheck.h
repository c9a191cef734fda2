#pragma once
// Brings every value the game reads from the store into the range the game can play with, once per
// scene load and before any controller reads it: a hand-edited or damaged save (a vehicle index past
// the catalogue, a NaN speed, a negative balance) must not soft-lock the game, and no controller
// needs a guard of its own. Each repaired key gets one warning line naming it; keys that are absent
// stay absent, and sound values are left exactly as they are.
#include "game/content/ContentTypes.h"

namespace SavedStateCheck {
// The number of keys repaired.
int BringIntoRange(const dt::content::GameContent& content);
}  // namespace SavedStateCheck
