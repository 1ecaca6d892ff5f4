// The tray menu's three toggles, chosen with the keyboard from a menu opened by its hotkey.
#include "e2e/E2ETest.h"

namespace e2e {
namespace {

class Toggles : public E2E {
  protected:
    void SetUp() override {
        E2E::SetUp();
        StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
    }

    // Opens the menu with F2 and chooses the n-th item from the top (1 to 3: the toggles).
    ::testing::AssertionResult Choose(int n) {
        PressKey(VK_F2);
        if (!WaitFor([&] { return FindPopupMenu(app.Pid()) != nullptr; }))
            return ::testing::AssertionFailure() << "F2 did not open the menu";
        for (int i = 0; i < n; ++i) PressKey(VK_DOWN);
        PressKey(VK_RETURN);
        if (!WaitFor([&] { return FindPopupMenu(app.Pid()) == nullptr; }))
            return ::testing::AssertionFailure() << "the menu stayed open";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(Toggles, ShowHideAllWindowsHidesEveryWindowThenShowsThemAgain) {
    TestWindow a(L"Toggle target A", 100, 100), b(L"Toggle target B", 200, 150),
        c(L"Toggle target C", 300, 200);
    ASSERT_TRUE(Choose(1));
    EXPECT_TRUE(WaitFor([&] { return !a.Visible() && !b.Visible() && !c.Visible(); }))
        << "first click hides all";
    ASSERT_TRUE(Choose(1));
    EXPECT_TRUE(WaitFor([&] { return a.Visible() && b.Visible() && c.Visible(); }))
        << "second click shows them again";
}

TEST_F(Toggles, DesktopIconsAndTaskBarAreHiddenAndShownAgain) {
    // Wine's desktop has no window of class "Progman": the test brings its own.
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Progman";
    RegisterClassW(&wc);
    HWND progman = CreateWindowExW(0, L"Progman", L"Program Manager", WS_POPUP | WS_VISIBLE, 0, 0,
                                   50, 50, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(progman, nullptr);
    HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    ASSERT_NE(taskbar, nullptr);

    ASSERT_TRUE(Choose(2));
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(progman); })) << "desktop icons hidden";
    ASSERT_TRUE(Choose(2));
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(progman) != FALSE; }))
        << "desktop icons shown";

    ASSERT_TRUE(Choose(3));
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(taskbar); })) << "task bar hidden";
    ASSERT_TRUE(Choose(3));
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(taskbar) != FALSE; })) << "task bar shown";
    DestroyWindow(progman);
    UnregisterClassW(L"Progman", GetModuleHandleW(nullptr));
}

}  // namespace
}  // namespace e2e
