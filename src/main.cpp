// Oxmere: hides other programs' windows and shows them again, from the notification area.
#include <windows.h>

#include "forms/Program.h"
#include "forms/win32/ProgramWindows.h"
#include "platform/win32/Convert.h"
#include "platform/win32/ModulePath.h"
#include "platform/win32/Win32MouseHook.h"
#include "platform/win32/Win32Keyboard.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32WinEvents.h"
#include "ui/win32/FatalError.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    using namespace oxm;
    ui::win32::InstallFatalErrorHandler();
    win32::Win32Registry registry;
    win32::Win32Keyboard keyboard;
    win32::Win32PlatformServices services;
    services.SetRegistry(&registry);
    services.SetKeyboard(&keyboard);
    win32::Win32MouseHook mouseHook;
    Platform platform = services.MakePlatform();
    platform.mouseHook = &mouseHook;
    win32::Win32WinEvents winEvents;
    platform.winEvents = &winEvents;
    SetPlatform(platform);

    // The common controls are loaded when first shown (ui/win32/CommonControls.h).
    win32::Win32ProgramWindows windows(instance);
    return RunProgram(windows, win32::ModuleFileName(), win32::FromW(GetCommandLineW()));
}
