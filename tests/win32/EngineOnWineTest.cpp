// Per-window notification icons and the shell's own windows, on real Wine.
#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cwchar>
#include <utility>
#include <vector>
#include <thread>

#include "engine/HidingEngine.h"
#include "engine/WindowCatalogue.h"
#include "engine/WindowTrayIcons.h"
#include "platform/win32/Convert.h"
#include "platform/win32/Win32Platform.h"
#include "support/ProgramGlobals.h"
#include "support/Win32TestSupport.h"

namespace oxm {
namespace {

using win32::FromHwnd;
using win32::ToHwnd;

using test::Pump;
using test::WaitFor;

class EngineOnWine : public ::testing::Test {
  protected:
    void SetUp() override {
        // The platform is installed before the globals are reset. TearDown undoes it in reverse:
        // it resets the globals, destroys the owner, and then puts back a default Platform.
        SetPlatform(services.MakePlatform());
        test::ResetProgramGlobals();
        // The owner is a zero-size popup that is never shown. The tests pass it as the window that
        // tray icons are registered under, and HasIcon looks icons up with it.
        owner = test::MakeScratchWindow(L"", WS_POPUP, 0, 0, 0, 0);
    }
    void TearDown() override {
        test::ResetProgramGlobals();
        DestroyWindow(owner);
        SetPlatform(Platform{});
    }
    HWND MakeTarget(const wchar_t* title) {
        // The window is created visible, and its queued messages are pumped, so it is already
        // shown when the test starts hiding it.
        HWND w = test::MakeScratchWindow(title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100);
        Pump();
        return w;
    }
    // Whether the shell holds an icon for (owner, id): a modify succeeds only then.
    bool HasIcon(HWND w) {
        NOTIFYICONDATAW nid{};
        // Only hWnd and uID are filled and uFlags stays zero. NIM_MODIFY therefore changes nothing
        // on the icon and serves purely as a lookup.
        nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
        nid.hWnd = owner;
        // The icon id is the hidden window's handle value cast to UINT. The engine must use that
        // same id for this check to find its icons.
        nid.uID = static_cast<UINT>(FromHwnd(w));
        return Shell_NotifyIconW(NIM_MODIFY, &nid) != FALSE;
    }
    win32::Win32PlatformServices services;
    HWND owner = nullptr;
};

// The two windows are hidden in order, so HiddenWindows keeps a at index 0. Only a is given a
// small icon, through WM_SETICON.
TEST_F(EngineOnWine, WindowHiddenToTrayGetsOneIconThatRestoresIt) {
    HWND a = MakeTarget(L"First tray target");
    HWND b = MakeTarget(L"Second tray target");
    HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
    SendMessageW(a, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    HideWindowToTray(FromHwnd(a), FromHwnd(owner));
    HideWindowToTray(FromHwnd(b), FromHwnd(owner));
    EXPECT_FALSE(IsWindowVisible(a));
    EXPECT_FALSE(IsWindowVisible(b));
    EXPECT_TRUE(HasIcon(a));
    EXPECT_TRUE(HasIcon(b));
    ASSERT_EQ(HiddenWindows.Count(), 2);
    // The stored icon is the same handle that was sent with WM_SETICON, so the engine keeps the
    // window's own small icon for its tray entry.
    EXPECT_EQ(HiddenWindows.Items(0).Icon, win32::FromHicon(icon));

    // The shell's double click on b's icon, as the owner receives it.
    HandleWindowTrayIcon(FromHwnd(owner), FromHwnd(b), WM_LBUTTONUP);
    // A single button-up is not a restore. Only the double-click message brings b back.
    EXPECT_FALSE(IsWindowVisible(b));
    HandleWindowTrayIcon(FromHwnd(owner), FromHwnd(b), WM_LBUTTONDBLCLK);
    // The show is polled for rather than checked at once, because restoring through the tray
    // message may take effect after the call returns.
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(b) != FALSE; }));
    EXPECT_FALSE(HasIcon(b));
    EXPECT_TRUE(HasIcon(a)) << "each icon restores only its own window";
    EXPECT_FALSE(IsWindowVisible(a));

    // Restoring directly, without a tray message, also removes the icon. After it the count is 0,
    // which shows that b's entry was already removed by the double-click.
    RestoreWindowFromTray(FromHwnd(a), FromHwnd(owner));
    EXPECT_TRUE(IsWindowVisible(a));
    EXPECT_FALSE(HasIcon(a));
    EXPECT_EQ(HiddenWindows.Count(), 0);
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST_F(EngineOnWine, TaskbarOfTheDesktopIsHiddenAndShown) {
    HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    // The test is skipped rather than failed on a desktop that runs without a taskbar.
    if (!taskbar) GTEST_SKIP() << "no taskbar on this desktop";
    ASSERT_TRUE(IsWindowVisible(taskbar));
    SetShellWindowShown(false, u"Shell_TrayWnd");
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(taskbar); }));
    SetShellWindowShown(true, u"Shell_TrayWnd");
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(taskbar) != FALSE; }));
    // The taskbar stays visible and HiddenWindows stays empty, so the ordinary hide path leaves
    // shell windows alone.
    HideWindow(FromHwnd(taskbar), true);
    EXPECT_TRUE(IsWindowVisible(taskbar)) << "never hidden as an ordinary window";
    EXPECT_EQ(HiddenWindows.Count(), 0);
}

// The listing asks each window only what it needs, in its cheapest form; what it lists must be
// what the rules give when every one is read in turn, on a real desktop with its taskbar and
// a second window of the taskbar's class.
TEST_F(EngineOnWine, ListingIsWhatTheRulesGiveReadOneByOne) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Shell_TrayWnd";
    // A second class named Shell_TrayWnd is registered in this module, so a window of the
    // taskbar's class that is not the real taskbar can exist. It is unregistered at the end.
    RegisterClassW(&wc);
    std::vector<HWND> made;
    auto make = [&](const wchar_t* cls, const wchar_t* title, DWORD style, HWND owner) {
        HWND w = CreateWindowExW(0, cls, title, style, 50, 50, 200, 100, owner, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        made.push_back(w);
        return w;
    };
    const DWORD shown = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    // Each window exercises one rule. The long title must be cut, the owned, hidden and untitled
    // windows left out, and "Program Manager" excluded only when the case matches exactly. The
    // second taskbar is excluded, and the minimised window is still visible, so it is listed.
    HWND plain = make(test::kScratchWindowClass,
                      L"Plain window with a title longer than thirty-five", shown, nullptr);
    make(test::kScratchWindowClass, L"Owned", shown, plain);
    make(test::kScratchWindowClass, L"Hidden", WS_OVERLAPPEDWINDOW, nullptr);
    make(test::kScratchWindowClass, L"", shown, nullptr);
    make(test::kScratchWindowClass, L"Program Manager", shown, nullptr);
    make(test::kScratchWindowClass, L"program manager", shown, nullptr);
    HWND secondTaskbar = make(L"Shell_TrayWnd", L"Second taskbar", shown, nullptr);
    make(test::kScratchWindowClass, L"Minimised", shown | WS_MINIMIZE, nullptr);
    Pump();
    // The owner is made the application window, so the rule that skips the program's own window is
    // applied. It is cleared with 0 at the end.
    SetApplicationWindow(FromHwnd(owner));

    std::vector<std::pair<WinHandle, Text>> expected;
    // The expectation is built in EnumWindows order with plain calls for each rule. The comparison
    // below therefore checks both the content and the order of the listing.
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto& out = *reinterpret_cast<std::vector<std::pair<WinHandle, Text>>*>(p);
            // For a top-level window, GWLP_HWNDPARENT reads its owner. Any owner excludes the
            // window.
            HWND ownerOf = reinterpret_cast<HWND>(GetWindowLongPtrW(w, GWLP_HWNDPARENT));
            if (!IsWindow(w) || !IsWindowVisible(w) || ownerOf) return TRUE;
            wchar_t title[256] = {}, cls[256] = {};
            GetWindowTextW(w, title, 255);
            GetClassNameW(w, cls, 255);
            if (!title[0] || FromHwnd(w) == ApplicationWindow() ||
                std::wcscmp(title, L"Program Manager") == 0 ||
                std::wcscmp(cls, L"Shell_TrayWnd") == 0)
                return TRUE;
            // Captions keep their first 35 UTF-16 units. The 49-character plain title becomes
            // "Plain window with a title longer th".
            out.emplace_back(FromHwnd(w), win32::FromW(title).substr(0, 35));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&expected));
    RefreshVisibleWindows();
    std::vector<std::pair<WinHandle, Text>> listed;
    for (int i = 0; i < VisibleWindows.Count(); ++i)
        listed.emplace_back(VisibleWindows.Items(i).Handle, VisibleWindows.Items(i).Caption);
    EXPECT_EQ(listed, expected);
    // At least three windows made here must be listed: the plain one, "program manager" and
    // "Minimised".
    EXPECT_GE(listed.size(), 3u);
    for (auto& [w, caption] : listed) {
        EXPECT_NE(w, FromHwnd(secondTaskbar));
        EXPECT_NE(w, FromHwnd(FindWindowW(L"Shell_TrayWnd", nullptr)));
    }
    SetApplicationWindow(0);
    for (HWND w : made) DestroyWindow(w);
    UnregisterClassW(L"Shell_TrayWnd", GetModuleHandleW(nullptr));
}

// Another process's window answers no icon request under Wine, as many programs do on
// Windows: it gets its program file's icon, in the catalogue and on its own tray icon.
TEST_F(EngineOnWine, AnotherProgramsWindowGetsItsProgramsIcon) {
    // CreateProcessW may write into its command line, so the command is a writable array rather
    // than a literal.
    wchar_t cmd[] = L"C:\\windows\\system32\\notepad.exe";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(
        CreateProcessW(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    CloseHandle(pi.hThread);
    // On every way out of the test, including a failed ASSERT, Closer ends the child if it is
    // still running and closes the process handle.
    struct Closer {
        PROCESS_INFORMATION& pi;
        ~Closer() {
            if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(pi.hProcess, 0);
            WaitForSingleObject(pi.hProcess, 5000);
            CloseHandle(pi.hProcess);
        }
    } closer{pi};
    HWND notepad = nullptr;
    // The search keeps a visible Notepad-class window whose process id matches the child. Other
    // Notepad windows on the desktop are skipped.
    ASSERT_TRUE(WaitFor([&] {
        for (HWND w = FindWindowW(L"Notepad", nullptr); w;
             w = FindWindowExW(nullptr, w, L"Notepad", nullptr)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == pi.dwProcessId && IsWindowVisible(w)) notepad = w;
        }
        return notepad != nullptr;
    }));
    const WinHandle w = FromHwnd(notepad);

    const Text path = Sys().inspector->ProgramPath(w);
    Text lower;
    for (char16_t c : path)
        lower.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c);
    EXPECT_EQ(lower, u"c:\\windows\\system32\\notepad.exe");
    bool answered = false;
    EXPECT_EQ(Sys().inspector->QueryIconMessage(w, 2, answered), 0u)
        << "Wine answers no other process";

    // Since the window gives no icon, QueryWindowIcon must fall back to the icon of the program
    // file itself.
    const IconHandle icon = QueryWindowIcon(w);
    ASSERT_NE(icon, 0u);
    EXPECT_EQ(icon, ProgramIcon(path));
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(win32::ToHicon(icon), &info)) << "a real icon";
    BITMAP bm{};
    // The width is read from the colour bitmap, or from the mask when there is none. GetIconInfo
    // creates both bitmaps for the caller, so they are deleted afterwards.
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, GetSystemMetrics(SM_CXSMICON)) << "the small one";
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);

    // Every program has the same rights under Wine: another program is not taken for a higher one.
    const auto theirs = Sys().inspector->IntegrityLevel(w),
               ours = Sys().inspector->OwnIntegrityLevel();
    ASSERT_TRUE(theirs.has_value() && ours.has_value()) << "both tokens can be read";
    // The other program's level must not exceed ours. Otherwise the hide below could be refused.
    EXPECT_LE(*theirs, *ours);
    HideWindow(w, false);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(notepad); })) << "not refused";
    ShowHiddenWindow(w, false);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(notepad) != FALSE; }));

    RefreshVisibleWindows();
    bool listed = false;
    for (int i = 0; i < VisibleWindows.Count(); ++i) listed |= VisibleWindows.Items(i).Handle == w;
    EXPECT_TRUE(listed);

    HideWindowToTray(w, FromHwnd(owner));
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(notepad); }));
    EXPECT_TRUE(HasIcon(notepad));
    ASSERT_EQ(HiddenWindows.Count(), 1);
    // The tray entry keeps the same fallback icon handle that QueryWindowIcon returned.
    EXPECT_EQ(HiddenWindows.Items(0).Icon, icon);
    RestoreWindowFromTray(w, FromHwnd(owner));
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(notepad) != FALSE; }));
    EXPECT_FALSE(HasIcon(notepad));
    // The program is asked to close normally. If it has not exited when Closer runs, Closer
    // terminates it.
    PostMessageW(notepad, WM_CLOSE, 0, 0);
    WaitForSingleObject(pi.hProcess, 5000);
}

}  // namespace
}  // namespace oxm
