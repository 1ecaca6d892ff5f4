#pragma once
// The About box on screen: a window of class "TFrmAbout" that draws a TFrmAbout and feeds
// it the user's clicks, hovers, drags and the animation timer.
#include <windows.h>

namespace oxm {
class TFrmAbout;
}

namespace oxm::win32 {

inline constexpr wchar_t kAboutClassName[] = L"TFrmAbout";

// Creates a new box, shows it modally over `owner` (disabled meanwhile) and destroys it once
// it closes. `applicationWindow` is the owner handed to the shell for the support link.
// Answers IDOK for the OK button, Enter and Esc, IDCANCEL for the close button. Messages for
// other windows (hotkeys, notification icons) are dispatched while the box is open; a quit
// message ends the box and is posted again for the outer loop. A box that cannot be made
// throws AppError.
int ShowAboutBox(HWND owner, HWND applicationWindow);

// For tests: the state behind an open box, nullptr for any other window.
TFrmAbout* AboutModelOf(HWND box);

}  // namespace oxm::win32

namespace oxm {
using win32::ShowAboutBox;
}
