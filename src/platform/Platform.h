#pragma once
// The set of platform services the program runs on. main() fills it with the Win32
// implementations; tests fill it with fakes.
#include "platform/Keyboard.h"
#include "platform/MouseHook.h"
#include "platform/Processes.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/WinEvents.h"
#include "platform/WindowTags.h"
#include "platform/WindowSystem.h"

namespace oxm {

struct Platform {
    IWindowInspector* inspector = nullptr;
    IWindowPlacer* placer = nullptr;
    IWindowEnumerator* enumerator = nullptr;
    IForeground* foreground = nullptr;
    IWorkArea* workArea = nullptr;
    INotifyIcons* notifyIcons = nullptr;
    IHotkeys* hotkeys = nullptr;
    IShell* shell = nullptr;
    ISingleInstance* singleInstance = nullptr;
    IRegistry* registry = nullptr;
    IKeyboardLayout* keyboard = nullptr;
    // Optional: without it hidden windows carry no mark and nothing is taken back at start.
    IWindowTags* windowTags = nullptr;
    // Optional: without it a window that names no icon of its own is listed without one.
    IFileIcons* fileIcons = nullptr;
    // Optional: without it a right-click on a minimise button is never taken.
    IMouseHook* mouseHook = nullptr;
    // Optional: without it rules act only on windows already open when they are loaded or saved.
    IWinEvents* winEvents = nullptr;
    // Optional: without it no window is known as that of a program started by /run.
    IProcesses* processes = nullptr;
};

// The services in use. Set once at start (or per test) before any module uses them.
Platform& Sys();
void SetPlatform(const Platform& p);

}  // namespace oxm
