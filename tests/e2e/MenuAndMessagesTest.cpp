// The program's menu and its message handling as a user, the session and a hostile program
// meet them: focus after the menu, stacked menus, held keys, a quit during a menu or before an
// error box, posted messages that carry pointers, and sent ones too large to take.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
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
    TestWindow user(L"E2E user's window");
    ASSERT_TRUE(BringToForeground(user.Hwnd()));
    ASSERT_NE(OpenMenuByPostedHotkey(app), nullptr);
    for (int i = 0; i < 5; ++i) PostMessageW(app.Main(), WM_HOTKEY, 0, MAKELPARAM(0, VK_F2));
    // The menu reads the posted hotkeys before it reads a key pressed after them: once Esc has
    // closed it, they have all been handled inside it.
    EXPECT_EQ(OpenMenus(app.Pid()), 1);
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return OpenMenus(app.Pid()) == 0; })) << "one Esc closes it";
    // The marker: the hide key, pressed once the menu has gone. A menu waiting behind the
    // first would open before the key is handled, and drop it.
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == user.Hwnd(); }));
    PressKey(VK_F4);
    EXPECT_TRUE(WaitFor([&] { return !user.Visible(); })) << "no menu was waiting behind it";
    EXPECT_EQ(OpenMenus(app.Pid()), 0);
}

// Held down, each key repeats for 1.5 s: one window is hidden, not the next ones that come to
// the front as each goes.
TEST_F(E2E, HeldHideKeysHideOneWindowEach) {
    StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
    for (WORD vk : {VK_F4, VK_F3}) {
        std::vector<std::unique_ptr<TestWindow>> windows;
        for (int i = 0; i < 5; ++i)
            windows.push_back(std::make_unique<TestWindow>(L"E2E held key " + std::to_wstring(i),
                                                           100 + 20 * i, 100 + 20 * i));
        ASSERT_TRUE(BringToForeground(windows.back()->Hwnd()));
        PressKey(vk, 1500);
        ASSERT_TRUE(WaitFor([&] { return !windows.back()->Visible(); })) << "key " << vk;
        // The marker: the menu key pressed after the release. Hotkeys reach the program as
        // messages posted in the order the keys were pressed, so once its menu is open every
        // repeat has been handled.
        PressKey(VK_F2);
        ASSERT_TRUE(WaitFor([&] { return OpenMenus(app.Pid()) == 1; })) << "key " << vk;
        ASSERT_TRUE(CloseMenu(app));
        int hidden = 0;
        for (auto& w : windows) hidden += w->Visible() ? 0 : 1;
        EXPECT_EQ(hidden, 1) << "key " << vk;
    }
}

// F2 right after the Esc that closes the menu. The menu's loop takes the posted hotkey before the
// Esc still queued: the press came after the close, and must open the menu again. To have both
// queued at once, the keys come while Oxmere waits on this thread: it asks the windows listed
// in the new menu for their icons as it draws them, and this thread answers only afterwards.
TEST_F(E2E, MenuKeyRightAfterEscOpensTheMenuEveryTime) {
    StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
    TestWindow user(L"E2E user's window");
    INPUT keys[6] = {};
    for (int i = 0; i < 6; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = i == 2 || i == 3 ? VK_ESCAPE : VK_F2;
        keys[i].ki.dwFlags = i % 2 ? KEYEVENTF_KEYUP : 0;
    }
    const char* more = getenv("OXM_MENU_DRILL_ROUNDS");  // a longer drill on demand
    const int rounds = more ? atoi(more) : 5;
    for (int round = 0; round < rounds; ++round) {
        ASSERT_TRUE(CloseMenu(app));
        ASSERT_TRUE(BringToForeground(user.Hwnd()));
        SendInput(2, &keys[0], sizeof(INPUT));  // F2
        HWND first = nullptr;
        const ULONGLONG until = GetTickCount64() + kLongWaitMs;
        while (!(first = FindPopupMenu(app.Pid())) && GetTickCount64() < until)
            Sleep(5);  // not pumping
        ASSERT_NE(first, nullptr) << "round " << round << ": F2 opened no menu";
        SendInput(4, &keys[2], sizeof(INPUT));  // Esc, F2
        HWND menu = nullptr;
        const bool opened = WaitFor(
            [&] {
                menu = FindPopupMenu(app.Pid());
                return menu != nullptr && menu != first;
            },
            3000);
        ASSERT_TRUE(opened) << "round " << round << ": no menu after Esc, F2"
                            << (menu == first ? " (the first is still open)" : "");
        EXPECT_EQ(OpenMenus(app.Pid()), 1);
    }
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
    const UINT pointerMessages[] = {WM_CREATE,           WM_NCCREATE,
                                    WM_SETTEXT,          WM_GETTEXT,
                                    WM_GETMINMAXINFO,    WM_DRAWITEM,
                                    WM_MEASUREITEM,      WM_DELETEITEM,
                                    WM_COMPAREITEM,      WM_WINDOWPOSCHANGING,
                                    WM_WINDOWPOSCHANGED, WM_COPYDATA,
                                    WM_NOTIFY,           WM_HELP,
                                    WM_STYLECHANGING,    WM_STYLECHANGED,
                                    WM_NCCALCSIZE,       WM_GETDLGCODE,
                                    WM_SIZING,           WM_MOVING,
                                    WM_DPICHANGED,       WM_GETTITLEBARINFOEX};
    std::vector<HWND> targets = {app.Main(), app.AppWindow()};
    for (const wchar_t* cls :
         {L"msctls_hotkey32", L"SysTabControl32", L"msctls_statusbar32", L"Button"})
        for (HWND c : Descendants(app.Main(), cls)) targets.push_back(c);
    auto postAll = [&] {
        for (HWND target : targets) {
            for (UINT msg : pointerMessages) PostMessageW(target, msg, 16, 16);
            // The controls' own messages take pointers too: status text, tab items.
            for (UINT msg = WM_USER; msg < WM_USER + 0x80; ++msg)
                if (target != app.Main() && target != app.AppWindow())
                    PostMessageW(target, msg, 16, 16);
        }
    };
    postAll();
    ASSERT_TRUE(Responds(app.Main())) << "the main loop took one";
    // Inside the menu's own loop as well. The menu key would be typed into the hotkey editor
    // that has the focus: the next page's first control takes it.
    PressChord({VK_CONTROL}, VK_TAB);
    ASSERT_TRUE(WaitFor([&] {
        HWND focus = FocusOf(app.Main());
        return focus && ClassOf(focus) != L"msctls_hotkey32";
    }));
    ASSERT_NE(OpenMenuByPostedHotkey(app), nullptr);
    postAll();
    ASSERT_TRUE(Responds(app.AppWindow())) << "the menu's loop took one";
    ASSERT_TRUE(CloseMenu(app));
    ASSERT_TRUE(Responds(app.Main()));
    EXPECT_TRUE(app.Running());
    EXPECT_TRUE(IsWindowVisible(app.Main()));
}

// Any program may send the main window a message far larger than a command or a title; the
// system may fail to copy it in, and that one message is lost, not the program.
TEST_F(E2E, OversizedMessagesFromAnotherProgramLeaveOxmereAnswering) {
    StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
    // A command record that asks for nothing but an answer: version 1, verb 9, then zeros.
    std::vector<BYTE> ping(28, 0);
    ping[0] = 1;
    ping[4] = 9;
    auto send = [&](UINT msg, WPARAM wp, LPARAM lp) {
        DWORD_PTR answer = 0;
        return SendMessageTimeoutW(app.Main(), msg, wp, lp, SMTO_ABORTIFHUNG, kLongWaitMs, &answer)
                   ? std::optional<DWORD_PTR>(answer)
                   : std::nullopt;
    };
    auto copyData = [&](std::vector<BYTE>& bytes) {
        COPYDATASTRUCT cds{0x434D584F, static_cast<DWORD>(bytes.size()), bytes.data()};
        return send(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    };
    ASSERT_EQ(copyData(ping), 0x4F580000u);

    struct Case {
        const char* what;
        UINT msg;
        std::size_t bytes;
    } cases[] = {{"2 MiB record", WM_COPYDATA, 2u << 20},
                 {"4 MiB record", WM_COPYDATA, 4u << 20},
                 {"2.2 MB title", WM_SETTEXT, 2200000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> big(c.bytes, 'a');
        if (c.msg == WM_COPYDATA) {
            copyData(big);
        } else {
            big[c.bytes - 1] = big[c.bytes - 2] = 0;
            send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(big.data()));
        }
        ASSERT_TRUE(app.Running());
        EXPECT_TRUE(Responds(app.Main()));
        EXPECT_EQ(copyData(ping), 0x4F580000u) << "the next command is answered";
    }
}

}  // namespace
}  // namespace e2e
