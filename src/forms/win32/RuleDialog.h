#pragma once
// The dialog that edits one hide rule: program file, title text, action, and "Pick window..."
// which takes the program and title from a window of the visible list. A real dialog (the
// dialog manager runs it), so Tab, Enter, Esc and the underlined letters work.
#include <windows.h>

#include "engine/HideRules.h"

namespace oxm::win32 {

// Modal over the owner; true when the user chose OK, and the rule then holds a valid rule.
bool ShowRuleDialog(HWND owner, HideRule& rule);

}  // namespace oxm::win32
