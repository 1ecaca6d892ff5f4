#pragma once
// Crash recovery: hidden windows carry a mark naming the instance that hid them, so a later
// start can take back the windows of an instance that was killed or crashed.
#include "platform/Types.h"

namespace oxm {

// Marks the window as hidden by this instance, and clears the mark; nothing without a mark
// store. A window that refuses the mark is hidden all the same.
void MarkWindow(WinHandle window);
void UnmarkWindow(WinHandle window);

// Hidden windows carry a mark naming this instance while they are in HiddenWindows. The exit
// command that leaves them hidden on purpose clears the marks, so no later start takes them.
void LeaveHiddenWindowsHidden();
// At start: every window marked by an instance that no longer runs becomes a record of
// HiddenWindows (caption and icon read now; an untitled one is named after its program) and
// is marked as this instance's, whatever the listing rules say of it now. Windows of a running
// instance are left alone.
void AdoptOrphanedHiddenWindows();

}  // namespace oxm
