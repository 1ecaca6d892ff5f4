// The run's failure boundary on real windows: a window that the system refuses to make (here a
// CBT hook refuses it, as the system may) ends the run with an error box that no window owns
// and the failure exit code, and leaves no window of the program behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "forms/Program.h"
#include "forms/win32/ProgramWindows.h"
#include "platform/Platform.h"
#include "platform/win32/Convert.h"
#include "platform/win32/ModulePath.h"
#include "platform/win32/Win32Keyboard.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32Registry.h"
#include "support/TestText.h"

namespace oxm::win32 {
namespace {

// The program's mutex is left alone: an instance started by another test may hold it.
class NoOtherInstance : public ISingleInstance {
  public:
    bool CreateMutexAlreadyExists(const Text&) override { return false; }
};

const wchar_t* g_refusedClass = nullptr;

LRESULT CALLBACK RefuseOneClass(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_CREATEWND) {
        wchar_t name[64] = {};
        GetClassNameW(reinterpret_cast<HWND>(wp), name, 64);
        if (g_refusedClass && std::wstring(name) == g_refusedClass) return 1;
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

struct SeenBox {
    HWND box = nullptr;
    HWND owner = nullptr;
    std::wstring caption, text;
    bool programWindowLeft = false;
};
SeenBox* g_seen = nullptr;

// The box runs its own loop on this thread, which dispatches this thread timer: it reads the
// box, checks what is left of the program's windows, and answers it.
void CALLBACK ReadAndCloseBox(HWND, UINT, UINT_PTR, DWORD) {
    struct Find {
        HWND box = nullptr;
        bool programWindow = false;
    } find;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM lp) -> BOOL {
            auto& f = *reinterpret_cast<Find*>(lp);
            wchar_t name[64] = {};
            GetClassNameW(w, name, 64);
            const std::wstring cls(name);
            if (cls == L"#32770" && IsWindowVisible(w)) f.box = w;
            if (cls == L"TApplication" || cls == L"TFrmOxmereMain") f.programWindow = true;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&find));
    if (!find.box || g_seen->box) return;
    SeenBox& s = *g_seen;
    s.box = find.box;
    s.owner = GetWindow(find.box, GW_OWNER);
    s.programWindowLeft = find.programWindow;
    wchar_t text[512] = {};
    GetWindowTextW(find.box, text, 512);
    s.caption = text;
    GetDlgItemTextW(find.box, 0xFFFF, text, 512);
    s.text = text;
    PostMessageW(find.box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

TEST(ProgramRunOnWine, ARefusedWindowEndsTheRunWithAnOwnerlessBoxAndTheFailureCode) {
    Win32Registry registry;
    Win32Keyboard keyboard;
    Win32PlatformServices services;
    services.SetRegistry(&registry);
    services.SetKeyboard(&keyboard);
    NoOtherInstance noOther;
    Platform platform = services.MakePlatform();
    platform.singleInstance = &noOther;
    SetPlatform(platform);
    HHOOK hook = SetWindowsHookExW(WH_CBT, RefuseOneClass, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);

    for (const wchar_t* refused : {L"TApplication", L"TFrmOxmereMain"}) {
        SCOPED_TRACE(test::Narrow(std::wstring(refused)));
        g_refusedClass = refused;
        SeenBox seen;
        g_seen = &seen;
        const UINT_PTR timer = SetTimer(nullptr, 0, 10, ReadAndCloseBox);
        Win32ProgramWindows windows(GetModuleHandleW(nullptr));
        const int exitCode = RunProgram(windows, ModuleFileName(), u"win32_tests.exe /startMin");
        KillTimer(nullptr, timer);
        g_seen = nullptr;

        EXPECT_EQ(exitCode, kExitCodeFailed);
        ASSERT_NE(seen.box, nullptr) << "no error box";
        EXPECT_EQ(seen.text, L"Failed to create window '" + std::wstring(refused) + L"'");
        EXPECT_EQ(seen.caption,
                  L"win32_tests");  // the program file's name, as the error box has it
        EXPECT_EQ(seen.owner, nullptr);
        EXPECT_FALSE(seen.programWindowLeft)
            << "the box came before the program's windows were gone";
    }
    g_refusedClass = nullptr;
    UnhookWindowsHookEx(hook);
    SetPlatform(Platform{});
}

}  // namespace
}  // namespace oxm::win32
