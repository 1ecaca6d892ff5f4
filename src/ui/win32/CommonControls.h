#pragma once
// The common controls, version 6 (themed), loaded the first time something that is shown needs
// them: the settings window's controls, the About box, a menu, a message box, an image list.
// A program started hidden that nobody opens never loads the library, so its manifest does not
// name it; a second manifest in the resources (kCommonControlsManifest) does, and is activated
// on this thread when the controls are first needed.
#include <windows.h>

#include <commctrl.h>

#include "platform/win32/Handles.h"

namespace oxm::ui::win32 {

// Resource id of the manifest that binds version 6 of the common controls (res/Oxmere.rc).
constexpr int kCommonControlsManifest = 101;

// Activates that manifest on the calling (user interface) thread for the rest of its life,
// loads the library and registers its classes; true when it is there. Only the first call
// does anything. Call it before creating a control or a window that shows one.
bool EnsureCommonControls();

// Unloads the library, and with it the theme it opened, when nothing made from it is left on
// this thread: no window of one of its classes, no image list. The manifest stays active, and
// EnsureCommonControls loads the library again when it is next needed.
void ReleaseCommonControls();

// The library's image list functions, reached through EnsureCommonControls, so that no import
// loads the library at start.
HIMAGELIST ImageListCreate(int cx, int cy, UINT flags, int initial, int grow);
void ImageListDestroy(HIMAGELIST list);
void ImageListRemoveAll(HIMAGELIST list);
int ImageListReplaceIcon(HIMAGELIST list, int index, HICON icon);
HICON ImageListGetIcon(HIMAGELIST list, int index, UINT flags);

using UniqueHimagelist = oxm::win32::UniqueHandle<HIMAGELIST, ImageListDestroy>;

}  // namespace oxm::ui::win32
