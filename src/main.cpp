// Oxmere: hides other programs' windows and shows them again, from the notification area.
#include <windows.h>

#include <cstdlib>
#include <exception>
#include <new>
#include <typeinfo>

#include "engine/WindowCatalogue.h"
#include "engine/WindowMarks.h"
#include "forms/MainForm.h"
#include "forms/win32/MainWindow.h"
#include "platform/win32/Convert.h"
#include "platform/win32/ModulePath.h"
#include "platform/win32/Win32MouseHook.h"
#include "platform/win32/Win32Keyboard.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32Processes.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32WinEvents.h"
#include "settings/AppTexts.h"
#include "remote/win32/CommandClient.h"
#include "settings/AutoStart.h"
#include "ui/Application.h"
#include "ui/CommandLine.h"
#include "ui/win32/ApplicationWindow.h"

namespace {
// One instance per logon session: no namespace prefix, so the name lives in the session's
// local namespace.
constexpr char16_t kSingleInstanceMutex[] = u"{6F1D2C84-93B7-4E0A-B5C2-7A4E19D3F0B6}";
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    using namespace oxm;
    const Text programPath = win32::ModuleFileName();
    // A command (Oxmere.exe /hide ...) is handed to the running instance; this process never
    // becomes one.
    const remote::ParsedCommandLine parsed = remote::ParseCommandLine(win32::FromW(GetCommandLineW()));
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

    {
        TFrmOxmereMain form;
        win32::MainWindow mainWindow(form, appWindow);
        ui::Guarded([&] { form.FormCreate(); });
        // Windows left hidden by an instance that crashed or was killed: ours from now on.
        // Taken back once the tray icon and the hotkeys are live, so that they come up as
        // soon as the floor's would; nothing reads the hidden list before the loop runs.
        ui::Guarded([] { AdoptOrphanedHiddenWindows(); });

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

// The containers report a broken limit through these. The library's own versions build
// std::logic_error and its kin, whose strings link the library's narrow, wide and
// reference-counted string code (about 50 KiB) into a program that uses none of them. These
// throw the same kinds of error with the same texts, which the error box shows as before.
namespace {
class RuntimeLimit : public std::exception {
public:
    explicit RuntimeLimit(const char* what) : what_(what) {}
    const char* what() const noexcept override { return what_; }

private:
    const char* what_;
};
}  // namespace

namespace std {
void __throw_bad_exception() { throw bad_exception(); }
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_logic_error(const char* s) { throw RuntimeLimit(s); }
void __throw_domain_error(const char* s) { throw RuntimeLimit(s); }
void __throw_invalid_argument(const char* s) { throw RuntimeLimit(s); }
void __throw_length_error(const char* s) { throw RuntimeLimit(s); }
void __throw_out_of_range(const char* s) { throw RuntimeLimit(s); }
// The format's arguments are left out: the text still names the container that refused.
void __throw_out_of_range_fmt(const char* fmt, ...) { throw RuntimeLimit(fmt); }
void __throw_runtime_error(const char* s) { throw RuntimeLimit(s); }
void __throw_range_error(const char* s) { throw RuntimeLimit(s); }
void __throw_overflow_error(const char* s) { throw RuntimeLimit(s); }
void __throw_underflow_error(const char* s) { throw RuntimeLimit(s); }
}  // namespace std
#endif
