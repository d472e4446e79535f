/*
 * Moves key bindings between memory and one text value in the settings store; loading always
 * yields a set, because empty or unparsable text gives the defaults.
 */
#include "player/control_bindings.hpp"

#include "platform/log.hpp"
#include "progression/keys.hpp"

namespace vb {

KeyBindings LoadKeyBindings(SettingsStore& store) {
    std::string text = keys::Get(store, keys::keyBindings);
    if (text.empty()) return KeyBindings::Defaults();
    std::string error;
    if (auto parsed = KeyBindings::Parse(text, &error)) return *parsed;
    LogLine("input: the stored key bindings are not usable (" + error + "); the default keys apply");
    return KeyBindings::Defaults();
}

void SaveKeyBindings(SettingsStore& store, const KeyBindings& bindings) {
    keys::Set(store, keys::keyBindings, bindings.Serialise());
}

}  // namespace vb
