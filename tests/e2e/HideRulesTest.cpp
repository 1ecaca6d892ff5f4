// Rules stored in the registry hide a program's windows as they appear.
#include "e2e/E2ETest.h"

#include <commctrl.h>

#include <cwctype>
#include <string>

namespace e2e {
namespace {

constexpr wchar_t kRule1[] = L"Software\\Qualdrex\\oxmere\\Rules\\1";

void StoreRule(const wchar_t* program, DWORD action) {
    WriteValue(kRule1, L"Program", REG_SZ, program,
               static_cast<DWORD>((wcslen(program) + 1) * sizeof(wchar_t)));
    WriteValue(kRule1, L"Title", REG_SZ, L"", sizeof(wchar_t));
    WriteValue(kRule1, L"Action", REG_DWORD, &action, sizeof(action));
}

class HideRules : public E2E {
  protected:
    // Starts Notepad and answers its main window as soon as it exists, shown or not yet.
    HWND StartNotepad() {
        notepad_ = Launch(L"C:\\windows\\notepad.exe", L"");
        if (!notepad_.process) return nullptr;
        HWND window = nullptr;
        WaitFor([&] { return (window = FirstTopWindow(notepad_.pid, L"Notepad")) != nullptr; },
                kStartWaitMs);
        return window;
    }
    void TearDown() override {
        if (notepad_.process) {
            for (HWND w : TopWindows(notepad_.pid, L"Notepad")) PostMessageW(w, WM_CLOSE, 0, 0);
            if (!WaitExit(notepad_.process)) TerminateProcess(notepad_.process, 1);
            WaitExit(notepad_.process);
            CloseHandle(notepad_.process);
        }
        E2E::TearDown();
    }
    // Oxmere marks a window it hides before it hides it.
    bool HiddenByOxmere(HWND w) const {
        return !IsWindowVisible(w) &&
               reinterpret_cast<DWORD_PTR>(GetPropW(w, L"Oxmere.HiddenBy.Process")) == app.Pid();
    }
    Launched notepad_;
};

TEST_F(HideRules, ARuleForNotepadHidesANewNotepadWithinTwoSeconds) {
    StoreRule(L"notepad.exe", 0);
    StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
    HWND window = StartNotepad();
    ASSERT_NE(window, nullptr);
    // Found as soon as it exists, so the two seconds count from no later than its creation.
    EXPECT_TRUE(WaitFor([&] { return HiddenByOxmere(window); }, 2000));
    // Nothing shows it again: not Notepad, once its start-up has run and it waits for input,
    // nor Oxmere, once it has handled a key pressed after that (its menu opens).
    EXPECT_EQ(WaitForInputIdle(notepad_.process, kLongWaitMs), 0u);
    PressKey(VK_F2);
    ASSERT_TRUE(WaitFor([&] { return FindPopupMenu(app.Pid()) != nullptr; }));
    ASSERT_TRUE(CloseMenu(app));
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(
        NotifyIconExists(app.Main(), static_cast<UINT>(reinterpret_cast<UINT_PTR>(window))));
}

TEST_F(HideRules, HideToTrayGivesTheWindowItsIconAndShownAgainItStays) {
    StoreRule(L"C:\\Windows\\NOTEPAD.EXE", 1);  // folder and case do not count
    StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
    HWND window = StartNotepad();
    ASSERT_NE(window, nullptr);
    const UINT id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(window));
    ASSERT_TRUE(
        WaitFor([&] { return HiddenByOxmere(window) && NotifyIconExists(app.Main(), id); }, 2000));
    // The user takes it back through its icon: the rule has had its turn for this window.
    PostMessageW(app.Main(), kWindowTrayIcon, id, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window) != FALSE; }));
    EXPECT_FALSE(WaitFor([&] { return !IsWindowVisible(window); }, 2500));
}

TEST_F(HideRules, AWindowOpenAtStartIsHiddenAndBadRulesAreSkipped) {
    HWND window = StartNotepad();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window) != FALSE; }, kStartWaitMs));
    const DWORD outOfRange = 7;
    WriteValue(L"Software\\Qualdrex\\oxmere\\Rules\\1", L"Program", REG_SZ, L"notepad.exe", 24);
    WriteValue(L"Software\\Qualdrex\\oxmere\\Rules\\1", L"Action", REG_DWORD, &outOfRange, 4);
    WriteValue(L"Software\\Qualdrex\\oxmere\\Rules\\2", L"Title", REG_SZ, L"Notepad", 16);
    StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
    EXPECT_TRUE(WaitFor([&] { return HiddenByOxmere(window); }));
    EXPECT_EQ(ReadValue(L"Software\\Qualdrex\\oxmere\\Rules\\1", L"Action")->data,
              (std::vector<BYTE>{7, 0, 0, 0}));
    // The skipped rule is named in the status bar.
    HWND status = nullptr;
    PostMessageW(app.AppWindow(), kTrayCallback, kTrayIconId, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(WaitFor([&] {
        auto bars = Descendants(app.Main(), L"msctls_statusbar32");
        status = bars.empty() ? nullptr : bars.front();
        return status != nullptr;
    }));
    // Its text cannot be read from another process; its length can.
    const std::wstring expected = L"Rule 1 skipped: bad stored data";
    EXPECT_TRUE(WaitFor(
        [&] { return LOWORD(SendMessageW(status, SB_GETTEXTLENGTHW, 0, 0)) == expected.size(); }));
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

HWND FindRuleDialog(DWORD pid) {
    for (HWND w : TopWindows(pid, L"TFrmHideRule"))
        if (IsWindowVisible(w) && WindowText(w) == L"Hide rule") return w;
    return nullptr;
}

void Type(const std::wstring& text) {
    for (wchar_t c : text) PressKey(c == L'.' ? VK_OEM_PERIOD : static_cast<WORD>(towupper(c)));
}

// The page "More" from the keyboard alone: a rule added through the dialog is stored and acts at
// once on the window open now; Esc leaves the dialog without a rule; Remove deletes it.
TEST_F(HideRules, RulesAreAddedAndRemovedFromTheKeyboard) {
    HWND window = StartNotepad();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window) != FALSE; }, kStartWaitMs));
    StartOxmere();
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == app.Main(); }))
        << "not in the foreground";
    auto lists = Descendants(app.Main(), L"SysListView32");
    ASSERT_EQ(lists.size(), 1u);
    HWND list = lists[0];
    HWND add = nullptr, remove = nullptr;
    for (HWND b : Descendants(app.Main(), L"Button")) {
        if (WindowText(b) == L"Add...") add = b;
        if (WindowText(b) == L"Remove") remove = b;
    }
    ASSERT_TRUE(add && remove);

    PressChord({VK_CONTROL}, VK_TAB);
    PressChord({VK_CONTROL}, VK_TAB);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(list) != FALSE; }));
    // The option's box, then the list, then Add.
    PressKey(VK_TAB);
    ASSERT_TRUE(WaitFor([&] { return FocusOf(app.Main()) == list; }));
    PressKey(VK_TAB);
    ASSERT_TRUE(WaitFor([&] { return FocusOf(app.Main()) == add; }));

    PressKey(VK_SPACE);
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = FindRuleDialog(app.Pid())) != nullptr; }));
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == dialog; }));
    int pick = 0;
    for (HWND b : Descendants(dialog, L"Button"))
        pick += WindowText(b) == L"Pic&k window..." ? 1 : 0;
    EXPECT_EQ(pick, 1) << "three dots, as every other button";
    Type(L"notepad.exe");
    PressKey(VK_TAB);  // the title text
    PressKey(VK_TAB);  // the action
    PressKey(VK_DOWN);
    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitFor([&] { return FindRuleDialog(app.Pid()) == nullptr; }));
    const wchar_t* rule1 = L"Software\\Qualdrex\\oxmere\\Rules\\1";
    EXPECT_TRUE(WaitFor([&] { return ReadString(rule1, L"Program") == L"notepad.exe"; }));
    EXPECT_EQ(ReadValue(rule1, L"Action")->data, (std::vector<BYTE>{1, 0, 0, 0}));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);
    const UINT id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(window));
    EXPECT_TRUE(
        WaitFor([&] { return HiddenByOxmere(window) && NotifyIconExists(app.Main(), id); }));

    // Esc leaves the dialog and stores nothing.
    ASSERT_TRUE(WaitFor([&] { return FocusOf(app.Main()) == add; })) << "focus not back on Add";
    PressKey(VK_SPACE);
    ASSERT_TRUE(WaitFor([&] { return (dialog = FindRuleDialog(app.Pid())) != nullptr; }));
    Type(L"calc.exe");
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitFor([&] { return FindRuleDialog(app.Pid()) == nullptr; }));
    EXPECT_FALSE(ReadValue(L"Software\\Qualdrex\\oxmere\\Rules\\2", L"Program").has_value());

    // Add, Edit, Remove: the last one takes the selected rule away.
    ASSERT_TRUE(WaitFor([&] { return FocusOf(app.Main()) == add; }));
    PressKey(VK_TAB);
    PressKey(VK_TAB);
    ASSERT_TRUE(WaitFor([&] { return FocusOf(app.Main()) == remove; }));
    PressKey(VK_SPACE);
    EXPECT_TRUE(WaitFor([&] { return !ReadValue(rule1, L"Program").has_value(); }));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
    EXPECT_FALSE(IsWindowEnabled(remove)) << "nothing left to remove";
}

}  // namespace
}  // namespace e2e
