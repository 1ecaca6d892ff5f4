// Rules that act when Notepad is minimised or its close button is clicked, and a rule's own
// key, driven from outside with real clicks and keys.
#include "e2e/E2ETest.h"

namespace e2e {
namespace {

constexpr wchar_t kRule1[] = L"Software\\Qualdrex\\oxmere\\Rules\\1";
constexpr wchar_t kNotepadPath[] = L"C:\\windows\\system32\\notepad.exe";

void StoreRule(const wchar_t* program, DWORD action, DWORD when, const wchar_t* key = L"") {
    WriteValue(kRule1, L"Program", REG_SZ, program,
               static_cast<DWORD>((wcslen(program) + 1) * sizeof(wchar_t)));
    WriteValue(kRule1, L"Action", REG_DWORD, &action, sizeof(action));
    WriteValue(kRule1, L"When", REG_DWORD, &when, sizeof(when));
    WriteValue(kRule1, L"HotKey", REG_SZ, key,
               static_cast<DWORD>((wcslen(key) + 1) * sizeof(wchar_t)));
}

// The middle of what the window's own hit test calls that part of its caption.
POINT ButtonOf(HWND w, LRESULT part) {
    TITLEBARINFO tbi{};
    tbi.cbSize = sizeof(tbi);
    GetTitleBarInfo(w, &tbi);
    const int y = (tbi.rcTitleBar.top + tbi.rcTitleBar.bottom) / 2;
    int first = -1, last = -1;
    for (int x = tbi.rcTitleBar.right + 4; x >= tbi.rcTitleBar.left; --x) {
        DWORD_PTR hit = 0;
        SendMessageTimeoutW(w, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 1000, &hit);
        if (static_cast<LRESULT>(hit) != part) {
            if (first >= 0) break;
            continue;
        }
        if (first < 0) first = x;
        last = x;
    }
    return {(first + last) / 2, y};
}

// A left click, with Shift held when asked, as a hand does it.
void LeftClick(POINT p, bool shift = false) {
    using oxm::test::MouseAt;
    INPUT shiftDown{}, shiftUp{};
    shiftDown.type = shiftUp.type = INPUT_KEYBOARD;
    shiftDown.ki.wVk = shiftUp.ki.wVk = VK_SHIFT;
    shiftUp.ki.dwFlags = KEYEVENTF_KEYUP;
    if (shift) SendInput(1, &shiftDown, sizeof(INPUT));
    INPUT in[3] = {MouseAt(p, 0), MouseAt(p, MOUSEEVENTF_LEFTDOWN), MouseAt(p, MOUSEEVENTF_LEFTUP)};
    SendInput(3, in, sizeof(INPUT));
    if (shift) SendInput(1, &shiftUp, sizeof(INPUT));
}

class RuleWhen : public E2E {
  protected:
    HWND StartNotepad() {
        notepad_ = Launch(kNotepadPath, L"");
        return notepad_.process ? Adopt() : nullptr;
    }
    // Its main window once shown, in front; the process is ended at the end of the test.
    HWND Adopt() {
        HWND window = nullptr;
        WaitFor(
            [&] { return (window = FindWindowW(L"Notepad", nullptr)) && IsWindowVisible(window); },
            kStartWaitMs);
        if (window && !notepad_.process) {
            GetWindowThreadProcessId(window, &notepad_.pid);
            notepad_.process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, notepad_.pid);
        }
        return window && BringToForeground(window) ? window : nullptr;
    }
    bool Running() const { return WaitForSingleObject(notepad_.process, 0) == WAIT_TIMEOUT; }
    void TearDown() override {
        if (notepad_.process) {
            for (HWND w : TopWindows(notepad_.pid, L"Notepad")) PostMessageW(w, WM_CLOSE, 0, 0);
            if (!WaitExit(notepad_.process)) TerminateProcess(notepad_.process, 1);
            CloseHandle(notepad_.process);
        }
        E2E::TearDown();
    }
    bool HiddenByOxmere(HWND w) const {
        return !IsWindowVisible(w) &&
               reinterpret_cast<DWORD_PTR>(GetPropW(w, L"Oxmere.HiddenBy.Process")) == app.Pid();
    }
    Launched notepad_;
};

// Under Wine the minimise event does not come across processes: the click on the button is
// what catches it, and the window never minimises at all.
TEST_F(RuleWhen, AMinimiseClickHidesNotepadToItsIconWhichBringsItBackRestored) {
    StoreRule(L"notepad.exe", 1, 1);
    StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
    HWND window = StartNotepad();
    ASSERT_NE(window, nullptr);
    const UINT id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(window));
    LeftClick(ButtonOf(window, HTMINBUTTON));
    ASSERT_TRUE(
        WaitFor([&] { return HiddenByOxmere(window) && NotifyIconExists(app.Main(), id); }));
    PostMessageW(app.Main(), kWindowTrayIcon, id, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window) != FALSE; }));
    EXPECT_FALSE(IsIconic(window));
}

TEST_F(RuleWhen, ACloseClickHidesNotepadAndShiftClickClosesIt) {
    StoreRule(L"notepad.exe", 0, 2);
    StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
    HWND window = StartNotepad();
    ASSERT_NE(window, nullptr);
    LeftClick(ButtonOf(window, HTCLOSE));
    ASSERT_TRUE(WaitFor([&] { return HiddenByOxmere(window); }));
    EXPECT_TRUE(Running());
    ShowWindowAsync(window, SW_SHOWNORMAL);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window) != FALSE; }));
    ASSERT_TRUE(BringToForeground(window));
    LeftClick(ButtonOf(window, HTCLOSE), true);
    EXPECT_TRUE(WaitExit(notepad_.process).has_value()) << "Shift+click closes it";
}

// F9 for Notepad by its full path: started from none, hidden in front, shown again. A key
// without modifiers: under Wine, with a low-level keyboard hook in the path, Ctrl+Alt+N sent
// with SendInput just after Notepad took the focus often raised no hotkey at all, while F9
// always did.
TEST_F(RuleWhen, ARuleKeyStartsHidesAndShowsNotepad) {
    ASSERT_EQ(FindWindowW(L"Notepad", nullptr), nullptr);
    StoreRule(kNotepadPath, 0, 2, L"F9");
    StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
    // The rules come last in the start, after the tray icon: their keys are taken once the
    // window answers again.
    ASSERT_TRUE(Responds(app.Main()));
    PressKey(VK_F9);
    HWND window = Adopt();
    ASSERT_NE(window, nullptr) << "started";
    PressKey(VK_F9);
    ASSERT_TRUE(WaitFor([&] { return HiddenByOxmere(window); })) << "in front: hidden";
    PressKey(VK_F9);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window) != FALSE; })) << "shown again";
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == window; }));
    EXPECT_EQ(TopWindows(notepad_.pid, L"Notepad").size(), 1u) << "no second one started";
}

}  // namespace
}  // namespace e2e
