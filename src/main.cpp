// Oxmere: hides other programs' windows and shows them again, from the notification area.
#include <windows.h>

#include <cstdlib>

#include "forms/FormMain.h"
#include "forms/win32/MainWindow.h"
#include "platform/win32/Convert.h"
#include "platform/win32/ModulePath.h"
#include "platform/win32/Win32MouseHook.h"
#include "platform/win32/Win32Keyboard.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32WinEvents.h"
#include "settings/uGlobal.h"
#include "ui/Application.h"
#include "ui/CommandLine.h"
#include "ui/win32/Win32Ui.h"
#include "windows/MyWindowsAPI.h"

namespace {
// One instance per logon session: no namespace prefix, so the name lives in the session's
// local namespace.
constexpr char16_t kSingleInstanceMutex[] = u"{6F1D2C84-93B7-4E0A-B5C2-7A4E19D3F0B6}";
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    using namespace oxm;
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

    const Text programPath = win32::ModuleFileName();
    SetProgramPath(programPath);

    // Initialise the application object. The common controls are loaded when first shown
    // (ui/win32/CommonControls.h).
    ui::TApplication& app = ui::Application();
    app.Title = ui::TApplication::TitleFromProgramPath(programPath);

    if (Sys().singleInstance->CreateMutexAlreadyExists(kSingleInstanceMutex)) return 0;

    ui::win32::Win32Application appWindow(instance);
    app.Peer = &appWindow;
    SetApplicationWindow(win32::FromHwnd(appWindow.Hwnd()));
    app.MainFormOnTaskBar = true;
    // Windows left hidden by an instance that crashed or was killed: ours from now on.
    ui::Guarded([] { AdoptOrphanedHiddenWindows(); });

    {
        TFrmOxmereMain form;
        win32::MainWindow mainWindow(form, appWindow);
        ui::Guarded([&] { form.FormCreate(); });

        app.ShowMainForm = ui::ParamStr(win32::FromW(GetCommandLineW()), 1) != StartMinimizedSwitch;
        app.Run();
        app.Peer = nullptr;
    }
    FreeProgramIcons();
    return 0;
}

#if defined(__GLIBCXX__)
// The library's default handler for an exception nobody caught prints its demangled type,
// which links a whole demangler into the program. Every exception here is caught at the
// boundary it crosses, so ending at once loses nothing.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
#endif
