// The program's menu and its message handling as a user, the session and a hostile program
// meet them: focus after the menu, stacked menus, held keys, a quit during a menu or before an
// error box, and posted messages that carry pointers.
#include <string>
#include <vector>

#include "e2e/E2ETest.h"

namespace e2e {
namespace {

int OpenMenus(DWORD pid) {
    int n = 0;
    for (HWND w : TopWindows(pid, L"#32768"))
        if (IsWindowVisible(w)) ++n;
    return n;
}

TEST_F(E2E, MenuKeyGivesTheForegroundBackWhenTheMenuIsDismissed) {
    StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
    TestWindow user(L"E2E user's window");
    ASSERT_TRUE(BringToForeground(user.Hwnd()));
    ASSERT_NE(OpenMenuByPostedHotkey(app), nullptr);
    EXPECT_NE(GetForegroundWindow(), user.Hwnd()) << "the menu holds the foreground while open";
    ASSERT_TRUE(CloseMenu(app));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == user.Hwnd(); }));

    // So the hide key acts on it at once, with no click first.
    PressKey(VK_F4);
    EXPECT_TRUE(WaitFor([&] { return !user.Visible(); }));
}

TEST_F(E2E, MenuKeyPressedAgainOrHeldOpensOneMenu) {
    StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
    ASSERT_NE(OpenMenuByPostedHotkey(app), nullptr);
    for (int i = 0; i < 5; ++i) PostMessageW(app.Main(), WM_HOTKEY, 0, MAKELPARAM(0, VK_F2));
    // The menu reads the posted hotkeys before it reads a key pressed after them: once Esc has
    // closed it, they have all been handled inside it.
    EXPECT_EQ(OpenMenus(app.Pid()), 1);
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return OpenMenus(app.Pid()) == 0; })) << "one Esc closes it";
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(OpenMenus(app.Pid()), 0) << "no menu was waiting behind it";
}

TEST_F(E2E, HeldHideKeyHidesOneWindow) {
    StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
    TestWindow behind(L"E2E behind");
    TestWindow front(L"E2E front");
    ASSERT_TRUE(BringToForeground(front.Hwnd()));
    // The key held down: the keyboard repeats the press before it is let go.
    INPUT in[4] = {};
    for (INPUT& i : in) {
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = VK_F4;
    }
    in[3].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(1, &in[0], sizeof(INPUT));
    ASSERT_TRUE(WaitFor([&] { return !front.Visible(); }));
    BringToForeground(behind.Hwnd());
    SendInput(3, &in[1], sizeof(INPUT));
    // The marker: the menu key pressed after them. Hotkeys reach the program as messages posted
    // in the order the keys were pressed, so once its menu is open the repeats have been handled.
    PressKey(VK_F2);
    ASSERT_TRUE(WaitFor([&] { return OpenMenus(app.Pid()) == 1; }));
    EXPECT_TRUE(behind.Visible()) << "a repeat of the held key hid another window";
    ASSERT_TRUE(CloseMenu(app));
}

TEST_F(E2E, SessionEndWhileTheMenuIsOpenEndsTheProgram) {
    StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
    ASSERT_NE(OpenMenuByPostedHotkey(app), nullptr);
    EXPECT_EQ(AskToEndSession(app.Main()), 1u);
    auto code = app.WaitExit();
    ASSERT_TRUE(code.has_value()) << "still running with the menu open";
    EXPECT_EQ(*code, 0u);
}

TEST_F(E2E, ErrorBoxOfAFailedExitWaitsForOkThenTheProgramEnds) {
    StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
    TestWindow hidden(L"E2E hidden at a failed exit");
    ASSERT_TRUE(BringToForeground(hidden.Hwnd()));
    PressKey(VK_F4);
    ASSERT_TRUE(WaitFor([&] { return !hidden.Visible(); }));
    const wchar_t one[] = L"1";
    WriteValue(kSettingsKey, L"ExitRestoreWindow", REG_SZ, one, sizeof(one));

    PostMessageW(app.Main(), WM_COMMAND, kCmdExit, 0);
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (box = FindMessageBox(app.Pid(), L"Oxmere")) != nullptr; }));
    // It stays up for the user to read.
    EXPECT_FALSE(app.WaitExit(500).has_value());
    EXPECT_TRUE(IsWindowVisible(box));
    auto text = TakeMessageBox(app.Pid(), L"Oxmere");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, L"Invalid data type for 'ExitRestoreWindow'");
    auto code = app.WaitExit();
    ASSERT_TRUE(code.has_value()) << "the program did not end after OK";
    EXPECT_EQ(*code, 0u);
    EXPECT_FALSE(hidden.Visible()) << "not known to be on: nothing restored";
}

// The system only sends these, with valid pointers; posted by another program they point
// anywhere, and must be dropped wherever a loop of the program takes them.
TEST_F(E2E, PostedMessagesThatCarryPointersAreDropped) {
    StartOxmere();
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(app.Main()); }));
    const UINT pointerMessages[] = {WM_CREATE,        WM_NCCREATE,      WM_SETTEXT,       WM_GETTEXT,
                                    WM_GETMINMAXINFO, WM_DRAWITEM,      WM_MEASUREITEM,   WM_DELETEITEM,
                                    WM_COMPAREITEM,   WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED,
                                    WM_COPYDATA,      WM_NOTIFY,        WM_HELP,          WM_STYLECHANGING,
                                    WM_STYLECHANGED,  WM_NCCALCSIZE,    WM_GETDLGCODE,    WM_SIZING,
                                    WM_MOVING,        WM_DPICHANGED,    WM_GETTITLEBARINFOEX};
    std::vector<HWND> targets = {app.Main(), app.AppWindow()};
    for (const wchar_t* cls : {L"msctls_hotkey32", L"SysTabControl32", L"msctls_statusbar32", L"Button"})
        for (HWND c : Descendants(app.Main(), cls)) targets.push_back(c);
    auto postAll = [&] {
        for (HWND target : targets) {
            for (UINT msg : pointerMessages) PostMessageW(target, msg, 16, 16);
            // The controls' own messages take pointers too: status text, tab items.
            for (UINT msg = WM_USER; msg < WM_USER + 0x80; ++msg)
                if (target != app.Main() && target != app.AppWindow()) PostMessageW(target, msg, 16, 16);
        }
    };
    postAll();
    ASSERT_TRUE(Responds(app.Main())) << "the main loop took one";
    // Inside the menu's own loop as well.
    ASSERT_NE(OpenMenuByPostedHotkey(app), nullptr);
    postAll();
    ASSERT_TRUE(Responds(app.AppWindow())) << "the menu's loop took one";
    ASSERT_TRUE(CloseMenu(app));
    ASSERT_TRUE(Responds(app.Main()));
    EXPECT_TRUE(app.Running());
    EXPECT_TRUE(IsWindowVisible(app.Main()));
}

}  // namespace
}  // namespace e2e
