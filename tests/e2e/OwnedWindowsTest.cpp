// Notepad and its Find dialog hidden and shown as one, by the keys, the menu and the window's
// own icon, also after a kill; and the key that shows the window hidden last.
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/E2ETest.h"
#include "support/TestText.h"

namespace e2e {
namespace {

using oxm::test::Narrow;

UINT IconIdOf(HWND w) { return static_cast<UINT>(reinterpret_cast<UINT_PTR>(w)); }

constexpr wchar_t kShowLastText[] = L"Ctrl+F9";

class OwnedWindows : public E2E {
  protected:
    void SetUp() override {
        E2E::SetUp();
        WriteValue(kSettingsKey, L"keyShowLast", REG_SZ, kShowLastText, sizeof(kShowLastText));
        Start();
        notepad = Launch(L"C:\\windows\\notepad.exe", L"");
        ASSERT_NE(notepad.process, nullptr);
        ASSERT_TRUE(WaitFor(
            [&] {
                main = FirstTopWindow(notepad.pid, L"Notepad");
                return main && IsWindowVisible(main);
            },
            kStartWaitMs));
        title = WindowText(main);
        // Ctrl+F, as a user opens it.
        ASSERT_TRUE(BringToForeground(main));
        PressChord({VK_CONTROL}, 'F');
        ASSERT_TRUE(WaitFor([&] {
            for (HWND w : TopWindows(notepad.pid, L"#32770"))
                if (IsWindowVisible(w) && GetWindow(w, GW_OWNER) == main) find = w;
            return find != nullptr;
        })) << "no Find dialog";
    }
    void TearDown() override {
        if (notepad.process) {
            TerminateProcess(notepad.process, 1);
            WaitExit(notepad.process);
            CloseHandle(notepad.process);
        }
        E2E::TearDown();
    }

    void Start() { StartOxmere(L"/startMin", Oxmere::Until::TrayIcon); }
    bool BothHidden() const { return !IsWindowVisible(main) && !IsWindowVisible(find); }
    bool BothShown() const { return IsWindowVisible(main) && IsWindowVisible(find); }

    // With `front` in the foreground presses the key; true once the group is hidden.
    ::testing::AssertionResult HideWithKey(HWND front, WORD vk) {
        if (!BringToForeground(front))
            return ::testing::AssertionFailure() << "not in the foreground";
        PressKey(vk);
        if (!WaitFor([&] { return BothHidden(); }))
            return ::testing::AssertionFailure() << "Notepad " << IsWindowVisible(main) << ", Find "
                                                 << IsWindowVisible(find) << " still visible";
        return ::testing::AssertionSuccess();
    }

    // The menu by its key; its hidden section must name Notepad once and never its dialog.
    void ShowFromMenu() {
        PressKey(VK_F2);
        HWND menu = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (menu = FindPopupMenu(app.Pid())) != nullptr; }));
        if (auto hidden = HiddenMenuSection(menu))
            EXPECT_EQ(*hidden, std::vector<std::wstring>{title.substr(0, 35)});
        else
            std::printf(
                "note: the menu of another process cannot be read here; checked by its effect\n");
        // From the bottom: "Exit Program", "Show Main Window", "Find Window...", then the last
        // hidden item.
        for (int i = 0; i < 4; ++i) PressKey(VK_UP);
        PressKey(VK_RETURN);
        EXPECT_TRUE(WaitFor([&] { return FindPopupMenu(app.Pid()) == nullptr; }));
    }

    ::testing::AssertionResult BackWithFocusOn(HWND want) {
        if (!WaitFor([&] { return BothShown(); }))
            return ::testing::AssertionFailure() << "not shown again";
        // Owned windows stay above their owner.
        bool findAbove = false;
        for (HWND w = GetTopWindow(nullptr); w && w != main; w = GetWindow(w, GW_HWNDNEXT))
            if (w == find) findAbove = true;
        if (!findAbove) return ::testing::AssertionFailure() << "the Find dialog is under Notepad";
        if (!WaitFor([&] { return GetForegroundWindow() == want; }))
            return ::testing::AssertionFailure()
                   << "foreground is " << Narrow(WindowText(GetForegroundWindow()));
        return ::testing::AssertionSuccess();
    }

    Launched notepad;
    HWND main = nullptr, find = nullptr;
    std::wstring title;
};

TEST_F(OwnedWindows, KeysHideTheGroupFromEitherWindowAndItComesBackByEveryWay) {
    // F4 on the dialog: the root owner goes, and the dialog with it; the menu brings both.
    ASSERT_TRUE(HideWithKey(find, VK_F4));
    ShowFromMenu();
    EXPECT_TRUE(BackWithFocusOn(find));

    // F4 on Notepad itself; the show-last key brings both, Notepad active as it was.
    ASSERT_TRUE(HideWithKey(main, VK_F4));
    PressChord({VK_CONTROL}, VK_F9);
    EXPECT_TRUE(BackWithFocusOn(main));

    // F3 on the dialog: one icon, Notepad's, for the group; its double-click brings both.
    ASSERT_TRUE(HideWithKey(find, VK_F3));
    EXPECT_TRUE(WaitFor([&] { return NotifyIconExists(app.Main(), IconIdOf(main)); }));
    EXPECT_FALSE(NotifyIconExists(app.Main(), IconIdOf(find)));
    PostMessageW(app.Main(), kWindowTrayIcon, reinterpret_cast<WPARAM>(main), WM_LBUTTONDBLCLK);
    EXPECT_TRUE(BackWithFocusOn(find));
    EXPECT_TRUE(WaitFor([&] { return !NotifyIconExists(app.Main(), IconIdOf(main)); }));

    // Hide-all from the menu's first item, and the same item shows all again.
    for (int round = 0; round < 2; ++round) {
        PressKey(VK_F2);
        ASSERT_TRUE(WaitFor([&] { return FindPopupMenu(app.Pid()) != nullptr; }));
        PressKey(VK_DOWN);
        PressKey(VK_RETURN);
        if (round == 0)
            EXPECT_TRUE(WaitFor([&] { return BothHidden(); }));
        else
            EXPECT_TRUE(WaitFor([&] { return BothShown(); }));
    }
}

TEST_F(OwnedWindows, GroupHiddenToItsIconIsTakenBackWithItsDialogAfterAKill) {
    ASSERT_TRUE(HideWithKey(find, VK_F3));
    app.Kill();
    Pump();
    EXPECT_TRUE(BothHidden());
    Start();
    ShowFromMenu();
    EXPECT_TRUE(BackWithFocusOn(find));
}

TEST_F(OwnedWindows, ShowLastKeyShowsTheNewestHiddenFirst) {
    TestWindow other(L"E2E hidden before Notepad", 80, 80);
    ASSERT_TRUE(BringToForeground(other.Hwnd()));
    PressKey(VK_F4);
    ASSERT_TRUE(WaitFor([&] { return !other.Visible(); }));
    ASSERT_TRUE(HideWithKey(find, VK_F3));

    PressChord({VK_CONTROL}, VK_F9);
    EXPECT_TRUE(BackWithFocusOn(find));
    EXPECT_FALSE(other.Visible());
    PressChord({VK_CONTROL}, VK_F9);
    EXPECT_TRUE(WaitFor([&] { return other.Visible(); }));
}

}  // namespace
}  // namespace e2e
