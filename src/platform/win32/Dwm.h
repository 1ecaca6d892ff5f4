#pragma once
// The desktop window manager's window attributes, with dwmapi.dll loaded the first time one is
// asked for: an idle program never asks, and the library is not worth loading for it.
#include <windows.h>

namespace oxm::win32 {

// Loads the library if it is not loaded yet; call it on one thread before others may ask.
void LoadDwm();
// DwmGetWindowAttribute; E_NOTIMPL when the library or the call is missing.
HRESULT DwmWindowAttribute(HWND window, DWORD attribute, void* value, DWORD size);

}  // namespace oxm::win32
