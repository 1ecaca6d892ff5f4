// Start-up, single instance, the command line, closing and the ways out.
#include "e2e/E2ETest.h"
#include "support/TestText.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

namespace e2e {
namespace {

using oxm::test::Narrow;

TEST_F(E2E, FirstStartStoresDefaultsAndShowsCentredMainWindow) {
    StartOxmere();
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(app.Main()); }));

    for (const wchar_t* name : {L"SystemTray", L"AutoStart", L"ExitRestoreWindow"}) {
        auto v = ReadDword(name);
        ASSERT_TRUE(v.has_value()) << Narrow(name) << " not stored as REG_DWORD";
        EXPECT_EQ(*v, 1u) << Narrow(name);
    }
    EXPECT_EQ(ReadString(kSettingsKey, L"keyHideWindow"), L"F4");
    EXPECT_EQ(ReadString(kSettingsKey, L"keyPutToTray"), L"F3");
    EXPECT_EQ(ReadString(kSettingsKey, L"keyAppMenu"), L"F2");
    EXPECT_EQ(ReadString(kRunKey, kRunValue), L"\"" + OxmerePath() + L"\" /startMin");

    EXPECT_EQ(WindowText(app.Main()), L"Qualdrex Pallion");
    RECT r;
    GetWindowRect(app.Main(), &r);
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_NEAR((r.left + r.right) / 2.0, screenW / 2.0, 1.0);
    EXPECT_NEAR((r.top + r.bottom) / 2.0, screenH / 2.0, 1.0);

    // The program's own tray icon belongs to its application window.
    ASSERT_NE(app.AppWindow(), nullptr);
    EXPECT_TRUE(WaitFor([&] { return NotifyIconExists(app.AppWindow(), kTrayIconId); }));
}

TEST_F(E2E, SecondStartEndsAtOnceAndWritesNothing) {
    StartOxmere();
    // Values a second instance's start-up would rewrite if it ran: an option stored as 2, a
    // missing hotkey text, a missing Run entry.
    WriteDword(L"SystemTray", 2);
    DeleteValue(kSettingsKey, L"keyAppMenu");
    DeleteValue(kRunKey, kRunValue);
    const RegSnapshot before = SnapshotSettings();
    const HWND firstMain = app.Main();

    Launched second = Launch(OxmerePath(), L"");
    ASSERT_NE(second.process, nullptr);
    auto code = WaitExit(second.process, kStartWaitMs);
    CloseHandle(second.process);
    ASSERT_TRUE(code.has_value()) << "second instance did not end";
    EXPECT_EQ(*code, 0u);

    EXPECT_EQ(SnapshotSettings(), before);
    EXPECT_TRUE(app.Running());
    EXPECT_TRUE(IsWindow(firstMain));
    EXPECT_TRUE(Responds(firstMain));
    EXPECT_TRUE(TopWindows(second.pid, L"TFrmOxmereMain").empty());
}

TEST_F(E2E, OnlyTheExactSwitchAsFirstArgumentStartsHidden) {
    struct Case {
        const wchar_t* args;
        bool shown;
    } cases[] = {
        {L"/startMin", false},
        {L"\"/startMin\"", false},  // quotes group and are removed
        {L"/startMin extra", false},
        // The switch in another case is a mistyped command (CommandLineTest); without its
        // slash it is an ordinary argument.
        {L"startMin", true},
        {L"x /startMin", true},
        {L"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.args));
        KillStrayOxmere();
        StartOxmere(c.args, Oxmere::Until::TrayIcon);
        if (c.shown) {
            EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(app.Main()) != FALSE; }));
        } else {
            // Showing happens before the message loop runs; the menu hotkey, a posted message,
            // is handled only in the loop: once the menu is up, the start is over.
            ASSERT_TRUE(OpenMenuByPostedHotkey(app));
            EXPECT_FALSE(IsWindowVisible(app.Main()));
            ASSERT_TRUE(CloseMenu(app));
        }
        auto code = app.Exit();
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, 0u);
    }
}

TEST_F(E2E, CloseRequestsOnlyHideTheMainWindow) {
    StartOxmere();
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(app.Main()); }));

    PostMessageW(app.Main(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(app.Main()); }));
    EXPECT_TRUE(Responds(app.Main()));
    EXPECT_TRUE(app.Running());

    // Back through a double click on the program's tray icon, then closed from the system menu.
    PostMessageW(app.AppWindow(), kTrayCallback, kTrayIconId, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(app.Main()); }));
    PostMessageW(app.Main(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(app.Main()); }));
    EXPECT_TRUE(Responds(app.Main()));
    EXPECT_TRUE(app.Running());
    EXPECT_TRUE(IsWindow(app.Main()));
}

TEST_F(E2E, SessionEndAnswersYesAndEndsTheProgram) {
    StartOxmere();
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(app.Main()); }));

    EXPECT_EQ(AskToEndSession(app.Main()), 1u);
    auto code = app.WaitExit();
    ASSERT_TRUE(code.has_value()) << "the program did not end after the session-end query";
    EXPECT_EQ(*code, 0u);
}

TEST_F(E2E, WrongTypesOfStoredValuesShowErrorBoxesAndEverythingElseIsInForce) {
    const BYTE binary[4] = {1, 0, 0, 0};
    WriteValue(kSettingsKey, L"SystemTray", REG_BINARY, binary, sizeof(binary));
    const DWORD f4 = VK_F4;
    WriteValue(kSettingsKey, L"keyHideWindow", REG_DWORD, &f4, sizeof(f4));
    WriteDword(L"ExitRestoreWindow", 0);

    ASSERT_TRUE(app.Start(L"", Oxmere::Until::MainWindow));
    for (const wchar_t* expected :
         {L"Invalid data type for 'SystemTray'", L"Invalid data type for 'keyHideWindow'"}) {
        auto text = TakeMessageBox(app.Pid(), L"Oxmere");
        ASSERT_TRUE(text.has_value()) << "no error box captioned Oxmere";
        EXPECT_EQ(*text, expected);
    }

    ASSERT_TRUE(Responds(app.Main()));
    EXPECT_TRUE(app.Running());
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(app.Main()); }));
    // Each counts as missing: its default is in force and stored over it; the rest of the start
    // went on as stored.
    EXPECT_EQ(ReadDword(L"SystemTray"), 1u);
    EXPECT_EQ(ReadString(kSettingsKey, L"keyHideWindow"), L"F4");
    EXPECT_EQ(ReadDword(L"AutoStart"), 1u);
    EXPECT_EQ(ReadDword(L"ExitRestoreWindow"), 0u);
    EXPECT_TRUE(ReadValue(kRunKey, kRunValue).has_value());
    EXPECT_TRUE(WaitFor([&] { return NotifyIconExists(app.AppWindow(), kTrayIconId); }));
    for (WORD vk : {VK_F4, VK_F3, VK_F2}) {
        EXPECT_FALSE(RegisterHotKey(nullptr, 0x7001, 0, vk)) << "key " << vk << " is not held";
        UnregisterHotKey(nullptr, 0x7001);
    }
    for (HWND w : TopWindows(app.Pid(), L"#32770"))
        EXPECT_FALSE(IsWindowVisible(w)) << "a third box: " << Narrow(WindowText(w));
}

TEST_F(E2E, HotkeyTakenAtStartGivesOneWarningAndLeavesOnlyItsRowUnregistered) {
    ASSERT_TRUE(RegisterHotKey(nullptr, 0x7002, 0, VK_F4));
    struct Release {
        ~Release() { UnregisterHotKey(nullptr, 0x7002); }
    } release;

    ASSERT_TRUE(app.Start(L"/startMin", Oxmere::Until::MainWindow));
    int boxes = 0;
    auto text = TakeMessageBox(app.Pid(), L"Warnning", &boxes);
    ASSERT_TRUE(text.has_value()) << "no Warnning box";
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(*text, L"Hotkey setting failured, maybe it has been used by another program.");
    ASSERT_TRUE(Responds(app.Main()));
    for (HWND w : TopWindows(app.Pid(), L"#32770"))
        EXPECT_FALSE(IsWindowVisible(w)) << "a second box: " << Narrow(WindowText(w));

    // Row 0 failed and stored nothing; rows 1 and 2 hold their keys. (The hidden window's
    // editors are made when it is first shown; what they hold before is covered natively.)
    EXPECT_FALSE(ReadValue(kSettingsKey, L"keyHideWindow").has_value());
    EXPECT_EQ(ReadString(kSettingsKey, L"keyPutToTray"), L"F3");
    EXPECT_EQ(ReadString(kSettingsKey, L"keyAppMenu"), L"F2");
    for (WORD vk : {VK_F3, VK_F2}) {
        EXPECT_FALSE(RegisterHotKey(nullptr, 0x7003, 0, vk)) << "key " << vk << " is not held";
        UnregisterHotKey(nullptr, 0x7003);
    }

    // Showing the window fills the editors from the stored texts or defaults, in screen order
    // rows 0 to 4: F4 is shown again although it is not registered, and the show-last row,
    // with no key, shows none.
    PostMessageW(app.AppWindow(), kTrayCallback, kTrayIconId, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(app.Main()); }));
    std::vector<HWND> editors;
    ASSERT_TRUE(WaitFor(
        [&] { return (editors = Descendants(app.Main(), L"msctls_hotkey32")).size() == 5; }));
    std::sort(editors.begin(), editors.end(), [](HWND a, HWND b) {
        RECT ra, rb;
        GetWindowRect(a, &ra);
        GetWindowRect(b, &rb);
        return ra.top < rb.top;
    });
    auto value = [](HWND e) { return SendMessageW(e, HKM_GETHOTKEY, 0, 0); };
    EXPECT_TRUE(WaitFor([&] { return value(editors[0]) == VK_F4; }));
    EXPECT_EQ(value(editors[1]), VK_F3);
    EXPECT_EQ(value(editors[2]), VK_F2);
    EXPECT_EQ(value(editors[3]), 0);
    EXPECT_EQ(value(editors[4]), 0);
}

}  // namespace
}  // namespace e2e
