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

void HideWindow(WinHandle window, bool remember);
void ShowHiddenWindow(WinHandle window, bool forget);
void HideAllVisibleWindows();
void RestoreAllHiddenWindows();
void SetShellWindowShown(bool shown, const Text& className);

}  // namespace oxm
