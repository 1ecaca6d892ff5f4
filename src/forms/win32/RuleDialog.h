#pragma once
// The dialog that edits one hide rule: program file, title text, action, and "Pick window..."
// which takes the program and title from a window of the visible list. A window of class
// "TFrmHideRule" like the program's others, run modally like the About box; Tab, Enter, Esc
// and the underlined letters work as in any dialog. What it says and decides is TRuleDialog's
// (forms/RulesPage.h).
#include <windows.h>

#include "platform/HideRule.h"

namespace oxm {
class TRuleDialog;
}

namespace oxm::win32 {

inline constexpr wchar_t kRuleDialogClassName[] = L"TFrmHideRule";

// Modal over the owner (disabled meanwhile); true when the user chose OK, and the rule then
// holds a valid rule. A quit message ends the dialog as Cancel and is posted again for the
// outer loop. A dialog that cannot be made throws AppError.
bool ShowRuleDialog(HWND owner, HideRule& rule);

// For tests: the state behind an open dialog, nullptr for any other window.
TRuleDialog* RuleDialogModelOf(HWND dialog);

}  // namespace oxm::win32
