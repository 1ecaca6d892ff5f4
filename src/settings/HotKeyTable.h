#pragma once
// The program's global hotkeys: their registry value names, default shortcuts and
// what the registration last made of them.
#include <cstdint>

#include "platform/Types.h"

namespace oxm {

// One global hotkey. The numeric fields stay 0 until the row's first successful
// registration; only the registration changes them.
struct aHotKey {
    std::int32_t KeyModifiers = 0;  // MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4
    std::uint16_t VirtualKey = 0;
    std::int32_t HotKeyId = 0;
    Text ValueName;    // registry value holding the row's shortcut text
    Text DefaultText;  // used when no text is stored
};

// Row 0 hides the foreground window, row 1 hides it to a tray icon of its own, row 2 opens
// the program menu, row 3 shows the window hidden last, row 4 opens the window finder. Rows 3
// and 4 have no default: no key is taken from anyone unless the user assigns one.
inline constexpr int kHotKeyRows = 5;
extern aHotKey HotKeys[kHotKeyRows];

}  // namespace oxm
