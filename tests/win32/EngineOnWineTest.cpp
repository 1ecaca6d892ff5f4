// Per-window notification icons and the shell's own windows, on real Wine.
#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/win32/Convert.h"
#include "platform/win32/Win32Platform.h"
#include "windows/MyWindowsAPI.h"

namespace oxm {
namespace {

using win32::FromHwnd;
using win32::ToHwnd;

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool WaitFor(const std::function<bool()>& cond) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        Pump();
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return cond();
}

class EngineOnWine : public ::testing::Test {
protected:
    void SetUp() override {
        SetPlatform(services.MakePlatform());
        VisibleWindows.Clear();
        HiddenWindows.Clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"OxmereEngineTarget";
        RegisterClassW(&wc);
        owner = CreateWindowExW(0, L"OxmereEngineTarget", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    }
    void TearDown() override {
        VisibleWindows.Clear();
        HiddenWindows.Clear();
        DestroyWindow(owner);
        SetPlatform(Platform{});
    }
    HWND MakeTarget(const wchar_t* title) {
        HWND w = CreateWindowExW(0, L"OxmereEngineTarget", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                                 100, 300, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        Pump();
        return w;
    }
    // Whether the shell holds an icon for (owner, id): a modify succeeds only then.
    bool HasIcon(HWND w) {
        NOTIFYICONDATAW nid{};
        nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
        nid.hWnd = owner;
        nid.uID = static_cast<UINT>(FromHwnd(w));
        return Shell_NotifyIconW(NIM_MODIFY, &nid) != FALSE;
    }
    win32::Win32PlatformServices services;
    HWND owner = nullptr;
};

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
    EXPECT_EQ(HiddenWindows.Items(0).Icon, win32::FromHicon(icon));

    // The shell's double click on b's icon, as the owner receives it.
    HandleWindowTrayIcon(FromHwnd(owner), FromHwnd(b), WM_LBUTTONUP);
    EXPECT_FALSE(IsWindowVisible(b));
    HandleWindowTrayIcon(FromHwnd(owner), FromHwnd(b), WM_LBUTTONDBLCLK);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(b) != FALSE; }));
    EXPECT_FALSE(HasIcon(b));
    EXPECT_TRUE(HasIcon(a)) << "each icon restores only its own window";
    EXPECT_FALSE(IsWindowVisible(a));

    RestoreWindowFromTray(FromHwnd(a), FromHwnd(owner));
    EXPECT_TRUE(IsWindowVisible(a));
    EXPECT_FALSE(HasIcon(a));
    EXPECT_EQ(HiddenWindows.Count(), 0);
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST_F(EngineOnWine, TaskbarOfTheDesktopIsHiddenAndShown) {
    HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!taskbar) GTEST_SKIP() << "no taskbar on this desktop";
    ASSERT_TRUE(IsWindowVisible(taskbar));
    SetShellWindowShown(false, u"Shell_TrayWnd");
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(taskbar); }));
    SetShellWindowShown(true, u"Shell_TrayWnd");
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(taskbar) != FALSE; }));
    HideWindow(FromHwnd(taskbar), true);
    EXPECT_TRUE(IsWindowVisible(taskbar)) << "never hidden as an ordinary window";
    EXPECT_EQ(HiddenWindows.Count(), 0);
}

}  // namespace
}  // namespace oxm
