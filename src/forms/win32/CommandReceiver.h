#pragma once
// The main window's side of a command from the command line: a WM_COPYDATA record, checked,
// carried out, and answered.
#include <windows.h>

#include "forms/MainForm.h"

namespace oxm::win32 {

// Answers WM_COPYDATA sent to the main window. Anything but a well-formed command record
// changes nothing and is answered with 0.
LRESULT ReceiveCommand(TFrmOxmereMain& form, HWND main, LPARAM lp);

}  // namespace oxm::win32
