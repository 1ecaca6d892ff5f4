#pragma once
// The three calls the program makes into shell32.dll, with the library loaded the first time
// one is made rather than with the program: a command process (Oxmere.exe /hide ...) makes
// none, and under Wine the library brings shlwapi and shcore with it, a good part of such a
// process's start. Each fails as the call does when the library or the call is missing.
#include <windows.h>

#include <shellapi.h>

namespace oxm::win32 {

BOOL ShellNotifyIcon(DWORD message, NOTIFYICONDATAW* data);
HINSTANCE ShellExecuteFile(HWND owner, const wchar_t* verb, const wchar_t* file,
                           const wchar_t* params, const wchar_t* dir, int show);
UINT ExtractIcons(const wchar_t* file, int index, HICON* large, HICON* small, UINT count);

}  // namespace oxm::win32
