// Hiding other programs' windows with the hotkeys, and getting them back through the menu, the
// per-window tray icon and the exit command.
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/E2ETest.h"
#include "support/TestText.h"

namespace e2e {
namespace {

using oxm::test::Narrow;

UINT IconIdOf(HWND w) { return static_cast<UINT>(reinterpret_cast<UINT_PTR>(w)); }

class Hiding : public E2E {
  protected:
    void SetUp() override {
        E2E::SetUp();
        // Hidden at start, so the main window never takes the foreground from the targets.
        StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
    }

    // Puts the window in the foreground and presses the key; true once the window is hidden.
    static ::testing::AssertionResult HideWithKey(HWND w, WORD vk) {
        if (!BringToForeground(w))
            return ::testing::AssertionFailure()
                   << "window not in the foreground; foreground is " << GetForegroundWindow()
                   << " class " << Narrow(ClassOf(GetForegroundWindow()));
        PressKey(vk);
        if (!WaitFor([&] { return !IsWindowVisible(w); }))
            return ::testing::AssertionFailure() << "window still visible after key " << vk
                                                 << "; foreground " << GetForegroundWindow();
        return ::testing::AssertionSuccess();
    }

    HWND OpenMenuWithKey() {
        PressKey(VK_F2);
        HWND menu = nullptr;
        WaitFor([&] { return (menu = FindPopupMenu(app.Pid())) != nullptr; });
        return menu;
    }

    // The hidden-windows section ends right above the separator over "Show Main Window" and
    // "Exit Program": from the bottom, Up selects "Exit Program", then "Show Main Window", "Find
    // Window...", then (over the separator) the last hidden-window item.
    void ChooseLastHiddenItem() {
        for (int i = 0; i < 4; ++i) PressKey(VK_UP);
        PressKey(VK_RETURN);
        EXPECT_TRUE(WaitFor([&] { return FindPopupMenu(app.Pid()) == nullptr; }));
    }
};

TEST_F(Hiding, HideKeyHidesForegroundWindowAndMenuShowsItAgain) {
    TestWindow target(L"E2E target for F4");
    ASSERT_TRUE(HideWithKey(target.Hwnd(), VK_F4));

    HWND menu = OpenMenuWithKey();
    ASSERT_NE(menu, nullptr) << "F2 did not open the menu";
    if (auto hidden = HiddenMenuSection(menu)) {
        EXPECT_EQ(*hidden, std::vector<std::wstring>{L"E2E target for F4"});
    } else {
        std::printf(
            "note: the menu of another process cannot be read here; checked by its effect\n");
    }
    EXPECT_TRUE(SaveScreenshot(ExeFolder() + L"tray-menu.bmp"));
    ChooseLastHiddenItem();
    EXPECT_TRUE(WaitFor([&] { return target.Visible(); }));

    // Shown, it is listed as a visible window again and no longer as a hidden one.
    menu = OpenMenuWithKey();
    ASSERT_NE(menu, nullptr);
    if (auto hidden = HiddenMenuSection(menu)) {
        EXPECT_TRUE(hidden->empty());
    }
    ASSERT_TRUE(CloseMenu(app));
}

TEST_F(Hiding, MaximisedWindowComesBackAtItsNormalRectangle) {
    TestWindow target(L"E2E maximised target", 150, 120, 400, 260);
    RECT normal;
    GetWindowRect(target.Hwnd(), &normal);
    ShowWindow(target.Hwnd(), SW_MAXIMIZE);
    ASSERT_TRUE(WaitFor([&] { return IsZoomed(target.Hwnd()) != FALSE; }));
    ASSERT_TRUE(HideWithKey(target.Hwnd(), VK_F4));

    ASSERT_NE(OpenMenuWithKey(), nullptr);
    ChooseLastHiddenItem();
    ASSERT_TRUE(WaitFor([&] { return target.Visible(); }));
    EXPECT_FALSE(IsZoomed(target.Hwnd()));
    RECT now;
    GetWindowRect(target.Hwnd(), &now);
    EXPECT_EQ(now.left, normal.left);
    EXPECT_EQ(now.top, normal.top);
    EXPECT_EQ(now.right, normal.right);
    EXPECT_EQ(now.bottom, normal.bottom);
}

TEST_F(Hiding, TrayKeyGivesTheWindowAnIconThatShowsItAgain) {
    TestWindow first(L"E2E first tray target", 100, 100);
    TestWindow second(L"E2E second tray target", 200, 160);
    ASSERT_TRUE(HideWithKey(first.Hwnd(), VK_F3));
    ASSERT_TRUE(HideWithKey(second.Hwnd(), VK_F3));
    EXPECT_TRUE(WaitFor([&] { return NotifyIconExists(app.Main(), IconIdOf(first.Hwnd())); }));
    EXPECT_TRUE(WaitFor([&] { return NotifyIconExists(app.Main(), IconIdOf(second.Hwnd())); }));

    // What the shell sends on a double click over the second window's icon: only that window
    // comes back, and only its icon goes.
    PostMessageW(app.Main(), kWindowTrayIcon, reinterpret_cast<WPARAM>(second.Hwnd()),
                 WM_LBUTTONDBLCLK);
    ASSERT_TRUE(WaitFor([&] { return second.Visible(); }));
    EXPECT_TRUE(WaitFor([&] { return !NotifyIconExists(app.Main(), IconIdOf(second.Hwnd())); }));
    EXPECT_FALSE(first.Visible());
    EXPECT_TRUE(NotifyIconExists(app.Main(), IconIdOf(first.Hwnd())));

    // A right-button release over the first one's icon.
    PostMessageW(app.Main(), kWindowTrayIcon, reinterpret_cast<WPARAM>(first.Hwnd()), WM_RBUTTONUP);
    ASSERT_TRUE(WaitFor([&] { return first.Visible(); }));
    EXPECT_TRUE(WaitFor([&] { return !NotifyIconExists(app.Main(), IconIdOf(first.Hwnd())); }));
}

TEST_F(Hiding, WindowHiddenToTrayAndShownFromMenuLosesItsIcon) {
    TestWindow target(L"E2E tray target via menu");
    ASSERT_TRUE(HideWithKey(target.Hwnd(), VK_F3));
    ASSERT_TRUE(WaitFor([&] { return NotifyIconExists(app.Main(), IconIdOf(target.Hwnd())); }));

    ASSERT_NE(OpenMenuWithKey(), nullptr);
    ChooseLastHiddenItem();
    ASSERT_TRUE(WaitFor([&] { return target.Visible(); }));
    EXPECT_TRUE(WaitFor([&] { return !NotifyIconExists(app.Main(), IconIdOf(target.Hwnd())); }));
}

TEST_F(Hiding, ExitShowsHiddenWindowsAgainWhenTheOptionIsOn) {
    TestWindow byKey(L"E2E hidden by F4 before exit", 100, 100);
    TestWindow toTray(L"E2E hidden to tray before exit", 220, 180);
    ASSERT_TRUE(HideWithKey(byKey.Hwnd(), VK_F4));
    ASSERT_TRUE(HideWithKey(toTray.Hwnd(), VK_F3));

    auto code = app.Exit();
    ASSERT_TRUE(code.has_value()) << "Exit did not end the program";
    EXPECT_EQ(*code, 0u);
    EXPECT_TRUE(byKey.Visible());
    EXPECT_TRUE(toTray.Visible());
}

TEST_F(Hiding, ExitLeavesHiddenWindowsHiddenWhenTheOptionIsOff) {
    ASSERT_EQ(app.Exit(), 0u);
    WriteDword(L"ExitRestoreWindow", 0);
    StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);

    TestWindow target(L"E2E stays hidden after exit");
    ASSERT_TRUE(HideWithKey(target.Hwnd(), VK_F4));
    auto code = app.Exit();
    ASSERT_TRUE(code.has_value()) << "Exit did not end the program";
    EXPECT_EQ(*code, 0u);
    Pump();
    EXPECT_FALSE(target.Visible());
    EXPECT_EQ(ReadDword(L"ExitRestoreWindow"), 0u);
}

// A window of a program that is not ours, hidden and shown again.
TEST_F(Hiding, NotepadIsHiddenAndShownThroughTheMenu) {
    Launched notepad = Launch(L"C:\\windows\\notepad.exe", L"");
    ASSERT_NE(notepad.process, nullptr);
    struct Close {
        Launched& p;
        ~Close() {
            for (HWND w : TopWindows(p.pid, L"Notepad")) PostMessageW(w, WM_CLOSE, 0, 0);
            if (!WaitExit(p.process)) TerminateProcess(p.process, 1);
            WaitExit(p.process);
            CloseHandle(p.process);
        }
    } close{notepad};
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            window = FirstTopWindow(notepad.pid, L"Notepad");
            return window && IsWindowVisible(window);
        },
        kStartWaitMs));
    const std::wstring title = WindowText(window);

    ASSERT_TRUE(HideWithKey(window, VK_F4));
    HWND menu = OpenMenuWithKey();
    ASSERT_NE(menu, nullptr);
    if (auto hidden = HiddenMenuSection(menu)) {
        EXPECT_EQ(*hidden, std::vector<std::wstring>{title.substr(0, 35)});
    }
    ChooseLastHiddenItem();
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(window) != FALSE; }));
}

}  // namespace
}  // namespace e2e
