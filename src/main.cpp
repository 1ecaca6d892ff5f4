// Oxmere: hides other programs' windows and shows them again, from the notification area.
#include <windows.h>

#include "forms/Program.h"
#include "forms/win32/ProgramWindows.h"
#include "platform/win32/Convert.h"
#include "platform/win32/ModulePath.h"
#include "platform/win32/Win32MouseHook.h"
#include "platform/win32/Win32Keyboard.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32Processes.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32WinEvents.h"
#include "remote/win32/CommandClient.h"
#include "remote/RemoteCommand.h"
#include "ui/win32/FatalError.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    using namespace oxm;
    ui::win32::InstallFatalErrorHandler();
    const Text programPath = win32::ModuleFileName();
    const Text commandLine = win32::FromW(GetCommandLineW());
    // A command (Oxmere.exe /hide ...) is handed to the running instance; this process never
    // becomes one.
    const remote::ParsedCommandLine parsed = remote::ParseCommandLine(commandLine);
    if (parsed.kind != remote::ParsedCommandLine::Kind::NotACommand)
        return remote::win32::RunCommand(parsed, programPath, kSingleInstanceMutex);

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
    win32::Win32Processes processes;
    platform.processes = &processes;
    SetPlatform(platform);

    // The common controls are loaded when first shown (ui/win32/CommonControls.h).
    win32::Win32ProgramWindows windows(instance);
    return RunProgram(windows, programPath, commandLine);
}
