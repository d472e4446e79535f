#pragma once
// The keyboard bindings the player chose, remembered in the store.
#include "platform/input.hpp"
#include "platform/store.hpp"

namespace vb {

// The stored bindings; the defaults when none are stored or the stored text is broken
// (which is logged, and left in the store for the player to mend).
KeyBindings LoadKeyBindings(SettingsStore& store);
void SaveKeyBindings(SettingsStore& store, const KeyBindings& bindings);

}  // namespace vb
