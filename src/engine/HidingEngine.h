#pragma once
// Hiding and showing windows through the window placement, one at a time or all at once,
// and the shell's own windows (desktop icons, taskbar).
#include <functional>

#include "engine/WindowCatalogue.h"
#include "platform/Types.h"

namespace oxm {

// Told, once per window, when a window cannot be hidden because its program runs with higher
// rights than this one; the argument is the window's title. Setting it starts a new count.
void SetHideRefusedNotice(std::function<void(const Text& title)> notice);

// A window goes with its visible owned windows (dialogs, palettes, and theirs), and comes
// back with those that are still there, in their z-order, the one that was active on top.
void HideWindow(WinHandle window, bool remember);
void ShowHiddenWindow(WinHandle window, bool forget);
// Drops every record of a window shown already, and its marks, without showing it again: a
// second show would take the focus back from the dialog that was given it.
void ForgetHiddenWindow(WinHandle window);
// The window of the newest record in HiddenWindows that is still hidden, 0 when none.
WinHandle LastHiddenWindow();
// `each`, when given, is called after each window.
void HideAllVisibleWindows(const std::function<void()>* each = nullptr);
void RestoreAllHiddenWindows(const std::function<void()>* each = nullptr);
void SetShellWindowShown(bool shown, const Text& className);

}  // namespace oxm
