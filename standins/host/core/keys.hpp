#pragma once

#include <optional>
#include <string_view>

#include "sdk/plugin.h"

namespace tindral::host {

struct KeyEvent {
    int key = 0;
    int mods = 0;
    int action = TINDRAL_KEY_PRESS;
    int scancode = 0;

    /// The modifiers that are held down, as opposed to locked.
    int held_mods() const { return mods & ~(TINDRAL_MOD_CAPS_LOCK | TINDRAL_MOD_NUM_LOCK); }
};

/// The press of a combination such as "Ctrl+Shift+]", "Enter" or "n". Case does not matter.
std::optional<KeyEvent> parse_keys(std::string_view combination);

}  // namespace tindral::host
